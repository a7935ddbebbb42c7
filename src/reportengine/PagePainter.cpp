#include "reportengine/PagePainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace rpt {

QFont qtFont(const FontSpec& spec)
{
    QFont f(spec.family);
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
    for (const TextItem& text : page.texts) {
        if (text.text.isEmpty())
            continue;
        if (!current || !(*current == text.font)) {
            painter.setFont(qtFont(text.font));
            current = &text.font;
        }
        painter.setPen(text.color);
        painter.drawText(QRectF(text.rect), textFlags(text.align, text.wordWrap), text.text);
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
