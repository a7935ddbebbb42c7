#include "ReportTestSupport.h"
#include "RtfReader.h"
#include "WordProcessorCheck.h"
#include "common/TempDir.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"
#include "reportengine/RtfWriter.h"

#include <QFile>
#include <QProcess>
#include <cmath>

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
        const QString error = rtftest::convertToPdf({rtfPath}, path(QStringLiteral("office-profile")));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const QString pdf = rtfPath.chopped(4) + QStringLiteral(".pdf");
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
    p1.texts << item(QRect(25400, 30000, 76200, 4233), QStringLiteral("Dvořák {op. 95} \\ “New World”"),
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
    // With free space around them, frames are an eighth and 2 mm wider than measured,
    // keeping the aligned edge (or centre) where it was; heights are exact (negative).
    EXPECT_EQ(QRect(title.posx, title.posy, title.absw, title.absh), QRect(1440 - 416, 720, 5760 + 832, -360));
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
    ASSERT_EQ(rtf.frames.size(), 3u);
    // One frame a line.
    EXPECT_EQ(rtf.frames[0].text, QStringLiteral("first line"));
    EXPECT_EQ(rtf.frames[1].text, QStringLiteral("second\tline"));
    EXPECT_EQ(rtf.frames[0].posy + std::abs(rtf.frames[0].absh), rtf.frames[1].posy);
    EXPECT_EQ(QPoint(rtf.frames[2].posx, rtf.frames[2].absw), QPoint(0, 567));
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
    // Rows 5 mm apart, each text in a frame just as wide as the engine measured it,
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
        t.rect.setWidth(int(std::ceil(TextMetrics(t.font).horizontalAdvance(text))) + 1);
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

TEST_F(RtfWriterTest, FramesTakeRoomOnlyFromFreeSpaceAndKeepEveryLine)
{
    // Rows of a page with 12.7 mm margins (the right one at 11520 twips): a caption
    // 1 mm before its value, a heading that reaches almost to the margin, a
    // left-aligned and a right-aligned text that share a 2 mm gap, a clef title, and
    // a long wrapped note beside a text.
    PageDocument doc;
    doc.setup = PageSetup::letter();
    doc.setup.setMargins(12700, 12700, 12700, 12700);
    QString note;
    for (int i = 0; i < 60; ++i)
        note += QStringLiteral("word%1 ").arg(i) + (i % 7 ? QString() : QStringLiteral("ha "));
    note = note.trimmed();
    struct Placed {
        QRect rect;
        QString text;
        Align align;
        bool wrap;
    };
    const Placed placed[] = {
        {{20000, 20000, 20000, 5000}, QStringLiteral("Composer:"), Align::Left, false},
        {{41000, 20000, 39000, 5000}, QStringLiteral("Ravel"), Align::Left, false},
        {{150000, 30000, 50000, 5000}, QStringLiteral("Complete Listing"), Align::Left, false},
        {{20000, 40000, 45000, 5000}, QStringLiteral("General Instrumentation"), Align::Left, false},
        {{67000, 40000, 18000, 5000}, QStringLiteral("1234"), Align::Right, false},
        {{20000, 50000, 60000, 5000}, QStringLiteral("Canon 𝄞 in D"), Align::Left, false},
        {{20000, 60000, 100000, 60000}, note, Align::Left, true},
        {{121000, 60000, 60000, 5000}, QStringLiteral("beside"), Align::Left, false},
    };
    Page page;
    for (const Placed& p : placed) {
        TextItem t = item(p.rect, p.text, font("Arial", 10), Qt::black, p.align);
        t.wordWrap = p.wrap;
        page.texts << t;
    }
    doc.pages << page;
    RtfWriter::write(doc, path("room.rtf"));
    QFile f(path("room.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rtf = readRtf(f.readAll());

    EXPECT_EQ(rtftest::frameFaults(rtf).join(u'\n').toStdString(), "");
    const auto frameOf = [&](const QString& text) {
        const auto it = std::find_if(rtf.frames.begin(), rtf.frames.end(), [&](const auto& fr) { return fr.text == text; });
        return it == rtf.frames.end() ? rtftest::Frame{} : *it;
    };
    const auto composer = frameOf(QStringLiteral("Composer:"));
    EXPECT_EQ(composer.posx + composer.absw, 2324);  // the value's left edge, 41 mm
    const auto ravel = frameOf(QStringLiteral("Ravel"));
    EXPECT_EQ(ravel.absw, 2211 + 2211 / 8 + 113);  // free space: the whole spare room
    const auto heading = frameOf(QStringLiteral("Complete Listing"));
    EXPECT_EQ(heading.posx + heading.absw, 11520);
    const auto left = frameOf(QStringLiteral("General Instrumentation")), right = frameOf(QStringLiteral("1234"));
    EXPECT_GT(left.absw, 2551);   // both grew into the gap between them
    EXPECT_LT(right.posx, 3798);
    EXPECT_LE(left.posx + left.absw, right.posx);

    // The note: one frame a line, as the engine broke it, each frame ending where
    // the next begins, none reaching into the text beside it.
    QStringList lines;
    int nextTop = -1;
    for (const auto& fr : rtf.frames)
        if (fr.posx == 1134 && fr.posy >= 3402) {
            lines << fr.text;
            if (nextTop >= 0)
                EXPECT_EQ(fr.posy, nextTop);
            nextTop = fr.posy + std::abs(fr.absh);
        }
    EXPECT_GT(lines.size(), 3);
    EXPECT_EQ(lines.join(u' ').toStdString(), note.toStdString());

    // LibreOffice shows every word where the engine put it: nothing hidden, nothing
    // run together, the clef beside the letters and not over them.
    const QString error = rtftest::convertToPdf({path("room.rtf")}, path(QStringLiteral("office-profile")));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(rtftest::wordDifferences(doc, path("room.pdf")).join(u'\n').toStdString(), "");
    EXPECT_EQ(rpttest::clefPlacement(path("room.pdf")).toStdString(), "");
}

TEST_F(RtfWriterTest, WordProcessorDrawsEveryLineWhereThePageHasIt)
{
    // Rules as the templates draw them (along a band, down a box, in their colours
    // and weights) on two pages, beside texts, and one line that rises.
    const auto line = [](QPoint from, QPoint to, double points, QColor color, const char* name) {
        LineItem l;
        l.from = from;
        l.to = to;
        l.thickness = fromPoints(points);
        l.color = color;
        l.component = QString::fromLatin1(name);
        return l;
    };
    PageDocument doc;
    doc.setup = PageSetup::letter();
    Page p1, p2;
    p1.texts << item(QRect(20000, 20000, 80000, 4233), QStringLiteral("Slavonic Dances"));
    p1.lines << line({6350, 25000}, {209550, 25000}, 1.5, QColor(0, 0, 128), "title rule");
    p1.lines << line({20000, 40000}, {180000, 40000}, 1, Qt::black, "publisher rule");
    p1.lines << line({100000, 60000}, {100000, 120000}, 1, Qt::black, "down a box");
    p1.lines << line({20000, 200000}, {120000, 150000}, 2, QColor(Qt::darkGreen), "rising");
    p2.lines << line({6350, 270000}, {209550, 270000}, 1.5, QColor(Qt::gray), "footer rule");
    p2.lines << line({30000, 100000}, {150000, 100000}, 3, QColor(Qt::red), "thick");
    doc.pages << p1 << p2;
    RtfWriter::write(doc, path("lines.rtf"));

    const QString error = rtftest::convertToPdf({path("lines.rtf")}, path(QStringLiteral("office-profile")));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(rtftest::missingLines(doc, path("lines.pdf")).join(u'\n').toStdString(), "");
}
