#include "ReportTestSupport.h"
#include "RtfReader.h"
#include "common/TempDir.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"
#include "reportengine/RtfWriter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>

using namespace rpt;
using rtftest::readRtf;

namespace {

TextItem item(QRect rect, const QString& text, FontSpec font = {}, QColor color = Qt::black, Align align = Align::Left)
{
    TextItem t;
    t.rect = rect;
    t.text = text;
    t.font = font;
    t.color = color;
    t.align = align;
    return t;
}

FontSpec font(const char* family, double size, bool bold = false, bool italic = false)
{
    FontSpec f;
    f.family = QString::fromLatin1(family);
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

class RtfWriterTest : public TempDirTest {
protected:
    // The document as a word processor lays it out: converted to PDF by LibreOffice,
    // which honours frames, and read back by pdftotext, one printed line a line.
    QStringList wordProcessorLines(const QString& rtfPath)
    {
        QProcess office;
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("office-profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), path(), rtfPath});
        EXPECT_TRUE(office.waitForFinished(180000)) << "soffice did not finish";
        const QString pdf = rtfPath.chopped(4) + QStringLiteral(".pdf");
        EXPECT_TRUE(QFile::exists(pdf)) << office.readAllStandardError().toStdString();
        QStringList lines;
        for (const QString& line : rpttest::pdfText(pdf).split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        return lines;
    }
};

} // namespace

TEST_F(RtfWriterTest, EachPageIsASectionOfPositionedFrames)
{
    PageDocument doc;
    doc.reportName = QStringLiteral("rptListing");
    doc.setup = PageSetup::letter();
    doc.setup.setMargins(12700, 25400, 6350, 19050);
    Page p1, p2;
    // 25.4 mm is 1440 twips.
    p1.texts << item(QRect(25400, 12700, 101600, 6350), QStringLiteral("Library Contents"),
                     font("Times New Roman", 14, true), QColor(0, 0, 128), Align::Center);
    p1.texts << item(QRect(25400, 30000, 50800, 4233), QStringLiteral("Dvořák {op. 95} \\ “New World”"),
                     font("Arial", 10, false, true));
    p2.texts << item(QRect(152400, 254000, 25400, 4233), QStringLiteral("Page 2 of 2"), font("Arial", 8),
                     QColor(Qt::red), Align::Right);
    doc.pages << p1 << p2;
    RtfWriter::write(doc, path("listing.rtf"));

    QFile f(path("listing.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rtf = readRtf(f.readAll());
    EXPECT_TRUE(rtf.valid);
    EXPECT_TRUE(rtf.asciiOnly);
    EXPECT_EQ(rtf.sectionBreaks, 1);
    ASSERT_EQ(rtf.sections.size(), 2u);
    for (const auto& s : rtf.sections) {
        EXPECT_EQ(s.words.value("pgwsxn"), 12240);
        EXPECT_EQ(s.words.value("pghsxn"), 15840);
        EXPECT_EQ(s.words.value("margtsxn"), 720);
        EXPECT_EQ(s.words.value("margbsxn"), 1440);
        EXPECT_EQ(s.words.value("marglsxn"), 360);
        EXPECT_EQ(s.words.value("margrsxn"), 1080);
        EXPECT_FALSE(s.words.contains("lndscpsxn"));
    }

    ASSERT_EQ(rtf.frames.size(), 3u);
    const auto& title = rtf.frames[0];
    EXPECT_EQ(title.section, 0);
    EXPECT_EQ(title.text, QStringLiteral("Library Contents"));
    // One-line texts get frames an eighth and 2 mm wider than measured, keeping the
    // aligned edge (or centre) where it was; heights are exact (negative).
    EXPECT_EQ(QRect(title.posx, title.posy, title.absw, title.absh), QRect(1440 - 416, 720, 5760 + 833, -360));
    EXPECT_EQ(title.font, QStringLiteral("Times New Roman"));
    EXPECT_EQ(title.pointSize, 14);
    EXPECT_TRUE(title.bold);
    EXPECT_FALSE(title.italic);
    EXPECT_EQ(title.color, QColor(0, 0, 128));
    EXPECT_EQ(title.align, QStringLiteral("qc"));

    const auto& special = rtf.frames[1];
    EXPECT_EQ(special.text, QStringLiteral("Dvořák {op. 95} \\ “New World”"));
    EXPECT_EQ(special.font, QStringLiteral("Arial"));
    EXPECT_TRUE(special.italic);
    EXPECT_FALSE(special.bold);

    const auto& footer = rtf.frames[2];
    EXPECT_EQ(footer.section, 1);
    EXPECT_EQ(footer.text, QStringLiteral("Page 2 of 2"));
    EXPECT_EQ(footer.pointSize, 8);
    EXPECT_EQ(footer.color, QColor(Qt::red));
    EXPECT_EQ(footer.align, QStringLiteral("qr"));
    EXPECT_EQ(QPoint(footer.posx, footer.posy), QPoint(8640 - 293, 14400));
    EXPECT_EQ(footer.posx + footer.absw, 8640 + 1440);
}

TEST_F(RtfWriterTest, LandscapePagesAndLineBreaks)
{
    PageDocument doc;
    doc.setup = PageSetup::letter(Orientation::Landscape);
    Page p;
    p.texts << item(QRect(10000, 10000, 80000, 12000), QStringLiteral("first line\nsecond\tline"));
    // Right-aligned at the page's left edge: its spare room cannot go further left.
    p.texts << item(QRect(0, 30000, 10000, 4000), QStringLiteral("12"), {}, Qt::black, Align::Right);
    doc.pages << p;
    const auto rtf = readRtf(RtfWriter::toBytes(doc));
    ASSERT_EQ(rtf.sections.size(), 1u);
    EXPECT_EQ(rtf.sections[0].words.value("pgwsxn"), 15840);
    EXPECT_EQ(rtf.sections[0].words.value("pghsxn"), 12240);
    EXPECT_TRUE(rtf.sections[0].words.contains("lndscpsxn"));
    ASSERT_EQ(rtf.frames.size(), 2u);
    EXPECT_EQ(rtf.frames[0].text, QStringLiteral("first line\nsecond\tline"));
    EXPECT_EQ(rtf.frames[0].absw, 4535);  // wrapped text keeps the width its breaks depend on
    EXPECT_EQ(QPoint(rtf.frames[1].posx, rtf.frames[1].absw), QPoint(0, 567));
}

TEST_F(RtfWriterTest, DocumentWithoutPagesIsOneEmptySection)
{
    const auto rtf = readRtf(RtfWriter::toBytes(PageDocument{}));
    EXPECT_TRUE(rtf.valid);
    EXPECT_EQ(rtf.sections.size(), 1u);
    EXPECT_TRUE(rtf.frames.empty());
}

TEST_F(RtfWriterTest, UnwritableFileIsAnError)
{
    EXPECT_THROW(RtfWriter::write(PageDocument{}, path("missing/folder/x.rtf")), ReportError);
}

TEST_F(RtfWriterTest, WordProcessorKeepsEachTextOnTheLineTheEngineGaveIt)
{
    // Rows 5 mm apart, each text in a frame exactly as wide as the engine measured it,
    // the way an auto-sized data text is laid out; the page footer sits just below the
    // last row.
    const QStringList titles = {QStringLiteral("Symphony No. 9 “From the New World” #162"),
                                QStringLiteral("Boléro – Ravel, orchestral parts #17"),
                                QStringLiteral("Tschaikowsky: Nussknacker-Suite, Op. 71a #205"),
                                QStringLiteral("Dvořák: Slavonic Dances, first series #44")};
    PageDocument doc;
    Page page;
    const FontSpec faces[] = {font("Arial", 10), font("Times New Roman", 11, true), font("Courier New", 9, false, true),
                              font("Arial", 9, true, true)};
    int placed = 0;
    auto place = [&](int left, int top, const QString& text, Align align = Align::Left) {
        TextItem t = item(QRect(left, top, 0, 4200), text, faces[placed++ % 4], Qt::black, align);
        t.rect.setWidth(int(TextMetrics(t.font).horizontalAdvance(text)));
        if (align == Align::Right)
            t.rect.moveRight(left);
        page.texts << t;
    };
    int top = 20000;
    for (int i = 0; i < titles.size(); ++i, top += 5000) {
        place(10000, top, titles[i]);
        place(110000, top, QStringLiteral("%1 copies").arg(i + 12));
        place(200000, top, QStringLiteral("2024-0%1-15").arg(i + 1), Align::Right);
    }
    place(10000, top, QStringLiteral("Page 1 of 1"));
    page.texts.prepend(page.texts.takeLast());  // the footer is generated first
    doc.pages << page;
    RtfWriter::write(doc, path("rows.rtf"));

    // A reader that ignores frames shows them in the file's order: top to bottom.
    const auto rtf = readRtf(RtfWriter::toBytes(doc));
    ASSERT_EQ(rtf.frames.size(), size_t(page.texts.size()));
    EXPECT_EQ(rtf.frames.front().text, titles.front());
    EXPECT_EQ(rtf.frames.back().text, QStringLiteral("Page 1 of 1"));

    const QStringList lines = wordProcessorLines(path("rows.rtf"));
    ASSERT_EQ(lines.size(), titles.size() + 1) << lines.join(u'\n').toStdString();
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(lines[i], QStringLiteral("%1 %2 copies 2024-0%3-15").arg(titles[i]).arg(i + 12).arg(i + 1));
    EXPECT_EQ(lines.last(), QStringLiteral("Page 1 of 1"));
}
