#include "reportengine/PrinterDevice.h"

#include "platform/Dialogs.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace rpt {

PrinterDevice::PrinterDevice() : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrinterDevice::~PrinterDevice() = default;

void PrinterDevice::configure(const PageDocument& document)
{
    if (configured)
        return;
    configured = true;
    const PageSetup& s = document.setup;
    const bool landscape = s.orientation == Orientation::Landscape;
    // The printer's page size is named upright; the orientation turns it.
    const QSizeF upright = landscape ? QSizeF(s.paperHeight / 1000.0, s.paperWidth / 1000.0)
                                     : QSizeF(s.paperWidth / 1000.0, s.paperHeight / 1000.0);
    printer->setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));
    printer->setFullPage(true);
    printer->setPaperSource(s.paperSource == PaperSource::ManualFeed ? QPrinter::Manual : QPrinter::Auto);
    printer->setDocName(document.reportName);
    printer->setFromTo(0, 0);
}

bool PrinterDevice::setup(const PageDocument& document)
{
    configure(document);
    QPrintDialog dialog(printer.get());
    dialog.setMinMax(1, qMax(1, document.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return platform::dialogs().execDialog(dialog) == QDialog::Accepted;
}

void PrinterDevice::render(const PageDocument& document, const QString&)
{
    configure(document);
    int first = 1;
    int last = document.pageCount();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage();
        last = qMin(last, printer->toPage());
    }
    const HeapKeptForPages heap;
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw ReportError(QStringLiteral("Cannot start printing on \"%1\"").arg(printer->printerName()));
    paintPages(painter, *printer, document, printer->resolution(), first, last);
    painter.end();
}

} // namespace rpt
