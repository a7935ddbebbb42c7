#include "reportengine/Report.h"

#include "platform/Dialogs.h"
#include "reportengine/Device.h"
#include "reportengine/DeviceRegistry.h"
#include "reportengine/Generator.h"
#include "reportengine/PrintToFileDialog.h"
#include "reportengine/ReportError.h"

namespace rpt {

Report::Report(QString reportName, Pipeline* masterPipeline) : Layout(masterPipeline), name(std::move(reportName)) {}

Report::~Report() = default;

const PageDocument& Report::generate()
{
    if (!document) {
        auto doc = std::make_unique<PageDocument>();
        Generator(*this, *doc).run();
        document = std::move(doc);
    }
    return *document;
}

void Report::reset()
{
    document.reset();
}

void Report::print()
{
    writtenFile.clear();
    std::unique_ptr<Device> device = DeviceRegistry::create(deviceType);
    device->setOptions(fileOptions);
    const bool fileDevice = DeviceRegistry::writesFile(deviceType);
    const PageDocument& doc = generate();

    QString target;
    if (fileDevice) {
        target = textFileName;
        if (showPrintDialog) {
            PrintToFileDialog dialog(deviceType, textFileName);
            const bool ok = platform::dialogs().execDialog(dialog) == QDialog::Accepted;
            // A cancelled dialog leaves the name it was opened with.
            dialogFileName = ok ? dialog.fileName() : textFileName;
            if (onPrintDialogClose)
                onPrintDialogClose(*this);
            if (!ok)
                return;
            target = dialogFileName;
        }
        if (target.trimmed().isEmpty())
            throw ReportError(QStringLiteral("No output file name for device %1").arg(deviceType));
    } else if (deviceType != QLatin1String("Screen") && showPrintDialog) {
        const bool ok = device->setup(doc);
        if (onPrintDialogClose)
            onPrintDialogClose(*this);
        if (!ok)
            return;
    }
    // Nothing to print or write without pages; the preview still opens.
    if (doc.pages.isEmpty() && deviceType != QLatin1String("Screen"))
        return;
    device->render(doc, target);
    if (fileDevice)
        writtenFile = target;
}

} // namespace rpt
