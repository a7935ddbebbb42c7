#include "reportengine/RtfWriter.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <QList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rpt {

namespace {

int twips(Length v)
{
    return int(std::lround(v * 1440.0 / 25400.0));
}

// Room a line's frame may get beyond an eighth of its width: 2 mm.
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

// A character of the musical symbols block (U+1D100 to U+1D1FF), given as the
// UTF-16 pair that starts at `at`.
bool isMusicSymbol(const QString& text, qsizetype at)
{
    if (at + 1 >= text.size() || !text.at(at).isHighSurrogate() || !text.at(at + 1).isLowSurrogate())
        return false;
    const char32_t c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return c >= 0x1D100 && c <= 0x1D1FF;
}

// One printed line of a text: the frame it gets, in twips of the page.
struct Frame {
    const TextItem* item;
    QString text;
    int left, top, width, height;
    int textWidth;  // the line as the engine measured it

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool sharesRowWith(const Frame& other) const
    {
        return &other != this && other.top < bottom() && top < other.bottom();
    }
};

// Every line of `item` that its box shows, at the place the engine drew it. A word
// processor would break a wrapped text at its own measure, a word earlier or later,
// and an exact frame height then hides what no longer fits; one frame a line keeps
// the engine's breaks.
void addLines(const TextItem& item, std::vector<Frame>& frames, TextMetricsSet& fonts)
{
    const TextMetrics& metrics = fonts.of(item.font);
    const QString shown = shownText(item, metrics);
    const int left = twips(item.rect.left());
    const int width = std::max(1, twips(item.rect.width()));
    const auto measured = [&](const QString& line) {
        return int(std::ceil(metrics.horizontalAdvance(line) * 1440.0 / 25400.0));
    };
    if (!item.wordWrap && !shown.contains(u'\n')) {
        frames.push_back({&item, shown, left, twips(item.rect.top()), width, std::max(1, twips(item.rect.height())),
                          measured(shown)});
        return;
    }
    QString text = shown;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, metrics.font());
    QTextOption option;
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    // Lines follow one another as the painter sets them (in font pixels): a line's
    // height and the font's leading apart. Tops are kept in page lengths.
    std::vector<std::pair<QString, double>> lines;  // text, top within the box
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(fontPixelBox(item.rect).width());
        if (y >= item.rect.height() && !lines.empty())
            break;  // below the box: the painter clips it away
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        lines.emplace_back(part, y);
        y += (line.height() + metrics.leadingPixels()) * LengthsPerFontPixel;
    }
    layout.endLayout();
    const int boxBottom = twips(item.rect.top() + item.rect.height());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int top = twips(item.rect.top() + lines[i].second);
        const int bottom = i + 1 < lines.size() ? twips(item.rect.top() + lines[i + 1].second)
                                                 : std::max(boxBottom, twips(item.rect.top() + y));
        if (!lines[i].first.isEmpty())
            frames.push_back({&item, lines[i].first, left, top, width, std::max(1, bottom - top), measured(lines[i].first)});
    }
}

// A word processor measures with its own fonts and rounding, so a line the engine
// laid out can come out a little wider there and wrap, and the frame's exact height
// then hides the wrapped part. Each frame gets room to spare on the side away from
// its alignment, taken only from free space: up to the frame beside it on the same
// row (half the gap when that frame grows towards it too) and never past the margins.
// A box that reaches into the frame beside it gives up the part its text leaves
// empty, since a word processor hides the text of a frame that another one covers.
void addSpareRoom(std::vector<Frame>& frames, int leftMargin, int rightMargin)
{
    const auto growsLeft = [](const Frame& f) { return f.item->align != Align::Left; };
    const auto growsRight = [](const Frame& f) { return f.item->align != Align::Right; };
    std::vector<Frame> placed = frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        int leftLimit = std::min(leftMargin, f.left);
        int rightLimit = std::max(rightMargin, f.right());
        for (const Frame& g : frames) {
            if (!f.sharesRowWith(g))
                continue;
            if (g.left > f.left || (g.left == f.left && &g > &f)) {
                const bool share = growsLeft(g) && growsRight(f) && g.left > f.right();
                rightLimit = std::min(rightLimit, share ? (f.right() + g.left) / 2 : g.left);
            } else {
                const bool share = growsRight(g) && growsLeft(f) && g.right() < f.left;
                leftLimit = std::max(leftLimit, share ? (g.right() + f.left + 1) / 2 : g.right());
            }
        }
        const int spare = f.width / 8 + oneLineSpare;
        const int least = std::min(f.width, f.textWidth);  // never narrower than its text
        int left = f.left, right = f.right();
        switch (f.item->align) {
        case Align::Left:
            right = std::max(std::min(f.right() + spare, rightLimit), f.left + least);
            break;
        case Align::Right:
            left = std::min(std::max(f.left - spare, leftLimit), f.right() - least);
            break;
        case Align::Center: {
            const int twiceCentre = 2 * f.left + f.width;
            const int half = std::max(std::min({f.width + spare, twiceCentre - 2 * leftLimit, 2 * rightLimit - twiceCentre}),
                                      least) / 2;
            left = twiceCentre / 2 - half;
            right = left + 2 * half;
            break;
        }
        }
        // A box the layout placed across the margin ends at it: a word processor
        // moves a frame that leaves the page, away from the texts beside it.
        right = std::min(right, rightMargin);
        placed[i].left = left;
        placed[i].width = std::max(1, right - left);
    }
    frames = std::move(placed);
}

QByteArray frame(const Frame& f, Tables& tables)
{
    const TextItem& item = *f.item;
    QByteArray out = "{\\pard\\plain\\phpg\\pvpg";
    out += "\\posx" + number(f.left) + "\\posy" + number(f.top);
    out += "\\absw" + number(f.width);
    // A negative height is exact: a frame never grows into the text below it.
    out += "\\absh" + number(-f.height);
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
    // Musical symbols in the font whose glyphs advance: a reader's own choice may
    // draw a clef over the letter before it.
    qsizetype from = 0;
    for (qsizetype i = 0; i < f.text.size(); ++i) {
        if (!isMusicSymbol(f.text, i))
            continue;
        out += escaped(f.text.mid(from, i - from));
        out += "{\\f" + number(tables.font(musicSymbolFamily())) + ' ' + escaped(f.text.mid(i, 2)) + '}';
        from = ++i + 1;
    }
    out += escaped(f.text.mid(from));
    out += "\\par}\n";
    return out;
}

// A drawn line as a line shape placed on the page, in front of the text and
// taking no room from it. A shape draws from the top left to the bottom right of
// its box; one that rises is flipped. Its width is in EMU (36 to a thousandth of a
// millimetre), its colour in the order blue, green, red from the high byte down.
QByteArray lineShape(const LineItem& line)
{
    const int x1 = twips(line.from.x()), y1 = twips(line.from.y());
    const int x2 = twips(line.to.x()), y2 = twips(line.to.y());
    const QColor c = line.color.isValid() ? line.color.toRgb() : QColor(Qt::black);
    const auto property = [](const char* name, qint64 value) {
        return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + QByteArray::number(value) + "}}";
    };
    QByteArray out = "{\\shp{\\*\\shpinst";
    out += "\\shpleft" + number(std::min(x1, x2)) + "\\shptop" + number(std::min(y1, y2));
    out += "\\shpright" + number(std::max(x1, x2)) + "\\shpbottom" + number(std::max(y1, y2));
    out += "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz0";
    out += property("shapeType", 20);
    out += property("fFlipV", (x2 - x1) * (y2 - y1) < 0 ? 1 : 0);
    out += property("lineColor", c.red() | (c.green() << 8) | (c.blue() << 16));
    out += property("lineWidth", qint64(std::max(1, line.thickness)) * 36);
    out += property("fLine", 1);
    out += property("posrelh", 1);
    out += property("posrelv", 1);
    out += "}}\n";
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
    TextMetricsSet fonts;
    const int pages = std::max(1, document.pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            body += "\\sect\n";
        body += "\\sectd\\sbkpage" + pageGeometry(document.setup, true) + "\n";
        if (p < document.pageCount()) {
            std::vector<Frame> frames;
            for (const TextItem& item : document.pages[p].texts)
                if (!item.text.isEmpty())
                    addLines(item, frames, fonts);
            const PageSetup& s = document.setup;
            addSpareRoom(frames, twips(s.marginLeft), twips(s.paperWidth - s.marginRight));
            // Top to bottom, left to right: the order a reader that ignores frames
            // shows them in.
            std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
                return std::pair(a.top, a.left) < std::pair(b.top, b.left);
            });
            for (const Frame& f : frames)
                body += frame(f, tables);
        }
        // Frames anchor to the paragraph that follows them, and so do the lines.
        body += "\\pard\\plain\\fs2\n";
        if (p < document.pageCount())
            for (const LineItem& line : document.pages[p].lines)
                body += lineShape(line);
        body += "\\par\n";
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
