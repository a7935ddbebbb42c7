#include "reportengine/Wb1Writer.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rpt {

namespace {

enum : unsigned {
    recBof = 0x0000,
    recEof = 0x0001,
    recCalcMode = 0x0002,
    recCalcOrder = 0x0003,
    recSheetRange = 0x0006,
    recNumber = 0x000E,
    recLabel = 0x000F,
    recProtection = 0x0024,
    recPageBreaks = 0x0030,
    recBeginSheet = 0x00CA,
    recEndSheet = 0x00CB,
    recSheetName = 0x00CC,
    recColumnWidth = 0x00D8,
};

constexpr unsigned versionWb1 = 0x1001;
// Column widths are stored in twips; a character of the default font is about 7 points.
constexpr int twipsPerCharacter = 140;

QByteArray oneByte(unsigned v)
{
    return QByteArray(1, char(v));
}

// What stands in for a character that the notebook's text cannot hold: the
// punctuation of Windows-1252 outside Latin-1, which readers decode differently.
struct Substitute {
    char16_t from;
    const char* to;
};
constexpr Substitute substitutes[] = {
    {0x2013, "-"},   {0x2014, "-"},   {0x2010, "-"},  {0x2011, "-"},  {0x2212, "-"},  {0x2018, "'"},
    {0x2019, "'"},   {0x201A, ","},   {0x2039, "<"},  {0x203A, ">"},  {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x2026, "..."}, {0x2022, "*"},  {0x20AC, "EUR"}, {0x2122, "TM"}, {0x2030, "%o"},
    {0x2020, "+"},   {0x2021, "+"},   {0x02C6, "^"},  {0x02DC, "~"},  {0x0192, "f"},  {0x0152, "OE"},
    {0x0153, "oe"},
};

// Latin-1 bytes: the one reading of a notebook's text that every reader shares, those
// that take it as Windows-1252 and those that take it as Latin-1 alike. A letter
// beyond it keeps its base letter ("ř" -> "r"), common punctuation becomes its ASCII
// look-alike, anything else "?"; line breaks and tabs become spaces, since a label is
// one line and ends at its first zero byte. The text ends before the first character
// that would take it past `maxBytes`, so no look-alike is cut short.
QByteArray toNotebookText(const QString& text, qsizetype maxBytes)
{
    QByteArray out;
    out.reserve(std::min(text.size(), maxBytes));
    const auto append = [&](const char* bytes, qsizetype n) {
        if (out.size() + n > maxBytes)
            return false;
        out.append(bytes, n);
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char byte;
        if (c == 0 || c == '\r' || c == '\n' || c == '\t') {
            byte = ' ';
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = char(c);
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;  // one character beyond the basic plane, one "?"
            const auto sub = std::find_if(std::begin(substitutes), std::end(substitutes),
                                          [c](const Substitute& s) { return s.from == c; });
            if (sub != std::end(substitutes)) {
                if (!append(sub->to, qsizetype(std::strlen(sub->to))))
                    break;
                continue;
            }
            const QString parts = QString(QChar(c)).normalized(QString::NormalizationForm_D);
            const bool accented = parts.size() > 1 && parts.at(0).unicode() < 0x80
                && std::all_of(parts.begin() + 1, parts.end(), [](QChar m) { return m.isMark(); });
            byte = accented ? char(parts.at(0).unicode()) : '?';
        }
        if (!append(&byte, 1))
            break;
    }
    return out;
}

void cellHeader(BinaryWriter& w, int row, int col)
{
    w.u8(unsigned(col));
    w.u8(0);  // page
    w.u16(unsigned(row));
    w.u16(0);  // no style
}

} // namespace

QByteArray Wb1Writer::toBytes(const CellGrid& grid)
{
    grid.checkFits(MaxRows, MaxColumns, QStringLiteral("a Quattro Pro page"));

    QByteArray out;
    appendRecord(out, recBof, [] { QByteArray b; BinaryWriter(b).u16(versionWb1); return b; }());
    appendRecord(out, recCalcMode, oneByte(0xFF));   // automatic
    appendRecord(out, recCalcOrder, oneByte(0));     // natural
    {
        // The used range; an empty page is column 0 by row -1.
        QByteArray body;
        BinaryWriter w(body);
        w.u8(0);
        w.u8(0);
        w.u16(0);
        const bool empty = grid.rowCount() == 0;
        w.u8(empty ? 0 : unsigned(grid.columnCount() - 1));
        w.u8(0);
        w.u16(empty ? 0xFFFF : unsigned(grid.rowCount() - 1));
        appendRecord(out, recSheetRange, body);
    }
    appendRecord(out, recProtection, oneByte(0));
    appendRecord(out, recPageBreaks, oneByte(0));

    appendRecord(out, recBeginSheet, oneByte(0));
    const QByteArray name = toNotebookText(grid.sheetName(), 63) + '\0';
    appendRecord(out, recSheetName, name);
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (const int chars = grid.columnWidth(c)) {
            QByteArray body;
            BinaryWriter w(body);
            w.u16(unsigned(c));
            w.u16(unsigned(std::min(chars + 1, 200) * twipsPerCharacter));
            appendRecord(out, recColumnWidth, body);
        }
    }
    grid.forEachCell([&](int r, int c, const CellValue& v) {
        QByteArray body;
        BinaryWriter w(body);
        cellHeader(w, r, c);
        const double* number = std::get_if<double>(&v);
        if (number && std::isfinite(*number)) {
            w.f64(*number);
            appendRecord(out, recNumber, body);
        } else {
            w.u8('\'');  // left-aligned label
            w.bytes(toNotebookText(grid.displayText(v), MaxTextLength));
            w.u8(0);
            appendRecord(out, recLabel, body);
        }
    });
    appendRecord(out, recEndSheet, oneByte(0));
    appendRecord(out, recEof, {});
    return out;
}

void Wb1Writer::write(const CellGrid& grid, const QString& path)
{
    saveWholeFile(path, toBytes(grid));
}

} // namespace rpt
