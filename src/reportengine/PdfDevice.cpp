#include "reportengine/PdfDevice.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PdfTextLayer.h"
#include "reportengine/ReportError.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace rpt {

void PdfDevice::render(const PageDocument& document, const QString& fileName)
{
    // Made in memory and written whole: a failed write leaves an earlier file of that
    // name intact.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        const int resolution = options.pdfResolution > 0 ? options.pdfResolution : FileDeviceOptions().pdfResolution;
        writer.setResolution(resolution);
        writer.setCreator(QStringLiteral("Tamblor Folvane"));
        writer.setTitle(options.pdfTitle.isEmpty() ? document.reportName : options.pdfTitle);
        // Width and height are already swapped for landscape, so the page is always
        // laid out upright and needs no rotation.
        const QPageSize size(QSizeF(document.setup.paperWidth / 1000.0, document.setup.paperHeight / 1000.0),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        paintPages(painter, writer, document, resolution, 1, document.pageCount());
        if (!painter.end())
            throw ReportError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    }
    saveWholeFile(fileName, withSupplementaryCharacters(pdf, document));
}

} // namespace rpt
