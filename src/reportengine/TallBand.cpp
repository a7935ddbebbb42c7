#include "reportengine/Generator.h"

#include "reportengine/Band.h"
#include "reportengine/PagePainter.h"
#include "reportengine/Region.h"
#include "reportengine/TextComponent.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

// One line of a wrapped text: its characters and its extent below the text's top.
struct TextLine {
    int start = 0;
    int length = 0;
    Length top = 0;
    Length bottom = 0;
};

// The lines as the painter sets them (a leading before each line, each line on a
// whole font pixel), so that a cut between two lines never clips one.
std::vector<TextLine> wrappedLines(const TextComponent& c, const QString& text, Length width)
{
    const TextMetrics metrics(c.font);
    const double leading = metrics.leadingPixels();
    QTextLayout layout(text, metrics.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<TextLine> lines;
    layout.beginLayout();
    double top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(double(width) / LengthsPerFontPixel);
        top = std::ceil(top + leading);
        line.setPosition(QPointF(0, top));
        const double bottom = top + line.height();
        lines.push_back({line.textStart(), line.textLength(), Length(std::floor(top * LengthsPerFontPixel)),
                         Length(std::ceil(bottom * LengthsPerFontPixel))});
        top = bottom;
    }
    layout.endLayout();
    return lines;
}

} // namespace

void Generator::placeTallBand(std::vector<Piece>& pieces, Band& band, Span span, int depth, int groupLevel,
                              Length height)
{
    // The band's printable pieces with their places below the band's top; regions
    // are opened up, as a band taller than a page cannot keep them whole.
    struct Part {
        const Piece* piece;
        QRect rect;
        std::vector<TextLine> lines;   // a wrapped text, cut between its lines
        size_t nextLine = 0;
        bool done = false;
    };
    std::vector<Part> parts;
    std::function<void(const std::vector<Piece>&, QPoint)> collect = [&](const std::vector<Piece>& list, QPoint at) {
        for (const Piece& p : list) {
            if (!p.visible || p.anchor != -1 || p.component->kind() == Component::Kind::SubReport)
                continue;
            const QRect r = p.rect.translated(at);
            if (p.component->kind() == Component::Kind::Region) {
                collect(p.children, r.topLeft());
                continue;
            }
            Part part{&p, r, {}};
            if (p.component->isText()) {
                const auto& c = static_cast<const TextComponent&>(*p.component);
                if (c.wordWrap && !p.text.isEmpty())
                    part.lines = wrappedLines(c, p.text, r.width());
            }
            parts.push_back(std::move(part));
        }
    };
    collect(pieces, QPoint(0, 0));

    // What is still to print begins `offset` below the band's top.
    auto pendingTop = [](const Part& part) {
        return part.lines.empty() ? part.rect.top() : part.rect.top() + part.lines[part.nextLine].top;
    };
    Length offset = 0;
    for (;;) {
        const Length pageTop = y;
        const Length cut = offset + (bodyBottom() - pageTop);
        const int row = addBandRow(band, depth, groupLevel,
                                   QRect(spanLeft(span), pageTop, span.width, std::min(height - offset, cut - offset)));
        // On a fresh page whatever begins at its top prints even when it is taller
        // than the page, so every page takes something.
        const bool fresh = atColumnTop();
        for (Part& part : parts) {
            if (part.done)
                continue;
            const Length dy = pageTop - offset;
            if (part.lines.empty()) {
                if (part.rect.bottom() + 1 <= cut || (fresh && part.rect.top() <= offset)) {
                    placeItem(*part.piece, part.rect.translated(spanLeft(span), dy), part.piece->text, row);
                    part.done = true;
                }
                continue;
            }
            // The lines that end above the cut.
            size_t last = part.nextLine;
            while (last < part.lines.size() && part.rect.top() + part.lines[last].bottom <= cut)
                ++last;
            if (last == part.nextLine && fresh && pendingTop(part) <= offset)
                ++last;
            if (last == part.nextLine)
                continue;
            const TextLine& first = part.lines[part.nextLine];
            const TextLine& end = part.lines[last - 1];
            const QString text = part.piece->text.mid(first.start, end.start + end.length - first.start);
            const QString piece = text.trimmed();
            const auto& c = static_cast<const TextComponent&>(*part.piece->component);
            const QRectF box = metrics(c.font).boundingRect(part.rect.width(), textFlags(c.align, true), piece);
            const QRect r(part.rect.left() + spanLeft(span), part.rect.top() + first.top + dy, part.rect.width(),
                          std::max<Length>(end.bottom - first.top, Length(std::ceil(box.height()))));
            placeItem(*part.piece, r, piece, row);
            part.nextLine = last;
            part.done = last == part.lines.size();
        }
        Length next = height;
        for (const Part& part : parts)
            if (!part.done)
                next = std::min(next, pendingTop(part));
        if (next >= height) {
            y = pageTop + (height - offset);
            return;
        }
        advance();
        offset = next;
    }
}

} // namespace rpt
