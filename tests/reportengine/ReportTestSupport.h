#pragma once

#include "reportengine/PageModel.h"

#include <QProcess>
#include <QRegularExpression>
#include <vector>

// Looks items up in a generated page model.
namespace rpttest {

struct Placed {
    int page;  // 1-based
    const rpt::TextItem* item;
};

// Every text a component printed, in page order.
inline std::vector<Placed> textsOf(const rpt::PageDocument& doc, const QString& component)
{
    std::vector<Placed> out;
    for (const rpt::Page& p : doc.pages)
        for (const rpt::TextItem& t : p.texts)
            if (t.component == component)
                out.push_back({p.number, &t});
    return out;
}

// The first text reading `text`, or a null item.
inline Placed findText(const rpt::PageDocument& doc, const QString& text)
{
    for (const rpt::Page& p : doc.pages)
        for (const rpt::TextItem& t : p.texts)
            if (t.text == text)
                return {p.number, &t};
    return {0, nullptr};
}

inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word of a PDF as pdftotext places it, in points from the page's top left.
struct WordBox {
    int page;  // 1-based
    QString word;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<WordBox> pdfWordBoxes(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<WordBox> out;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString word = m.captured(5);
        word.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        word.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.push_back({page, word, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
    return out;
}

// How the first "Canon 𝄞 in" of a PDF is set: empty when the clef has a width of its
// own and stands between the two words, else what pdftotext found.
inline QString clefPlacement(const QString& path)
{
    const std::vector<WordBox> boxes = pdfWordBoxes(path);
    for (size_t i = 0; i + 2 < boxes.size(); ++i) {
        const WordBox &before = boxes[i], &clef = boxes[i + 1], &after = boxes[i + 2];
        if (before.word != QLatin1String("Canon") || clef.word != QStringLiteral("𝄞") || after.word != QLatin1String("in"))
            continue;
        if (clef.xMax - clef.xMin > 3.0 && clef.xMin >= before.xMax && after.xMin >= clef.xMax)
            return {};
        return QStringLiteral("Canon ends at %1, the clef spans %2..%3, in starts at %4")
            .arg(before.xMax).arg(clef.xMin).arg(clef.xMax).arg(after.xMin);
    }
    return QStringLiteral("no \"Canon 𝄞 in\"");
}

} // namespace rpttest
