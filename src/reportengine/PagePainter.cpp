#include "reportengine/PagePainter.h"

#include <QFontInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>

namespace rpt {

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
    f.setPixelSize(qMax(1, fromPoints(spec.pointSize)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Hinting snaps glyphs to the pixel grid of the unit we measure in, which is
    // no device's grid; metrics must scale linearly to every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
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
QString fitted(const QString& line, const QFontMetricsF& metrics, double width)
{
    if (metrics.horizontalAdvance(line) <= width)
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
    return shownText(text, QFontMetricsF(qtFont(text.font)));
}

QString shownText(const TextItem& text, const QFontMetricsF& metrics)
{
    if (text.wordWrap || text.text.isEmpty())
        return text.text;
    QStringList lines = text.text.split(u'\n');
    for (QString& line : lines)
        line = fitted(line, metrics, text.rect.width());
    return lines.join(u'\n');
}

void paintPage(QPainter& painter, const Page& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const LineItem& line : page.lines) {
        painter.setPen(QPen(line.color, qMax(1, line.thickness), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line.from, line.to);
    }
    // Texts of a page mostly share a few fonts; building the font and setting it
    // only when it changes spares the font lookup for every text.
    const FontSpec* current = nullptr;
    QFontMetricsF metrics{QFont()};
    for (const TextItem& text : page.texts) {
        if (text.text.isEmpty())
            continue;
        if (!current || !(*current == text.font)) {
            const QFont font = qtFont(text.font);
            painter.setFont(font);
            metrics = QFontMetricsF(font);
            current = &text.font;
        }
        painter.setPen(text.color);
        painter.drawText(QRectF(text.rect), textFlags(text.align, text.wordWrap), shownText(text, metrics));
    }
    painter.restore();
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const PageDocument& document, double dotsPerInch,
                int first, int last)
{
    const double scale = deviceScale(dotsPerInch);
    for (int n = first; n <= last; ++n) {
        if (n > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, document.pages[n - 1]);
        painter.restore();
    }
}

} // namespace rpt
