/*
 * Tests the report of parts requested for one title: the request statement it saves, the three
 * result tables it fills, the page it prints, and the cases that print nothing (no open request,
 * Cancel, a bad reference number, a failing statement). SetUp adds two borrowers; the second is
 * inactive and has no address, phone aside. print() goes through ItemsRequestedForTitle, which
 * shows Print Options first and the print dialog only later, so each test queues its answers in
 * that order. resultRows reads a whole result table into "|"-joined strings so that rows can be
 * compared as lists.
 */
#include "reports/RequestedPartsReport.h"
#include "reports/ReportsFixture.h"

#include "dbengine/Database.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace {

// Both strings contain an apostrophe, which lets the tests check how quotes are doubled in the
// generated SQL.
const QString TitleText = "Fiddler's Reel";
const QString ComposerText = "O'Carolan, Turlough";
const QString Heading = "Parts Requested for Fiddler's Reel by O'Carolan, Turlough";

// Title 7 has three open requests of two borrowers and one delivered request;
// title 8 only a delivered one, title 9 none at all.
class RequestedPartsReportTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addTitles({{7, ComposerText, TitleText}, {8, "Holst, Gustav", "The Planets"}, {9, "Elgar, Edward", "Salut d'amour"}});
        setup::appendRows(*dm->dbTamblorMain, "Borrowers",
                          {"BorrowerNum", "LastName", "FirstName", "Address1", "City", "State", "Zip", "HomePhone",
                           "EmailAddress", "Active"},
                          {{3, "Okafor", "Daniel", "4 Mill Lane", "Leeds", "WY", "LS1", "555-0101", "dan@example.org", true},
                           {5, "Lindqvist", "Maja", QVariant(), QVariant(), QVariant(), QVariant(), "555-0202",
                            QVariant(), false}});
        // Requests fall on this day or the day after, so the page test expects 3/2/2026 and
        // 3/3/2026.
        const QDate asked(2026, 3, 2);
        setup::appendRows(*dm->dbTamblorMain, "SMPartsRequested",
                          {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "RequestedDate", "DeliveredDate",
                           "CopyNum", "SectionOrdering"},
                          {{7, "Violin I", "Novello", 5, asked, QVariant(), 2, 10},
                           {7, "Cello", "Novello", 3, asked.addDays(1), QVariant(), QVariant(), 30},
                           {7, "Viola", "Novello", 3, asked, asked.addDays(3), QVariant(), 20},
                           {7, "Flute", "Boosey", 3, asked, QVariant(), 1, 5},
                           {8, "Horn in F", "Boosey", 5, asked, asked.addDays(1), QVariant(), 40}});
        // Created after all rows exist; TearDown resets it before the library fixture is torn
        // down.
        report = std::make_unique<RequestedPartsReport>(*dm);
    }

    void TearDown() override
    {
        report.reset();
        ReportsFixture::TearDown();
    }

    bool print(const QString& referenceNum = "7", const QString& title = TitleText)
    {
        // The composer is always ComposerText; only the title and reference number vary between
        // tests.
        return report->ItemsRequestedForTitle(title, ComposerText, referenceNum);
    }

    // Rows of a result table, the given fields joined by "|".
    QStringList resultRows(db::Table& table, const QStringList& fields)
    {
        // The table is opened and closed again here so every call reads the result file afresh.
        table.open();
        QStringList out;
        for (table.first(); !table.eof(); table.next()) {
            QStringList values;
            for (const QString& f : fields)
                values << table.fieldByName(f).asString();
            out << values.join('|');
        }
        table.close();
        return out;
    }

    QString results(const QString& file) const { return dm->ResultsPath + "/" + file; }

    std::unique_ptr<RequestedPartsReport> report;
};

TEST_F(RequestedPartsReportTest, BuildsTheThreeResultsAndPrintsToTheChosenDevice)
{
    answerPrintOptions(5);
    answerPrintDialog(true);
    // Both dialogs have already been answered OK, so the whole path must succeed with no message
    // shown.
    ASSERT_TRUE(print());
    EXPECT_TRUE(script.messages().isEmpty()) << script.lastMessage().toStdString();

    // The request statement, saved with the number filled in.
    QFile sql(results("PartReq.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    // Empty lines are skipped when splitting; the reference number appears bare, as 7.
    EXPECT_EQ(QString::fromUtf8(sql.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"select * from SMPartsRequested", " where ReferenceNum = 7", " AND DeliveredDate = NULL",
                           " Order by borrowerNum, ReferenceNum, SectionOrdering"}));
    // Open requests only, by borrower then section; every borrower, active or not.
    EXPECT_EQ(resultRows(*dm->tbSMPartsRequestedResult, {"Part", "BorrowerNum", "CopyNum", "DeliveredDate"}),
              (QStringList{"Flute|3|1|", "Cello|3||", "Violin I|5|2|"}));
    // Borrower 5 is listed even though Active is false.
    EXPECT_EQ(resultRows(*dm->tbBorrowersResult2, {"BorrowerNum", "LastName"}), (QStringList{"3|Okafor", "5|Lindqvist"}));
    // Title 7 has no rental info row, yet DueDate and RentalDate come out as 1899-12-30 rather
    // than empty.
    EXPECT_EQ(resultRows(*dm->tbSheetMusicMainResult, {"ReferenceNum", "RptTitle", "DueDate", "RentalDate"}),
              QStringList{"7|" + Heading + "|1899-12-30|1899-12-30"});
    // The apostrophes are doubled in the statement only; the parameter carries the title as typed.
    EXPECT_TRUE(dm->qrySheetMusicMain->sql().join('\n').contains(
        "'Parts Requested for Fiddler''s Reel by O''Carolan, Turlough' as RptTitle"));
    EXPECT_EQ(report->parameters.value("TitleString"), Heading);

    const QString pdf = results("rptRequestedByTitle.pdf");
    // The PDF is the only file opened; it is read back as text so names and open parts can be
    // checked, and so can the absence of the delivered Viola part.
    EXPECT_EQ(opened, QStringList{pdf});
    const QString text = pdfText(pdf);
    for (const char* shown : {"Fiddler's Reel by O'Carolan", "Daniel Okafor", "Maja Lindqvist", "Flute", "Violin I"})
        EXPECT_TRUE(text.contains(shown)) << shown;
    EXPECT_FALSE(text.contains("Viola"));
}

TEST_F(RequestedPartsReportTest, PageShowsEachBorrowerAboveTheirRequests)
{
    // The heading comes from the parameter, whatever the title result holds.
    report->buildResults("From the statement", "7");
    // buildResults gets a different heading, so finding Heading on the page shows that the
    // parameter wins.
    report->parameters.insert("TitleString", Heading);
    const rpt::PageDocument& doc = report->rptRequestedByTitle.generate();
    const QStringList wanted{"dbtxtRptTitle", "dbtxtName", "dbtxtAddress", "dbtxtEmailAddress", "dbtxtPart",
                             "dbtxtPublisher", "dbtxtCopyNum", "dbtxtRequestedDate"};
    QStringList printed;
    for (const rpt::Page& page : doc.pages)
        for (const rpt::TextItem& t : page.texts)
            if (wanted.contains(t.component))
                printed << t.component.mid(5) + "=" + t.text;
    // Borrower 3 comes before borrower 5, and within borrower 3 Flute (section 5) comes before
    // Cello (section 30); Maja Lindqvist's null address and email print as empty text.
    EXPECT_EQ(printed, (QStringList{"RptTitle=" + Heading,
                                    "Name=Daniel Okafor", "Address=4 Mill Lane, Leeds, WY LS1",
                                    "EmailAddress=dan@example.org",
                                    "Part=Flute", "Publisher=Boosey", "CopyNum=1", "RequestedDate=3/2/2026",
                                    "Part=Cello", "Publisher=Novello", "CopyNum=", "RequestedDate=3/3/2026",
                                    "Name=Maja Lindqvist", "Address=", "EmailAddress=",
                                    "Part=Violin I", "Publisher=Novello", "CopyNum=2", "RequestedDate=3/2/2026"}));
}

TEST_F(RequestedPartsReportTest, TitleWithoutOpenRequestSaysNoRecordsFound)
{
    for (const char* referenceNum : {"8", "9"}) {   // every request delivered; no request at all
        SCOPED_TRACE(referenceNum);
        // Cleared for each case so that messages() holds only the current reference's message.
        script.clear();
        answerPrintOptions(5);
        // Only Print Options is answered, because an empty result stops before printing.
        EXPECT_FALSE(print(referenceNum));
        EXPECT_EQ(script.messages(), QStringList{"No records found"});
        // The results stay as built.
        EXPECT_TRUE(QFileInfo::exists(results("PartReq.sql")));
        EXPECT_TRUE(resultRows(*dm->tbSMPartsRequestedResult, {"Part"}).isEmpty());
        EXPECT_EQ(resultRows(*dm->tbSheetMusicMainResult, {"ReferenceNum"}), QStringList{referenceNum});
    }
    // Checked once after both cases: neither one produced or opened a PDF.
    EXPECT_FALSE(QFileInfo::exists(results("rptRequestedByTitle.pdf")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RequestedPartsReportTest, CancelOrABadNumberBuildsAndPrintsNothing)
{
    // Rejecting the first dialog, Print Options, makes print return false with nothing built and
    // no message shown.
    script.answerDialog([](QDialog&) { return QDialog::Rejected; });
    EXPECT_FALSE(print());
    EXPECT_TRUE(script.messages().isEmpty());

    struct Case {
        const char* referenceNum;
        const char* error;
    };
    // An empty reference and one with trailing SQL text are both refused with a message that names
    // the problem.
    for (const Case& c : {Case{"", "No title is selected"}, Case{"7 or 1=1", "\"7 or 1=1\" is not a number"}}) {
        SCOPED_TRACE(c.referenceNum);
        answerPrintOptions(5);
        EXPECT_FALSE(print(c.referenceNum));
        EXPECT_TRUE(script.lastMessage().contains(c.error)) << script.lastMessage().toStdString();
    }
    // None of the statement, the three result files or the PDF exists, so both checks happen
    // before anything is written.
    for (const char* file : {"PartReq.sql", "SheetMusicMainResult.dat", "SMPartsRequestedResult.dat",
                             "BorrowersResult2.dat", "rptRequestedByTitle.pdf"})
        EXPECT_FALSE(QFileInfo::exists(results(file))) << file;
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RequestedPartsReportTest, ARequestStatementThatFailsLeavesNoSavedText)
{
    // Dropping the table makes the request statement fail; the error names the table, and neither
    // the statement file nor the result file is left behind.
    dm->dbTamblorMain->execSql("drop table SMPartsRequested");
    answerPrintOptions(5);
    EXPECT_FALSE(print());
    EXPECT_TRUE(script.lastMessage().contains("SMPartsRequested")) << script.lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(results("PartReq.sql")));
    EXPECT_FALSE(QFileInfo::exists(results("SMPartsRequestedResult.dat")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
