/*
 * Each label command checks the current title number where it needs one, builds the result tables,
 * then runs a template from a CatalogueReports made for that command. The two part-label commands
 * close the labels result table themselves, because the CatalogueReports constructor tells that
 * pipeline not to close its data source.
 */
#include "reports/LabelCommands.h"

#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"
#include "reports/CatalogueReports.h"
#include "reports/CurrentTitle.h"
#include "reports/ListingResults.h"
#include "reports/PartLabels.h"
#include "reports/ReportRun.h"

#include <optional>

namespace {

void useDataFileDevice()
{
    workingSession().ReportDeviceType = QStringLiteral("ExcelFile");
    workingSession().ReportFileExt = QStringLiteral(".xls");
}

} // namespace

bool printFolderLabels(TdmTamblorMain& dm)
{
    CatalogueReports reports(dm);
    return runReport(reports.rptLabelsFolders, dm.ResultsPath, [&] { BuildOwnedMusicResults(dm, {}); });
}

bool previewPartLabels(TdmTamblorMain& dm, const QVariant& referenceNum)
{
    const std::optional<int> ref = currentTitleNumber(referenceNum);
    if (!ref)
        return false;
    CatalogueReports reports(dm);
    rpt::Report& report = reports.rptLabelsParts;
    // The template's own device, the preview, from which the user may print.
    const bool shown = platform::guarded([&] {
        BuildPartLabelsResult(dm, *ref);
        report.print();
    });
    // Reset and close run whether or not guarded reported success, so the template and the labels
    // table are released after a failed preview too.
    report.reset();
    dm.tbSheetMusicDetailLabelsResult->close();
    return shown;
}

bool writeTitlesDataFile(TdmTamblorMain& dm)
{
    CatalogueReports reports(dm);
    if (!platform::guarded([&] { BuildOwnedMusicResults(dm, {}); }))
        return false;
    // Set only after the build succeeded, so a failed build leaves the session's device as it was.
    useDataFileDevice();
    return printReport(reports.rptTitles4MailMerge, dm.ResultsPath);
}

bool writePartLabelsDataFile(TdmTamblorMain& dm, const QVariant& referenceNum)
{
    const std::optional<int> ref = currentTitleNumber(referenceNum);
    if (!ref)
        return false;
    // The labels result is built before the templates are made; when the build fails the command
    // returns false without touching the device.
    if (!platform::guarded([&] { BuildPartLabelsResult(dm, *ref); }))
        return false;
    CatalogueReports reports(dm);
    useDataFileDevice();
    const bool written = printReport(reports.rptLabels4MailMerge, dm.ResultsPath);
    dm.tbSheetMusicDetailLabelsResult->close();
    return written;
}
