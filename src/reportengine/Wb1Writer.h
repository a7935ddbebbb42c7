#pragma once

#include <QByteArray>
#include <QString>

namespace rpt {

class CellGrid;

// Writes a CellGrid as a Quattro Pro for Windows 1.0 notebook (.wb1) with one page:
// a stream of little-endian records, text in Latin-1 (letters outside it lose their
// accent, common punctuation becomes its ASCII look-alike, the rest "?"), numbers as
// doubles, dates and Booleans as text.
class Wb1Writer {
public:
    static constexpr int MaxRows = 8192;
    static constexpr int MaxColumns = 256;
    // The longest label, in bytes of the notebook's text, that every reader takes:
    // Gnumeric reports a longer one as a corrupted file and drops it with every cell
    // after it. Longer text is cut before the first character that does not fit.
    static constexpr int MaxTextLength = 8183;

    // Throws SpreadsheetError when the grid exceeds the page's limits (nothing is
    // written then) and ReportError when the file cannot be written.
    static void write(const CellGrid& grid, const QString& path);
    static QByteArray toBytes(const CellGrid& grid);
};

} // namespace rpt
