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
    // A record's length field has 16 bits; longer text is cut to fit one label record.
    static constexpr int MaxTextLength = 65000;

    // Throws SpreadsheetError when the grid exceeds the page's limits (nothing is
    // written then) and ReportError when the file cannot be written.
    static void write(const CellGrid& grid, const QString& path);
    static QByteArray toBytes(const CellGrid& grid);
};

} // namespace rpt
