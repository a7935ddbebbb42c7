/*
 * Turns the Report Criteria dialog's choices into a readable summary and two statements, one for
 * titles and one for their parts, then writes the result tables and runs the customised listing.
 * buildCriteriaStatements checks each chosen field name and the date word before any text is
 * built, because names and the comparison go into the statement unquoted while values and the
 * title go in as quoted literals. buildCriteriaResults writes the title result before the part
 * result, and printCustomizedListing runs the criteria dialog as the build step of runListing.
 */
#include "reports/ReportCriteria.h"

#include "data/LibrarySchema.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "dbengine/Error.h"
#include "dbengine/Literals.h"
#include "platform/Dialogs.h"
#include "reports/CatalogueReports.h"
#include "reports/ReportRun.h"
#include "reports/TfrmReportCriteria.h"

#include <QGuiApplication>
#include <QLocale>

namespace {

// Field names reach the statement as they stand, so only names of the dialog's
// own lists are let through.
void requireListed(const QString& field, const QStringList& list, const char* what)
{
    // The check is exact and case-sensitive; `what` only completes the message, e.g. "'Foo' is not
    // a field a report can be sorted by."
    if (!list.contains(field))
        throw db::Error(QStringLiteral("'%1' is not a field a report can be %2.").arg(field, what));
}

// Each clause starts with " AND " because it always follows the NOT(LastDatePerformed = NULL)
// condition; the word is matched case-sensitively, so "After" throws.
QString dateComparison(const QString& match)
{
    if (match == QLatin1String("after"))
        return QStringLiteral(" AND LastDatePerformed > ");
    if (match == QLatin1String("before"))
        return QStringLiteral(" AND LastDatePerformed < ");
    if (match == QLatin1String("on"))
        return QStringLiteral(" AND LastDatePerformed = ");
    throw db::Error(QStringLiteral("'%1' is not a way to compare the last date performed.").arg(match));
}

QString criteriaText(const ReportCriteria& c)
{
    QString text;
    for (size_t n = 0; n < c.findFields.size(); ++n) {
        if (c.findFields[n].isEmpty())
            continue;
        if (n > 0)
            text += QStringLiteral(", ");
        text += c.findFields[n] + QStringLiteral(" = ") + c.findValues[n];
    }
    if (c.lastPlayed)
        text += QStringLiteral(" Last Performance Was ") + c.dateMatch + ' ' +
                QLocale::system().toString(c.lastPlayedDate, QLocale::ShortFormat);
    if (!c.partGrouping.trimmed().isEmpty())
        text += QStringLiteral(" with the Part Grouping of ") + c.partGrouping;
    if (!c.instrument.trimmed().isEmpty())
        text += QStringLiteral(" Containing the ") + c.instrument.trimmed();
    return text;
}

QStringList masterStatement(const ReportCriteria& c, const QString& reportTitle)
{
    // The left outer join keeps titles that have no rental row, with DueDate and RentalDate then
    // null; the quoted report title gives every row the same RptTitle column.
    QStringList sql{"SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate, SheetMusicRentalInfo.RentalDate, " +
                        db::quotedStr(reportTitle) + " as RptTitle",
                    "FROM sheetmusicmain LEFT OUTER JOIN SheetMusicRentalInfo ON",
                    " sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum"};
    const QString dateLine =
        c.lastPlayed ? dateComparison(c.dateMatch) + db::quotedStr(db::dateLiteral(c.lastPlayedDate)) : QString();
    // A WHERE appears only when foundBy is set: the find rows count only if the first is chosen,
    // and the date condition needs lastPlayed. Composer = Bach with "after" gives WHERE Composer =
    // 'Bach' AND NOT(LastDatePerformed = NULL) AND LastDatePerformed > 'date'.
    if (c.foundBy && !c.findFields[0].isEmpty()) {
        sql << " WHERE " + c.findFields[0] + " = " + db::quotedStr(c.findValues[0]);
        for (size_t n = 1; n < c.findFields.size(); ++n)
            if (!c.findFields[n].isEmpty())
                sql << " AND " + c.findFields[n] + " = " + db::quotedStr(c.findValues[n]);
        if (c.lastPlayed)
            sql << " AND NOT(LastDatePerformed = NULL)" << dateLine;
    } else if (c.foundBy && c.lastPlayed) {
        sql << " WHERE NOT(LastDatePerformed = NULL)" << dateLine;
    }
    // Sorting needs the first sort field chosen; later empty ones are skipped.
    if (c.sortedBy && !c.sortFields[0].isEmpty()) {
        sql << "ORDER BY " << c.sortFields[0];
        for (size_t n = 1; n < c.sortFields.size(); ++n)
            if (!c.sortFields[n].isEmpty())
                sql << ", " + c.sortFields[n];
    }
    return sql;
}

QStringList detailStatement(const ReportCriteria& c)
{
    // Grouping is compared upper-cased on both sides, so the typed case does not matter; the
    // instrument is searched as text within Part, and both branches end in the same order.
    const QString grouping = c.partGrouping.trimmed().toUpper();
    const QString instrument = c.instrument.trimmed();
    QStringList sql;
    if (!grouping.isEmpty()) {
        // Only the part columns: the parts list has a section ordering of its own.
        sql << "SELECT SheetMusicDetail.* FROM SheetMusicDetail"
            << "INNER JOIN lkParts ON (lkParts.PartName = SheetMusicDetail.Part)"
            << "WHERE UPPER(lkParts.Grouping) = " + db::quotedStr(grouping);
        if (!instrument.isEmpty())
            sql << "AND TEXTSEARCH (" + db::quotedStr(instrument) + " IN Part)";
    } else {
        sql << "SELECT * FROM SheetMusicDetail";
        if (!instrument.isEmpty())
            sql << "WHERE TEXTSEARCH (" + db::quotedStr(instrument) + " IN Part)";
    }
    sql << "ORDER BY referenceNum, publisher, sectionordering";
    return sql;
}

// The dialog waits for the user: no hourglass over it.
struct ArrowCursor {
    // The override cursor stacks: the destructor removes only this one, so the cursor beneath,
    // such as an hourglass, returns; copying is deleted so each set is undone exactly once.
    ArrowCursor() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

} // namespace

QStringList criteriaSortFields() { return schema::fieldNames(schema::libraryFields("SheetMusicMain")); }

QStringList criteriaFindFields()
{
    QStringList names;
    for (const db::FieldDef& f : schema::libraryFields("SheetMusicMain"))
        if (f.type == db::FieldType::String || f.type == db::FieldType::FixedChar)
            names << f.name;
    return names;
}

QString criteriaPickList(const QString& field)
{
    // Five fields have pick lists, named by prefixing "lk"; the match is case-sensitive.
    for (const char* list : {"Composer", "Genre", "GroupType", "Style", "Nationality"})
        if (field == QLatin1String(list))
            return "lk" + field;
    return {};
}

CriteriaStatements buildCriteriaStatements(const ReportCriteria& criteria, const QString& libraryTitle)
{
    const QStringList sortable = criteriaSortFields();
    const QStringList comparable = criteriaFindFields();
    for (const QString& f : criteria.sortFields)
        if (!f.isEmpty())
            requireListed(f, sortable, "sorted by");
    for (const QString& f : criteria.findFields)
        if (!f.isEmpty())
            requireListed(f, comparable, "selected by");
    // Called here only so that an unknown word throws before anything is built; masterStatement
    // makes the clause again.
    if (criteria.lastPlayed)
        dateComparison(criteria.dateMatch);

    CriteriaStatements s;
    s.criteriaText = criteriaText(criteria);
    // For library "Main Library" and summary "Composer = Bach" the title becomes "Custom Report on
    // Main Library Contents Where Composer = Bach".
    s.master = masterStatement(criteria, "Custom Report on " + libraryTitle + " Contents Where " + s.criteriaText);
    s.detail = detailStatement(criteria);
    return s;
}

void buildCriteriaResults(TdmTamblorMain& dm, const CriteriaStatements& statements)
{
    dm.BuildResult(*dm.qrySheetMusicMain, statements.master, "SheetMusicMainResult", "SheetMusicMasterCustom",
                   dm.tbSheetMusicMainResult);
    dm.BuildResult(*dm.qrySheetMusicDetail, statements.detail, "SheetMusicDetailResult", "SheetMusicDetailCustom",
                   dm.tbSheetMusicDetailResult);
}

bool printCustomizedListing(TdmTamblorMain& dm, const QString& libraryTitle, const std::function<void()>& postPending)
{
    CatalogueReports reports(dm);
    // The dialog is the build step, run inside runListing's hourglass under an arrow cursor that
    // lasts until the lambda returns; a cancel, or a dialog that reports no results built, ends
    // the command without printing.
    return runListing(reports.rptListing, dm.ResultsPath, *dm.tbSheetMusicMainResult, postPending, [&] {
        TfrmReportCriteria dialog(dm, libraryTitle);
        const ArrowCursor waitingForTheUser;
        return platform::dialogs().execDialog(dialog) == QDialog::Accepted && dialog.resultsBuilt();
    });
}
