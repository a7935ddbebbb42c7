#include "reportengine/XlsWriter.h"

#include "reportengine/BinaryWriter.h"
#include "reportengine/CellGrid.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace rpt {

namespace {

// BIFF8 record types.
enum : unsigned {
    recBof = 0x0809,
    recEof = 0x000A,
    recCodePage = 0x0042,
    recWindow1 = 0x003D,
    recDateMode = 0x0022,
    recFont = 0x0031,
    recFormat = 0x041E,
    recXf = 0x00E0,
    recStyle = 0x0293,
    recBoundSheet = 0x0085,
    recSst = 0x00FC,
    recContinue = 0x003C,
    recExtSst = 0x00FF,
    recColInfo = 0x007D,
    recDimensions = 0x0200,
    recLabelSst = 0x00FD,
    recNumber = 0x0203,
    recWindow2 = 0x023E,
};

// A record body may hold at most this many bytes; longer data continues in CONTINUE records.
constexpr int maxRecordData = 8224;

// Fifteen style XFs and the default cell XF come first by convention; ours follow.
constexpr unsigned xfDefaultCell = 15;
constexpr unsigned xfDate = 16;
constexpr unsigned dateFormatIndex = 164;  // first number reserved for user formats

// Day numbers count from 1899-12-30, which is right from 1 March 1900 on: Excel
// believes 1900 was a leap year, so earlier dates have no faithful number.
const QDate serialEpoch(1899, 12, 30);
const QDate firstFaithfulDate(1900, 3, 1);

QByteArray bof(unsigned substreamType)
{
    QByteArray body;
    BinaryWriter w(body);
    w.u16(0x0600);  // BIFF8
    w.u16(substreamType);
    w.u16(0x0DBB);  // build
    w.u16(0x07CC);  // year
    w.u32(0);       // file history
    w.u32(0x0006);  // lowest version that can read the file
    return body;
}

QByteArray u16Body(unsigned v)
{
    QByteArray body;
    BinaryWriter(body).u16(v);
    return body;
}

QByteArray font()
{
    QByteArray body;
    BinaryWriter w(body);
    w.u16(200);     // 10 pt in twips
    w.u16(0);       // no italic, strike-out...
    w.u16(0x7FFF);  // window text colour
    w.u16(400);     // normal weight
    w.u16(0);       // no super- or subscript
    w.u8(0);        // no underline
    w.u8(0);        // family
    w.u8(0);        // character set
    w.u8(0);
    const QString name = QStringLiteral("Arial");
    w.u8(unsigned(name.size()));
    w.u8(1);        // UTF-16
    w.utf16(name);
    return body;
}

QByteArray format(unsigned index, const QString& code)
{
    QByteArray body;
    BinaryWriter w(body);
    w.u16(index);
    w.u16(unsigned(code.size()));
    w.u8(1);
    w.utf16(code);
    return body;
}

QByteArray xf(bool style, unsigned formatIndex)
{
    QByteArray body;
    BinaryWriter w(body);
    w.u16(0);  // font 0
    w.u16(formatIndex);
    // Locked; a style XF has the parent 0xFFF, a cell XF the Normal style (0).
    w.u16(style ? 0xFFF5 : 0x0001);
    w.u8(0x20);  // aligned at the bottom
    w.u8(0);     // no rotation
    w.u8(0);     // no indent
    // Which attribute groups this XF sets: for style XFs the bits mean "ignored".
    w.u8(style ? 0xF4 : (formatIndex ? 0x04 : 0x00));
    w.u32(0);         // no borders
    w.u32(0);
    w.u16(0x20C0);    // automatic pattern colours
    return body;
}

// Excel spells a day-month-year pattern with lower-case letters; months and minutes
// share "m" there, and the grid's formats hold no times.
QString excelDateCode(const QString& pattern)
{
    return pattern.toLower();
}

QString clipped(QString text)
{
    if (text.size() > XlsWriter::MaxTextLength) {
        int n = XlsWriter::MaxTextLength;
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    return text;
}

// Text of Latin-1 characters only is stored a byte a character, as Excel does; the
// rest as UTF-16.
bool needsUtf16(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

void appendChars(QByteArray& data, QStringView chars, bool wide)
{
    BinaryWriter w(data);
    for (QChar c : chars) {
        if (wide)
            w.u16(c.unicode());
        else
            w.u8(c.unicode());
    }
}

// The shared-string table: the SST record and its CONTINUE records, with the bucket
// index (EXTSST) that points into them. `streamOffset` is where the SST record begins.
struct SharedStrings {
    QStringList strings;
    QHash<QString, int> index;
    int references = 0;

    int add(const QString& s)
    {
        ++references;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const int i = int(strings.size());
        strings.append(s);
        index.insert(s, i);
        return i;
    }

    QByteArray records(qsizetype streamOffset) const
    {
        QByteArray out;
        QByteArray data;
        BinaryWriter head(data);
        head.u32(uint32_t(references));
        head.u32(uint32_t(strings.size()));
        unsigned type = recSst;
        qsizetype recordStart = streamOffset;

        const int perBucket = std::max(8, int((strings.size() + 127) / 128));
        QByteArray ext;
        BinaryWriter extW(ext);
        extW.u16(unsigned(perBucket));

        auto flush = [&] {
            recordStart += 4 + data.size();
            appendRecord(out, type, data);
            data.clear();
            type = recContinue;
        };
        for (int i = 0; i < strings.size(); ++i) {
            const QString& s = strings[i];
            const bool wide = needsUtf16(s);
            const int charSize = wide ? 2 : 1;
            const qsizetype whole = 3 + s.size() * charSize;
            // A string that fits a record of its own starts one rather than being
            // split: readers handle a string cut once far better than one cut twice.
            // The count and flags never part from the first character, which may be
            // a surrogate pair.
            if (data.size() + whole > maxRecordData
                && (whole <= maxRecordData || data.size() + 3 + 2 * charSize > maxRecordData))
                flush();
            if (i % perBucket == 0) {
                extW.u32(uint32_t(recordStart + 4 + data.size()));
                extW.u16(unsigned(4 + data.size()));
                extW.u16(0);
            }
            BinaryWriter(data).u16(unsigned(s.size()));
            BinaryWriter(data).u8(wide ? 1 : 0);
            qsizetype done = 0;
            while (done < s.size()) {
                qsizetype take = std::min((maxRecordData - data.size()) / charSize, s.size() - done);
                // The two halves of a surrogate pair stay in one record: readers decode
                // each record's share of a string on its own.
                if (take > 0 && take < s.size() - done && s.at(done + take - 1).isHighSurrogate())
                    --take;
                if (take == 0) {
                    flush();
                    BinaryWriter(data).u8(wide ? 1 : 0);  // the flags again, for the rest of the string
                    continue;
                }
                appendChars(data, QStringView(s).mid(done, take), wide);
                done += take;
            }
        }
        flush();
        appendRecord(out, recExtSst, ext);
        return out;
    }
};

QByteArray globals(const CellGrid& grid, const SharedStrings& sst, qsizetype& sheetOffsetPatch)
{
    QByteArray out;
    appendRecord(out, recBof, bof(0x0005));
    appendRecord(out, recCodePage, u16Body(1200));
    {
        QByteArray body;
        BinaryWriter w(body);
        w.u16(0);
        w.u16(0);
        w.u16(0x3000);
        w.u16(0x1E00);
        w.u16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
        w.u16(0);       // active sheet
        w.u16(0);       // first visible tab
        w.u16(1);       // selected sheets
        w.u16(0x0258);  // tab bar width ratio
        appendRecord(out, recWindow1, body);
    }
    appendRecord(out, recDateMode, u16Body(0));
    // Font index 4 does not exist in the format; four records fill indexes 0 to 3.
    for (int i = 0; i < 4; ++i)
        appendRecord(out, recFont, font());
    appendRecord(out, recFormat, format(dateFormatIndex, excelDateCode(grid.dateFormat())));
    for (unsigned i = 0; i < xfDefaultCell; ++i)
        appendRecord(out, recXf, xf(true, 0));
    appendRecord(out, recXf, xf(false, 0));
    appendRecord(out, recXf, xf(false, dateFormatIndex));
    {
        QByteArray body;
        BinaryWriter w(body);
        w.u16(0x8000);  // built-in style on XF 0
        w.u8(0);        // Normal
        w.u8(0xFF);
        appendRecord(out, recStyle, body);
    }
    {
        QByteArray body;
        BinaryWriter w(body);
        sheetOffsetPatch = out.size() + 4;
        w.u32(0);  // where the sheet's BOF lies, patched once known
        w.u8(0);   // visible
        w.u8(0);   // worksheet
        QString name = grid.sheetName().left(31);
        for (QChar bad : QStringLiteral("[]:*?/\\"))
            name.replace(bad, QLatin1Char('_'));
        if (name.isEmpty())
            name = QStringLiteral("Sheet1");
        w.u8(unsigned(name.size()));
        w.u8(1);
        w.utf16(name);
        appendRecord(out, recBoundSheet, body);
    }
    out.append(sst.records(out.size()));
    appendRecord(out, recEof, {});
    return out;
}

void cellHeader(BinaryWriter& w, int row, int col, unsigned xfIndex)
{
    w.u16(unsigned(row));
    w.u16(unsigned(col));
    w.u16(xfIndex);
}

QByteArray sheet(const CellGrid& grid, SharedStrings& sst)
{
    QByteArray out;
    appendRecord(out, recBof, bof(0x0010));
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (const int chars = grid.columnWidth(c)) {
            QByteArray body;
            BinaryWriter w(body);
            w.u16(unsigned(c));
            w.u16(unsigned(c));
            w.u16(unsigned(std::min(255, chars + 1) * 256));  // 1/256 of a character
            w.u16(xfDefaultCell);
            w.u16(0);
            w.u16(0);
            appendRecord(out, recColInfo, body);
        }
    }
    {
        QByteArray body;
        BinaryWriter w(body);
        w.u32(0);
        w.u32(uint32_t(grid.rowCount()));
        w.u16(0);
        w.u16(unsigned(grid.columnCount()));
        w.u16(0);
        appendRecord(out, recDimensions, body);
    }
    grid.forEachCell([&](int r, int c, const CellValue& v) {
        QByteArray body;
        BinaryWriter w(body);
        const double* number = std::get_if<double>(&v);
        const QDate* date = std::get_if<QDate>(&v);
        if (number && std::isfinite(*number)) {
            cellHeader(w, r, c, xfDefaultCell);
            w.f64(*number);
            appendRecord(out, recNumber, body);
        } else if (date && *date >= firstFaithfulDate) {
            cellHeader(w, r, c, xfDate);
            w.f64(double(serialEpoch.daysTo(*date)));
            appendRecord(out, recNumber, body);
        } else {
            cellHeader(w, r, c, xfDefaultCell);
            w.u32(uint32_t(sst.add(clipped(grid.displayText(v)))));
            appendRecord(out, recLabelSst, body);
        }
    });
    {
        QByteArray body;
        BinaryWriter w(body);
        w.u16(0x06B6);  // grid lines, headings, zeros, default header colour, outline symbols; selected, shown
        w.u16(0);
        w.u16(0);
        w.u16(0x40);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.u32(0);
        appendRecord(out, recWindow2, body);
    }
    appendRecord(out, recEof, {});
    return out;
}

// --- OLE2 compound file with one stream, "Workbook" -------------------------------

constexpr int sectorSize = 512;
constexpr uint32_t freeSect = 0xFFFFFFFF;
constexpr uint32_t endOfChain = 0xFFFFFFFE;
constexpr uint32_t fatSect = 0xFFFFFFFD;
constexpr uint32_t difSect = 0xFFFFFFFC;
constexpr uint32_t noStream = 0xFFFFFFFF;
constexpr int entriesPerSector = sectorSize / 4;
constexpr int headerDifatEntries = 109;
// Streams shorter than this belong in the mini stream; a workbook padded up to it
// spares the container a mini stream of its own.
constexpr int miniStreamCutoff = 4096;

void directoryEntry(BinaryWriter& w, const QString& name, unsigned type, uint32_t child, uint32_t start,
                    uint32_t size)
{
    QByteArray nameBytes;
    BinaryWriter n(nameBytes);
    n.utf16(name);
    if (!name.isEmpty())
        n.u16(0);
    nameBytes.resize(64, '\0');
    w.bytes(nameBytes);
    w.u16(name.isEmpty() ? 0 : unsigned((name.size() + 1) * 2));
    w.u8(type);
    w.u8(type ? 1 : 0);  // black
    w.u32(noStream);
    w.u32(noStream);
    w.u32(child);
    w.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
    w.u32(start);
    w.u32(size);
    w.u32(0);
}

QByteArray compoundFile(QByteArray stream)
{
    if (stream.size() < miniStreamCutoff)
        stream.resize(miniStreamCutoff, '\0');
    const uint32_t streamSize = uint32_t(stream.size());
    stream.resize((stream.size() + sectorSize - 1) / sectorSize * sectorSize, '\0');
    const int streamSectors = int(stream.size() / sectorSize);
    const int dirSector = streamSectors;

    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needFat = (total + entriesPerSector - 1) / entriesPerSector;
        const int needDifat = needFat > headerDifatEntries
            ? (needFat - headerDifatEntries + entriesPerSector - 2) / (entriesPerSector - 1)
            : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const int firstFat = dirSector + 1;
    const int firstDifat = firstFat + fatSectors;

    QByteArray out;
    BinaryWriter w(out);
    w.bytes(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    w.zeros(16);
    w.u16(0x003E);
    w.u16(0x0003);
    w.u16(0xFFFE);
    w.u16(9);  // 512-byte sectors
    w.u16(6);  // 64-byte mini sectors
    w.zeros(6);
    w.u32(0);
    w.u32(uint32_t(fatSectors));
    w.u32(uint32_t(dirSector));
    w.u32(0);
    w.u32(miniStreamCutoff);
    w.u32(endOfChain);  // no mini FAT
    w.u32(0);
    w.u32(difatSectors ? uint32_t(firstDifat) : endOfChain);
    w.u32(uint32_t(difatSectors));
    for (int i = 0; i < headerDifatEntries; ++i)
        w.u32(i < fatSectors ? uint32_t(firstFat + i) : freeSect);

    w.bytes(stream);

    directoryEntry(w, QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directoryEntry(w, QStringLiteral("Workbook"), 2, noStream, 0, streamSize);
    directoryEntry(w, {}, 0, noStream, 0, 0);
    directoryEntry(w, {}, 0, noStream, 0, 0);

    std::vector<uint32_t> fat(size_t(fatSectors) * entriesPerSector, freeSect);
    for (int i = 0; i < streamSectors; ++i)
        fat[size_t(i)] = i + 1 < streamSectors ? uint32_t(i + 1) : endOfChain;
    fat[size_t(dirSector)] = endOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[size_t(firstFat + i)] = fatSect;
    for (int i = 0; i < difatSectors; ++i)
        fat[size_t(firstDifat + i)] = difSect;
    for (uint32_t e : fat)
        w.u32(e);

    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < entriesPerSector - 1; ++i) {
            const int fatIndex = headerDifatEntries + d * (entriesPerSector - 1) + i;
            w.u32(fatIndex < fatSectors ? uint32_t(firstFat + fatIndex) : freeSect);
        }
        w.u32(d + 1 < difatSectors ? uint32_t(firstDifat + d + 1) : endOfChain);
    }
    return out;
}

} // namespace

QByteArray XlsWriter::toBytes(const CellGrid& grid)
{
    grid.checkFits(MaxRows, MaxColumns, QStringLiteral("an Excel worksheet"));

    // The sheet is built first because its cells fill the shared-string table that
    // the globals carry ahead of it.
    SharedStrings sst;
    const QByteArray sheetStream = sheet(grid, sst);
    qsizetype patch = 0;
    QByteArray stream = globals(grid, sst, patch);
    const uint32_t sheetOffset = uint32_t(stream.size());
    for (int i = 0; i < 4; ++i)
        stream[patch + i] = char((sheetOffset >> (8 * i)) & 0xFF);
    stream.append(sheetStream);
    return compoundFile(stream);
}

void XlsWriter::write(const CellGrid& grid, const QString& path)
{
    saveWholeFile(path, toBytes(grid));
}

} // namespace rpt
