#include "SheetReaders.h"
#include "common/TempDir.h"
#include "reportengine/CellGrid.h"
#include "reportengine/Wb1Writer.h"

#include <QFile>

using namespace rpt;
using sheettest::readWb1;

namespace {

class Wb1WriterTest : public TempDirTest {};

} // namespace

TEST_F(Wb1WriterTest, CellsReadBackAsWks2csvPrintsThem)
{
    const QString quotes = QStringLiteral("He said \"Allegro\", it's 'fast'; a,b");
    struct Case {
        const char* name;
        CellValue value;
        QString expected;
    };
    const Case cases[] = {
        {"empty", CellValue{}, QString()},
        {"255 chars", QString(255, u'a'), QString(255, u'a')},
        {"256 chars", QString(256, u'b'), QString(256, u'b')},
        {"8300 chars", QString(8300, u'c'), QString(Wb1Writer::MaxTextLength, u'c')},
        {"quotes", quotes, quotes},
        {"accents", QStringLiteral("Café crème, naïve Søren"), QStringLiteral("Café crème, naïve Søren")},
        {"the code page's punctuation", QStringLiteral("Dvořák – Slavonic Dance — “a” ‘b’ ‚c„ … • €5 ™ ‰ † ‡ ‹›"),
         QStringLiteral("Dvorák – Slavonic Dance — “a” ‘b’ ‚c„ … • €5 ™ ‰ † ‡ ‹›")},
        {"the code page's letters", QStringLiteral("Œuvre œ Šárka š Žižek ž Ÿ ƒ ˆ ˜"),
         QStringLiteral("Œuvre œ Šárka š Žižek ž Ÿ ƒ ˆ ˜")},
        {"letters it lacks keep their base letter", QStringLiteral("Dvořák Zdeněk ǿ"), QStringLiteral("Dvorák Zdenek ø")},
        {"dashes it lacks", QStringLiteral("a‐b‑c−d"), QStringLiteral("a-b-c-d")},
        {"no look-alike", QStringLiteral("Ω 𝄞 ♭"), QStringLiteral("? ? ?")},
        {"line breaks", QStringLiteral("two\nlines"), QStringLiteral("two lines")},
        {"integer", 42.0, QStringLiteral("42")},
        {"fraction", -3.25, QStringLiteral("-3.25")},
        {"date as text", QDate(2024, 2, 29), QStringLiteral("2024-02-29")},
        {"empty text", QString(), QString()},
        {"invalid date", QDate(), QString()},
        {"true", true, QStringLiteral("True")},
        {"false", false, QStringLiteral("False")},
    };
    CellGrid grid;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        grid.setCell(i, 0, QString::fromLatin1(cases[i].name));
        grid.setCell(i, 1, cases[i].value);
    }
    Wb1Writer::write(grid, path("cells.wb1"));

    bool ok = false;
    const auto rows = readWb1(path("cells.wb1"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[size_t(i)].value(0), QString::fromLatin1(cases[i].name));
        EXPECT_TRUE(rows[size_t(i)].value(1) == cases[i].expected) << rows[size_t(i)].value(1).left(80).toStdString();
    }
}

TEST_F(Wb1WriterTest, DatesFollowTheGridsFormat)
{
    CellGrid grid(QStringLiteral("yyyy-M-d"));
    grid.setCell(0, 0, QDate(2007, 3, 9));
    Wb1Writer::write(grid, path("date.wb1"));
    const auto rows = readWb1(path("date.wb1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("2007-3-9"));
}

TEST_F(Wb1WriterTest, EmptySheetIsAValidNotebook)
{
    Wb1Writer::write(CellGrid(), path("empty.wb1"));
    bool ok = false;
    EXPECT_TRUE(readWb1(path("empty.wb1"), &ok).empty());
    EXPECT_TRUE(ok);
}

TEST_F(Wb1WriterTest, PageLimitsAreRefusedAndNothingIsWritten)
{
    struct Limit {
        int row, column;
        const char* message;
    };
    const Limit limits[] = {
        {8192, 0, "The sheet has 8,193 rows; a Quattro Pro page holds at most 8,192."},
        {0, 256, "The sheet has 257 columns; a Quattro Pro page holds at most 256."},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.message);
        CellGrid grid;
        grid.setCell(l.row, l.column, 1.0);
        try {
            Wb1Writer::write(grid, path("big.wb1"));
            ADD_FAILURE() << "no error";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(l.message));
        }
        EXPECT_FALSE(QFile::exists(path("big.wb1")));
    }
}

TEST_F(Wb1WriterTest, FullPageReadsBack)
{
    CellGrid grid;
    for (int r = 0; r < Wb1Writer::MaxRows; ++r) {
        grid.setCell(r, 0, double(r));
        grid.setCell(r, 255, QStringLiteral("row %1").arg(r));
    }
    Wb1Writer::write(grid, path("full.wb1"));
    const auto rows = readWb1(path("full.wb1"));
    ASSERT_EQ(rows.size(), size_t(Wb1Writer::MaxRows));
    EXPECT_EQ(rows.back().size(), 256);
    EXPECT_EQ(rows.back().value(0), QStringLiteral("8191"));
    EXPECT_EQ(rows.back().value(255), QStringLiteral("row 8191"));
}

TEST_F(Wb1WriterTest, GnumericAndWks2csvReadEveryLabelWhole)
{
    // Gnumeric calls a notebook with a longer label than the longest one written
    // corrupted and drops that cell and every one after it; a character beyond the
    // basic plane is never split. Gnumeric takes a notebook's text as Latin-1, not as
    // the code page it is written in, so it is asked only for labels within Latin-1;
    // wks2csv reads them all.
    const int max = Wb1Writer::MaxTextLength;
    struct Case {
        QString written, read;
        bool latin1;
    };
    const Case cases[] = {
        {QStringLiteral("Søren Kierkegaard – “Either/Or”"), QStringLiteral("Søren Kierkegaard – “Either/Or”"), false},
        {QStringLiteral("Café crème, naïve ½ ©"), QStringLiteral("Café crème, naïve ½ ©"), true},
        {QStringLiteral("Ständchen • Dvořák"), QStringLiteral("Ständchen • Dvorák"), false},
        {QString(max, u'a'), QString(max, u'a'), true},
        {QString(max + 1, u'b'), QString(max, u'b'), true},
        {QString(max - 1, u'c') + QStringLiteral("…d"), QString(max - 1, u'c') + QStringLiteral("…"), false},
        {QString(max - 1, u'e') + QStringLiteral("𝄞f"), QString(max - 1, u'e') + u'?', true},
        {QString(70000, u'g'), QString(max, u'g'), true},
        {QStringLiteral("after"), QStringLiteral("after"), true},
    };
    CellGrid grid;
    for (int i = 0; i < int(std::size(cases)); ++i)
        grid.setCell(i, 0, cases[i].written);
    Wb1Writer::write(grid, path("labels.wb1"));

    QString error;
    const auto gnumeric = sheettest::readWithGnumeric(path("labels.wb1"), path("labels.csv"), &error);
    EXPECT_FALSE(error.contains(QStringLiteral("corrupted"))) << error.toStdString();
    const auto wks2csv = readWb1(path("labels.wb1"));
    for (const auto* rows : {&gnumeric, &wks2csv}) {
        ASSERT_EQ(rows->size(), std::size(cases)) << error.toStdString();
        for (int i = 0; i < int(std::size(cases)); ++i)
            if (rows == &wks2csv || cases[i].latin1)
                EXPECT_TRUE((*rows)[size_t(i)].value(0) == cases[i].read)
                    << i << ": " << (*rows)[size_t(i)].value(0).left(80).toStdString() << " ("
                    << (*rows)[size_t(i)].value(0).size() << " characters)";
    }
}
