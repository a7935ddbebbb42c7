#pragma once

#include "reportengine/Device.h"
#include "reportengine/SubReport.h"

#include <functional>
#include <memory>

namespace rpt {

// What a report does when its master pipeline has no row.
enum NoDataBehaviour : int {
    ndNone = 0,
    ndMessage = 1,    // the box "No Data Found" / "No data found for this report."
    ndBlankPage = 2,  // one empty page
};

// Passed to the no-data handler, which may change both flags.
struct NoDataRequest {
    bool showDialog = false;
    bool blankPage = false;
};

// A report template with its run settings. Set the device, the output file and
// the dialog flag, then print(); reset() discards the generated pages so that
// the next print reads the data anew.
class Report : public Layout {
public:
    Report(QString name, Pipeline* masterPipeline);
    ~Report() override;

    QString name;
    // The report's title as its preview window shows it; empty: the name.
    QString caption;
    PageSetup page = PageSetup::letter();
    QString deviceType = QStringLiteral("Screen");
    QString textFileName;          // output file of a file device
    bool allowPrintToFile = false;
    bool showPrintDialog = true;
    int noDataBehaviours = ndNone;
    FileDeviceOptions fileOptions;   // handed to the device of each print
    // Fixes the printed date and time (tests); null prints the time of the run.
    QDateTime printDateTime;

    std::function<void(Report&, NoDataRequest&)> onNoData;
    // After the print dialog closed, whether by OK or Cancel.
    std::function<void(Report&)> onPrintDialogClose;

    // Generates the pages if they are not generated yet and returns them.
    const PageDocument& generate();
    bool isGenerated() const { return document != nullptr; }
    void reset();
    // Generates, then shows the preview ("Screen"), or the print dialog and then
    // the output. A device that writes pages as they come gets them straight
    // from layout unless they were generated already. Errors throw ReportError.
    void print();
    // The file name the print dialog held when it closed (the name a file
    // device wrote to); the output file name until a dialog has run.
    QString printDialogFileName() const { return dialogFileName.isNull() ? textFileName : dialogFileName; }
    // The file the last print() wrote; empty when it wrote none (preview, printer,
    // a cancelled dialog, a failure), so a caller never mistakes an older file of
    // the same name for this run's output.
    QString writtenFileName() const { return writtenFile; }

private:
    // The file a file device writes: the print dialog's choice when it is shown.
    // False when the dialog was cancelled; throws when no name is left.
    bool chooseOutputFile(QString& target);

    std::unique_ptr<PageDocument> document;
    QString dialogFileName;
    QString writtenFile;
};

} // namespace rpt
