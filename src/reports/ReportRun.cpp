#include "reports/ReportRun.h"

#include "data/WorkingSession.h"
#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/SharedActions.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"
#include "reportengine/Report.h"
#include "reports/TdlgRptFormat.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

bool isFileDevice(const QString& deviceType)
{
    return deviceType != QLatin1String("Screen") && deviceType != QLatin1String("Printer");
}

} // namespace

rpt::FileDeviceOptions& ExtraOptions1()
{
    static rpt::FileDeviceOptions options;
    return options;
}

bool ChoosePrintOptions()
{
    std::unique_ptr<TdlgRptFormat> dialog;
    {
        platform::HourglassGuard hourglass;
        dialog = std::make_unique<TdlgRptFormat>();
    }
    return platform::dialogs().execDialog(*dialog) != QDialog::Rejected;
}

void OpenReportFile(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName) || !isFileDevice(workingSession().ReportDeviceType))
        return;
    ShellOpenAction* run = sharedActions().FileRun1;
    if (!run)
        return;
    run->setTarget(fileName);
    // The file is written where the print dialog said; a desktop without a program
    // for its type leaves it there for the user, without a message.
    run->execute(ShellOpenAction::WhenUnopened::StaySilent);
}

void ReportsNoData(rpt::Report&, rpt::NoDataRequest& request) { request.showDialog = true; }

void ReportsPrintDialogClose(rpt::Report& report)
{
    if (isFileDevice(workingSession().ReportDeviceType))
        report.textFileName = report.printDialogFileName();
}

QString reportOutputFile(const QString& resultsPath, const rpt::Report& report)
{
    return QDir(resultsPath).filePath(report.name + workingSession().ReportFileExt);
}

bool printReport(rpt::Report& report, const QString& resultsPath)
{
    report.deviceType = workingSession().ReportDeviceType;
    report.textFileName = reportOutputFile(resultsPath, report);
    report.allowPrintToFile = true;
    report.showPrintDialog = true;
    report.fileOptions = ExtraOptions1();
    const bool printed = platform::guarded([&] { report.print(); });
    report.reset();
    // Only a file this run wrote is opened: after a cancelled dialog or a failure
    // a file of that name is an older report.
    if (printed)
        OpenReportFile(report.writtenFileName());
    return printed;
}

bool runListing(rpt::Report& report, const QString& resultsPath, db::DataSet& master,
                const std::function<void()>& postPending, const std::function<bool()>& build)
{
    bool built = false;
    bool empty = false;
    if (!platform::guarded([&] {
            if (postPending)
                postPending();
            if (!ChoosePrintOptions())
                return;
            platform::HourglassGuard hourglass;
            if (!build())
                return;
            built = true;
            if (!master.isActive())
                master.open();
            empty = master.isEmpty();
            // The listing's title, as its first row carries it, names its preview.
            if (db::Field* title = master.findField(QStringLiteral("RptTitle")); title && !empty) {
                master.first();
                report.caption = title->asString().trimmed();
            }
        }) || !built)
        return false;
    if (empty) {
        platform::showMessage("No records found");
        return false;
    }
    // The preview and the print dialog wait for the user: no hourglass over them.
    return printReport(report, resultsPath);
}

bool runReport(rpt::Report& report, const QString& resultsPath, const std::function<void()>& build)
{
    bool chosen = false;
    if (!platform::guarded([&] {
            if (!(chosen = ChoosePrintOptions()))
                return;
            platform::HourglassGuard hourglass;
            build();
        }) || !chosen)
        return false;
    return printReport(report, resultsPath);
}
