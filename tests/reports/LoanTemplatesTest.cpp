/*
 * Checks the two loan report templates, by title and by borrower. Each test writes the result
 * tables a template reads through the fixture's data module, generates the report and inspects the
 * text items placed on its pages: their texts, colours, fonts, positions and page numbers.
 * writeResult rebuilds a result table from a select that returns no row and then appends the given
 * rows. writeTitles, writeBorrowers and writeLoans shape those rows, and printed filters the
 * generated pages by component name. Where a template is run again over rewritten loans, it is
 * reset first.
 */
#include "reports/LoanReports.h"
#include "reports/ReportsFixture.h"

#include "dbengine/Table.h"

#include <QDate>

namespace {

using rpt::TextItem;

// Used as the RptTitle literal in the selects that shape the title and borrower result tables;
// those selects return no row, so the literal only sets the column, and every report title written
// later is shorter than its 80 characters.
const QString LongTitle = QString(80, QChar('x'));

// One row of the checked-out result table as writeLoans writes it; the publisher, borrowed date
// and copy number are filled in there.
struct Loan {
    // Reference number of the title the loan is for, matched against the titles' ReferenceNum.
    int ref;
    QString part;
    // Borrower number, matched against the borrowers' BorrowerNum; as the by-title test shows, a
    // number missing from the borrowers leaves the loan without a card.
    int borrower;
    QVariant due;   // null for a loan without a due date
};

// The loan templates over result tables the test writes itself.
class LoanTemplatesTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first because the report set is built over the fixture's data
        // module.
        ReportsFixture::SetUp();
        loans = std::make_unique<LoanReports>(*dm);
    }

    void TearDown() override
    {
        // The reports are destroyed before the base teardown, so they never outlive what the
        // fixture releases.
        loans.reset();
        ReportsFixture::TearDown();
    }

    // Rewrites a result table with the columns of `select` (which selects no
    // row) and `rows`, one value per field of `fields`.
    void writeResult(db::Table* table, const QString& name, const QString& select, const QStringList& fields,
                     const QList<QVariantList>& rows)
    {
        // The select's key is compared with < 0, so it matches no row and BuildResult leaves the
        // named table with the select's columns and no rows; the rows are then appended here.
        dm->BuildResult(*dm->qrySheetMusicMain, {select}, name, {}, table);
        table->open();
        for (const QVariantList& row : rows) {
            table->append();
            // Values go to fields by position, and a row shorter than `fields` leaves the trailing
            // fields unset, as title and borrower rows do with RptTitle when no report title is
            // given.
            for (int i = 0; i < row.size(); ++i)
                table->fieldByName(fields[i]).setValue(row[i]);
            table->post();
        }
        table->close();
    }

    // The rows with the report title after their values (none when null).
    static QList<QVariantList> withTitle(QList<QVariantList> rows, const QString& rptTitle)
    {
        // Only a null string skips the title: the default argument {} is null, while an empty but
        // non-null string would still be appended as an empty RptTitle.
        if (!rptTitle.isNull())
            for (QVariantList& row : rows)
                row << rptTitle;
        return rows;
    }

    // Titles: reference, composer, title; every row carries `rptTitle` when given.
    void writeTitles(db::Table* table, const QString& name, const QList<QVariantList>& titles,
                     const QString& rptTitle = {})
    {
        // The two casts add date-typed DueDate and RentalDate columns beside the SheetMusicMain
        // columns; the rows fill only the four listed fields.
        writeResult(table, name, "select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, '" +
                        LongTitle + "' as RptTitle from SheetMusicMain where ReferenceNum < 0",
                    {"ReferenceNum", "Composer", "Title", "RptTitle"}, withTitle(titles, rptTitle));
    }

    // Borrowers: number, first name, last name; every row carries `rptTitle` when given.
    void writeBorrowers(db::Table* table, const QString& name, const QList<QVariantList>& borrowers,
                        const QString& rptTitle = {})
    {
        // Same shape as writeTitles, over the Borrowers columns and without the date columns.
        writeResult(table, name, "select *, '" + LongTitle + "' as RptTitle from Borrowers where BorrowerNum < 0",
                    {"BorrowerNum", "FirstName", "LastName", "RptTitle"}, withTitle(borrowers, rptTitle));
    }

    void writeLoans(const QList<Loan>& list)
    {
        QList<QVariantList> rows;
        // Copy numbers count up from 1 in list order through the pre-increment, so three loans get
        // copies 1, 2 and 3; the publisher and borrowed date are the same on every row.
        int copy = 0;
        for (const Loan& l : list)
            rows << QVariantList{l.ref, l.part, "Pub", l.borrower, QDate(2026, 1, 5), l.due, ++copy};
        writeResult(dm->tbSMCheckedOutResult, "SMCheckedOutResult", "select * from SMCheckedOut where ReferenceNum < 0",
                    {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "BorrowedDate", "DueDate", "CopyNum"}, rows);
    }

    // The texts of `components` in the order they were placed, page by page.
    static QList<TextItem> printed(rpt::Report& report, const QStringList& components, QList<int>* pages = nullptr)
    {
        // Each call generates the report afresh. Items come page by page and, within a page, in
        // placement order; when `pages` is given it grows in step with the result, holding each
        // item's page number at the same index.
        QList<TextItem> out;
        for (const rpt::Page& page : report.generate().pages)
            for (const TextItem& t : page.texts)
                if (components.contains(t.component)) {
                    out << t;
                    if (pages) *pages << page.number;
                }
        return out;
    }

    static QStringList textsOf(const QList<TextItem>& items)
    {
        QStringList out;
        for (const TextItem& t : items)
            out << t.text;
        return out;
    }

    // Built in SetUp for each test and released in TearDown.
    std::unique_ptr<LoanReports> loans;
};

// In both templates the due-date text is red and bold exactly when its case is overdue, and shows
// the date or nothing.
TEST_F(LoanTemplatesTest, OverdueDatesPrintRedAndBoldInBothTemplates)
{
    const struct {
        std::optional<int> days;   // from today; none: no due date
        bool overdue;
    } cases[] = {
        {-1, true},
        {0, false},              // the row after a red one starts black again
        {std::nullopt, true},    // no due date reads as the zero date
        {1, false},
        {-3 * 365, true},
    };
    // Each template is paired with the component that prints the due date in it.
    const std::pair<rpt::Report*, const char*> templates[] = {{&loans->rptCheckedOutByTitle, "dbtxtDueDate"},
                                                              {&loans->rptCheckedOutByBorrower, "ppDBText36"}};
    QDate today;
    QList<QVariant> dues;
    QList<QList<TextItem>> printedDates;
    do {   // written and printed on one day, even in a run that crosses midnight
        today = QDate::currentDate();
        dues.clear();
        QList<Loan> list;
        for (const auto& c : cases) {
            // A case without days gives a null due date; the others are today plus their offset,
            // so -1 is yesterday.
            dues << (c.days ? QVariant(today.addDays(*c.days)) : QVariant());
            // Every loan is on title 1 and borrower 5, which the tables below supply; the parts
            // are named by position, Part 0 to Part 4.
            list << Loan{1, QString("Part %1").arg(list.size()), 5, dues.last()};
        }
        writeLoans(list);
        writeTitles(dm->tbSheetMusicMainResult, "SheetMusicMainResult", {{1, "Holst", "Planets"}});
        writeTitles(dm->tbSheetMusicMainResult2, "SheetMusicMainResult2", {{1, "Holst", "Planets"}});
        writeBorrowers(dm->tbBorrowersResult2, "BorrowersResult2", {{5, "Ann", "Lee"}});
        // Only BorrowersResult carries a report title here.
        writeBorrowers(dm->tbBorrowersResult, "BorrowersResult", {{5, "Ann", "Lee"}}, "Loans");
        printedDates.clear();
        for (auto [report, component] : templates) {
            printedDates << printed(*report, {component});
            // Reset after each print, so a repeated pass runs over the rewritten tables.
            report->reset();
        }
    } while (today != QDate::currentDate());

    for (size_t t = 0; t < std::size(templates); ++t) {
        const char* component = templates[t].second;
        SCOPED_TRACE(component);
        const QList<TextItem>& dates = printedDates[qsizetype(t)];
        // One due date is printed per loan, in loan order.
        ASSERT_EQ(dates.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(dates[i].color, cases[i].overdue ? QColor(Qt::red) : QColor(Qt::black));
            EXPECT_EQ(dates[i].font.bold, cases[i].overdue);
            // A date prints as month/day/year without leading zeros, so 5 January 2026 reads
            // "1/5/2026"; the loan without a due date prints empty text.
            EXPECT_EQ(dates[i].text, dues[qsizetype(i)].isNull() ? QString() : dues[qsizetype(i)].toDate().toString("M/d/yyyy"));
        }
    }
}

TEST_F(LoanTemplatesTest, ByTitlePrintsEachBorrowersCardAfterTheirRunOfLoans)
{
    // In section order the title went to borrowers 5, 7, 5 again, then to 9,
    // who is missing from the borrowers; title 2 has no loan.
    writeTitles(dm->tbSheetMusicMainResult, "SheetMusicMainResult", {{1, "Holst", "Planets"}, {2, "Elgar", "Enigma"}},
                "Loans");
    writeLoans({{1, "Violin I", 5, {}}, {1, "Viola", 7, {}}, {1, "Cello", 5, {}}, {1, "Bass", 9, {}}});
    writeBorrowers(dm->tbBorrowersResult2, "BorrowersResult2", {{5, "Ann", "Lee"}, {7, "Bob", "Ray"}});

    const QList<TextItem> seen = printed(loans->rptCheckedOutByTitle, {"dbtxtTitle", "dbtxtPart", "dbtxtFirstName"});
    // Traced: the title comes first, then each loan's part followed by its borrower's first name.
    // Borrower 9 has no card, so "Bass" is followed directly by the second title, which prints
    // even though it has no loans.
    EXPECT_EQ(textsOf(seen),
              QStringList({"Planets", "Violin I", "Ann", "Viola", "Bob", "Cello", "Ann", "Bass", "Enigma"}));
    // Every item is placed below the one before it, so the text order is also the vertical order.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].rect.top(), seen[i - 1].rect.top()) << seen[i].text.toStdString();
    // The composer label prints once per title, two here, counting the title without loans; the
    // report is generated again without a reset.
    EXPECT_EQ(printed(loans->rptCheckedOutByTitle, {"lblComposer"}).size(), 2);
}

TEST_F(LoanTemplatesTest, ByBorrowerGroupsEachBorrowersLoansByTitle)
{
    writeBorrowers(dm->tbBorrowersResult, "BorrowersResult", {{5, "Ann", "Lee"}, {7, "Bob", "Ray"}}, "All loans");
    writeLoans({{1, "Violin I", 5, {}}, {1, "Viola", 5, {}}, {2, "Cello", 5, {}}, {2, "Bass", 7, {}}});
    writeTitles(dm->tbSheetMusicMainResult2, "SheetMusicMainResult2", {{1, "Holst", "Planets"}, {2, "Elgar", "Enigma"}});

    const QList<TextItem> seen =
        printed(loans->rptCheckedOutByBorrower, {"dbtxtFirstName", "lblPart", "dbtxtPart", "dbtxtTitle"});
    // Traced: each borrower's first name, then one "Part" label per title group with that group's
    // parts under it and the title after them. Borrower 5 has two groups (title 1 with two parts,
    // title 2 with one), and borrower 7 has one.
    EXPECT_EQ(textsOf(seen), QStringList({"Ann", "Part", "Violin I", "Viola", "Planets", "Part", "Cello", "Enigma",
                                          "Bob", "Part", "Bass", "Enigma"}));
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].rect.top(), seen[i - 1].rect.top()) << seen[i].text.toStdString();
}

TEST_F(LoanTemplatesTest, OverSeveralPagesTheTitleRepeatsByBorrowerAndLoanRunsStayWithTheirCard)
{
    QList<QVariantList> borrowers;
    QList<Loan> list;
    // Twelve borrowers, each with two parts of title 1, so the by-title report has twelve runs of
    // two parts.
    for (int b = 1; b <= 12; ++b) {
        borrowers << QVariantList{b, QString("First%1").arg(b), "Last"};
        for (int p = 0; p < 2; ++p)
            list << Loan{1, QString("Part %1").arg(p), b, {}};
    }
    writeBorrowers(dm->tbBorrowersResult, "BorrowersResult", borrowers, "Parts Checked Out by All Borrowers");
    writeBorrowers(dm->tbBorrowersResult2, "BorrowersResult2", borrowers);
    writeTitles(dm->tbSheetMusicMainResult, "SheetMusicMainResult", {{1, "Holst", "Planets"}}, "Parts Checked Out");
    writeTitles(dm->tbSheetMusicMainResult2, "SheetMusicMainResult2", {{1, "Holst", "Planets"}});

    // Borrower by borrower the list is ordered by borrower number.
    std::stable_sort(list.begin(), list.end(), [](const Loan& a, const Loan& b) { return a.borrower < b.borrower; });
    writeLoans(list);
    QList<int> pages;
    // `pages` receives the page of each printed report title.
    const QList<TextItem> titles = printed(loans->rptCheckedOutByBorrower, {"dbtxtRptTitle"}, &pages);
    const int count = loans->rptCheckedOutByBorrower.generate().pageCount();
    ASSERT_GE(count, 2);
    QList<int> everyPage;
    for (int p = 1; p <= count; ++p)
        everyPage << p;
    // The report title prints exactly once on every page, from page 1 to the last.
    EXPECT_EQ(pages, everyPage);
    for (const TextItem& t : titles) {
        EXPECT_EQ(t.text.trimmed().toStdString(), "Parts Checked Out by All Borrowers");
        EXPECT_EQ(t.font, (rpt::FontSpec{"Times New Roman", 16, true, true}));
    }
    QStringList footers = textsOf(printed(loans->rptCheckedOutByBorrower, {"sysPage"}));
    // The footer gives the page out of the total, e.g. "Page 1 of 3" first and "Page 3 of 3" last
    // in a three-page report.
    EXPECT_EQ(footers.first(), QString("Page 1 of %1").arg(count));
    EXPECT_EQ(footers.last(), QString("Page %1 of %1").arg(count));

    // Every loan is on title 1, so the stable sort keeps the borrower order.
    std::stable_sort(list.begin(), list.end(), [](const Loan& a, const Loan& b) { return a.ref < b.ref; });
    writeLoans(list);
    pages.clear();
    const QList<TextItem> title = printed(loans->rptCheckedOutByTitle, {"dbtxtRptTitle"}, &pages);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0].text.trimmed().toStdString(), "Parts Checked Out");
    // In the by-title template the report title prints once, on page 1 only, even though the
    // report runs to two pages or more.
    EXPECT_EQ(pages, QList<int>{1});
    EXPECT_GE(loans->rptCheckedOutByTitle.generate().pageCount(), 2);

    // A borrower's run of loans stays on one page with the card after it (the
    // twelve runs fill more than two pages, so some run meets a page end).
    pages.clear();
    const QList<TextItem> runs = printed(loans->rptCheckedOutByTitle, {"dbtxtPart", "dbtxtFirstName"}, &pages);
    // Twelve runs of two parts, plus one first name each, give 36 items.
    ASSERT_EQ(runs.size(), 12 * 3);
    // Items 2, 5, 8 and so on are the cards; each must share its page with the first part of its
    // run, two items earlier.
    for (qsizetype card = 2; card < runs.size(); card += 3) {
        EXPECT_EQ(runs[card].component, "dbtxtFirstName");
        EXPECT_EQ(pages[card - 2], pages[card]) << runs[card].text.toStdString();
    }
}

TEST_F(LoanTemplatesTest, ASecondRunReadsTheRewrittenLoans)
{
    writeBorrowers(dm->tbBorrowersResult, "BorrowersResult", {{5, "Ann", "Lee"}});
    writeTitles(dm->tbSheetMusicMainResult2, "SheetMusicMainResult2", {{1, "Holst", "Planets"}});
    writeLoans({{1, "Violin I", 5, {}}});
    EXPECT_EQ(textsOf(printed(loans->rptCheckedOutByBorrower, {"dbtxtPart"})), QStringList{"Violin I"});
    loans->rptCheckedOutByBorrower.reset();

    writeLoans({{1, "Cello", 5, {}}});
    // After the reset and the rewrite, only the new loan's part prints, without the first run's
    // part.
    EXPECT_EQ(textsOf(printed(loans->rptCheckedOutByBorrower, {"dbtxtPart"})), QStringList{"Cello"});
}

} // namespace
