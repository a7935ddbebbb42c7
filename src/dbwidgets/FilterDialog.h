#pragma once

#include "dbengine/DataSet.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace db {
class DataSource;
}

namespace dbw {

// The user's filter of a data set: conditions of field, match kind, value and
// case option, ANDed with the data set's own filter (never replacing it). The
// field comes from the data set's own field list and the value reaches SQL only
// as a bound parameter, so a quote or a percent sign finds exactly that text.
// Controls: cbField, cbMatch, edValue, chkIgnoreCase, btnAdd, lstConditions,
// btnApply, btnClear, btnCancel.
class FilterDialog : public QDialog {
    Q_OBJECT
public:
    using Match = db::UserFilterCondition::Match;

    explicit FilterDialog(db::DataSource* source, QWidget* parent = nullptr);

    // Adds a condition or replaces the one on the same field. Error for a field
    // the data set does not have.
    void addCondition(const QString& field, Match match, const QString& value, bool caseInsensitive = true);
    const QList<db::UserFilterCondition>& conditions() const { return conds; }
    void apply();   // the typed condition, if any, then every condition, to the data set
    void clear();   // the data set shows every row its own filter lets through

    int execute();

    static QString matchName(Match m);

private:
    void showConditions();
    void addTyped();

    QPointer<db::DataSource> src;
    QList<db::UserFilterCondition> conds;
    QComboBox* cbField;
    QComboBox* cbMatch;
    QLineEdit* edValue;
    QCheckBox* chkIgnoreCase;
    QListWidget* lstConditions;
};

} // namespace dbw
