#pragma once

#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reports/ResultTableSource.h"

#include <QHash>

class TdmTamblorMain;

// The requested-parts report of the requests window: the open requests of one
// title, each borrower's card above that borrower's requests. It reads three
// result tables of the main data module through pipelines named after its data
// connections, and takes its heading from the text parameter "TitleString".
// The window keeps one for its whole life; each run rebuilds the results.
class RequestedPartsReport {
public:
    explicit RequestedPartsReport(TdmTamblorMain& dm);
    RequestedPartsReport(const RequestedPartsReport&) = delete;
    RequestedPartsReport& operator=(const RequestedPartsReport&) = delete;

    // "Parts Requested for <title> by <composer>".
    static QString reportTitle(const QString& title, const QString& composer);

    // The command: Print Options (Cancel ends it), the three result tables for
    // the title numbered `referenceNum` (its display text, decimal digits), then
    // "No records found" when the title has no open request, otherwise the
    // report to the chosen device. Errors are shown and end the command. True
    // when the report printed.
    bool ItemsRequestedForTitle(const QString& title, const QString& composer, const QString& referenceNum);

    // Builds "SheetMusicMainResult", "SMPartsRequestedResult" (saving the request
    // statement as PartReq.sql once it ran) and "BorrowersResult2". Throws when
    // `referenceNum` is not a number.
    void buildResults(const QString& reportTitle, const QString& referenceNum);

    // Named text parameters the layout reads ("TitleString": the heading).
    QHash<QString, QString> parameters;

    ResultTableSource titleResult;
    ResultTableSource requestsResult;
    ResultTableSource borrowersResult;

    rpt::Pipeline rvdsSheetMusicMainResult{"rvdsSheetMusicMainResult", &titleResult};
    rpt::Pipeline rvdsSMPartsRequestedResult{"rvdsSMPartsRequestedResult", &requestsResult};
    rpt::Pipeline rvdsBorrowersResult{"rvdsBorrowersResult", &borrowersResult};

    rpt::Report rptRequestedByTitle{"rptRequestedByTitle", &rvdsSheetMusicMainResult};

private:
    void buildLayout();

    TdmTamblorMain& dm;
};
