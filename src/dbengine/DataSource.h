#pragma once

#include "dbengine/DataSet.h"

#include <QObject>

namespace db {

// Links bound widgets (and detail data sets) to a data set. `autoEdit` lets a bound
// control put the row into edit mode when the user types.
class DataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(db::DataSet* DataSet READ dataSet WRITE setDataSet NOTIFY dataSetChanged)
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    DataSource(DataSet* dataSet, bool autoEdit, QObject* parent = nullptr)
        : QObject(parent), ds(dataSet), autoEditOn(autoEdit) {}

    DataSet* dataSet() const { return ds; }
    void setDataSet(DataSet* dataSet) { ds = dataSet; emit dataSetChanged(); }
    bool autoEdit() const { return autoEditOn; }
    void setAutoEdit(bool on) { autoEditOn = on; }
    bool enabled() const { return isEnabled; }
    void setEnabled(bool on) { isEnabled = on; }

signals:
    void dataSetChanged();

private:
    DataSet* ds = nullptr;
    bool autoEditOn = true;
    bool isEnabled = true;
};

} // namespace db
