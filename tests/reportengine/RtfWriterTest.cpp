#include "RtfReader.h"
#include "common/TempDir.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportError.h"
#include "reportengine/RtfWriter.h"

#include <QFile>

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

class RtfWriterTest : public TempDirTest {};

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
    EXPECT_EQ(QRect(title.posx, title.posy, title.absw, title.absh), QRect(1440, 720, 5760, 360));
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
    EXPECT_EQ(QPoint(footer.posx, footer.posy), QPoint(8640, 14400));
}

TEST_F(RtfWriterTest, LandscapePagesAndLineBreaks)
{
    PageDocument doc;
    doc.setup = PageSetup::letter(Orientation::Landscape);
    Page p;
    p.texts << item(QRect(10000, 10000, 80000, 12000), QStringLiteral("first line\nsecond\tline"));
    doc.pages << p;
    const auto rtf = readRtf(RtfWriter::toBytes(doc));
    ASSERT_EQ(rtf.sections.size(), 1u);
    EXPECT_EQ(rtf.sections[0].words.value("pgwsxn"), 15840);
    EXPECT_EQ(rtf.sections[0].words.value("pghsxn"), 12240);
    EXPECT_TRUE(rtf.sections[0].words.contains("lndscpsxn"));
    ASSERT_EQ(rtf.frames.size(), 1u);
    EXPECT_EQ(rtf.frames[0].text, QStringLiteral("first line\nsecond\tline"));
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
