/*
 * Carries out commands on the borrower table and the sheet-music result through the library's data
 * module: inserting a borrower, emptying the table, and rebuilding a result with added loan
 * columns.
 */
#include "lending/BorrowerService.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"

BorrowerService::BorrowerService(TdmTamblorMain& library) : library(library) {}

int BorrowerService::addBorrower()
{
    // The borrower table numbers every new borrower itself.
    db::Table& borrowers = *library.tbBorrowers;
    borrowers.insert();
    // The number is read right after the insert, while the new record is current.
    return borrowers.fieldByName("BorrowerNum").asInteger();
}

bool BorrowerService::emptyBorrowers()
{
    db::Table& borrowers = *library.tbBorrowers;
    // Any exception from closing or emptying the table gives false instead of propagating.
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
    // The selected rows are padded with two constant date columns and a blank RptTitle, so the
    // result has the loan columns.
    library.BuildResult(*library.qrySheetMusicMain,
                        {"select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, "
                         "'                        ' as RptTitle",
                         " from SheetMusicMain"},
                        QStringLiteral("SheetMusicMainResult"), QString(), library.tbSheetMusicMainResult);
}
