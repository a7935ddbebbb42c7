/*
 * Tests the loan report commands: parts checked out or overdue for one title, for one borrower and
 * for all active borrowers. Each command checks its title or borrower number and asks for print
 * options. It then builds a main result, the loans joined to their parts' copy counts, and a third
 * table for the other side, saves its statements as text and prints through LoanReports. Due dates
 * in the fixture count from a fixed Today. Result rows are read back as fields joined with "|".
 */
#include "reports/LoanReportCommands.h"
#include "reports/LoanReports.h"
#include "reports/ReportsFixture.h"

#include "common/ReportRunAnswers.h"
#include "reportengine/SheetReaders.h"

#include "dbengine/Table.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Every due date in SetUp counts from this fixed day rather than from the clock.
const QDate Today(2026, 3, 15);

// Three titles, two of them lent out to three borrowers, one borrower inactive.
// The loans, in order: overdue, due today, returned, lost, lent to the inactive
// borrower, lent under a publisher the title's parts no longer name, due later.
class LoanReportCommandsTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addTitles({{1, "Elgar, Edward", "Enigma Variations"}, {2, "Holst, Gustav", "St Paul's Suite"},
                   {3, "Ives, Charles", "The Unanswered Question"}});
        db::Database& library = *dm->dbTamblorMain;
        // NumOfCopies is the copy count the loan rows carry: for title 1, Flute has 2 and Oboe 3.
        setup::appendRows(library, "SheetMusicDetail",
                          {"ReferenceNum", "Publisher", "Part", "NumOfCopies", "SectionOrdering"},
                          {{1, "Novello", "Flute", 2, 10},
                           {1, "Novello", "Oboe", 3, 20},
                           {2, "Boosey", "Horn", 4, 30},
                           {2, "Boosey", "Violin", 8, 40}});
        // Borrower 3 is inactive.
        setup::appendRows(library, "Borrowers", {"BorrowerNum", "FirstName", "LastName", "Active"},
                          {{1, "Ada", "Byrd", true}, {2, "Ben", "Cole", true}, {3, "Cid", "Dunn", false}});
        // d(n) is n days from Today, so d(-1) is yesterday and an unreturned loan due then is
        // overdue.
        const auto d = [](int days) { return Today.addDays(days); };
        // The Schott violin loan joins no part, because title 2's Violin part names Boosey. It
        // therefore appears in no report below.
        setup::appendRows(library, "SMCheckedOut",
                          {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "BorrowedDate", "DueDate",
                           "ReturnedDate", "Missing", "CopyNum", "SectionOrdering"},
                          {{1, "Flute", "Novello", 1, d(-30), d(-1), QVariant(), false, 1, 10},
                           {1, "Oboe", "Novello", 2, d(-30), d(0), QVariant(), false, 2, 20},
                           {1, "Flute", "Novello", 2, d(-40), d(-10), d(-2), false, 2, 10},
                           {1, "Oboe", "Novello", 1, d(-30), d(-5), QVariant(), true, 1, 20},
                           {2, "Horn", "Boosey", 3, d(-30), d(-3), QVariant(), false, 1, 30},
                           {2, "Violin", "Schott", 1, d(-30), d(-1), QVariant(), false, 1, 40},
                           {2, "Violin", "Boosey", 1, d(-30), d(5), QVariant(), false, 3, 40}});
        loans = std::make_unique<LoanReports>(*dm);
        // Each test starts on the screen device; the print options it answers may change that.
        workingSession().ReportDeviceType = "Screen";
    }

    void TearDown() override
    {
        // The reports object, constructed on *dm, is released before the base teardown runs.
        loans.reset();
        ReportsFixture::TearDown();
    }

    QStringList result(const QString& table, const QStringList& fields)
    {
        // Each row comes back as the named fields joined with "|", as the expected lists show.
        return report_answers::resultRows(dm->dbTamblorMainResults, table, fields);
    }

    int width(const QString& table, const QString& field)
    {
        // Opens the result table itself to read the declared size of one field.
        db::Table t;
        t.setDatabase(dm->dbTamblorMainResults);
        t.setTableName(table);
        t.open();
        const int size = t.fieldByName(field).size();
        t.close();
        return size;
    }

    QStringList savedSql(const QString& name) const
    {
        QFile f(dm->ResultsPath + "/" + name);
        // A missing file gives an empty list, which matches no expected statement.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QStringList savedSqlFiles() const
    {
        // Sorted by name, so comparisons with the expected file lists do not depend on creation
        // order.
        return QDir(dm->ResultsPath).entryList({"*.sql"}, QDir::Files, QDir::Name);
    }

    // Print Options answered with "PDF File", the print dialog cancelled: the
    // results are built, nothing is written.
    void answerBuildOnly()
    {
        answerPrintOptions(5);
        answerPrintDialog(false);
    }

    TitleOnLoan title(int ref) const
    {
        // Any reference other than 1 gives title 2.
        return ref == 1 ? TitleOnLoan{"1", "Enigma Variations", "Elgar, Edward", "City Band"}
                        : TitleOnLoan{"2", "St Paul's Suite", "Holst, Gustav", "City Band"};
    }

    std::unique_ptr<LoanReports> loans;
};

const QStringList LoanFields{"ReferenceNum", "Part", "BorrowerNum", "NumOfCopies"};

// One row of the table-driven test: the command, the statement files it must save, and the rows
// expected in its three result tables.
struct Case {
    const char* name;
    std::function<void(TdmTamblorMain&, LoanReports&)> run;
    QStringList sqlFiles;
    QString reportTitle;
    QStringList masters;   // reference numbers (by title) or borrower numbers (by borrower)
    QStringList loans;     // LoanFields
    QStringList others;    // the third table: borrower or reference numbers
};

TEST_F(LoanReportCommandsTest, EachReportBuildsItsResultsAndSavesItsText)
{
    const TitleOnLoan enigma = title(1), suite = title(2);
    const BorrowerOnLoan ada{"1", "Ada", "Byrd", "City Band"}, cid{"3", "Cid", "Dunn", "City Band"};
    // Title 1 checked out: the returned flute and the lost oboe drop out, leaving the flute with
    // borrower 1 (2 copies) and the oboe with borrower 2 (3 copies). Overdue keeps only the flute:
    // the oboe is due on Today itself, and only due dates before Today count. By borrower, the
    // lost oboe stays in borrower 1's list. By title, the third table lists all three borrowers,
    // the inactive one too.
    const Case cases[] = {
        {"checked out, title 1", [&](auto& m, auto& r) { loan_reports::ItemsCheckedOutforthisTitle(m, r, enigma); },
         {"CheckedOutBTDetail.sql", "CheckedOutBTMaster.sql"},
         "Parts Checked Out of City Band for Enigma Variations by Elgar, Edward", {"1"},
         {"1|Flute|1|2", "1|Oboe|2|3"}, {"1", "2", "3"}},
        {"checked out, title 2", [&](auto& m, auto& r) { loan_reports::ItemsCheckedOutforthisTitle(m, r, suite); },
         {"CheckedOutBTDetail.sql", "CheckedOutBTMaster.sql"},
         "Parts Checked Out of City Band for St Paul's Suite by Holst, Gustav", {"2"},
         {"2|Horn|3|4", "2|Violin|1|8"}, {"1", "2", "3"}},
        {"overdue, title 1",
         [&](auto& m, auto& r) { loan_reports::ItemsOverdueforthisTitle(m, r, enigma, Today); },
         {"OverdueBTDetail.sql", "OverdueBTMain.sql"},
         "Parts Overdue for Enigma Variations by Elgar, Edward from City Band", {"1"}, {"1|Flute|1|2"},
         {"1", "2", "3"}},
        {"checked out, borrower 1",
         [&](auto& m, auto& r) { loan_reports::ItemsCheckedOutforthisBorrower(m, r, ada); },
         {"CheckedOutThisBorrower.sql"}, "Parts Checked Out by Ada Byrd from City Band", {"1"},
         {"1|Flute|1|2", "1|Oboe|1|3", "2|Violin|1|8"}, {"1", "2"}},
        {"checked out, inactive borrower",
         [&](auto& m, auto& r) { loan_reports::ItemsCheckedOutforthisBorrower(m, r, cid); },
         {"CheckedOutThisBorrower.sql"}, "Parts Checked Out by Cid Dunn from City Band", {"3"}, {"2|Horn|3|4"},
         {"2"}},
        {"all checked out", [&](auto& m, auto& r) { loan_reports::AllItemsCheckedOut(m, r, "City Band"); },
         {"AllItemsCheckedoutBB.sql"}, "Parts Checked Out by All Active Borrowers from City Band", {"1", "2"},
         {"1|Flute|1|2", "2|Violin|1|8", "1|Oboe|2|3"}, {"1", "2", "3"}},
        {"all overdue", [&](auto& m, auto& r) { loan_reports::AllItemsOverdue(m, r, "City Band", Today); },
         {"AllItemsOverdueBB.sql"}, "Parts Overdue by All Active Borrowers from City Band", {"1"},
         {"1|Flute|1|2"}, {"1", "2", "3"}},
    };
    // Each case starts with no statement files, so the saved list holds only this command's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : savedSqlFiles())
            QFile::remove(dm->ResultsPath + "/" + f);
        answerBuildOnly();
        c.run(*dm, *loans);
        EXPECT_EQ(savedSqlFiles(), c.sqlFiles);
        EXPECT_EQ(result("SMCheckedOutResult", LoanFields), c.loans);
        const bool byTitle = c.sqlFiles.first().contains("BT");   // the by-title texts are named so
        const QString master = byTitle ? "SheetMusicMainResult" : "BorrowersResult";
        const QString key = byTitle ? "ReferenceNum" : "BorrowerNum";
        EXPECT_EQ(result(master, {key}), c.masters);
        // Every row of the main table carries the same report title.
        for (const QString& t : result(master, {"RptTitle"}))
            EXPECT_EQ(t, c.reportTitle);
        // The third table: every borrower by title, the titles lent by borrower,
        // each with its blank title column.
        const QString other = byTitle ? "BorrowersResult2" : "SheetMusicMainResult2";
        EXPECT_EQ(result(other, {byTitle ? "BorrowerNum" : "ReferenceNum"}), c.others);
        // The blank title column is 36 wide by title and 24 by borrower.
        EXPECT_EQ(width(other, "RptTitle"), byTitle ? 36 : 24);
        EXPECT_EQ(result(other, {"RptTitle"}).join("").trimmed(), "");
    }
    // No case printed a file, since each print dialog was refused.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LoanReportCommandsTest, SavedTextIsTheStatementWithQuotesDoubledAndTodayAsLiteral)
{
    answerBuildOnly();
    loan_reports::ItemsOverdueforthisTitle(*dm, *loans, title(2), Today);
    // The statement is saved as separate lines. The apostrophe in the report title is doubled
    // inside its string literal, and Today appears as a quoted year-month-day date.
    EXPECT_EQ(savedSql("OverdueBTMain.sql"),
              (QStringList{"select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as "
                           "RentalDate, 'Parts Overdue for St Paul''s Suite by Holst, Gustav from City Band' as RptTitle",
                           " from SheetMusicMain", " where ReferenceNum = 2"}));
    EXPECT_EQ(savedSql("OverdueBTDetail.sql"),
              (QStringList{"select SMCheckedOut.*, SheetMusicDetail.NumOfCopies from SMCheckedOut, SheetMusicDetail",
                           " where SMCheckedOut.ReferenceNum = 2",
                           " AND SMCheckedOut.ReferenceNum = SheetMusicDetail.ReferenceNum",
                           " AND SMCheckedOut.Part = SheetMusicDetail.Part",
                           " AND SMCheckedOut.Publisher = SheetMusicDetail.Publisher",
                           " AND SMCheckedOut.ReturnedDate = NULL", " AND not(SMCheckedOut.Missing = TRUE)",
                           " AND SMCheckedOut.DueDate < '2026-03-15'",
                           " Order by SMCheckedOut.ReferenceNum, SMCheckedOut.SectionOrdering, "
                           "SMCheckedOut.BorrowerNum"}));
    // The title itself keeps its single apostrophe.
    EXPECT_EQ(result("SheetMusicMainResult", {"RptTitle"}),
              QStringList{"Parts Overdue for St Paul's Suite by Holst, Gustav from City Band"});
    // Of title 2's loans only the horn, lent to inactive borrower 3, is overdue: the Boosey violin
    // is due later and the Schott violin joins no part.
    EXPECT_EQ(result("SMCheckedOutResult", LoanFields), QStringList{"2|Horn|3|4"});
}

TEST_F(LoanReportCommandsTest, TheWindowsOwnResultsStay)
{
    // What the lending windows show: a borrower copy and a title, each unlike
    // anything a report builds.
    dm->BuildResult(*dm->qryBorrowers, {"select *, 'shown' as RptTitle from borrowers where BorrowerNum = 2"},
                    "BorrowersResult");
    dm->BuildResult(*dm->qrySheetMusicMain, {"select * from SheetMusicMain where ReferenceNum = 3"},
                    "SheetMusicMainResult");
    const QStringList borrowers{"2|shown"};
    ASSERT_EQ(result("BorrowersResult", {"BorrowerNum", "RptTitle"}), borrowers);

    answerBuildOnly();
    loan_reports::ItemsCheckedOutforthisTitle(*dm, *loans, title(1));
    answerBuildOnly();
    loan_reports::ItemsOverdueforthisTitle(*dm, *loans, title(1), Today);
    // The by-title reports put their borrowers in BorrowersResult2, so borrower 2's row stays.
    EXPECT_EQ(result("BorrowersResult", {"BorrowerNum", "RptTitle"}), borrowers);

    // The by-title reports write the title result themselves; the window's title again.
    dm->BuildResult(*dm->qrySheetMusicMain, {"select * from SheetMusicMain where ReferenceNum = 3"},
                    "SheetMusicMainResult");
    answerBuildOnly();
    loan_reports::ItemsCheckedOutforthisBorrower(*dm, *loans, {"1", "Ada", "Byrd", "City Band"});
    answerBuildOnly();
    loan_reports::AllItemsCheckedOut(*dm, *loans, "City Band");
    answerBuildOnly();
    loan_reports::AllItemsOverdue(*dm, *loans, "City Band", Today);
    // The by-borrower reports write their titles to SheetMusicMainResult2, leaving reference 3 in
    // place.
    EXPECT_EQ(result("SheetMusicMainResult", {"ReferenceNum"}), QStringList{"3"});
}

TEST_F(LoanReportCommandsTest, CancelBuildsAndPrintsNothing)
{
    const std::function<bool()> commands[] = {
        [&] { return loan_reports::ItemsCheckedOutforthisTitle(*dm, *loans, title(1)); },
        [&] { return loan_reports::ItemsOverdueforthisTitle(*dm, *loans, title(1)); },
        [&] { return loan_reports::ItemsCheckedOutforthisBorrower(*dm, *loans, {"1", "Ada", "Byrd", "City Band"}); },
        [&] { return loan_reports::AllItemsCheckedOut(*dm, *loans, "City Band"); },
        [&] { return loan_reports::AllItemsOverdue(*dm, *loans, "City Band"); },
    };
    for (const auto& command : commands) {
        // Rejecting the first dialog, the print options, must stop each command before anything is
        // built or saved.
        script.answerDialog([](QDialog&) { return QDialog::Rejected; });
        EXPECT_FALSE(command());
    }
    // No result table file, statement or printed file remains in the results folder.
    EXPECT_TRUE(QDir(dm->ResultsPath).entryList(QDir::Files).isEmpty());
    // The script records five shown entries, one for each command.
    EXPECT_EQ(script.shown().size(), 5);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LoanReportCommandsTest, ANumberThatIsNoNumberIsRefusedBeforeAnythingIsBuilt)
{
    const struct {
        QString number;
        QString message;
    } cases[] = {
        {"", "There is no current title to report on."},
        {"1 or 1=1", "The title number \"1 or 1=1\" is not a whole number."},
        {"-2", "The title number \"-2\" is not a whole number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        answerPrintOptions(5);
        TitleOnLoan t = title(1);
        // Only the reference number changes; title, composer and group stay those of title 1.
        t.referenceNum = c.number;
        EXPECT_FALSE(loan_reports::ItemsCheckedOutforthisTitle(*dm, *loans, t));
        EXPECT_EQ(script.lastMessage(), c.message);
    }
    answerPrintOptions(5);
    // An empty borrower number is refused with its own message.
    EXPECT_FALSE(loan_reports::ItemsCheckedOutforthisBorrower(*dm, *loans, {"", "", "", "City Band"}));
    EXPECT_EQ(script.lastMessage(), "There is no current borrower to report on.");
    EXPECT_TRUE(QDir(dm->ResultsPath).entryList(QDir::Files).isEmpty());
}

TEST_F(LoanReportCommandsTest, PrintsItsTemplateToTheChosenFileAndOpensIt)
{
    const QString byTitle = dm->ResultsPath + "/rptCheckedOutByTitle.pdf";
    // Two runs write the same file, which is opened twice yet holds the report title once, so the
    // second run replaces the first.
    for (int run = 0; run < 2; ++run) {
        answerPrintOptions(5);
        answerPrintDialog(true);
        ASSERT_TRUE(loan_reports::ItemsCheckedOutforthisTitle(*dm, *loans, title(2)));
    }
    EXPECT_EQ(opened, (QStringList{byTitle, byTitle}));
    const QString text = pdfText(byTitle);
    EXPECT_EQ(text.count("Parts Checked Out of City Band for St Paul's Suite by Holst, Gustav"), 1) << text.toStdString();
    // The last name checked is borrower 3's, the inactive borrower, whose horn loan is still
    // listed by title.
    for (const char* line : {"Horn", "Violin", "Dunn"})
        EXPECT_TRUE(text.contains(line)) << line;

    answerPrintOptions(5);
    answerPrintDialog(true);
    ASSERT_TRUE(loan_reports::AllItemsOverdue(*dm, *loans, "City Band", Today));
    // The all-borrowers reports print through the by-borrower template.
    EXPECT_EQ(opened.last(), dm->ResultsPath + "/rptCheckedOutByBorrower.pdf");
    const QString overdue = pdfText(opened.last());
    EXPECT_TRUE(overdue.contains("Parts Overdue by All Active Borrowers from City Band"));
    EXPECT_TRUE(overdue.contains("Byrd"));
    // Borrower 2's only open loan is due on Today, so it is not overdue and that name is absent.
    EXPECT_FALSE(overdue.contains("Cole"));
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
    // The by-borrower pipelines are closed after the run.
    EXPECT_FALSE(dm->tbBorrowersResult->isActive());
    EXPECT_FALSE(dm->tbSheetMusicMainResult2->isActive());
}

TEST_F(LoanReportCommandsTest, OneBorrowersLoansSavedAsASpreadsheet)
{
    // Option 3 saves an Excel spreadsheet, as the .xls file name below shows.
    answerPrintOptions(3);
    answerPrintDialog(true);
    ASSERT_TRUE(loan_reports::ItemsCheckedOutforthisBorrower(*dm, *loans, {"1", "Ada", "Byrd", "City Band"}));
    ASSERT_EQ(opened, QStringList{dm->ResultsPath + "/rptCheckedOutByBorrower.xls"});
    const sheettest::XlsSheet sheet = sheettest::readXls(opened.first());
    ASSERT_TRUE(sheet.opened);
    QStringList texts;
    for (const auto& row : sheet.cells)
        for (const sheettest::XlsCell& cell : row)
            texts << cell.text;
    // The lost oboe is still this borrower's.
    for (const char* part : {"Flute", "Oboe", "Violin"})
        EXPECT_TRUE(texts.contains(part)) << part;
    // The horn is borrower 3's, so it is not in borrower 1's list.
    EXPECT_FALSE(texts.contains("Horn"));
}

// The by-borrower reports name themselves in the page header, which the
// spreadsheet devices leave out on every page but the first: each report saved
// as a spreadsheet starts with its title, once.
TEST_F(LoanReportCommandsTest, EveryLoanReportSavedAsASpreadsheetStartsWithItsTitle)
{
    const BorrowerOnLoan ada{"1", "Ada", "Byrd", "City Band"};
    const struct {
        QString title;
        std::function<bool()> print;
    } reports[] = {
        {"Parts Checked Out of City Band for St Paul's Suite by Holst, Gustav",
         [&] { return loan_reports::ItemsCheckedOutforthisTitle(*dm, *loans, title(2)); }},
        {"Parts Overdue for St Paul's Suite by Holst, Gustav from City Band",
         [&] { return loan_reports::ItemsOverdueforthisTitle(*dm, *loans, title(2), Today); }},
        {"Parts Checked Out by Ada Byrd from City Band",
         [&] { return loan_reports::ItemsCheckedOutforthisBorrower(*dm, *loans, ada); }},
        {"Parts Checked Out by All Active Borrowers from City Band",
         [&] { return loan_reports::AllItemsCheckedOut(*dm, *loans, "City Band"); }},
        {"Parts Overdue by All Active Borrowers from City Band",
         [&] { return loan_reports::AllItemsOverdue(*dm, *loans, "City Band", Today); }},
    };
    // Excel read by xlrd, Quattro Pro read by Gnumeric.
    const struct {
        int option;
        std::function<std::vector<QStringList>(const QString&)> read;
    } devices[] = {
        {3, [](const QString& file) { return sheettest::readXlsWithXlrd(file); }},
        {2, [this](const QString& file) { return sheettest::readWithGnumeric(file, path("sheet.csv")); }},
    };
    for (const auto& device : devices)
        for (const auto& report : reports) {
            SCOPED_TRACE((report.title + " / option " + QString::number(device.option)).toStdString());
            // Cleared each round so the one file this report opened is checked alone.
            opened.clear();
            answerPrintOptions(device.option);
            answerPrintDialog(true);
            ASSERT_TRUE(report.print());
            ASSERT_EQ(opened.size(), 1);
            const std::vector<QStringList> rows = device.read(opened.first());
            ASSERT_FALSE(rows.empty());
            QStringList first = rows.front();
            // Empty cells are dropped, so the first row must hold the title and nothing else.
            first.removeAll(QString());
            EXPECT_EQ(first, QStringList{report.title});
            int count = 0;
            // Counting across every row confirms that no later row repeats the title.
            for (const QStringList& row : rows)
                count += int(row.count(report.title));
            EXPECT_EQ(count, 1);
        }
}

TEST_F(LoanReportCommandsTest, NothingOverdueShowsTheNoDataMessage)
{
    answerPrintOptions(5);
    answerPrintDialog(true);
    // A year before Today no loan is yet due, so the overdue query finds no rows.
    loan_reports::AllItemsOverdue(*dm, *loans, "City Band", Today.addYears(-1));
    // The borrower result is empty, and the command reports that no data was found instead of
    // printing.
    EXPECT_TRUE(result("BorrowersResult", {"BorrowerNum"}).isEmpty());
    EXPECT_TRUE(script.messages().contains("No data found for this report."));
}

} // namespace
