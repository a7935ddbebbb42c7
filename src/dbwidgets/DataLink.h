#pragma once

#include "dbengine/DataSet.h"
#include "dbengine/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>


namespace dbw {

// A bound widget's connection to a data source. It follows the source's data set
// (also when the source is given another one) and relays the data set's
// notifications, so widgets connect to one object whatever the source points at.
// The edit state machine stays in the data set: the link only asks it to edit.
class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source; }
    db::DataSet* dataSet() const;
    bool active() const;                            // bound to an open data set
    bool editing() const;
    bool autoEdit() const;

    // The field of that name in the open data set; nullptr when closed or absent.
    db::Field* field(const QString& name) const;

    // The one field a single-record control shows.
    void setFieldName(const QString& name);
    QString fieldName() const { return boundName; }
    db::Field* boundField() const { return field(boundName); }

    // For a user's change to a bound control: true when the row is (now) in edit
    // or insert mode. A browsing row enters edit mode only when the source edits
    // automatically and the data set can be modified; failures are shown.
    bool requestEdit() const;

signals:
    void stateChanged();      // state or active changed
    void recordChanged();     // the cursor moved or the row was re-read
    void fieldChanged(int fieldIndex);
    void rowsChanged();       // rows appeared, vanished or were re-ordered (filter, index, master)
    // A row left edit mode (saved or not): lists of the rows' values read them again,
    // since a saved change arrives without a change of the row set.
    void editEnded();
    void layoutChanged();     // fields changed, data set opened or closed, or another data set bound
    // Any of the above but rowsChanged: what a single-record control shows may differ.
    void displayChanged();

private:
    void attach();
    QPointer<db::DataSource> source;
    QPointer<db::DataSet> attached;
    QString boundName;
    db::DataSetState lastState = db::DataSetState::Inactive;
    bool wasActive = false;
    bool openingOrClosing = false;   // between the data set's activeChanged and its rowsChanged
    QList<QMetaObject::Connection> conns;
};

} // namespace dbw
