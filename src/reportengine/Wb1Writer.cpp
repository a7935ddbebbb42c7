#include "reportengine/Wb1Writer.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The characters of bytes 0x80 to 0x9F in Windows-1252, the code page of a
// notebook's text; 0 where the code page assigns none.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of `c` in the code page, or none.
std::optional<char> codePageByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    const auto* at = std::find(std::begin(windows1252High), std::end(windows1252High), c);
    if (at == std::end(windows1252High))
        return std::nullopt;
    return char(0x80 + (at - std::begin(windows1252High)));
}

// The text in the code page, a byte a character. A character the code page lacks
// falls back: a dash to "-", a letter to its base letter ("ř" -> "r"), anything else
// to "?"; line breaks and tabs become spaces, since a label is one line and ends at
// its first zero byte. The text ends at `maxBytes`.
QByteArray toNotebookText(const QString& text, qsizetype maxBytes)
{
    QByteArray out;
    out.reserve(std::min(text.size(), maxBytes));
    for (qsizetype i = 0; i < text.size() && out.size() < maxBytes; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0 || c == '\r' || c == '\n' || c == '\t') {
            out.append(' ');
        } else if (const std::optional<char> byte = codePageByte(c)) {
            out.append(*byte);
        } else if (c == 0x2010 || c == 0x2011 || c == 0x2212) {
            out.append('-');
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;  // one character beyond the basic plane, one "?"
            const QString parts = QString(QChar(c)).normalized(QString::NormalizationForm_D);
            const std::optional<char> base = parts.size() > 1 ? codePageByte(parts.at(0).unicode()) : std::nullopt;
            const bool accented = base && std::all_of(parts.begin() + 1, parts.end(), [](QChar m) { return m.isMark(); });
            out.append(accented ? *base : '?');
        }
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
