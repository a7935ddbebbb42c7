/*
 * Builds the title and part result tables behind the listings. Each SQL statement is assembled as
 * a list of lines and handed to dm.BuildResult with the query, the result name, an optional
 * statement name and the table. Titles go through qrySheetMusicMain into SheetMusicMainResult and
 * parts through qrySheetMusicDetail into SheetMusicDetailResult. The shared fragments below are
 * joined in FROM, ON, WHERE, ORDER order. Only the title build's row count decides what each
 * builder returns.
 */
#include "reports/ListingResults.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"

namespace {

// kFrom ends at "on" and needs kJoinOn straight after it to complete the join.
const QString kFrom = QStringLiteral("FROM sheetmusicmain left outer join SheetMusicRentalInfo on");
const QString kJoinOn = QStringLiteral(" sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum");
const QString kTitleOrder = QStringLiteral(" ORDER BY  sheetmusicmain.Composer, sheetmusicmain.Title");
const QString kPartOrder = QStringLiteral(" ORDER BY  referenceNum, publisher, sectionordering");
const QString kOwned = QStringLiteral(" where not(SheetMusicMain.Rental = TRUE)");
const QString kNotReturned = QStringLiteral(" where sheetmusicmain.ReturnedDate = NULL");
const QString kRentedNotReturned =
    QStringLiteral(" where sheetmusicmain.Rental = TRUE and sheetmusicmain.ReturnedDate = NULL");

// Line 1 of every title statement: the selected columns and the report title.
QString titleColumns(const QString& reportTitle, const QString& beforeAs = QStringLiteral(" "))
{
    // With the default beforeAs, the title literal is followed by " as RptTitle".
    // BuildOwnedMusicResults passes an empty string, which joins the literal straight to "as".
    return "SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate, SheetMusicRentalInfo.RentalDate, "
           + db::quotedStr(reportTitle) + beforeAs + "as RptTitle";
}

QString selectionCondition(ListingSelection selection)
{
    switch (selection) {
    case ListingSelection::OwnedAndRented: return kNotReturned;
    case ListingSelection::Owned: return kOwned;
    case ListingSelection::Rented: return kRentedNotReturned;
    }
    // Reached only for a value outside the three enumerators, which then selects as OwnedAndRented
    // does.
    return kNotReturned;
}

// Runs the title statement into SheetMusicMainResult and returns how many
// titles it selected.
int buildTitleResult(TdmTamblorMain& dm, const QStringList& sql, const QString& sqlName = {})
{
    return dm.BuildResult(*dm.qrySheetMusicMain, sql, QStringLiteral("SheetMusicMainResult"), sqlName,
                          dm.tbSheetMusicMainResult);
}

void buildPartResult(TdmTamblorMain& dm, const QStringList& sql, const QString& sqlName = {})
{
    // The part count is dropped: a listing's result depends on its titles alone.
    dm.BuildResult(*dm.qrySheetMusicDetail, sql, QStringLiteral("SheetMusicDetailResult"), sqlName,
                   dm.tbSheetMusicDetailResult);
}

void buildOrderedParts(TdmTamblorMain& dm)
{
    buildPartResult(dm, {"SELECT * FROM SheetMusicDetail", "WHERE NOT(SectionOrdering = NULL)", kPartOrder});
}

} // namespace

bool BuildOwnedMusicResults(TdmTamblorMain& dm, const QString& reportTitle)
{
    const int count = buildTitleResult(dm, {titleColumns(reportTitle, {}), kFrom, kJoinOn, kOwned, kTitleOrder});
    buildPartResult(dm, {" SELECT * FROM SheetMusicDetail", " WHERE NOT(SectionOrdering = NULL)", kPartOrder});
    return count > 0;
}

bool BuildThisTitleResults(TdmTamblorMain& dm, const QString& reportTitle, int referenceNum)
{
    // The number goes in as QString::number text, so 42 gives " where sheetmusicmain.ReferenceNum
    // = 42", and only digits and a sign can reach the statement.
    const QString ref = QString::number(referenceNum);
    const int count = buildTitleResult(
        dm, {titleColumns(reportTitle), kFrom, kJoinOn, " where sheetmusicmain.ReferenceNum = " + ref},
        QStringLiteral("smmThisTitle"));
    // Parts are filtered to the same ReferenceNum, unlike the other builders, which take every
    // ordered part.
    buildPartResult(dm,
                    {"SELECT SheetMusicDetail.* FROM SheetMusicDetail", " where ReferenceNum = " + ref,
                     " AND NOT(SectionOrdering = NULL)", kPartOrder},
                    QStringLiteral("smdThisTitle"));
    return count > 0;
}

bool BuildCompleteListingResults(TdmTamblorMain& dm, ListingSelection selection, const QString& reportTitle)
{
    // Owned is handed over whole, part statement included.
    if (selection == ListingSelection::Owned)
        return BuildOwnedMusicResults(dm, reportTitle);
    // OwnedAndRented spells FROM and WHERE in upper case but selects what kFrom with kNotReturned
    // would; Rented uses kFrom with kRentedNotReturned.
    const QString from = selection == ListingSelection::OwnedAndRented
                             ? QStringLiteral(" FROM sheetmusicmain LEFT OUTER JOIN SheetMusicRentalInfo ON")
                             : kFrom;
    const QString where = selection == ListingSelection::OwnedAndRented
                              ? QStringLiteral(" WHERE sheetmusicmain.ReturnedDate = NULL")
                              : kRentedNotReturned;
    const int count = buildTitleResult(dm, {titleColumns(reportTitle), from, kJoinOn, where, kTitleOrder});
    buildOrderedParts(dm);
    return count > 0;
}

bool BuildAbbrevListingResults(TdmTamblorMain& dm, ListingSelection selection, const QString& reportTitle)
{
    // Indexed by the enum's value, so the order must match ListingSelection: Owned is 1 and gives
    // OwnedMusic. No part statement runs here.
    static const QString sqlNames[] = {QStringLiteral("BothOwnedandRentedAbbrev"), QStringLiteral("OwnedMusic"),
                                       QStringLiteral("RentedMusic")};
    return buildTitleResult(dm,
                            {titleColumns(reportTitle), kFrom, kJoinOn, selectionCondition(selection), kTitleOrder},
                            sqlNames[static_cast<int>(selection)])
           > 0;
}

bool BuildMissingPartsResults(TdmTamblorMain& dm, const QString& reportTitle)
{
    // Asking for a part with copies missing, rather than joining the part rows,
    // lists each title once however many of its parts miss copies.
    const int count = buildTitleResult(
        dm, {titleColumns(reportTitle), kFrom, kJoinOn, kOwned,
             " AND EXISTS (SELECT * FROM SheetMusicDetail WHERE SheetMusicDetail.ReferenceNum = sheetmusicmain.ReferenceNum",
             " AND SheetMusicDetail.NumOfCopiesMissing > 0)", kTitleOrder},
        QStringLiteral("MissingPartsListing"));
    // Unlike the title condition, part rows must also have a section ordering. A title can
    // therefore be listed whose missing copies are only in unordered parts, with no part rows
    // under it.
    buildPartResult(dm, {"SELECT * from SheetMusicDetail", " WHERE NumOfCopiesMissing > 0",
                         " AND NOT(SectionOrdering = NULL)", kPartOrder});
    return count > 0;
}
