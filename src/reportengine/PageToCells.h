#pragma once

#include "reportengine/CellGrid.h"

namespace rpt {

struct PageDocument;

// Lays the text of generated pages out as a worksheet, for the spreadsheet devices.
//
// The mapping:
// - Only text items count; lines, and every item of a page footer band and of
//   page header bands after the first, are left out, so a page's furniture does
//   not repeat down the sheet. The first page header keeps its texts but for
//   system values (page numbers, print dates): a report whose title is in its page
//   header starts with that title.
// - Columns: the distinct left edges of the items over the whole report, from left
//   to right; edges less than 1 mm apart share a column.
// - Rows: each printed band instance, in the order the bands were placed, page after
//   page, gives one row per distinct item top inside it; tops less than 1 mm apart
//   share a row. A band instance without text gives no row.
// - Cells: the item's typed source value (number, date, Boolean, text); a label, a
//   data text without a value, or one whose text a get-text handler replaced, gives
//   its printed text. Two items falling into one cell are joined with a space.
// - Column widths: the distance from the column's left edge to the next column's,
//   whatever the texts in it; the last column takes the widest item starting in it.
class PageToCells {
public:
    static constexpr int SameLineTolerance = 1000;  // thousandths of a millimetre

    // Without `typedValues` every cell holds the text as printed.
    static CellGrid convert(const PageDocument& document, bool typedValues = true);
};

} // namespace rpt
