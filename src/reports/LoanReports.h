#pragma once

#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reports/ResultTableSource.h"

class TdmTamblorMain;

namespace rpt { class Component; }

// The lending side's report templates over the loan result tables of the main
// data module: loans listed title by title, and borrower by borrower. Built in
// code; each run reads the result tables afresh.
class LoanReports {
public:
    explicit LoanReports(TdmTamblorMain& dm);
    LoanReports(const LoanReports&) = delete;
    LoanReports& operator=(const LoanReports&) = delete;

    ResultTableSource titlesResult;     // SheetMusicMainResult
    ResultTableSource loansResult;      // SMCheckedOutResult, read by both loan pipelines
    ResultTableSource borrowersResult2; // BorrowersResult2
    ResultTableSource borrowersResult;  // BorrowersResult
    ResultTableSource titlesResult2;    // SheetMusicMainResult2

    // Loans by title: title -> its loans -> the borrower of each run of loans.
    rpt::Pipeline plSheetMusicMainResult{"plSheetMusicMainResult", &titlesResult};
    rpt::Pipeline plSMCheckedOutResult{"plSMCheckedOutResult", &loansResult};
    rpt::Pipeline plBorrowersResult2{"plBorrowersResult2", &borrowersResult2};
    // Loans by borrower: borrower -> the borrower's loans -> the title of each run.
    rpt::Pipeline plBorrowersResult{"plBorrowersResult", &borrowersResult};
    rpt::Pipeline plSMCheckedOutResult2{"plSMCheckedOutResult2", &loansResult};
    rpt::Pipeline plSheetMusicMainResult2{"plSheetMusicMainResult2", &titlesResult2};

    rpt::Report rptCheckedOutByTitle{"rptCheckedOutByTitle", &plSheetMusicMainResult};
    rpt::Report rptCheckedOutByBorrower{"rptCheckedOutByBorrower", &plBorrowersResult};

    // Print events of the two due-date texts: an overdue date (an empty one
    // included) prints red and bold, any other black and plain.
    void dbtxtDueDatePrint(rpt::Component& sender);
    void ppDBText36Print(rpt::Component& sender);

private:
    void buildCheckedOutByTitle();
    void buildCheckedOutByBorrower();
};
