#include "RtfReader.h"
#include "SheetReaders.h"
#include "common/TempDir.h"
#include "reportengine/Device.h"
#include "reportengine/DeviceRegistry.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportError.h"

#include <QFile>

using namespace rpt;

namespace {

// A two-page listing as the engine lays it out: a page header and footer on both
// pages, column captions, two-line detail bands and a summary on page 2.
PageDocument twoPageListing()
{
    PageDocument doc;
    doc.reportName = QStringLiteral("rptListing");
    doc.setup = PageSetup::letter();
    auto band = [](Page& page, BandKind kind, int top) {
        BandRow b;
        b.kind = kind;
        b.rect = QRect(6350, top, 203200, 10000);
        page.bands << b;
    };
    auto text = [](Page& page, int left, int top, const QString& shown, const QVariant& value = {}) {
        TextItem t;
        t.rect = QRect(left, top, 40000, 4500);
        t.text = shown;
        t.value = value;
        t.band = int(page.bands.size()) - 1;
        page.texts << t;
    };
    struct Title {
        const char* title;
        const char* composer;
        int copies;
        QDate performed;
    };
    const Title titles[] = {
        {"Boléro", "Ravel", 12, QDate(2019, 11, 2)},
        {"Symphony No. 9 “From the New World”", "Dvořák", 30, QDate(2021, 5, 14)},
        {"Carmen Suite", "Bizet", 8, QDate()},
    };
    for (int p = 0; p < 2; ++p) {
        Page page;
        page.number = p + 1;
        band(page, BandKind::PageHeader, 6350);
        text(page, 6350, 6350, QStringLiteral("Complete Listing"));
        band(page, BandKind::ColumnHeader, 20000);
        text(page, 6350, 20000, QStringLiteral("Title"));
        text(page, 100000, 20000, QStringLiteral("Copies"));
        text(page, 150000, 20000, QStringLiteral("Last performed"));
        const int first = p == 0 ? 0 : 2, last = p == 0 ? 2 : 3;
        int top = 30000;
        for (int i = first; i < last; ++i, top += 12000) {
            const Title& t = titles[i];
            band(page, BandKind::Detail, top);
            text(page, 6350, top, QString::fromUtf8(t.title), QString::fromUtf8(t.title));
            text(page, 100000, top, QString::number(t.copies), t.copies);
            text(page, 150000, top, t.performed.toString(QStringLiteral("M/d/yyyy")),
                 t.performed.isValid() ? QVariant(t.performed) : QVariant());
            text(page, 6350, top + 5000, QString::fromUtf8(t.composer), QString::fromUtf8(t.composer));
        }
        if (p == 1) {
            band(page, BandKind::Summary, top);
            text(page, 6350, top, QStringLiteral("3 titles"));
        }
        band(page, BandKind::PageFooter, 260000);
        text(page, 150000, 260000, QStringLiteral("Page %1 of 2").arg(p + 1));
        doc.pages << page;
    }
    return doc;
}

// The rows every spreadsheet device yields from the listing.
const QStringList expectedRows[] = {
    {"Title", "Copies", "Last performed"},
    {"Boléro", "12", "2019-11-02"},
    {"Ravel", "", ""},
    {"Symphony No. 9 “From the New World”", "30", "2021-05-14"},
    {"Dvořák", "", ""},
    {"Title", "Copies", "Last performed"},
    {"Carmen Suite", "8", ""},
    {"Bizet", "", ""},
    {"3 titles", "", ""},
};

class FileDevicesTest : public TempDirTest {
protected:
    QString render(const QString& device, const QString& file)
    {
        const QString out = path(file);
        EXPECT_TRUE(DeviceRegistry::writesFile(device));
        DeviceRegistry::create(device)->render(twoPageListing(), out);
        return out;
    }
};

} // namespace

TEST_F(FileDevicesTest, ExcelFileHoldsTheListingWithTypedCells)
{
    const auto sheet = sheettest::readXls(render(QStringLiteral("ExcelFile"), QStringLiteral("rptListing.xls")));
    ASSERT_TRUE(sheet.opened);
    ASSERT_EQ(sheet.rows, std::size(expectedRows));
    ASSERT_EQ(sheet.columns, 3);
    for (unsigned r = 0; r < sheet.rows; ++r)
        for (unsigned c = 0; c < 3; ++c) {
            const auto cell = sheet.at(r, c);
            const QString got = cell.type == FREEXL_CELL_DOUBLE ? QString::number(cell.number) : cell.text;
            EXPECT_EQ(got, expectedRows[r][int(c)]) << r << "," << c;
        }
    EXPECT_EQ(sheet.at(1, 1).type, FREEXL_CELL_DOUBLE);
    EXPECT_EQ(sheet.at(1, 2).type, FREEXL_CELL_DATE);
}

TEST_F(FileDevicesTest, QuattroFileHoldsTheListingInWindows1252)
{
    bool ok = false;
    const auto rows = sheettest::readWb1(render(QStringLiteral("QuattroFile"), QStringLiteral("rptListing.wb1")), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), std::size(expectedRows));
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList want = expectedRows[r];
        want.replaceInStrings(QStringLiteral("ř"), QStringLiteral("?"));  // outside Windows-1252
        EXPECT_EQ(rows[r], want) << r;
    }
}

TEST_F(FileDevicesTest, RtfFileHoldsEveryTextOfBothPages)
{
    QFile f(render(QStringLiteral("RTFFile"), QStringLiteral("rptListing.rtf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rtf = rtftest::readRtf(f.readAll());
    EXPECT_TRUE(rtf.valid);
    EXPECT_EQ(rtf.sections.size(), 2u);
    const PageDocument doc = twoPageListing();
    ASSERT_EQ(rtf.frames.size(), size_t(doc.pages[0].texts.size() + doc.pages[1].texts.size()));
    size_t i = 0;
    for (int p = 0; p < 2; ++p)
        for (const TextItem& t : doc.pages[p].texts) {
            const auto& frame = rtf.frames[i++];
            EXPECT_EQ(frame.section, p);
            EXPECT_EQ(frame.text, t.text);
        }
    EXPECT_EQ(rtf.frames.back().text, QStringLiteral("Page 2 of 2"));
}

TEST_F(FileDevicesTest, SpreadsheetLimitReachesTheCallerAsAReportError)
{
    PageDocument doc;
    Page page;
    for (int c = 0; c < 300; ++c) {
        TextItem t;
        t.rect = QRect(c * 2000, 10000, 1500, 4000);
        t.text = QString::number(c);
        page.texts << t;
    }
    doc.pages << page;
    try {
        DeviceRegistry::create(QStringLiteral("ExcelFile"))->render(doc, path("wide.xls"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The sheet has 300 columns; an Excel worksheet holds at most 256."));
    }
    EXPECT_FALSE(QFile::exists(path("wide.xls")));
}
