#pragma once

#include <QByteArray>
#include <QString>

namespace rpt {

class CellGrid;

// Writes a CellGrid as an Excel 97-2003 workbook (.xls): one worksheet in BIFF8
// records inside an OLE2 compound file. Text is stored once in the shared-string
// table (a byte a character when all of it is Latin-1, UTF-16 otherwise), numbers as
// doubles, dates as day numbers shown through the grid's date format, Booleans as
// the text "True" or "False"; empty text is a blank cell.
class XlsWriter {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;  // longer text is cut here, as Excel itself would

    // Throws SpreadsheetError when the grid exceeds the sheet's limits (nothing is
    // written then) and ReportError when the file cannot be written.
    static void write(const CellGrid& grid, const QString& path);
    static QByteArray toBytes(const CellGrid& grid);
};

} // namespace rpt
