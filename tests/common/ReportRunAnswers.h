#pragma once

#include "dbengine/Database.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>

// Answers to a print command's dialogs, and the rows it left in a result table,
// for tests that drive a print command from its window.
namespace report_answers {

// Answers the next Print Options dialog with item `index` and OK.
inline void answerPrintOptions(platform::ScriptedDialogs& script, int index)
{
    script.answerDialog([index](QDialog& d) {
        d.findChild<QAbstractButton*>(QString("rbPrintOption%1").arg(index))->click();
        d.findChild<QAbstractButton*>("OKBtn")->click();
        return d.result();
    });
}

// Answers the next print dialog of a file device with OK, or with Cancel: the
// command then builds its results and writes nothing.
inline void answerPrintDialog(platform::ScriptedDialogs& script, bool ok)
{
    script.answerDialog([ok](QDialog&) { return ok ? QDialog::Accepted : QDialog::Rejected; });
}

// The rows of result table `table` as "field|field|..." texts, in stored order.
inline QStringList resultRows(db::Database* results, const QString& table, const QStringList& fields)
{
    db::Table t;
    t.setDatabase(results);
    t.setTableName(table);
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (const QString& f : fields)
            values << t.fieldByName(f).value().toString();
        out << values.join('|');
    }
    t.close();
    return out;
}

} // namespace report_answers
