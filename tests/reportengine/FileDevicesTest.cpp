#include "ReportTestSupport.h"
#include "RtfReader.h"
#include "SheetReaders.h"
#include "common/FileMode.h"
#include "common/TempDir.h"
#include "platform/ScriptedDialogs.h"
#include "reportengine/Device.h"
#include "reportengine/DeviceRegistry.h"
#include "reportengine/MemoryDataSource.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QProcess>
#include <QTextLayout>

using namespace rpt;

namespace {

struct Title {
    QString title, composer;
    int copies;
    QDate performed;
};

QList<Title> fixtureTitles()
{
    QList<Title> titles;
    for (int i = 1; i <= 30; ++i)
        titles.append({QStringLiteral("Title %1").arg(i), QStringLiteral("Composer %1").arg(i), i,
                       i % 3 ? QDate(2020, 1, i) : QDate()});
    titles[0].title = QStringLiteral("Boléro");
    titles[0].composer = QStringLiteral("Ravel");
    titles[1].title = QStringLiteral("Symphony No. 9 “From the New World”");
    titles[1].composer = QStringLiteral("Dvořák");
    return titles;
}

class FileDevicesTest : public TempDirTest {
protected:
    // A listing of 30 titles that fills two pages: a page header and a page
    // footer on each, column captions in the title band, two lines a title, a
    // summary at the end.
    // Printed to `device` with the print dialog answered by typing another name;
    // returns that name.
    QString printListing(const QString& device, const QString& ext)
    {
        QList<QVariantList> rows;
        for (const Title& t : fixtureTitles())
            rows.append({t.title, t.composer, t.copies, t.performed.isValid() ? QVariant(t.performed) : QVariant()});
        MemoryDataSource source({"Title", "Composer", "Copies", "LastPerformed"}, rows);
        Pipeline pl("plTitles", &source);
        Report report("rptListing", &pl);
        report.page.setMargins(12700, 12700, 6350, 6350);
        report.pageHeader.height = 10000;
        report.pageHeader.addLabel("lblTitle", "Complete Listing", {0, 0, 100000, 6000});
        report.title.height = 8000;
        report.title.addLabel("lblTitleCaption", "Title", {0, 0, 60000, 5000});
        report.title.addLabel("lblCopiesCaption", "Copies", {100000, 0, 30000, 5000});
        report.title.addLabel("lblPerformedCaption", "Last performed", {150000, 0, 40000, 5000});
        report.detail.height = 12000;
        report.detail.addDataText("txtTitle", &pl, "Title", {0, 0, 90000, 5000});
        report.detail.addDataText("txtCopies", &pl, "Copies", {100000, 0, 30000, 5000});
        report.detail.addDataText("txtPerformed", &pl, "LastPerformed", {150000, 0, 40000, 5000});
        report.detail.addDataText("txtComposer", &pl, "Composer", {0, 5500, 90000, 5000});
        report.summary.height = 8000;
        report.summary.addLabel("lblEnd", "End of listing", {0, 0, 60000, 5000});
        report.pageFooter.height = 7000;
        report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {140000, 0, 60000, 5000});
        report.deviceType = device;
        report.textFileName = path("rptListing" + ext);

        const QString typed = path("typed" + ext);
        platform::ScriptedDialogs dialogs;
        dialogs.answerDialog([&](QDialog& d) {
            d.findChild<QLineEdit*>("edtFileName")->setText(typed);
            return int(QDialog::Accepted);
        });
        report.print();
        pageCount = report.generate().pageCount();
        texts.clear();
        for (const Page& page : report.generate().pages)
            for (const TextItem& t : page.texts)
                texts.append({page.number, t.text});
        EXPECT_FALSE(QFile::exists(report.textFileName));
        return typed;
    }

    // What every spreadsheet device must hold, row by row, as text: the page
    // header once, at the top (the report's title), the captions, two rows a
    // title (date cells as "yyyy-mm-dd"), the summary; never the page footer.
    void expectListingRows(const std::vector<QStringList>& rows)
    {
        ASSERT_EQ(pageCount, 2);
        const QStringList captions = {"Title", "Copies", "Last performed"};
        std::vector<QStringList> want{{"Complete Listing", "", ""}, captions};
        int titleIndex = 0;
        const auto titles = fixtureTitles();
        for (const auto& [page, text] : texts)
            if (titleIndex < titles.size() && text == titles[titleIndex].title) {
                const Title& t = titles[titleIndex++];
                want.push_back({t.title, QString::number(t.copies), t.performed.toString(Qt::ISODate)});
                want.push_back({t.composer, "", ""});
            }
        want.push_back({"End of listing", "", ""});
        ASSERT_EQ(titleIndex, 30);
        ASSERT_EQ(rows.size(), want.size());
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r], want[r]) << "row " << r;
    }

    int pageCount = 0;
    QList<std::pair<int, QString>> texts;  // page, text
};

} // namespace

TEST_F(FileDevicesTest, ExcelFileHoldsTheListingWithTypedCells)
{
    const auto sheet = sheettest::readXls(printListing("ExcelFile", ".xls"));
    ASSERT_TRUE(sheet.opened);
    ASSERT_EQ(sheet.columns, 3);
    std::vector<QStringList> rows;
    for (unsigned r = 0; r < sheet.rows; ++r) {
        QStringList row;
        for (unsigned c = 0; c < 3; ++c) {
            const auto cell = sheet.at(r, c);
            row << (cell.type == FREEXL_CELL_DOUBLE ? QString::number(cell.number) : cell.text);
        }
        rows.push_back(row);
    }
    expectListingRows(rows);
    EXPECT_EQ(sheet.at(2, 1).type, FREEXL_CELL_DOUBLE);
    EXPECT_EQ(sheet.at(2, 2).type, FREEXL_CELL_DATE);
}

TEST_F(FileDevicesTest, QuattroFileHoldsTheListingInLatin1)
{
    bool ok = false;
    auto rows = sheettest::readWb1(printListing("QuattroFile", ".wb1"), &ok);
    ASSERT_TRUE(ok);
    for (auto& row : rows) {
        while (row.size() < 3)
            row << QString();
        // What Latin-1 cannot hold comes back as its look-alike.
        row.replaceInStrings(QStringLiteral("Dvorák"), QStringLiteral("Dvořák"));
        row.replaceInStrings(QStringLiteral("\"From the New World\""), QStringLiteral("“From the New World”"));
    }
    expectListingRows(rows);
}

TEST_F(FileDevicesTest, RtfFileHoldsEveryTextOfBothPages)
{
    QFile f(printListing("RTFFile", ".rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rtf = rtftest::readRtf(f.readAll());
    EXPECT_TRUE(rtf.valid);
    EXPECT_EQ(rtf.sections.size(), 2u);
    // Every text but the empty ones (titles never performed), each in a frame.
    QList<std::pair<int, QString>> printed;
    for (const auto& t : texts)
        if (!t.second.isEmpty())
            printed << t;
    ASSERT_EQ(rtf.frames.size(), size_t(printed.size()));
    for (size_t i = 0; i < rtf.frames.size(); ++i) {
        EXPECT_EQ(rtf.frames[i].section + 1, printed[qsizetype(i)].first);
        EXPECT_EQ(rtf.frames[i].text, printed[qsizetype(i)].second);
    }
    EXPECT_EQ(rtf.frames.back().text, QStringLiteral("Page 2 of 2"));
}

// Report files hold borrowers' names: each device writes its file for the owner's
// eyes only, a file it replaces included.
TEST_F(FileDevicesTest, ReportFilesAreReadableByTheirOwnerOnly)
{
    PageDocument doc;
    Page page;
    TextItem t;
    t.rect = QRect(0, 10000, 40000, 4000);
    t.text = QStringLiteral("Brandt, Ines");
    page.texts << t;
    doc.pages << page;
    for (const auto& [device, name] : {std::pair{"PDFFile", "r.pdf"}, {"RTFFile", "r.rtf"}, {"ExcelFile", "r.xls"},
                                       {"QuattroFile", "r.wb1"}, {"PDFFile", "old.pdf"}}) {
        SCOPED_TRACE(device);
        const QString file = path(name);
        if (QString(name).startsWith("old")) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther));
        }
        DeviceRegistry::create(QString::fromLatin1(device))->render(doc, file);
        EXPECT_GT(QFileInfo(file).size(), 0);
        EXPECT_EQ(fileMode(file), 0600);
    }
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

TEST_F(FileDevicesTest, PdfKeepsMusicalSymbolsInItsText)
{
    // Sharps and flats sit in a general symbols block, the clefs beyond the basic
    // plane; a character that no font has prints as an empty box, and one beyond the
    // basic plane used to vanish from the text layer. Two pages, two sizes, bold.
    struct Title {
        int page;
        QString text;
        bool bold;
    };
    const Title titles[] = {{1, QStringLiteral("Canon 𝄞 in D"), false},
                            {1, QStringLiteral("Sonata in B♭, Prelude in F♯"), false},
                            {2, QStringLiteral("Fanfare 𝄢 for 𝄞 and brass"), true},
                            {2, QStringLiteral("Page 2 of 2 𝄞"), false}};
    PageDocument doc;
    doc.pages.resize(2);
    for (const Title& t : titles) {
        TextItem item;
        item.rect = QRect(10000, 10000 + int(doc.pages[t.page - 1].texts.size()) * 8000, 150000, 6000);
        item.text = t.text;
        item.font.bold = t.bold;
        item.font.pointSize = t.bold ? 14 : 10;
        doc.pages[t.page - 1].texts << item;
    }
    DeviceRegistry::create(QStringLiteral("PDFFile"))->render(doc, path("symbols.pdf"));

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("symbols.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_EQ(pdftotext.readAllStandardError(), QByteArray()) << "the file needed repair";
    for (const Title& t : titles)
        EXPECT_TRUE(text.contains(t.text)) << text.toStdString();

    // The clef's own glyph advances and lies right of its origin, so it sits between
    // the words around it instead of over the letter before it.
    QTextLayout layout(QStringLiteral("A𝄞"), qtFont(FontSpec{}));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    const auto clefRun = std::find_if(runs.begin(), runs.end(), [](const QGlyphRun& r) {
        return r.rawFont().familyName() == musicSymbolFamily();
    });
    ASSERT_NE(clefRun, runs.end()) << "the clef is not drawn in " << musicSymbolFamily().toStdString();
    const quint32 clef = clefRun->glyphIndexes().value(0);
    EXPECT_GT(clefRun->rawFont().advancesForGlyphIndexes({clef}).value(0).x(), 0.5 * clefRun->rawFont().pixelSize());
    EXPECT_GE(clefRun->rawFont().boundingRect(clef).left(), 0.0);

    EXPECT_EQ(rpttest::clefPlacement(path("symbols.pdf")).toStdString(), "");
}

TEST_F(FileDevicesTest, PdfCutsATextWiderThanItsBoxAtAWholeCharacter)
{
    // Each box ends halfway through a character: the text ends before it, whatever
    // the alignment; a character beyond the basic plane goes whole.
    struct Case {
        QString text, kept;
        Align align;
    };
    const Case cases[] = {
        {QStringLiteral("#102"), QStringLiteral("#10"), Align::Left},
        {QStringLiteral("#4711"), QStringLiteral("#47"), Align::Right},
        {QStringLiteral("Dvořák"), QStringLiteral("Dvoř"), Align::Center},
        {QStringLiteral("ab𝄞cd"), QStringLiteral("ab"), Align::Left},
    };
    PageDocument doc;
    doc.pages.resize(1);
    std::vector<QRect> rects;
    for (const Case& c : cases) {
        TextItem item;
        item.text = c.text;
        item.align = c.align;
        const TextMetrics metrics(item.font);
        const qsizetype next = c.kept.size() + (c.text.at(c.kept.size()).isHighSurrogate() ? 2 : 1);
        const double width = (metrics.horizontalAdvance(c.kept) + metrics.horizontalAdvance(c.text.left(next))) / 2;
        item.rect = QRect(20000, 10000 + int(rects.size()) * 8000, int(width), 6000);
        rects.push_back(item.rect);
        doc.pages[0].texts << item;
    }
    DeviceRegistry::create(QStringLiteral("PDFFile"))->render(doc, path("cut.pdf"));

    const auto boxes = rpttest::pdfWordBoxes(path("cut.pdf"));
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        EXPECT_EQ(boxes[i].word, cases[i].kept);
        EXPECT_LE(boxes[i].xMax, toPoints(rects[i].right()) + 0.1);
    }
}
