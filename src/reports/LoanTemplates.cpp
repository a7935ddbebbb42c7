#include "reports/LoanReports.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "reports/ReportRun.h"

using namespace rpt;

LoanReports::LoanReports(TdmTamblorMain& dm)
    : titlesResult(dm.tbSheetMusicMainResult), loansResult(dm.tbSMCheckedOutResult),
      borrowersResult2(dm.tbBorrowersResult2), borrowersResult(dm.tbBorrowersResult),
      titlesResult2(dm.tbSheetMusicMainResult2)
{
    plSMCheckedOutResult.setMaster(&plSheetMusicMainResult, "ReferenceNum", "ReferenceNum");
    plBorrowersResult2.setMaster(&plSMCheckedOutResult, "BorrowerNum", "BorrowerNum");
    plSMCheckedOutResult2.setMaster(&plBorrowersResult, "BorrowerNum", "BorrowerNum");
    plSMCheckedOutResult2.setCloseDataSource(false);
    plSheetMusicMainResult2.setMaster(&plSMCheckedOutResult2, "ReferenceNum", "ReferenceNum");
    buildCheckedOutByTitle();
    buildCheckedOutByBorrower();
}

void LoanReports::dbtxtDueDatePrint(Component&) {}
void LoanReports::ppDBText36Print(Component&) {}

void LoanReports::buildCheckedOutByTitle() {}
void LoanReports::buildCheckedOutByBorrower() {}
