#pragma once

#include <QByteArray>
#include <QString>

namespace rpt {

class CellGrid;

// Writes a CellGrid as a Quattro Pro for Windows 1.0 notebook (.wb1) with one page:
// a stream of little-endian records, text in the Windows code page 1252 (a character
// it lacks falls back: a letter to its base letter, a dash to "-", the rest to "?"),
// numbers as doubles, dates and Booleans as text.
class Wb1Writer {
public:
    static constexpr int MaxRows = 8192;
    static constexpr int MaxColumns = 256;
    // The longest label, in characters, that every reader takes:
    // Gnumeric reports a longer one as a corrupted file and drops it with every cell
    // after it. Longer text is cut there.
    static constexpr int MaxTextLength = 8183;

    // Throws SpreadsheetError when the grid exceeds the page's limits (nothing is
    // written then) and ReportError when the file cannot be written.
    static void write(const CellGrid& grid, const QString& path);
    static QByteArray toBytes(const CellGrid& grid);
};

} // namespace rpt
