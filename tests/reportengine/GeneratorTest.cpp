#include "ReportTestSupport.h"
#include "platform/ScriptedDialogs.h"
#include "reportengine/Generator.h"
#include "reportengine/Layout.h"
#include "reportengine/MemoryDataSource.h"
#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

#include <gtest/gtest.h>

using namespace rpt;
using rpttest::findText;
using rpttest::textsOf;

namespace {

constexpr Length kMargin = 12700;
constexpr Length kPaperHeight = 279401;

QList<QVariantList> numberedRows(int count, const QString& prefix = QStringLiteral("Row "))
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({i, prefix + QString::number(i)});
    return rows;
}

void letterWithMargins(Report& r)
{
    r.page = PageSetup::letter();
    r.page.setMargins(kMargin, kMargin, 6350, 6350);
    r.printDateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
}

const BandRow& bandOf(const PageDocument& doc, const rpttest::Placed& p)
{
    return doc.pages[p.page - 1].bands[p.item->band];
}


// Titles with notes over their parts, the listing's master and detail pipelines;
// titles 1 and 2 have one part each.
struct TitlesWithParts {
    explicit TitlesWithParts(QList<QVariantList> titleRows) : titles({"ReferenceNum", "Notes"}, std::move(titleRows))
    {
        plParts.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
        letterWithMargins(report);
        report.detail.growing = true;
        report.detail.height = 20000;
    }
    // The parts sub-report at `top` in the detail, placed below `above`: one line a part.
    void addParts(Length top, Component& above)
    {
        auto& sub = report.detail.addSubReport("subParts", &plParts, {0, top, 203200, 5000});
        sub.shiftBelow = &above;
        sub.report.detail.height = 5000;
        sub.report.detail.addDataText("txtPart", &plParts, "Part", {15000, 500, 50000, 4000});
    }

    MemoryDataSource titles;
    MemoryDataSource parts{{"ReferenceNum", "Part"}, {{1, "Flute"}, {2, "Oboe"}}};
    Pipeline plTitles{"plTitles", &titles};
    Pipeline plParts{"plParts", &parts};
    Report report{"rptListing", &plTitles};
};

// Titles -> loans (grouped by borrower, kept together) -> the borrower's card in
// the group footer: the by-title loan report's chain of three pipelines, two
// sub-reports deep. Borrowers 5 and 7 have cards.
struct LoansByTitle {
    LoansByTitle(QList<QVariantList> titleRows, QList<QVariantList> loanRows, Length loanHeight)
        : titles({"ReferenceNum", "Title"}, std::move(titleRows)),
          loans({"ReferenceNum", "BorrowerNum", "Part"}, std::move(loanRows))
    {
        plLoans.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
        plBorrowers.setMaster(&plLoans, "BorrowerNum", "BorrowerNum");
        letterWithMargins(report);
        report.detail.growing = true;
        report.detail.height = 12000;
        report.detail.addDataText("txtTitle", &plTitles, "Title", {0, 0, 50000, 5000});
        loanSub = &report.detail.addSubReport("subLoans", &plLoans, {0, 6000, 203200, 6000});
        Layout& loanLayout = loanSub->report;
        loanLayout.detail.height = loanHeight;
        loanLayout.detail.addDataText("txtPart", &plLoans, "Part", {0, 0, 50000, 4000});
        Group& byBorrower = loanLayout.addGroup("BorrowerNum");
        byBorrower.keepTogether = true;
        byBorrower.footer.growing = true;
        byBorrower.footer.height = 5000;
        auto& card = byBorrower.footer.addSubReport("subBorrower", &plBorrowers, {0, 0, 203200, 5000});
        card.report.detail.height = 5000;
        card.report.detail.addDataText("txtLastName", &plBorrowers, "LastName", {20000, 0, 50000, 4000});
    }

    MemoryDataSource titles;
    MemoryDataSource loans;
    MemoryDataSource borrowers{{"BorrowerNum", "LastName"}, {{5, "Adams"}, {7, "Baker"}}};
    Pipeline plTitles{"plSheetMusicMainResult", &titles};
    Pipeline plLoans{"plSMCheckedOutResult", &loans};
    Pipeline plBorrowers{"plBorrowersResult2", &borrowers};
    Report report{"rptCheckedOutByTitle", &plTitles};
    SubReport* loanSub = nullptr;
};
} // namespace

TEST(GeneratorTest, BandThatDoesNotFitMovesToNextPageBelowPageHeader)
{
    MemoryDataSource source({"Id", "Name"}, numberedRows(5));
    Pipeline pl("plRows", &source);
    Report report("rptRows", &pl);
    letterWithMargins(report);
    report.pageHeader.height = 10000;
    report.pageHeader.addLabel("lblHeader", "Header", {0, 0, 50000, 5000});
    report.title.height = 4000;
    report.title.addLabel("lblTitle", "Listing", {0, 0, 50000, 4000});
    report.detail.height = 50000;
    report.detail.addDataText("txtName", &pl, "Name", {0, 0, 50000, 5000});
    report.summary.height = 4000;
    report.summary.addLabel("lblSummary", "The end", {0, 0, 50000, 4000});

    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 2);  // 4 x 50000 fit below the header and title, the fifth does not
    const auto titles = textsOf(doc, "lblTitle");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].item->rect.top(), kMargin + 10000);
    const auto summaries = textsOf(doc, "lblSummary");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].page, 2);
    EXPECT_EQ(summaries[0].item->rect.top(), kMargin + 10000 + 50000);
    const auto names = textsOf(doc, "txtName");
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3].page, 1);
    EXPECT_EQ(names[3].item->rect.top(), kMargin + 10000 + 4000 + 3 * 50000);
    EXPECT_EQ(names[4].page, 2);
    EXPECT_EQ(names[4].item->text, "Row 5");
    EXPECT_EQ(names[4].item->rect.top(), kMargin + 10000);
    EXPECT_EQ(names[4].item->value, QVariant("Row 5"));
    EXPECT_EQ(bandOf(doc, names[4]).kind, BandKind::Detail);
    EXPECT_EQ(textsOf(doc, "lblHeader").size(), 2u);
    EXPECT_EQ(doc.pages[1].bands.first().kind, BandKind::PageHeader);
}

TEST(GeneratorTest, PageFooterAnchoredAtBottomWithPageOfCount)
{
    MemoryDataSource source({"Id", "Name"}, numberedRows(6));
    Pipeline pl("plRows", &source);
    Report report("rptRows", &pl);
    letterWithMargins(report);
    report.detail.height = 120000;  // two rows a page
    report.detail.addDataText("txtName", &pl, "Name", {0, 0, 50000, 5000});
    report.pageFooter.height = 7100;
    auto& when = report.pageFooter.addSystemVariable("sysDate", SystemValue::PrintDateTime, {0, 0, 60000, 4000});
    when.setFont("Times New Roman", 9).setColor(QColor("navy"));
    auto& pages = report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {140000, 0, 63200, 4000});
    pages.setFont("Times New Roman", 9).setAlign(Align::Right).setColor(QColor("navy"));
    report.pageFooter.addLine("linFooter", {0, 5000, 203200, 2100}, 1.5, Qt::gray).edge = Line::Edge::Bottom;

    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 3);
    const auto footers = textsOf(doc, "sysPage");
    ASSERT_EQ(footers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(footers[size_t(i)].item->text, QStringLiteral("Page %1 of 3").arg(i + 1));
        EXPECT_EQ(footers[size_t(i)].item->rect.top(), kPaperHeight - kMargin - 7100);
        EXPECT_EQ(footers[size_t(i)].item->align, Align::Right);
    }
    EXPECT_EQ(textsOf(doc, "sysDate")[0].item->text, "3/5/2024 2:07:09 PM");
    const LineItem& rule = doc.pages[0].lines.first();
    EXPECT_EQ(rule.color, QColor(Qt::gray));
    EXPECT_EQ(rule.thickness, fromPoints(1.5));
    EXPECT_EQ(rule.from.y(), kPaperHeight - kMargin - 7100 + 5000 + 2100 - fromPoints(1.5) / 2);
}

TEST(GeneratorTest, GrowingMemoPushesSubReportDown)
{
    TitlesWithParts f({{1, "short"}, {2, QString("many words that wrap ").repeated(12)}, {3, "no parts"}});
    Report& report = f.report;
    auto& memo = report.detail.addMemo("memNotes", &f.plTitles, "Notes", {10000, 2000, 40000, 4000});
    memo.setFont("Arial", 9);
    f.addParts(8000, memo);

    const PageDocument& doc = report.generate();
    const auto notes = textsOf(doc, "memNotes");
    const auto partTexts = textsOf(doc, "txtPart");
    ASSERT_EQ(notes.size(), 3u);  // a title without parts still prints
    ASSERT_EQ(partTexts.size(), 2u);
    // Short notes keep the design height and the design gap of 2000.
    EXPECT_EQ(notes[0].item->rect.height(), 4000);
    EXPECT_EQ(partTexts[0].item->rect.top(), notes[0].item->rect.bottom() + 1 + 2000 + 500);
    // Long notes wrap onto several lines and push the parts down by as much.
    EXPECT_GT(notes[1].item->rect.height(), 4 * 4000);
    EXPECT_TRUE(notes[1].item->wordWrap);
    EXPECT_EQ(partTexts[1].item->rect.top(), notes[1].item->rect.bottom() + 1 + 2000 + 500);
    EXPECT_EQ(partTexts[1].item->rect.left(), 6350 + 15000);
    EXPECT_EQ(bandOf(doc, partTexts[1]).depth, 1);
}

// A memo taller than a page continues on the following pages, cut between its
// lines, never running past the page footer; what follows it prints after it.
TEST(GeneratorTest, MemoTallerThanAPageContinuesOnTheNextPages)
{
    QString notes;
    for (int i = 0; notes.size() < 20000; ++i)
        notes += QString("word%1 ").arg(i);
    notes = notes.trimmed();
    TitlesWithParts f({{1, "short"}, {2, notes}, {3, "after"}});
    Report& report = f.report;
    report.pageFooter.height = 6350;
    report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {0, 0, 60000, 4000});
    auto& region = report.detail.addRegion("regNotes", {0, 1000, 203200, 5000});
    region.stretch = true;
    region.addLabel("lblNotes", "Notes:", {0, 0, 9000, 4000});
    region.addMemo("memNotes", &f.plTitles, "Notes", {10000, 0, 60000, 4000}).setFont("Arial", 9);
    f.addParts(8000, region);

    const PageDocument& doc = report.generate();
    const Length bodyBottom = kPaperHeight - kMargin - 6350;
    const auto pieces = textsOf(doc, "memNotes");
    ASSERT_GE(pieces.size(), 4u);   // short, two or more pieces of the long notes, after
    QStringList joined;
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].page, int(i));
        EXPECT_LE(pieces[i].item->rect.bottom(), bodyBottom);
        if (i > 1)   // a continuation starts at the top of its page
            EXPECT_EQ(pieces[i].item->rect.top(), kMargin);
        joined << pieces[i].item->text;
    }
    EXPECT_EQ(joined.join(' '), notes);
    // The parts of that title and the next title follow the end of the notes.
    const auto parts = textsOf(doc, "txtPart");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].page, pieces[pieces.size() - 2].page);
    EXPECT_GT(parts[1].item->rect.top(), pieces[pieces.size() - 2].item->rect.bottom());
    EXPECT_EQ(pieces.back().item->text, "after");
    for (const Page& page : doc.pages)
        for (const TextItem& t : page.texts)
            if (t.component != "sysPage")
                EXPECT_LE(t.rect.bottom(), bodyBottom) << t.component.toStdString() << " on page " << page.number;
}

TEST(GeneratorTest, MemoInStretchingRegionPushesSubReportAndHiddenRegionLetsItUp)
{
    // The listing's notes line: a region that stretches with its memo and hides
    // without notes, with the parts sub-report placed below it.
    TitlesWithParts f({{1, QString("many words that wrap ").repeated(12)}, {2, QVariant()}});
    Report& report = f.report;
    auto& main = report.detail.addRegion("regMain", {0, 0, 200000, 5000});
    main.addLabel("lblMain", "Composer:", {0, 0, 50000, 4000});
    auto& notes = report.detail.addRegion("regNotes", {0, 5000, 200000, 5000});
    notes.stretch = true;
    notes.shiftBelow = &main;
    notes.onPrint = [&f](Component& c) { c.visible = !f.plTitles.isNull("Notes"); };
    notes.addMemo("memNotes", &f.plTitles, "Notes", {37000, 500, 40000, 4000}).setFont("Arial", 9);
    f.addParts(12000, notes);

    const PageDocument& doc = report.generate();
    const auto memo = textsOf(doc, "memNotes");
    const auto mains = textsOf(doc, "lblMain");
    const auto partTexts = textsOf(doc, "txtPart");
    ASSERT_EQ(memo.size(), 1u);
    ASSERT_EQ(mains.size(), 2u);
    ASSERT_EQ(partTexts.size(), 2u);
    EXPECT_GT(memo[0].item->rect.height(), 4 * 4000);
    // Region bottom (memo bottom + 500 of design padding), the design gap of 2000, then the part line.
    EXPECT_EQ(partTexts[0].item->rect.top(), memo[0].item->rect.bottom() + 1 + 500 + 2000 + 500);
    // No notes: the sub-report takes the region's place right below the main block.
    EXPECT_EQ(partTexts[1].item->rect.top(), mains[1].item->rect.top() + 5000 + 500);
}

TEST(GeneratorTest, HiddenRegionTakesNoSpace)
{
    MemoryDataSource titles({"Title", "ArrangedBy"}, {{"A", "Smith"}, {"B", QVariant()}, {"C", "Jones"}});
    Pipeline pl("plTitles", &titles);
    Report report("rptListing", &pl);
    letterWithMargins(report);
    report.detail.growing = true;
    report.detail.height = 15000;
    auto& main = report.detail.addRegion("regMain", {0, 0, 200000, 5000});
    main.addDataText("txtTitle", &pl, "Title", {1000, 500, 50000, 4000});
    auto& arranged = report.detail.addRegion("regArrangedBy", {0, 5000, 200000, 5000});
    arranged.addLabel("lblArranged", "Arranged by:", {1000, 500, 30000, 4000});
    arranged.addDataText("txtArrangedBy", &pl, "ArrangedBy", {36000, 500, 50000, 4000});
    arranged.onPrint = [&pl](Component& c) { c.visible = !pl.isNull("ArrangedBy"); };
    arranged.shiftBelow = &main;
    auto& style = report.detail.addRegion("regStyle", {0, 10000, 200000, 5000});
    style.addLabel("lblStyle", "Style:", {1000, 500, 30000, 4000});
    style.shiftBelow = &arranged;

    const PageDocument& doc = report.generate();
    const auto styles = textsOf(doc, "lblStyle");
    ASSERT_EQ(styles.size(), 3u);
    const QList<BandRow>& bands = doc.pages[0].bands;
    const int top0 = bands[0].rect.top();
    EXPECT_EQ(styles[0].item->rect.top(), top0 + 10500);
    EXPECT_EQ(bands[0].rect.height(), 15000);
    // Row B: no arranged line; the style line takes its place and the band shrinks.
    EXPECT_EQ(textsOf(doc, "lblArranged").size(), 2u);
    EXPECT_EQ(bands[1].rect.top(), top0 + 15000);
    EXPECT_EQ(styles[1].item->rect.top(), bands[1].rect.top() + 5500);
    EXPECT_EQ(bands[1].rect.height(), 10000);
    EXPECT_EQ(bands[2].rect.top(), top0 + 25000);
    EXPECT_EQ(styles[2].item->rect.top(), bands[2].rect.top() + 10500);
}

TEST(GeneratorTest, GroupKeptTogetherMovesWholeToNextPage)
{
    // Group A fills most of page 1; group B (three rows) would split.
    QList<QVariantList> rows;
    for (int i = 0; i < 8; ++i)
        rows.append({"A", i});
    for (int i = 0; i < 3; ++i)
        rows.append({"B", i});
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        MemoryDataSource source({"Publisher", "Part"}, rows);
        Pipeline pl("plParts", &source);
        Report report("rptParts", &pl);
        letterWithMargins(report);
        Group& g = report.addGroup("Publisher");
        g.keepTogether = keep;
        g.header.height = 10000;
        g.header.addDataText("txtPublisher", &pl, "Publisher", {0, 0, 50000, 5000});
        g.footer.height = 5000;
        g.footer.addLabel("lblEnd", "end", {0, 0, 10000, 4000});
        report.detail.height = 25000;
        report.detail.addDataText("txtPart", &pl, "Part", {0, 0, 10000, 4000});

        // Page 1 body: 254001. Group A: 10000 + 8 x 25000 + 5000 = 215000; B needs 90000.
        const PageDocument& doc = report.generate();
        const auto headers = textsOf(doc, "txtPublisher");
        ASSERT_EQ(headers.size(), 2u);
        const auto parts = textsOf(doc, "txtPart");
        ASSERT_EQ(parts.size(), 11u);
        if (keep) {
            EXPECT_EQ(headers[1].page, 2);
            EXPECT_EQ(headers[1].item->rect.top(), kMargin);
            for (size_t i = 8; i < 11; ++i)
                EXPECT_EQ(parts[i].page, 2);
            EXPECT_EQ(textsOf(doc, "lblEnd").size(), 2u);
            EXPECT_EQ(doc.pages[0].bands.last().kind, BandKind::GroupFooter);
        } else {
            EXPECT_EQ(headers[1].page, 1);
            EXPECT_EQ(parts[8].page, 1);
            EXPECT_EQ(parts[9].page, 2);
        }
    }
}

TEST(GeneratorTest, NestedGroupsBreakOnAnyOuterChangeAndFootersShowLastRow)
{
    MemoryDataSource source({"LastName", "FirstName", "Part"},
                            {{"Adams", "Ann", "p1"}, {"Adams", "Ann", "p2"}, {"Adams", "Bob", "p3"},
                             {"Baker", "Bob", "p4"}});
    Pipeline pl("plBorrowers", &source);
    Report report("rptBorrowers", &pl);
    letterWithMargins(report);
    Group& last = report.addGroup("LastName");
    last.header.height = 5000;
    last.header.addDataText("txtLast", &pl, "LastName", {0, 0, 40000, 4000});
    Group& first = report.addGroup("FirstName");
    first.header.height = 5000;
    first.header.addDataText("txtFirst", &pl, "FirstName", {0, 0, 40000, 4000});
    first.footer.height = 5000;
    first.footer.addDataText("txtFirstEnd", &pl, "Part", {0, 0, 40000, 4000});
    report.detail.height = 5000;
    report.detail.addDataText("txtPart", &pl, "Part", {0, 0, 40000, 4000});

    const PageDocument& doc = report.generate();
    auto texts = [&](const char* c) {
        QStringList out;
        for (const auto& p : textsOf(doc, c))
            out << p.item->text;
        return out;
    };
    EXPECT_EQ(texts("txtLast"), QStringList({"Adams", "Baker"}));
    EXPECT_EQ(texts("txtFirst"), QStringList({"Ann", "Bob", "Bob"}));  // Bob again under Baker
    EXPECT_EQ(texts("txtFirstEnd"), QStringList({"p2", "p3", "p4"}));
    const QList<BandRow>& bands = doc.pages[0].bands;
    ASSERT_GE(bands.size(), 2);
    EXPECT_EQ(bands[0].groupLevel, 0);
    EXPECT_EQ(bands[1].groupLevel, 1);
}

TEST(GeneratorTest, SubReportRowsContinueOnNextPageUnderPageHeader)
{
    MemoryDataSource titles({"ReferenceNum", "Title"}, {{7, "Symphony"}});
    QList<QVariantList> loanRows;
    for (int i = 1; i <= 30; ++i)
        loanRows.append({7, QStringLiteral("Part %1").arg(i)});
    MemoryDataSource loans({"ReferenceNum", "Part"}, loanRows);
    Pipeline plTitles("plTitles", &titles);
    Pipeline plLoans("plLoans", &loans);
    plLoans.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
    Report report("rptLoans", &plTitles);
    letterWithMargins(report);
    report.pageHeader.height = 8000;
    report.pageHeader.addLabel("lblHeader", "Loans", {0, 0, 50000, 5000});
    report.detail.growing = true;
    report.detail.height = 15000;
    report.detail.addDataText("txtTitle", &plTitles, "Title", {0, 0, 50000, 5000});
    auto& sub = report.detail.addSubReport("subLoans", &plLoans, {0, 10000, 203200, 5000});
    sub.report.detail.height = 10000;
    sub.report.detail.addDataText("txtPart", &plLoans, "Part", {5000, 1000, 50000, 4000});

    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 2);
    const auto parts = textsOf(doc, "txtPart");
    ASSERT_EQ(parts.size(), 30u);
    // Body from 20700 to 266701: title head 10000, then 23 rows of 10000 fit on page 1.
    EXPECT_EQ(parts[22].page, 1);
    EXPECT_EQ(parts[23].page, 2);
    EXPECT_EQ(parts[23].item->text, "Part 24");
    EXPECT_EQ(parts[23].item->rect.top(), kMargin + 8000 + 1000);
    EXPECT_EQ(doc.pages[1].bands[0].kind, BandKind::PageHeader);
    EXPECT_EQ(textsOf(doc, "txtTitle").size(), 1u);
}

TEST(GeneratorTest, ColumnsFillTopToBottomThenNextSheet)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 31; ++i)
        rows.append({QStringLiteral("Composer %1").arg(i)});
    MemoryDataSource source({"Composer"}, rows);
    Pipeline pl("plSheetMusicMainResult", &source);
    Report report("rptLabelsFolders", &pl);
    report.page = PageSetup::letter();
    report.page.setMargins(12700, 6350, 4826, 0);
    report.page.paperSource = PaperSource::ManualFeed;
    report.setColumns({4826, 74676, 144526}, 66802);
    report.detail.height = 25400;
    report.detail.addDataText("txtComposer", &pl, "Composer", {1588, 8467, 62000, 3500}).font.bold = true;

    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.setup.paperSource, PaperSource::ManualFeed);
    const auto labels = textsOf(doc, "txtComposer");
    ASSERT_EQ(labels.size(), 31u);
    const Length lefts[] = {4826, 74676, 144526};
    for (int n : {1, 10, 11, 30, 31}) {
        SCOPED_TRACE(n);
        const int slot = (n - 1) % 30;
        const rpttest::Placed& p = labels[size_t(n - 1)];
        EXPECT_EQ(p.item->text, QStringLiteral("Composer %1").arg(n));
        EXPECT_EQ(p.page, (n - 1) / 30 + 1);
        EXPECT_EQ(p.item->rect.left(), lefts[slot / 10] + 1588);
        EXPECT_EQ(p.item->rect.top(), 12700 + (slot % 10) * 25400 + 8467);
        EXPECT_EQ(bandOf(doc, p).column, slot / 10);
    }
}

TEST(GeneratorTest, SummaryOfColumnsFollowsTheLastLabelInItsColumn)
{
    MemoryDataSource source({"Composer"});
    for (int i = 1; i <= 15; ++i)
        source.append({QStringLiteral("Composer %1").arg(i)});
    Pipeline pl("plSheetMusicMainResult", &source);
    Report report("rptLabelsFolders", &pl);
    report.page.setMargins(12700, 6350, 4826, 0);
    report.setColumns({4826, 74676, 144526}, 66802);
    report.detail.height = 25400;
    report.detail.addDataText("txtComposer", &pl, "Composer", {1588, 0, 62000, 3500});
    report.summary.height = 5000;
    report.summary.addLabel("lblEnd", "End", {1588, 0, 60000, 4000});

    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 1);
    const auto ends = textsOf(doc, "lblEnd");
    ASSERT_EQ(ends.size(), 1u);
    // Label 15 is the fifth of the second column; the summary goes below it there,
    // not across the first column's sixth label.
    EXPECT_EQ(ends[0].item->rect.left(), 74676 + 1588);
    EXPECT_EQ(ends[0].item->rect.top(), 12700 + 5 * 25400);
}

TEST(GeneratorTest, NoDataShowsBoxWhenAskedAndBlankPage)
{
    struct Case {
        const char* name;
        int behaviours;
        bool handlerAsks;
        int expectedBoxes;
        int expectedPages;
    };
    const Case cases[] = {
        {"handler asks, blank page", ndBlankPage, true, 1, 1},
        {"template message and blank page, no handler", ndMessage | ndBlankPage, false, 1, 1},
        {"blank page only", ndBlankPage, false, 0, 1},
        {"nothing", ndNone, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedDialogs dialogs;
        MemoryDataSource empty({"Title"});
        Pipeline pl("plTitles", &empty);
        Report report("rptListing", &pl);
        report.noDataBehaviours = c.behaviours;
        report.detail.height = 5000;
        report.detail.addDataText("txtTitle", &pl, "Title", {0, 0, 5000, 4000});
        if (c.handlerAsks)
            report.onNoData = [](Report&, NoDataRequest& r) { r.showDialog = true; };
        const PageDocument& doc = report.generate();
        ASSERT_EQ(dialogs.shown().size(), c.expectedBoxes);
        if (c.expectedBoxes) {
            EXPECT_EQ(dialogs.shown()[0].text, "No data found for this report.");
            EXPECT_EQ(dialogs.shown()[0].caption, "No Data Found");
        }
        ASSERT_EQ(doc.pageCount(), c.expectedPages);
        if (c.expectedPages)
            EXPECT_TRUE(doc.pages[0].texts.isEmpty());
    }
}

TEST(GeneratorTest, GetTextAndPrintEventsChangeTextColourAndStyleOnEveryRow)
{
    const QDate today = QDate::currentDate();
    MemoryDataSource loans({"Rental", "DueDate"}, {{true, today.addDays(-1)},
                                                   {false, today},
                                                   {QVariant(), QVariant(QMetaType(QMetaType::QDate))},
                                                   {true, today.addDays(3)}});
    Pipeline pl("plSMCheckedOutResult", &loans);
    Report report("rptCheckedOutByTitle", &pl);
    report.detail.height = 5000;
    auto& rental = report.detail.addDataText("dbtxtRental", &pl, "Rental", {0, 0, 20000, 4000});
    rental.onGetText = [](TextComponent&, QString& text) { text = text == "True" ? "Yes" : "No"; };
    auto& due = report.detail.addDataText("dbtxtDueDate", &pl, "DueDate", {30000, 0, 20000, 4000});
    due.setFont("Arial", 8);
    // A data text without a field and a label, both taking their text from the handler.
    auto libraryTitle = [](TextComponent&, QString& text) { text = "City Wind Band"; };
    report.detail.addDataText("ppdbtxtGrouName", &pl, QString(), {60000, 0, 40000, 4000}).onGetText = libraryTitle;
    report.detail.addLabel("lblGroupName", "lblGroupName", {100000, 0, 40000, 4000}).onGetText = libraryTitle;
    int calls = 0;
    due.onPrint = [&, today](Component& c) {
        ++calls;
        auto& t = static_cast<TextComponent&>(c);
        const QDate d = static_cast<DataText&>(c).value().toDate();
        const bool overdue = !d.isValid() || d < today;   // the day the rows were made for
        t.color = overdue ? QColor(Qt::red) : QColor(Qt::black);
        t.font.bold = overdue;
    };

    const PageDocument& doc = report.generate();
    EXPECT_EQ(calls, 4);
    const auto rentals = textsOf(doc, "dbtxtRental");
    const auto dues = textsOf(doc, "dbtxtDueDate");
    ASSERT_EQ(rentals.size(), 4u);
    ASSERT_EQ(dues.size(), 4u);
    const QStringList expectedRental{"Yes", "No", "No", "Yes"};
    const bool expectedRed[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rentals[size_t(i)].item->text, expectedRental[i]);
        EXPECT_EQ(dues[size_t(i)].item->color, expectedRed[i] ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(dues[size_t(i)].item->font.bold, expectedRed[i]);
    }
    EXPECT_EQ(dues[0].item->text, today.addDays(-1).toString("M/d/yyyy"));
    for (const char* name : {"ppdbtxtGrouName", "lblGroupName"})
        EXPECT_EQ(textsOf(doc, name)[3].item->text, "City Wind Band") << name;
    EXPECT_EQ(dues[0].item->value, QVariant(today.addDays(-1)));
    // A replaced text keeps no source value, so a spreadsheet shows "Yes", not "True".
    EXPECT_FALSE(rentals[0].item->value.isValid());
}

TEST(GeneratorTest, AutoSizedTextsKeepTheirAlignedEdge)
{
    MemoryDataSource source({"Composer"}, {{"Bach"}, {"Rimsky-Korsakov"}});
    Pipeline pl("plTitles", &source);
    Report report("rptListing", &pl);
    letterWithMargins(report);
    report.detail.height = 5000;
    auto& caption = report.detail.addLabel("lblComposer", "Composer:", {10300, 0, 20000, 4000});
    caption.setFont("Arial", 10, true).setAlign(Align::Right);
    caption.autoSize = true;
    auto& value = report.detail.addDataText("txtComposer", &pl, "Composer", {30700, 0, 1000, 4000});
    value.setFont("Arial", 10, true);
    value.autoSize = true;

    const PageDocument& doc = report.generate();
    const auto captions = textsOf(doc, "lblComposer");
    EXPECT_EQ(captions[0].item->rect.right(), 6350 + 10300 + 20000 - 1);
    EXPECT_LT(captions[0].item->rect.width(), 20000);
    const auto values = textsOf(doc, "txtComposer");
    EXPECT_EQ(values[0].item->rect.left(), 6350 + 30700);
    EXPECT_GT(values[1].item->rect.width(), values[0].item->rect.width());
    EXPECT_GT(values[0].item->rect.width(), 1000);
}

TEST(GeneratorTest, SubReportsNestTwoDeepWithCardAfterEachBorrowerRun)
{
    LoansByTitle f({{1, "Overture"}, {2, "Suite"}},
                   {{1, 5, "Flute"}, {1, 7, "Oboe"}, {1, 5, "Horn"}, {2, 9, "Harp"}}, 5000);
    Report& report = f.report;

    const PageDocument& doc = report.generate();
    QStringList order;
    for (const TextItem& t : doc.pages[0].texts)
        order << t.text;
    EXPECT_EQ(order, QStringList({"Overture", "Flute", "Adams", "Oboe", "Baker", "Horn", "Adams", "Suite", "Harp"}));
    const auto names = textsOf(doc, "txtLastName");
    ASSERT_EQ(names.size(), 3u);  // borrower 9 is not in the borrower result: no card
    EXPECT_EQ(bandOf(doc, names[0]).depth, 2);
    EXPECT_EQ(names[0].item->rect.left(), 6350 + 20000);
    // Each card follows its run's last loan line.
    const auto parts = textsOf(doc, "txtPart");
    EXPECT_EQ(names[0].item->rect.top(), parts[0].item->rect.top() + 5000);
    EXPECT_EQ(textsOf(doc, "txtTitle")[1].item->rect.top(), names[2].item->rect.top() + 5000);
}

TEST(GeneratorTest, KeptTogetherGroupOfASubReportMovesWithItsCard)
{
    // A borrower's loans and card (a group kept together inside the loan
    // sub-report) go to the next page whole when they would split.
    QList<QVariantList> loanRows;
    for (int i = 0; i < 20; ++i)
        loanRows.append({1, 5, QStringLiteral("A%1").arg(i)});
    for (int i = 0; i < 6; ++i)
        loanRows.append({1, 7, QStringLiteral("B%1").arg(i)});
    LoansByTitle f({{1, "Overture"}}, loanRows, 10000);
    Report& report = f.report;
    report.pageHeader.height = 8000;
    report.pageHeader.addLabel("lblHeader", "Loans", {0, 0, 50000, 5000});
    report.detail.addLabel("lblAfter", "after", {0, 13000, 50000, 4000}).shiftBelow = f.loanSub;

    // Page 1 ends at 266701: Adams's run ends at 231700; Baker's six loans and card need 65000.
    const PageDocument& doc = report.generate();
    ASSERT_EQ(doc.pageCount(), 2);
    const auto parts = textsOf(doc, "txtPart");
    ASSERT_EQ(parts.size(), 26u);
    EXPECT_EQ(parts[19].page, 1);
    EXPECT_EQ(parts[20].page, 2);
    EXPECT_EQ(parts[20].item->text, "B0");
    EXPECT_EQ(parts[20].item->rect.top(), kMargin + 8000);
    const auto cards = textsOf(doc, "txtLastName");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].page, 2);
    EXPECT_EQ(cards[1].item->rect.top(), parts[25].item->rect.top() + 10000);
    const auto after = textsOf(doc, "lblAfter");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].page, 2);
    EXPECT_EQ(after[0].item->rect.top(), cards[1].item->rect.top() + 5000 + 1000);
}

TEST(GeneratorTest, LayoutWithoutPipelineIsAReportError)
{
    MemoryDataSource source({"Title"}, {{"A"}});
    Pipeline pl("plTitles", &source);
    Report noMaster("rptListing", nullptr);
    noMaster.detail.height = 5000;
    EXPECT_THROW(noMaster.generate(), ReportError);
    Report noDetail("rptListing", &pl);
    noDetail.detail.height = 5000;
    noDetail.detail.addSubReport("subParts", nullptr, {0, 0, 100000, 5000}).report.detail.height = 5000;
    EXPECT_THROW(noDetail.generate(), ReportError);
    EXPECT_FALSE(source.isOpen());
}

TEST(GeneratorTest, GeneratedPagesStayUntilReset)
{
    MemoryDataSource source({"Id", "Name"}, numberedRows(2));
    Pipeline pl("plRows", &source);
    Report report("rptRows", &pl);
    report.detail.height = 5000;
    report.detail.addDataText("txtName", &pl, "Name", {0, 0, 50000, 4000});

    EXPECT_EQ(textsOf(report.generate(), "txtName").size(), 2u);
    EXPECT_FALSE(source.isOpen());  // closed after the run
    source.append({3, "Row 3"});
    EXPECT_EQ(textsOf(report.generate(), "txtName").size(), 2u);
    report.reset();
    EXPECT_FALSE(report.isGenerated());
    EXPECT_EQ(textsOf(report.generate(), "txtName").size(), 3u);
}

// Keeps what a streamed run hands on and how far layout had gone at each page.
struct RecordingSink : PageSink {
    void begin(const PageDocument& head) override
    {
        name = head.reportName;
        furthestRow = -1;
    }
    void addPage(const Page& page) override
    {
        pages.append(page);
        furthestWhenHanded.push_back(furthestRow);
    }
    void end() override { ended = true; }

    QString name;
    int furthestRow = -1;   // the furthest detail row laid out since begin()
    QList<Page> pages;
    std::vector<int> furthestWhenHanded;
    bool ended = false;
};

TEST(GeneratorTest, StreamedRunHandsEachPageOnAsLaidOutWithItsTotals)
{
    // Groups of one to nine parts kept together, so that some roll back onto the
    // next page; the footer prints the page number and "Page n of m".
    QList<QVariantList> rows;
    for (int g = 0; g < 60; ++g)
        for (int i = 0; i <= g % 9; ++i)
            rows.append({QStringLiteral("Publisher %1").arg(g), QStringLiteral("Part %1").arg(rows.size())});
    MemoryDataSource source({"Publisher", "Part"}, rows);
    Pipeline pl("plParts", &source);
    Report report("rptParts", &pl);
    letterWithMargins(report);
    Group& g = report.addGroup("Publisher");
    g.keepTogether = true;
    g.header.height = 10000;
    g.header.addDataText("txtPublisher", &pl, "Publisher", {0, 0, 50000, 5000});
    report.detail.height = 9000;
    DataText& part = report.detail.addDataText("txtPart", &pl, "Part", {0, 0, 40000, 4000});
    report.pageHeader.height = 5000;
    report.pageHeader.addLabel("lblHead", "Parts", {0, 0, 40000, 4000});
    report.pageFooter.height = 5000;
    report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {100000, 0, 60000, 4000});
    report.pageFooter.addSystemVariable("sysNumber", SystemValue::PageNumber, {0, 0, 20000, 4000});

    RecordingSink sink;
    part.onPrint = [&](Component&) { sink.furthestRow = std::max(sink.furthestRow, pl.currentPosition()); };
    Generator(report, sink).run();
    const PageDocument& collected = report.generate();

    ASSERT_TRUE(sink.ended);
    EXPECT_EQ(sink.name, "rptParts");
    const int count = collected.pageCount();
    ASSERT_GT(count, 10);
    ASSERT_EQ(sink.pages.size(), count);
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        const Page& streamed = sink.pages[n - 1];
        const Page& whole = collected.pages[n - 1];
        EXPECT_EQ(streamed.number, n);
        // Layout has gone no further than the group after the page's last part:
        // nothing held the pages before.
        const auto parts = std::count_if(whole.texts.begin(), whole.texts.end(),
                                         [](const TextItem& t) { return t.component == "txtPart"; });
        if (parts > 0) {
            const auto last = std::find_if(whole.texts.rbegin(), whole.texts.rend(),
                                           [](const TextItem& t) { return t.component == "txtPart"; });
            const int lastRow = last->text.mid(5).toInt();
            EXPECT_LE(sink.furthestWhenHanded[size_t(n - 1)], lastRow + 18);
        }
        ASSERT_EQ(streamed.texts.size(), whole.texts.size());
        for (qsizetype i = 0; i < whole.texts.size(); ++i) {
            EXPECT_EQ(streamed.texts[i].text, whole.texts[i].text);
            EXPECT_EQ(streamed.texts[i].rect, whole.texts[i].rect);
        }
        EXPECT_EQ(streamed.bands.size(), whole.bands.size());
        EXPECT_TRUE(findText(collected, QStringLiteral("Page %1 of %2").arg(n).arg(count)).item);
    }
    // Every group begins on the page that holds it whole.
    const auto headers = textsOf(collected, "txtPublisher");
    ASSERT_EQ(headers.size(), 60u);
    EXPECT_TRUE(std::any_of(headers.begin(), headers.end(), [](const rpttest::Placed& h) {
        return h.item->rect.top() == kMargin + 5000 && h.page > 1;
    }));
}
