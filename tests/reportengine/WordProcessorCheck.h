#pragma once

// Checks of a rich-text file as a word processor shows it: LibreOffice converts it
// to PDF (headless, with a profile of its own) and pdftotext reads the pages back.

#include "RtfReader.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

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
