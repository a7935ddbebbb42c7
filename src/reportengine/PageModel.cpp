/*
 * Builds a Letter set-up, sets margins and gives the rectangle inside them.
 */
#include "reportengine/PageModel.h"

#include <utility>

namespace rpt {

PageSetup PageSetup::letter(Orientation orientation)
{
    PageSetup s;
    s.orientation = orientation;
    // Landscape turns 215900 by 279401 into 279401 by 215900.
    if (orientation == Orientation::Landscape)
        std::swap(s.paperWidth, s.paperHeight);
    return s;
}

void PageSetup::setMargins(Length top, Length bottom, Length left, Length right)
{
    marginTop = top;
    marginBottom = bottom;
    marginLeft = left;
    marginRight = right;
}

QRect PageSetup::printableArea() const
{
    // With the defaults, the width is 215900 - 6350 - 6350 = 203200.
    return QRect(marginLeft, marginTop, paperWidth - marginLeft - marginRight, paperHeight - marginTop - marginBottom);
}

} // namespace rpt
