#include "reportengine/PdfDevice.h"

#include "reportengine/PagePainter.h"
#include "reportengine/PdfTextLayer.h"
#include "reportengine/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>

namespace rpt {

struct PdfDevice::Writing {
    HeapKeptForPages heap;
    QTemporaryFile file;
    QPdfWriter writer{&file};
    QPainter painter;
    TextMetricsSet fonts;
    int resolution = 0;
    int pages = 0;
    bool supplementary = false;   // some page prints a character beyond the basic plane

    explicit Writing(const QString& pattern) : file(pattern) {}
};

PdfDevice::PdfDevice() = default;

PdfDevice::~PdfDevice() = default;

PageSink* PdfDevice::streamTo(const QString& fileName, PageReplay pages)
{
    target = fileName;
    replay = std::move(pages);
    writing.reset();
    return this;
}

void PdfDevice::render(const PageDocument& document, const QString& fileName)
{
    PageSink& sink = *streamTo(fileName, [&document](PageSink& again) {
        again.begin(document);
        for (const Page& page : document.pages)
            again.addPage(page);
        again.end();
    });
    sink.begin(document);
    for (const Page& page : document.pages)
        sink.addPage(page);
    sink.end();
}

void PdfDevice::begin(const PageDocument& document)
{
    head.reportName = document.reportName;
    head.setup = document.setup;
    head.printDateTime = document.printDateTime;
}

void PdfDevice::addPage(const Page& page)
{
    if (!writing) {
        const QString cannotCreate = QStringLiteral("Cannot create file \"%1\"").arg(target);
        const QFileInfo info(target);
        writing = std::make_unique<Writing>(info.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
        if (!writing->file.open())
            throw ReportError(cannotCreate);
        QPdfWriter& writer = writing->writer;
        writing->resolution = options.pdfResolution > 0 ? options.pdfResolution : FileDeviceOptions().pdfResolution;
        writer.setResolution(writing->resolution);
        writer.setCreator(QStringLiteral("Tamblor Folvane"));
        writer.setTitle(options.pdfTitle.isEmpty() ? head.reportName : options.pdfTitle);
        // Width and height are already swapped for landscape, so the page is always
        // laid out upright and needs no rotation.
        const QPageSize size(QSizeF(head.setup.paperWidth / 1000.0, head.setup.paperHeight / 1000.0),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (!writing->painter.begin(&writer))
            throw ReportError(cannotCreate);
    } else {
        writing->writer.newPage();
    }
    paintPageAt(writing->painter, page, writing->resolution, writing->fonts);
    ++writing->pages;
    writing->supplementary = writing->supplementary || printsSupplementaryCharacters(page);
}

void PdfDevice::end()
{
    // Without pages nothing is written.
    if (writing) {
        finish();
        writing.reset();
    }
}

void PdfDevice::finish()
{
    const QString cannotCreate = QStringLiteral("Cannot create file \"%1\"").arg(target);
    if (!writing->painter.end() || !writing->file.flush())
        throw ReportError(cannotCreate);
    QTemporaryFile& written = writing->file;

    if (writing->supplementary && replay) {
        // The text layer's repair needs the glyphs in the order the painter used
        // them: the pages are laid out again, which costs a second layout only for
        // the rare document printing a character beyond the basic plane.
        GlyphUse use;
        replay(use);
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly) && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && written.seek(0)) {
            if (copyWithSupplementaryCharacters(written, out, use)) {
                if (!out.commit())
                    throw ReportError(QStringLiteral("Cannot write file \"%1\": %2").arg(target, out.errorString()));
                return;
            }
            out.cancelWriting();
        }
    }
    // The finished file takes the output's name in one step.
    // Reports hold private data: readable by their owner only.
    written.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    written.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(written.fileName().toStdWString()),
                            std::filesystem::path(target.toStdWString()), error);
    if (error)
        throw ReportError(QStringLiteral("Cannot write file \"%1\": %2").arg(target, QString::fromStdString(error.message())));
    written.setAutoRemove(false);
}

} // namespace rpt
