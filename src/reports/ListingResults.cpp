#include "reports/ListingResults.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Literals.h"

void buildListingResults(TdmTamblorMain& dm, const QString& reportTitle, const QString& condition)
{
    QStringList titles{"select SheetMusicMain.*, SheetMusicRentalInfo.RentalDate, SheetMusicRentalInfo.DueDate,",
                       db::quotedStr(reportTitle) + " as RptTitle",
                       "from SheetMusicMain left outer join SheetMusicRentalInfo",
                       "on SheetMusicMain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum"};
    if (!condition.isEmpty())
        titles << "where " + condition;
    titles << "order by SheetMusicMain.Composer, SheetMusicMain.Title";
    dm.BuildResult(*dm.qrySheetMusicMain, titles, "SheetMusicMainResult", {}, dm.tbSheetMusicMainResult);
    dm.BuildResult(*dm.qrySheetMusicDetail, {"select * from SheetMusicDetail order by ReferenceNum, Publisher, Part"},
                   "SheetMusicDetailResult", {}, dm.tbSheetMusicDetailResult);
}
