#include "reportengine/PagePainter.h"

#include <QFontInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace rpt {

namespace {
int heapWriters = 0;   // HeapKeptForPages alive
constexpr int DefaultHeapThreshold = 128 * 1024;
} // namespace

HeapKeptForPages::HeapKeptForPages()
{
#ifdef __GLIBC__
    if (heapWriters++ == 0) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);   // the most the C library allows
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    }
#endif
}

HeapKeptForPages::~HeapKeptForPages()
{
#ifdef __GLIBC__
    if (--heapWriters == 0) {
        mallopt(M_TRIM_THRESHOLD, DefaultHeapThreshold);
        mallopt(M_MMAP_THRESHOLD, DefaultHeapThreshold);
    }
#endif
}

QString musicSymbolFamily()
{
    return QStringLiteral("Euterpe");
}

QFont qtFont(const FontSpec& spec)
{
    QFont f(spec.family);
    // A character the font lacks comes from the next family of the list before the
    // system's own choice; the name is resolved first, since an alias such as
    // "Arial" is no family of its own and the list would skip it.
    f.setFamilies({QFontInfo(f).family(), musicSymbolFamily()});
    f.setPixelSize(qMax(1, int(spec.pointSize * 2540.0 / 72.0 + 0.5)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Hinting snaps glyphs to the pixel grid of the unit we measure in, which is
    // no device's grid; metrics must scale linearly to every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF fontPixelBox(const QRect& rect)
{
    constexpr double k = 1.0 / LengthsPerFontPixel;
    return QRectF(rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k);
}

TextMetrics::TextMetrics(const FontSpec& spec)
    : qfont(qtFont(spec)),
      fm(qfont),
      leading(fm.leading()),
      widestGlyph(fm.maxWidth() * LengthsPerFontPixel),
      lineHeight(boundingRect(1e9, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("X")).height())
{
}

bool TextMetrics::surelyFits(const QString& text, double width) const
{
    // One glyph to spare for kerning that widens a pair.
    if (widestGlyph <= 0 || double(text.size() + 1) * widestGlyph > width)
        return false;
    // Other characters may come from another font, or move the pen (a tab).
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x20 && c.unicode() < 0x7f) || (c.unicode() >= 0xa0 && c.unicode() <= 0xff);
    });
}

double TextMetrics::height(double width, int flags, const QString& text) const
{
    if (!text.isEmpty() && surelyFits(text, width))
        return lineHeight;
    return boundingRect(width, flags, text).height();
}

double TextMetrics::horizontalAdvance(const QString& text) const
{
    if (const auto known = widths.constFind(text); known != widths.constEnd())
        return *known;
    if (widths.size() >= RememberedWidths)
        widths.clear();
    const double width = fm.horizontalAdvance(text) * LengthsPerFontPixel;
    widths.insert(text, width);
    return width;
}

const TextMetrics& TextMetricsSet::of(const FontSpec& spec)
{
    for (const auto& [font, metrics] : made)
        if (font == spec)
            return *metrics;
    return *made.emplace_back(spec, std::make_unique<TextMetrics>(spec)).second;
}

QRectF TextMetrics::boundingRect(double width, int flags, const QString& text) const
{
    const QRectF box = fm.boundingRect(QRectF(0, 0, width / LengthsPerFontPixel, 1e8), flags, text);
    return QRectF(box.x() * LengthsPerFontPixel, box.y() * LengthsPerFontPixel, box.width() * LengthsPerFontPixel,
                  box.height() * LengthsPerFontPixel);
}

int textFlags(Align align, bool wordWrap)
{
    int flags = Qt::AlignTop;
    switch (align) {
    case Align::Left: flags |= Qt::AlignLeft; break;
    case Align::Center: flags |= Qt::AlignHCenter; break;
    case Align::Right: flags |= Qt::AlignRight; break;
    }
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

namespace {

// The longest start of `line` that is at most `width` wide, cut between two
// characters as a reader sees them (never inside a surrogate pair or before an
// accent that combines with the letter before it).
QString fitted(const QString& line, const TextMetrics& metrics, double width)
{
    if (metrics.surelyFits(line, width) || metrics.horizontalAdvance(line) <= width)
        return line;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, line);
    qsizetype fits = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        if (metrics.horizontalAdvance(line.left(at)) > width)
            break;
        fits = at;
    }
    return line.left(fits);
}

} // namespace

QString shownText(const TextItem& text)
{
    return shownText(text, TextMetrics(text.font));
}

QString shownText(const TextItem& text, const TextMetrics& metrics)
{
    if (text.wordWrap || text.text.isEmpty())
        return text.text;
    if (!text.text.contains(u'\n'))
        return fitted(text.text, metrics, text.rect.width());
    QStringList lines = text.text.split(u'\n');
    for (QString& line : lines)
        line = fitted(line, metrics, text.rect.width());
    return lines.join(u'\n');
}

void paintPage(QPainter& painter, const Page& page)
{
    TextMetricsSet fonts;
    paintPage(painter, page, fonts);
}

void paintPage(QPainter& painter, const Page& page, TextMetricsSet& fonts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const LineItem& line : page.lines) {
        painter.setPen(QPen(line.color, qMax(1, line.thickness), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line.from, line.to);
    }
    // Texts are set in font pixels.
    painter.scale(LengthsPerFontPixel, LengthsPerFontPixel);
    // Texts of a page mostly share a few fonts; setting the font only when it
    // changes spares the font lookup for every text.
    const FontSpec* current = nullptr;
    const TextMetrics* metrics = nullptr;
    std::optional<QColor> pen;   // the lines left a pen of their own
    for (const TextItem& text : page.texts) {
        if (text.text.isEmpty())
            continue;
        if (!current || !(*current == text.font)) {
            metrics = &fonts.of(text.font);
            painter.setFont(metrics->font());
            current = &text.font;
        }
        if (!pen || *pen != text.color) {
            painter.setPen(text.color);
            pen = text.color;
        }
        painter.drawText(fontPixelBox(text.rect), textFlags(text.align, text.wordWrap), shownText(text, *metrics));
    }
    painter.restore();
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const PageDocument& document, double dotsPerInch,
                int first, int last)
{
    TextMetricsSet fonts;
    for (int n = first; n <= last; ++n) {
        if (n > first)
            device.newPage();
        paintPageAt(painter, document.pages[n - 1], dotsPerInch, fonts);
    }
}

void paintPageAt(QPainter& painter, const Page& page, double dotsPerInch, TextMetricsSet& fonts)
{
    const double scale = deviceScale(dotsPerInch);
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, page, fonts);
    painter.restore();
}

} // namespace rpt
