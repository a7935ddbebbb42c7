#include "reportengine/PageModel.h"
#include "reportengine/PageToCells.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Builds pages band by band; item positions are in mm/1000 relative to the page.
struct PageBuilder {
    Page page;

    PageBuilder& band(BandKind kind, int top)
    {
        BandRow b;
        b.kind = kind;
        b.rect = QRect(0, top, 200000, 10000);
        page.bands << b;
        return *this;
    }
    PageBuilder& text(int left, int top, const QString& text, const QVariant& value = {}, int width = 20000)
    {
        TextItem t;
        t.rect = QRect(left, top, width, 4000);
        t.text = text;
        t.value = value;
        t.band = int(page.bands.size()) - 1;
        page.texts << t;
        return *this;
    }
};

QString show(const CellGrid& g, int r, int c)
{
    return g.displayText(g.cell(r, c));
}

} // namespace

TEST(PageToCellsTest, BandsGiveRowsAndLeftEdgesGiveColumns)
{
    PageDocument doc;
    doc.reportName = QStringLiteral("rptListing");
    PageBuilder p1;
    p1.band(BandKind::PageHeader, 6000)
        .text(10000, 6000, QStringLiteral("Library Contents"))
        .text(150000, 6000, QStringLiteral("Page 1 of 2"));
    p1.page.texts.last().system = SystemValue::PageNofM;   // a page number says nothing on a sheet
    p1.band(BandKind::ColumnHeader, 20000)
        .text(10000, 20000, QStringLiteral("Title"))
        .text(80000, 20400, QStringLiteral("Copies"));  // 0.4 mm lower: same line
    p1.band(BandKind::Detail, 30000)
        .text(10000, 30000, QStringLiteral("Bolero"), QStringLiteral("Bolero"))
        .text(80000, 30000, QStringLiteral("12"), 12)
        .text(10000, 35000, QStringLiteral("Ravel"), QStringLiteral("Ravel"));  // second line of the band
    p1.band(BandKind::PageFooter, 260000).text(150000, 260000, QStringLiteral("Page 1 of 2"));
    PageBuilder p2;
    p2.band(BandKind::PageHeader, 6000).text(10000, 6000, QStringLiteral("Library Contents"));
    p2.band(BandKind::Detail, 20000)
        .text(10500, 20000, QStringLiteral("Carmen"), QStringLiteral("Carmen"))  // 0.5 mm right: same column
        .text(80000, 20000, QStringLiteral("3"), 3)
        .text(120000, 20000, QStringLiteral("1999-05-04"), QDate(1999, 5, 4), 30000)
        .text(160000, 20000, QStringLiteral("Yes"), true);
    p2.band(BandKind::Summary, 40000).text(10000, 40000, QStringLiteral("End of listing"));
    doc.pages << p1.page << p2.page;

    const CellGrid g = PageToCells::convert(doc);
    EXPECT_EQ(g.sheetName(), QStringLiteral("rptListing"));
    // The first page header once, at the top; the page footers never.
    ASSERT_EQ(g.rowCount(), 6);
    ASSERT_EQ(g.columnCount(), 4);
    const QStringList expected[] = {
        {"Library Contents", "", "", ""},
        {"Title", "Copies", "", ""},
        {"Bolero", "12", "", ""},
        {"Ravel", "", "", ""},
        {"Carmen", "3", "1999-05-04", "True"},
        {"End of listing", "", "", ""},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(show(g, r, c), expected[r][c]) << r << "," << c;

    // Typed values survive.
    EXPECT_TRUE(std::holds_alternative<double>(g.cell(2, 1)));
    EXPECT_TRUE(std::holds_alternative<QDate>(g.cell(4, 2)));
    EXPECT_TRUE(std::holds_alternative<bool>(g.cell(4, 3)));
}

TEST(PageToCellsTest, ColumnsAreAsWideAsTheReportLaysThemOut)
{
    // A heading and a note across the page start in the first column; they must not
    // widen it, since the report itself gives it 40 mm up to the next column.
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::Title, 10000).text(10000, 10000, QStringLiteral("Complete Listing of the Library"), {}, 190000);
    p.band(BandKind::Detail, 20000)
        .text(10000, 20000, QStringLiteral("Bolero"), {}, 30000)
        .text(50000, 20000, QStringLiteral("12"), 12, 10000)
        .text(120000, 20000, QStringLiteral("1999-05-04"), QDate(1999, 5, 4), 30000);
    p.band(BandKind::Summary, 30000).text(10000, 30000, QString(400, u'n'), {}, 190000);
    doc.pages << p.page;

    const CellGrid g = PageToCells::convert(doc);
    ASSERT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.columnWidth(0), 20);  // 40 mm to the next column
    EXPECT_EQ(g.columnWidth(1), 35);  // 70 mm, wider than its 10 mm item
    EXPECT_EQ(g.columnWidth(2), 15);  // the last: its widest item, 30 mm
}

TEST(PageToCellsTest, NumbersAndDatesFitTheirColumnsWhereTextMayRunOn)
{
    // Due date and returned date laid out 10 mm apart: the date column keeps room for
    // a whole date, the text column its 10 mm.
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::Detail, 20000)
        .text(10000, 20000, QStringLiteral("Long part name here"), QStringLiteral("Long part name here"), 10000)
        .text(20000, 20000, QStringLiteral("1/12/2027"), QDate(2027, 1, 12), 10000)
        .text(30000, 20000, QStringLiteral("1234567.25"), 1234567.25, 5000)
        .text(35000, 20000, QStringLiteral("x"), QStringLiteral("x"), 5000);
    doc.pages << p.page;

    const CellGrid g = PageToCells::convert(doc);
    ASSERT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.columnWidth(0), 5);                                  // text: the report's 10 mm
    EXPECT_EQ(g.columnWidth(1), int(QString("2027-01-12").size()) + 1);  // the whole date
    EXPECT_EQ(g.columnWidth(2), int(QString("1234567.25").size()) + 1);  // the whole number
}

TEST(PageToCellsTest, LinesAMillimetreApartAreRowsOfTheirOwn)
{
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::Detail, 10000)
        .text(10000, 10000, QStringLiteral("a"))
        .text(30000, 10999, QStringLiteral("b"))   // within 1 mm of the line's top
        .text(10000, 12000, QStringLiteral("c"));  // 2 mm below: a new line
    doc.pages << p.page;
    const CellGrid g = PageToCells::convert(doc);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(show(g, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(show(g, 0, 1), QStringLiteral("b"));
    EXPECT_EQ(show(g, 1, 0), QStringLiteral("c"));
}

TEST(PageToCellsTest, ItemsSharingACellAreJoined)
{
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::Detail, 10000)
        .text(10000, 10000, QStringLiteral("Page"))
        .text(10400, 10000, QStringLiteral("7"), 7)
        .text(10200, 10000, QString());  // an empty data text leaves the cell as it is
    doc.pages << p.page;
    const CellGrid g = PageToCells::convert(doc);
    EXPECT_EQ(g.cell(0, 0), CellValue(QStringLiteral("Page 7")));
}

TEST(PageToCellsTest, WithoutTypedValuesCellsHoldThePrintedText)
{
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::Detail, 10000)
        .text(10000, 10000, QStringLiteral("0042"), 42)
        .text(40000, 10000, QStringLiteral("3/1/2024"), QDate(2024, 3, 1));
    doc.pages << p.page;
    const CellGrid typed = PageToCells::convert(doc);
    EXPECT_EQ(typed.cell(0, 0), CellValue(42.0));
    const CellGrid printed = PageToCells::convert(doc, false);
    EXPECT_EQ(printed.cell(0, 0), CellValue(QStringLiteral("0042")));
    EXPECT_EQ(printed.cell(0, 1), CellValue(QStringLiteral("3/1/2024")));
}

TEST(PageToCellsTest, ReportWithoutTextGivesAnEmptySheet)
{
    PageDocument doc;
    PageBuilder p;
    p.band(BandKind::PageFooter, 250000).text(10000, 250000, QStringLiteral("Page 1 of 1"));
    doc.pages << p.page << Page{};
    const CellGrid g = PageToCells::convert(doc);
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.columnCount(), 0);
}
