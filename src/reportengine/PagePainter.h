#pragma once

#include "reportengine/PageModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace rpt {

class TextMetricsSet;

// The one painting routine of the preview, the printer and the PDF file. The
// caller puts the device's scale into the painter's transform so that one unit
// is a thousandth of a millimetre. `fonts` serves the pages of one document.
void paintPage(QPainter& painter, const Page& page, TextMetricsSet& fonts);
void paintPage(QPainter& painter, const Page& page);

// Paints `page` on an active painter of a device of `dotsPerInch`.
void paintPageAt(QPainter& painter, const Page& page, double dotsPerInch, TextMetricsSet& fonts);

// Paints pages `first` to `last` (1-based) of `document` on an active painter
// of a paged device (printer, PDF writer), one device page each.
void paintPages(QPainter& painter, QPagedPaintDevice& device, const PageDocument& document, double dotsPerInch,
                int first, int last);

// Qt's PDF engine (the PDF writer's, the printer's) compresses each finished page
// through two buffers of ten million bytes and frees them again. The C library
// would give that memory back to the system after every page and fault it in
// again, zeroed, for the next, which costs more than drawing the page. While one
// of these lives, the heap keeps what is freed at its top and serves such buffers
// itself (only the few hundred kB a page touches are resident); when the last one
// ends the C library's fixed defaults return (a process starts with adaptive ones,
// which no call can bring back).
class HeapKeptForPages {
public:
    HeapKeptForPages();
    ~HeapKeptForPages();
    HeapKeptForPages(const HeapKeptForPages&) = delete;
    HeapKeptForPages& operator=(const HeapKeptForPages&) = delete;
};

// Fonts are sized in pixels of a hundredth of a millimetre, so measuring during
// layout and painting on any device agree whatever the device's resolution. A
// finer unit would put every glyph beyond the font engine's glyph cache, which
// then loads each glyph from the font file again for every text. Texts are
// measured and set in that unit: a font pixel is ten page lengths.
constexpr int LengthsPerFontPixel = 10;
QFont qtFont(const FontSpec& spec);
int textFlags(Align align, bool wordWrap);
// A text item's box in font pixels, where the painter sets it.
QRectF fontPixelBox(const QRect& rect);

// Measures texts of one font in page lengths, exactly as paintPage sets them.
class TextMetrics {
public:
    explicit TextMetrics(const FontSpec& spec);
    // Widths are remembered: a document sets the same captions, names and numbers
    // over and over, and each measure shapes the text anew.
    double horizontalAdvance(const QString& text) const;
    // The box `text` takes when set with `flags` (textFlags) in a box `width` wide.
    QRectF boundingRect(double width, int flags, const QString& text) const;
    // Its height alone: a text that surely fits one line takes the font's line,
    // without setting it.
    double height(double width, int flags, const QString& text) const;
    // Whether `text` is surely no wider than `width` without measuring it: plain
    // Latin characters the font itself holds, fewer than its widest glyph fills.
    bool surelyFits(const QString& text, double width) const;
    // The space the painter leaves above each line, in font pixels.
    double leadingPixels() const { return leading; }
    const QFont& font() const { return qfont; }

private:
    static constexpr qsizetype RememberedWidths = 4096;
    QFont qfont;
    QFontMetricsF fm;
    double leading;   // asked once: each call looks the font up again
    double widestGlyph;
    double lineHeight;
    mutable QHash<QString, double> widths;
};

// The fonts of a document, each made and measured once: its pages mostly share a few.
class TextMetricsSet {
public:
    const TextMetrics& of(const FontSpec& spec);

private:
    std::vector<std::pair<FontSpec, std::unique_ptr<TextMetrics>>> made;
};

// The family that draws the musical symbols (clefs, notes) a text's own font lacks:
// its glyphs advance, so a clef never lands on the letter before it.
QString musicSymbolFamily();

// What a text prints: a line that does not wrap and is wider than its box loses the
// characters that would cross the box's edge, so the box never cuts through a glyph.
// `metrics` are those of text.font.
QString shownText(const TextItem& text, const TextMetrics& metrics);
QString shownText(const TextItem& text);

// Scale from page units to a device of `dotsPerInch`.
constexpr double deviceScale(double dotsPerInch) { return dotsPerInch / 25400.0; }

} // namespace rpt
