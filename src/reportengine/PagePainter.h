#pragma once

#include "reportengine/PageModel.h"

#include <QFont>
#include <QFontMetricsF>

class QPagedPaintDevice;
class QPainter;

namespace rpt {

// The one painting routine of the preview, the printer and the PDF file. The
// caller puts the device's scale into the painter's transform so that one unit
// is a thousandth of a millimetre.
void paintPage(QPainter& painter, const Page& page);

// Paints pages `first` to `last` (1-based) of `document` on an active painter
// of a paged device (printer, PDF writer), one device page each.
void paintPages(QPainter& painter, QPagedPaintDevice& device, const PageDocument& document, double dotsPerInch,
                int first, int last);

// Fonts are sized in pixels of a thousandth of a millimetre, so measuring during
// layout and painting on any device agree whatever the device's resolution.
QFont qtFont(const FontSpec& spec);
int textFlags(Align align, bool wordWrap);

// The family that draws the musical symbols (clefs, notes) a text's own font lacks:
// its glyphs advance, so a clef never lands on the letter before it.
QString musicSymbolFamily();

// What a text prints: a line that does not wrap and is wider than its box loses the
// characters that would cross the box's edge, so the box never cuts through a glyph.
// `metrics` are those of qtFont(text.font).
QString shownText(const TextItem& text, const QFontMetricsF& metrics);
QString shownText(const TextItem& text);

// Scale from page units to a device of `dotsPerInch`.
constexpr double deviceScale(double dotsPerInch) { return dotsPerInch / 25400.0; }

} // namespace rpt
