#include "lending/BorrowerService.h"

#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/Database.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"

#include <QDate>

BorrowerService::BorrowerService(TdmTamblorMain& library) : library(library) {}

int BorrowerService::addBorrower()
{
    const int number = NextBorrowerNum();
    db::Table& borrowers = *library.tbBorrowers;
    borrowers.insert();
    borrowers.fieldByName("BorrowerNum").setAsInteger(number);
    borrowers.fieldByName("Active").setAsBoolean(true);
    borrowers.fieldByName("MtceDate").setAsDate(QDate::currentDate());
    return number;
}

bool BorrowerService::emptyBorrowers()
{
    db::Table& borrowers = *library.tbBorrowers;
    try {
        borrowers.close();
        borrowers.emptyTable();
    } catch (...) {
        return false;
    }
    return true;
}

void BorrowerService::refreshMusicResult()
{
    library.BuildResult(*library.qrySheetMusicMain,
                        {"select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, "
                         "'                        ' as RptTitle",
                         " from SheetMusicMain"},
                        QStringLiteral("SheetMusicMainResult"), QString(), library.tbSheetMusicMainResult);
}
