#include "reports/ListingResults.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"

namespace {

const QString kJoinOn = QStringLiteral(" sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum");
const QString kTitleOrder = QStringLiteral(" ORDER BY  sheetmusicmain.Composer, sheetmusicmain.Title");
const QString kPartOrder = QStringLiteral(" ORDER BY  referenceNum, publisher, sectionordering");

// Line 1 of every title statement: the selected columns and the report title.
QString titleColumns(const QString& reportTitle, const QString& beforeAs = QStringLiteral(" "))
{
    return "SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate, SheetMusicRentalInfo.RentalDate, "
           + db::quotedStr(reportTitle) + beforeAs + "as RptTitle";
}

// Runs the title statement into SheetMusicMainResult and returns how many
// titles it selected, counted before the rows are saved.
int buildTitleResult(TdmTamblorMain& dm, const QStringList& sql, const QString& sqlName = {})
{
    int count = 0;
    dm.BuildResult(*dm.qrySheetMusicMain, sql, QStringLiteral("SheetMusicMainResult"), sqlName,
                   dm.tbSheetMusicMainResult, [&count](db::Query& q) { count = q.recordCount(); });
    return count;
}

void buildPartResult(TdmTamblorMain& dm, const QStringList& sql, const QString& sqlName = {})
{
    dm.BuildResult(*dm.qrySheetMusicDetail, sql, QStringLiteral("SheetMusicDetailResult"), sqlName,
                   dm.tbSheetMusicDetailResult);
}

} // namespace

bool BuildOwnedMusicResults(TdmTamblorMain& dm, const QString& reportTitle)
{
    const int count = buildTitleResult(dm, {titleColumns(reportTitle, {}),
                                            "FROM sheetmusicmain left outer join SheetMusicRentalInfo on", kJoinOn,
                                            " where not(SheetMusicMain.Rental = TRUE)", kTitleOrder});
    buildPartResult(dm, {" SELECT * FROM SheetMusicDetail", " WHERE NOT(SectionOrdering = NULL)", kPartOrder});
    return count > 0;
}

bool BuildThisTitleResults(TdmTamblorMain& dm, const QString& reportTitle, int referenceNum)
{
    const QString ref = QString::number(referenceNum);
    const int count = buildTitleResult(dm,
                                       {titleColumns(reportTitle),
                                        "FROM sheetmusicmain left outer join SheetMusicRentalInfo on", kJoinOn,
                                        " where sheetmusicmain.ReferenceNum = " + ref},
                                       QStringLiteral("smmThisTitle"));
    buildPartResult(dm,
                    {"SELECT SheetMusicDetail.* FROM SheetMusicDetail", " where ReferenceNum = " + ref,
                     " AND NOT(SectionOrdering = NULL)", kPartOrder},
                    QStringLiteral("smdThisTitle"));
    return count > 0;
}
