#include "reportengine/RtfWriter.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/PageModel.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rpt {

namespace {

int twips(Length v)
{
    return int(std::lround(v * 1440.0 / 25400.0));
}

// Room added to a one-line text's frame beyond an eighth of its width: 2 mm.
constexpr int oneLineSpare = 113;

QByteArray number(int v)
{
    return QByteArray::number(v);
}

// Plain text as RTF: the three special characters escaped, line breaks and tabs as
// control words, everything beyond ASCII as a signed 16-bit \u escape with "?" for
// readers that do not know it.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.append('\\').append(char(c));
        } else if (c == u'\n') {
            out.append("\\line ");
        } else if (c == u'\t') {
            out.append("\\tab ");
        } else if (c == u'\r') {
            continue;
        } else if (c >= 0x20 && c < 0x80) {
            out.append(char(c));
        } else if (c < 0x20) {
            out.append(' ');
        } else {
            out.append("\\u").append(number(int(int16_t(c)))).append('?');
        }
    }
    return out;
}

// Tables of the fonts and colours the pages use, in order of first use.
struct Tables {
    QStringList fonts;
    QList<QColor> colors;

    int font(const QString& family)
    {
        const QString name = family.isEmpty() ? QStringLiteral("Arial") : family;
        if (!fonts.contains(name))
            fonts << name;
        return int(fonts.indexOf(name));
    }
    int color(const QColor& c)
    {
        const QColor rgb = c.isValid() ? c.toRgb() : QColor(Qt::black);
        const QColor key(rgb.red(), rgb.green(), rgb.blue());
        if (!colors.contains(key))
            colors << key;
        return int(colors.indexOf(key)) + 1;  // entry 0 is the automatic colour
    }
};

QByteArray fontFamilyKind(const QString& family)
{
    const QString f = family.toLower();
    if (f.contains(QLatin1String("times")) || (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))))
        return "\\froman";
    if (f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")))
        return "\\fmodern";
    return "\\fswiss";
}

// The document's defaults (`section` false) or one section's own page set-up.
QByteArray pageGeometry(const PageSetup& s, bool section)
{
    static const char* const words[2][7] = {
        {"paperw", "paperh", "margl", "margr", "margt", "margb", "landscape"},
        {"pgwsxn", "pghsxn", "marglsxn", "margrsxn", "margtsxn", "margbsxn", "lndscpsxn"},
    };
    const auto& w = words[section ? 1 : 0];
    const Length values[6] = {s.paperWidth, s.paperHeight, s.marginLeft, s.marginRight, s.marginTop, s.marginBottom};
    QByteArray out;
    for (int i = 0; i < 6; ++i)
        out += QByteArray("\\") + w[i] + number(twips(values[i]));
    if (s.orientation == Orientation::Landscape)
        out += QByteArray("\\") + w[6];
    return out;
}

QByteArray frame(const TextItem& item, Tables& tables)
{
    // A word processor measures with its own fonts and rounding, so a text the engine
    // laid out on one line can come out a little wider there and wrap. Such a frame
    // gets room to spare on the side away from its alignment; a text the engine
    // wraps keeps its width, since its line breaks depend on it.
    int left = twips(item.rect.left());
    int width = std::max(1, twips(item.rect.width()));
    if (!item.wordWrap && !item.text.contains(u'\n')) {
        const int spare = width / 8 + oneLineSpare;
        if (item.align == Align::Right)
            left -= spare;
        else if (item.align == Align::Center)
            left -= spare / 2;
        width += spare;
        if (left < 0) {  // room taken off the page's edge keeps the aligned edge in place
            width = std::max(1, width + left);
            left = 0;
        }
    }
    QByteArray out = "{\\pard\\plain\\phpg\\pvpg";
    out += "\\posx" + number(left) + "\\posy" + number(twips(item.rect.top()));
    out += "\\absw" + number(width);
    // A negative height is exact: a frame never grows into the text below it.
    out += "\\absh" + number(-std::max(1, twips(item.rect.height())));
    out += "\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0";
    out += item.align == Align::Center ? "\\qc" : item.align == Align::Right ? "\\qr" : "\\ql";
    out += "\\f" + number(tables.font(item.font.family));
    out += "\\fs" + number(std::max(1, int(std::lround(item.font.pointSize * 2))));
    if (item.font.bold)
        out += "\\b";
    if (item.font.italic)
        out += "\\i";
    if (item.font.underline)
        out += "\\ul";
    out += "\\cf" + number(tables.color(item.color));
    out += ' ';
    out += escaped(item.text);
    out += "\\par}\n";
    return out;
}

} // namespace

QByteArray RtfWriter::toBytes(const PageDocument& document)
{
    Tables tables;
    tables.font(QStringLiteral("Arial"));
    tables.color(Qt::black);

    // The body first, so that the tables hold every font and colour it uses.
    QByteArray body;
    const int pages = std::max(1, document.pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            body += "\\sect\n";
        body += "\\sectd\\sbkpage" + pageGeometry(document.setup, true) + "\n";
        if (p < document.pageCount()) {
            // Top to bottom, left to right: the order a reader that ignores frames
            // shows them in.
            std::vector<const TextItem*> items;
            for (const TextItem& item : document.pages[p].texts)
                items.push_back(&item);
            std::stable_sort(items.begin(), items.end(), [](const TextItem* a, const TextItem* b) {
                return std::pair(a->rect.top(), a->rect.left()) < std::pair(b->rect.top(), b->rect.left());
            });
            for (const TextItem* item : items)
                body += frame(*item, tables);
        }
        // Frames anchor to the paragraph that follows them.
        body += "\\pard\\plain\\fs2\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < tables.fonts.size(); ++i)
        out += "{\\f" + number(i) + fontFamilyKind(tables.fonts[i]) + "\\fcharset0 " + escaped(tables.fonts[i])
            + ";}";
    out += "}\n{\\colortbl;";
    for (const QColor& c : tables.colors)
        out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" + number(c.blue()) + ";";
    out += "}\n";
    if (!document.reportName.isEmpty())
        out += "{\\info{\\title " + escaped(document.reportName) + "}}\n";
    out += pageGeometry(document.setup, false) + "\n";
    out += body;
    out += "}\n";
    return out;
}

void RtfWriter::write(const PageDocument& document, const QString& path)
{
    saveWholeFile(path, toBytes(document));
}

} // namespace rpt
