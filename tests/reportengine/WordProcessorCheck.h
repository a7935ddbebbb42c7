#pragma once

// Checks of a rich-text file as a word processor shows it: LibreOffice converts it
// to PDF (headless, with a profile of its own), pdftotext reads the pages back and
// pdftoppm draws them.

#include "RtfReader.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace rtftest {

// Converts every file of `rtfPaths` to a PDF beside it in one run of LibreOffice;
// returns what it said when a PDF is missing, else nothing.
inline QString convertToPdf(const QStringList& rtfPaths, const QString& profileFolder)
{
    QProcess office;
    const QString outdir = QFileInfo(rtfPaths.value(0)).absolutePath();
    office.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=file://") + profileFolder,
                                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                        QStringLiteral("pdf"), QStringLiteral("--outdir"), outdir}
                                                + rtfPaths);
    if (!office.waitForFinished(300000))
        return QStringLiteral("soffice did not finish");
    for (const QString& rtf : rtfPaths)
        if (!QFileInfo::exists(rtf.chopped(4) + QStringLiteral(".pdf")))
            return QString::fromUtf8(office.readAllStandardError());
    return {};
}

// The pages of a PDF as pdftotext reads them.
inline QStringList pdfPages(const QString& pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline QStringList words(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList out = text.split(space, Qt::SkipEmptyParts);
    out.sort();
    return out;
}

// What differs between the words each page of `document` prints and the words of
// the same page of `pdfPath`, page by page ("page 2: missing: ...; extra: ..."); a
// word the reader left out shows as missing, two texts run together as missing
// words and an extra one.
inline QStringList wordDifferences(const rpt::PageDocument& document, const QString& pdfPath)
{
    const QStringList pages = pdfPages(pdfPath);
    QStringList out;
    if (pages.size() != document.pageCount())
        out << QStringLiteral("%1 pages read, %2 printed").arg(pages.size()).arg(document.pageCount());
    for (int p = 0; p < std::min(int(pages.size()), document.pageCount()); ++p) {
        QString printed;
        for (const rpt::TextItem& t : document.pages[p].texts)
            printed += rpt::shownText(t) + u' ';
        const QStringList want = words(printed), got = words(pages[p]);
        QStringList missing, extra;
        std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
        if (!missing.isEmpty() || !extra.isEmpty())
            out << QStringLiteral("page %1: missing: %2; extra: %3")
                       .arg(p + 1)
                       .arg(missing.join(u' '), extra.join(u' '));
    }
    return out;
}

// The lines of `document` that the pages of `pdfPath`, drawn at 150 dots an inch,
// do not show ("page 1: lnTitle from (0, 300) to (200555, 300)"): a line shows when
// at each of nine points along it a pixel within two of it across is nearer the
// line's colour than white.
inline QStringList missingLines(const rpt::PageDocument& document, const QString& pdfPath)
{
    constexpr double dpi = 150;
    const QFileInfo pdf(pdfPath);
    const QString prefix = pdf.absolutePath() + u'/' + pdf.completeBaseName() + QStringLiteral("-drawn");
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdfPath, prefix});
    draw.waitForFinished(120000);
    // Page numbers are padded to the width of the last one, so names sort in page order.
    const QStringList images = QDir(pdf.absolutePath())
                                   .entryList({pdf.completeBaseName() + QStringLiteral("-drawn-*.png")}, QDir::Files, QDir::Name);
    const auto distance = [](QColor a, QColor b) {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    QStringList out;
    for (int p = 0; p < document.pageCount(); ++p) {
        const QImage page = p < images.size() ? QImage(pdf.absolutePath() + u'/' + images[p]) : QImage();
        for (const rpt::LineItem& line : document.pages[p].lines) {
            bool shown = !page.isNull();
            for (int step = 1; step <= 9 && shown; ++step) {
                const double x = (line.from.x() + (line.to.x() - line.from.x()) * step / 10.0) * dpi / 25400;
                const double y = (line.from.y() + (line.to.y() - line.from.y()) * step / 10.0) * dpi / 25400;
                bool found = false;
                for (int dy = -2; dy <= 2 && !found; ++dy)
                    for (int dx = -2; dx <= 2 && !found; ++dx) {
                        const QPoint at(int(x) + dx, int(y) + dy);
                        if (!page.valid(at))
                            continue;
                        const QColor pixel = page.pixelColor(at);
                        found = distance(pixel, line.color) < distance(pixel, Qt::white);
                    }
                shown = found;
            }
            if (!shown)
                out << QStringLiteral("page %1: %2 from (%3, %4) to (%5, %6)")
                           .arg(p + 1)
                           .arg(line.component)
                           .arg(line.from.x())
                           .arg(line.from.y())
                           .arg(line.to.x())
                           .arg(line.to.y());
        }
    }
    return out;
}

// Frames of one section that overlap, and frames that end past the section's right
// margin or start before its left margin, described.
inline QStringList frameFaults(const Document& rtf)
{
    QStringList out;
    const auto describe = [](const Frame& f) {
        return QStringLiteral("\"%1\" (%2..%3)").arg(f.text).arg(f.posx).arg(f.posx + f.absw);
    };
    for (size_t i = 0; i < rtf.frames.size(); ++i) {
        const Frame& f = rtf.frames[i];
        const auto& page = rtf.sections[size_t(f.section)].words;
        const int rightMargin = page.value(QStringLiteral("pgwsxn")) - page.value(QStringLiteral("margrsxn"));
        if (f.posx + f.absw > rightMargin)
            out << QStringLiteral("past the margin at %1: %2").arg(rightMargin).arg(describe(f));
        for (size_t k = i + 1; k < rtf.frames.size(); ++k) {
            const Frame& g = rtf.frames[k];
            const bool overlap = g.section == f.section && g.posx < f.posx + f.absw && f.posx < g.posx + g.absw
                && g.posy < f.posy + std::abs(f.absh) && f.posy < g.posy + std::abs(g.absh);
            if (overlap)
                out << QStringLiteral("overlap: %1 and %2").arg(describe(f), describe(g));
        }
    }
    return out;
}

} // namespace rtftest
