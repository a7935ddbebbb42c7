/*
 * Tests of the spreadsheet writer: a CellGrid is filled, turned into a workbook with
 * XlsWriter::write or XlsWriter::toBytes, and read back through FreeXL (readXls) or xlrd to check
 * each cell's type, text and number. Other checks walk the raw bytes instead, using
 * workbookRecords to list the BIFF records and find the shared-string table and its continuation
 * records. Each test writes its files under the temporary folder that TempDirTest's path() names.
 */
#include "SheetReaders.h"
#include "common/TempDir.h"
#include "reportengine/CellGrid.h"
#include "reportengine/XlsWriter.h"

#include <QFile>
#include <QtEndian>

using namespace rpt;
using sheettest::readXls;

namespace {

// One written value and what must read back; number is compared only when type is
// FREEXL_CELL_DOUBLE, text in every other case.
struct CellCase {
    const char* name;
    CellValue value;
    int type;              // what FreeXL reports
    QString text;          // expected text or date
    double number = 0;
};

// Covers lengths either side of 255 and 256 characters and one far past a single record, text
// outside Latin-1, empty and null values read back as empty cells, a date too early to be stored
// as a date, and booleans read back as the text "True" or "False".
std::vector<CellCase> cellCases()
{
    // Mixes double quotes, single quotes, a semicolon and commas in one text.
    const QString quotes = QStringLiteral("He said \"Allegro\", it's 'fast'; a,b");
    return {
        {"empty", CellValue{}, FREEXL_CELL_NULL, {}},
        {"255 chars", QString(255, u'a'), FREEXL_CELL_SST_TEXT, QString(255, u'a')},
        {"256 chars", QString(256, u'b'), FREEXL_CELL_SST_TEXT, QString(256, u'b')},
        {"8300 chars", QString(8300, u'c'), FREEXL_CELL_SST_TEXT, QString(8300, u'c')},
        {"quotes", quotes, FREEXL_CELL_SST_TEXT, quotes},
        {"accents", QStringLiteral("Café, crème brûlée, naïve"), FREEXL_CELL_SST_TEXT,
         QStringLiteral("Café, crème brûlée, naïve")},
        {"beyond Latin-1", QStringLiteral("Dvořák Ω"), FREEXL_CELL_SST_TEXT, QStringLiteral("Dvořák Ω")},
        {"empty text", QString(), FREEXL_CELL_NULL, QString()},
        {"integer", 42.0, FREEXL_CELL_DOUBLE, {}, 42},
        {"fraction", -3.25, FREEXL_CELL_DOUBLE, {}, -3.25},
        {"large", 1.5e12, FREEXL_CELL_DOUBLE, {}, 1.5e12},
        {"date", QDate(2024, 2, 29), FREEXL_CELL_DATE, QStringLiteral("2024-02-29")},
        {"date before March 1900 as text", QDate(1899, 6, 1), FREEXL_CELL_SST_TEXT, QStringLiteral("1899-06-01")},
        {"invalid date", QDate(), FREEXL_CELL_NULL, {}},
        {"true", true, FREEXL_CELL_SST_TEXT, QStringLiteral("True")},
        {"false", false, FREEXL_CELL_SST_TEXT, QStringLiteral("False")},
    };
}

// The BIFF records of the Workbook stream, which the writer lays out from sector 0.
std::vector<std::pair<unsigned, int>> workbookRecords(const QByteArray& file)
{
    std::vector<std::pair<unsigned, int>> records;
    // The container's 512-byte header comes first, so sector 0, where the Workbook stream starts,
    // begins at byte 512.
    qsizetype pos = 512;
    // Each record is a 2-byte little-endian type and a 2-byte body size, then the body; a record
    // of type 0x0809 with 16 bytes at 512 puts the next one at 532.
    while (pos + 4 <= file.size()) {
        const unsigned type = qFromLittleEndian<quint16>(file.constData() + pos);
        const int size = qFromLittleEndian<quint16>(file.constData() + pos + 2);
        records.emplace_back(type, size);
        pos += 4 + size;
        // An EOF ends the walk only once the stream has opened with a BOF and holds two BOFs and
        // two EOFs (the globals and the one sheet); without this, the zero padding after the
        // stream would be read as more records.
        if (type == 0x000A && records.size() > 1 && records.front().first == 0x0809) {
            // EOF of the last substream: stop before the padding.
            int bofs = 0, eofs = 0;
            for (auto& r : records) {
                bofs += r.first == 0x0809;
                eofs += r.first == 0x000A;
            }
            if (bofs == eofs && bofs == 2)
                break;
        }
    }
    return records;
}

class XlsWriterTest : public TempDirTest {};

} // namespace

// Row 0 holds a header and column 0 each case's name, so case i sits at row i + 1, column 1.
TEST_F(XlsWriterTest, CellsReadBackWithTheirTypes)
{
    const auto cases = cellCases();
    CellGrid grid;
    grid.setCell(0, 0, QStringLiteral("Case"));
    for (int i = 0; i < int(cases.size()); ++i) {
        grid.setCell(i + 1, 0, QString::fromLatin1(cases[size_t(i)].name));
        grid.setCell(i + 1, 1, cases[size_t(i)].value);
    }
    XlsWriter::write(grid, path("cells.xls"));

    const auto sheet = readXls(path("cells.xls"));
    ASSERT_TRUE(sheet.opened);
    // The header row counts, hence one more row than there are cases.
    EXPECT_EQ(sheet.rows, cases.size() + 1);
    EXPECT_EQ(sheet.columns, 2);
    for (int i = 0; i < int(cases.size()); ++i) {
        const CellCase& c = cases[size_t(i)];
        SCOPED_TRACE(c.name);
        const auto got = sheet.at(unsigned(i + 1), 1);
        EXPECT_EQ(got.type, c.type);
        if (c.type == FREEXL_CELL_DOUBLE)
            EXPECT_DOUBLE_EQ(got.number, c.number);
        else
            EXPECT_EQ(got.text, c.text);
    }
}

TEST_F(XlsWriterTest, SharedStringsContinuePastOneRecord)
{
    // 400 distinct strings of 60 characters and two long ones need about 44,000 bytes
    // of string table; the long ones, one Latin-1 and one UTF-16, are split in the
    // middle of their characters.
    CellGrid grid;
    // Each text is a zero-padded number, a space and 55 é: 60 characters, each one different.
    for (int i = 0; i < 400; ++i)
        grid.setCell(i, 0, QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(55, QChar(u'é')));
    const QString latin = QString(9000, u'x') + QStringLiteral("é");
    const QString wide = QString(5000, u'y') + QStringLiteral("ž");
    grid.setCell(400, 0, latin);
    grid.setCell(401, 0, wide);
    // Equal to row 7's text, so it must read back exactly as row 7 does.
    grid.setCell(402, 0, QStringLiteral("0007 ") + QString(55, QChar(u'é')));  // a repeated string
    const QByteArray bytes = XlsWriter::toBytes(grid);

    const auto records = workbookRecords(bytes);
    int continues = 0;
    bool afterSst = false;
    // Counts CONTINUE records (0x003C) that follow the SST (0x00FC) directly or follow another
    // such CONTINUE; any other record ends the run.
    for (const auto& [type, size] : records) {
        // 8224 bytes is the largest record body BIFF8 allows.
        EXPECT_LE(size, 8224);
        if (type == 0x00FC)
            afterSst = true;
        else if (type == 0x003C && afterSst)
            ++continues;
        else
            afterSst = afterSst && type == 0x003C;
    }
    // About 44,000 bytes cannot fit in fewer than six records of 8224 bytes, that is, the SST and
    // five continuations, so four is a loose floor.
    EXPECT_GE(continues, 4);

    // toBytes writes no file, so the bytes are saved here for FreeXL to read.
    QFile f(path("sst.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const auto sheet = readXls(path("sst.xls"));
    ASSERT_TRUE(sheet.opened);
    ASSERT_EQ(sheet.rows, 403u);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(sheet.at(unsigned(i), 0).text,
                  QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(55, QChar(u'é')));
    // Compared with == inside EXPECT_TRUE, so a failure does not print the thousands of
    // characters.
    EXPECT_TRUE(sheet.at(400, 0).text == latin);
    EXPECT_TRUE(sheet.at(401, 0).text == wide);
    EXPECT_EQ(sheet.at(402, 0).text, sheet.at(7, 0).text);
}

// Each clef lies outside the Basic Multilingual Plane, so it takes two UTF-16 units; 6000 of them
// make 12000 units, and the texts shifted by one and six characters move the pairs against the
// cuts. xlrd reads them, since FreeXL cannot read a string spread over more than two records.
TEST_F(XlsWriterTest, LongStringsSplitBetweenCharactersNotInsideSurrogatePairs)
{
    // Strings of clefs, one starting a character later, cut at every record boundary;
    // whatever their alignment, one of them reaches a boundary with a pair.
    const QString clefs = QString(QStringLiteral("𝄞")).repeated(6000);
    const QStringList texts = {clefs, QStringLiteral("a") + clefs, QStringLiteral("Canon ") + clefs + QStringLiteral(" in D")};
    CellGrid grid;
    for (int i = 0; i < texts.size(); ++i)
        grid.setCell(i, 0, texts[i]);
    XlsWriter::write(grid, path("clefs.xls"));

    QString error;
    const auto rows = sheettest::readXlsWithXlrd(path("clefs.xls"), &error);
    // On a count mismatch, the error text that the xlrd reader returned is printed.
    ASSERT_EQ(rows.size(), size_t(texts.size())) << error.toStdString();
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(rows[size_t(i)].value(0) == texts[i]) << "row " << i;
}

TEST_F(XlsWriterTest, EmptySheetIsAValidWorkbook)
{
    XlsWriter::write(CellGrid(), path("empty.xls"));
    const auto sheet = readXls(path("empty.xls"));
    EXPECT_TRUE(sheet.opened);
    EXPECT_EQ(sheet.rows, 0u);
}

// XlsWriter::MaxRows rows by 8 columns; the cell at row r, column c holds r * 10 + c.
TEST_F(XlsWriterTest, FullHeightSheetNeedsMoreThanTheHeaderFatIndex)
{
    // 65,536 rows of eight numbers take over 9 MB, more than the 109 FAT sectors the
    // container's header can list.
    CellGrid grid;
    for (int r = 0; r < XlsWriter::MaxRows; ++r)
        for (int c = 0; c < 8; ++c)
            grid.setCell(r, c, double(r * 10 + c));
    XlsWriter::write(grid, path("tall.xls"));
    // A 512-byte FAT sector lists 128 sectors, so the 109 FAT sectors named in the header reach
    // 109 * 128 * 512 = 7,143,424 bytes; a larger file needs FAT sectors listed outside the
    // header.
    EXPECT_GT(QFile(path("tall.xls")).size(), 109LL * 128 * 512);

    const auto sheet = readXls(path("tall.xls"));
    ASSERT_TRUE(sheet.opened);
    EXPECT_EQ(sheet.rows, 65536u);
    // Row 65535, column 7: 65535 * 10 + 7 = 655357.
    EXPECT_DOUBLE_EQ(sheet.at(65535, 7).number, 655357.0);
    EXPECT_DOUBLE_EQ(sheet.at(30000, 3).number, 300003.0);
}

TEST_F(XlsWriterTest, SheetLimitsAreRefusedAndNothingIsWritten)
{
    struct Limit {
        int row, column;
        const char* message;
    };
    // A cell at row index 65536 makes 65,537 rows; one at column index 256 makes 257 columns.
    const Limit limits[] = {
        {65536, 0, "The sheet has 65,537 rows; an Excel worksheet holds at most 65,536."},
        {0, 256, "The sheet has 257 columns; an Excel worksheet holds at most 256."},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.message);
        CellGrid grid;
        grid.setCell(l.row, l.column, 1.0);
        try {
            XlsWriter::write(grid, path("big.xls"));
            // Reached only when write returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(l.message));
        }
        // The refused write must leave no file behind, not even a partial one.
        EXPECT_FALSE(QFile::exists(path("big.xls")));
    }
}

TEST_F(XlsWriterTest, TextLongerThanACellHoldsIsCut)
{
    // FreeXL cannot read a string spread over more than two records, so the count
    // the shared-string table gives the only string is read here.
    CellGrid grid;
    grid.setCell(0, 0, QString(XlsWriter::MaxTextLength + 100, u'q'));
    const QByteArray bytes = XlsWriter::toBytes(grid);
    qsizetype pos = 512;
    // Skips whole records from the stream's start until the SST's type appears.
    while (qFromLittleEndian<quint16>(bytes.constData() + pos) != 0x00FC)
        pos += 4 + qFromLittleEndian<quint16>(bytes.constData() + pos + 2);
    // The SST body begins with two 4-byte counts (total and distinct strings), so the first
    // string's 2-byte character count sits 8 bytes into the body, 4 past the record header.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + pos + 4 + 8), XlsWriter::MaxTextLength);
}

TEST_F(XlsWriterTest, UnwritableFileIsAnError)
{
    // The folder does not exist, so the file cannot be created.
    EXPECT_THROW(XlsWriter::write(CellGrid(), path("missing/folder/x.xls")), ReportError);
}

