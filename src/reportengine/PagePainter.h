#pragma once

#include "reportengine/PageModel.h"

#include <QFont>

class QPainter;

namespace rpt {

// The one painting routine of the preview, the printer and the PDF file. The
// caller puts the device's scale into the painter's transform so that one unit
// is a thousandth of a millimetre.
void paintPage(QPainter& painter, const Page& page);

// Fonts are sized in pixels of a thousandth of a millimetre, so measuring during
// layout and painting on any device agree whatever the device's resolution.
QFont qtFont(const FontSpec& spec);
int textFlags(Align align, bool wordWrap);

// Scale from page units to a device of `dotsPerInch`.
constexpr double deviceScale(double dotsPerInch) { return dotsPerInch / 25400.0; }

} // namespace rpt
