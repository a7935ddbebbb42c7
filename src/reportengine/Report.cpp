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

bool Report::chooseOutputFile(QString& target)
{
    target = textFileName;
    if (showPrintDialog) {
        PrintToFileDialog dialog(deviceType, textFileName);
        const bool ok = platform::dialogs().execDialog(dialog) == QDialog::Accepted;
        // A cancelled dialog leaves the name it was opened with.
        dialogFileName = ok ? dialog.fileName() : textFileName;
        if (onPrintDialogClose)
            onPrintDialogClose(*this);
        if (!ok)
            return false;
        target = dialogFileName;
    }
    if (target.trimmed().isEmpty())
        throw ReportError(QStringLiteral("No output file name for device %1").arg(deviceType));
    return true;
}

namespace {

// Ends a streamed run whose print dialog was cancelled.
struct PrintCancelled {};

// Between layout and a device that writes pages as they come: the print dialog
// runs once layout knows whether there is anything to print (after the no-data
// message, as when the pages are generated first), then the pages pass on.
class StreamedRun : public PageSink {
public:
    explicit StreamedRun(std::function<PageSink*()> openDevice) : openDevice(std::move(openDevice)) {}
    void begin(const PageDocument& head) override
    {
        target = openDevice();
        if (!target)
            throw PrintCancelled{};
        target->begin(head);
    }
    void addPage(const Page& page) override
    {
        ++pages;
        target->addPage(page);
    }
    void end() override { target->end(); }

    int pages = 0;

private:
    std::function<PageSink*()> openDevice;
    PageSink* target = nullptr;
};

} // namespace

void Report::print()
{
    writtenFile.clear();
    std::unique_ptr<Device> device = DeviceRegistry::create(deviceType);
    device->setOptions(fileOptions);
    const bool fileDevice = DeviceRegistry::writesFile(deviceType);

    QString target;
    if (fileDevice && !document && device->streamsPages()) {
        StreamedRun run([&]() -> PageSink* {
            if (!chooseOutputFile(target))
                return nullptr;
            return device->streamTo(target, [this](PageSink& again) { Generator(*this, again).run(); });
        });
        try {
            Generator(*this, run).run();
        } catch (const PrintCancelled&) {
            return;
        }
        // Nothing is written without pages.
        if (run.pages > 0)
            writtenFile = target;
        return;
    }

    const PageDocument& doc = generate();
    if (fileDevice) {
        if (!chooseOutputFile(target))
            return;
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
