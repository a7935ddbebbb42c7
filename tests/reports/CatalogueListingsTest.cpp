/*
 * Tests of the catalogue listing commands against a small library set up by the fixture: each
 * command takes a ListingRequest made of the library title and a callback that saves a pending
 * edit, and it fills the title and part result tables. It then saves the statements it ran as .sql
 * files in the results folder and prints a report template to a PDF that the fixture records as
 * opened. The tests check those results row by row, the saved statement texts, the PDF's text and
 * the messages shown through the fixture's script. Print Options and the print dialog must be
 * answered before each command that prints.
 */
#include "reports/ReportsFixture.h"

#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "reports/CatalogueListings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

// Used as the library title in requests and in the expected titles and statements.
const QString Lib = "Riverside Orchestra";

// A small library: an owned title with copies missing in two parts, a rented
// title, a rented title already returned, an owned title without parts and an
// owned title whose only part with copies missing has no section ordering.
class CatalogueListingsTest : public ReportsFixture {
protected:
    // Title 4 gets no rental flag, so it stays null. In each part, the fifth value is the count of
    // missing copies and the last is the section ordering; Celesta has none. Title 3 is given a
    // ReturnedDate through the table itself, so listings that keep only titles whose ReturnedDate
    // is NULL leave it out.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        const QDate hired(2024, 3, 1);
        addTitles({{1, "Elgar", "Enigma Variations", false},
                   {2, "Holst", "The Planets", true, {}, {}, {}, {}, {}, hired},
                   {3, "Ravel", "Bolero", true, {}, {}, {}, {}, {}, hired},
                   {4, "Bizet", "Carmen Suite"},
                   {5, "Dvorak", "New World", false}});
        addParts({{1, "Novello", "Flute", 2, 0, 10},
                  {1, "Boosey", "Oboe", 1, 1, 20},
                  {1, "Boosey", "Horn", 4, 2, 30},
                  {2, "Boosey", "Violin I", 8, 1, 40},
                  {3, "Durand", "Harp", 1, 0, 50},
                  {5, "Simrock", "Celesta", 1, 1, QVariant()},
                  {5, "Simrock", "Triangle", 1, 0, 60}});
        db::Table titles;
        titles.setDatabase(dm->dbTamblorMain);
        titles.setTableName("SheetMusicMain");
        titles.open();
        ASSERT_TRUE(titles.locate("ReferenceNum", 3));
        titles.edit();
        titles.fieldByName("ReturnedDate").setValue(QDate(2024, 4, 1));
        titles.post();
    }

    // No pending-edit callback, so nothing is saved before the command runs.
    ListingRequest request(const QString& library = Lib) { return {library, {}}; }

    // Answers Print Options with the PDF file and its print dialog with OK.
    void answerPdf()
    {
        answerPrintOptions(5);
        answerPrintDialog(true);
    }

    // Reference numbers (title result) or "reference:part" (part result), in order.
    static QStringList rows(db::Table& result, bool parts)
    {
        QStringList out;
        result.open();
        for (result.first(); !result.eof(); result.next()) {
            const QString ref = result.fieldByName("ReferenceNum").asString();
            out << (parts ? ref + ":" + result.fieldByName("Part").asString() : ref);
        }
        result.close();
        return out;
    }

    QString resultsFile(const QString& name) const { return QDir(dm->ResultsPath).filePath(name); }

    // Sorted by name, which sets the order that Case::sqlFiles must follow.
    QStringList sqlFiles() const { return QDir(dm->ResultsPath).entryList({"*.sql"}, QDir::Files, QDir::Name); }

    // Empty when the file is absent, so a missing statement fails as a text mismatch.
    QString text(const QString& name) const
    {
        QFile f(resultsFile(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Fragments shared by the expected statements; TitleOrder keeps the two spaces after ORDER BY that
// the saved text has.
const QString Select = "SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate, SheetMusicRentalInfo.RentalDate, ";
const QString FromJoin = "FROM sheetmusicmain left outer join SheetMusicRentalInfo on\n"
                         " sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum\n";
const QString TitleOrder = " ORDER BY  sheetmusicmain.Composer, sheetmusicmain.Title\n";
// Parts with a section ordering, ordered by reference, publisher and section ordering: for title
// 1, Boosey Oboe (20) and Horn (30) come before Novello Flute (10); Celesta, with no ordering, is
// left out.
const QString AllOrderedParts = "1:Oboe 1:Horn 1:Flute 2:Violin I 3:Harp 5:Triangle";

// command wraps each listing function in one signature; an empty sqlFiles means the command saves
// no statement.
struct Case {
    const char* name;
    std::function<bool(TdmTamblorMain&, const ListingRequest&)> command;
    QString report;        // the template printed
    QString rptTitle;
    QString titles;        // reference numbers of the title result, in order
    QString parts;         // the part result; empty: not built
    QStringList sqlFiles;  // the statements saved, with their text
    QStringList sqlTexts;
};

// Title order follows composer: Bizet 4, Dvorak 5, Elgar 1, Holst 2; Ravel 3, already returned, is
// never listed. The complete listings save no statement, and the abbreviated ones build no part
// result.
TEST_F(CatalogueListingsTest, EachCommandSelectsSavesAndPrintsItsListing)
{
    using S = ListingSelection;
    const Case cases[] = {
        {"This Title", [](auto& dm, auto& r) { return printThisTitleListing(dm, r, 1); }, "rptListing", Lib, "1",
         "1:Oboe 1:Horn 1:Flute", {"smdThisTitle.sql", "smmThisTitle.sql"},
         {"SELECT SheetMusicDetail.* FROM SheetMusicDetail\n where ReferenceNum = 1\n AND NOT(SectionOrdering = NULL)\n"
          " ORDER BY  referenceNum, publisher, sectionordering\n",
          Select + "'Riverside Orchestra' as RptTitle\n" + FromJoin + " where sheetmusicmain.ReferenceNum = 1\n"}},
        {"Complete, both", [](auto& dm, auto& r) { return printCompleteListing(dm, r, S::OwnedAndRented); },
         "rptListing", "Catalog of Riverside Orchestra (Both Owned and Rented Music)", "4 5 1 2", AllOrderedParts, {}, {}},
        {"Complete, owned", [](auto& dm, auto& r) { return printCompleteListing(dm, r, S::Owned); }, "rptListing",
         "Catalog of Riverside Orchestra (Owned Music)", "4 5 1", AllOrderedParts, {}, {}},
        {"Complete, rented", [](auto& dm, auto& r) { return printCompleteListing(dm, r, S::Rented); }, "rptListing",
         "Catalog of Riverside Orchestra (Rented Music)", "2", AllOrderedParts, {}, {}},
        {"Abbreviated, both", [](auto& dm, auto& r) { return printAbbreviatedListing(dm, r, S::OwnedAndRented); },
         "rptAbbrevListing", "Abbreviated Listing of Riverside Orchestra (Both Owned and Rented Music)", "4 5 1 2", {},
         {"BothOwnedandRentedAbbrev.sql"},
         {Select + "'Abbreviated Listing of Riverside Orchestra (Both Owned and Rented Music)' as RptTitle\n" + FromJoin
          + " where sheetmusicmain.ReturnedDate = NULL\n" + TitleOrder}},
        {"Abbreviated, owned", [](auto& dm, auto& r) { return printAbbreviatedListing(dm, r, S::Owned); },
         "rptAbbrevListing", "Abbreviated Listing of Riverside Orchestra (Owned Music)", "4 5 1", {}, {"OwnedMusic.sql"},
         {Select + "'Abbreviated Listing of Riverside Orchestra (Owned Music)' as RptTitle\n" + FromJoin
          + " where not(SheetMusicMain.Rental = TRUE)\n" + TitleOrder}},
        {"Abbreviated, rented", [](auto& dm, auto& r) { return printAbbreviatedListing(dm, r, S::Rented); },
         "rptAbbrevListing", "Abbreviated Listing of Riverside Orchestra (Rented Music)", "2", {}, {"RentedMusic.sql"},
         {Select + "'Abbreviated Listing of Riverside Orchestra (Rented Music)' as RptTitle\n" + FromJoin
          + " where sheetmusicmain.Rental = TRUE and sheetmusicmain.ReturnedDate = NULL\n" + TitleOrder}},
        // Each title once, however many of its parts miss copies; a rented title's
        // part is in the part result but has no title to print under. The saved
        // text is the statement that ran.
        {"Missing parts", [](auto& dm, auto& r) { return printMissingPartsListing(dm, r.libraryTitle); }, "rptListing",
         "Missing Parts from the Library of Riverside Orchestra", "5 1", "1:Oboe 1:Horn 2:Violin I",
         {"MissingPartsListing.sql"},
         {Select + "'Missing Parts from the Library of Riverside Orchestra' as RptTitle\n" + FromJoin
          + " where not(SheetMusicMain.Rental = TRUE)\n AND EXISTS (SELECT * FROM SheetMusicDetail WHERE "
            "SheetMusicDetail.ReferenceNum = sheetmusicmain.ReferenceNum\n AND SheetMusicDetail.NumOfCopiesMissing > 0)\n"
          + TitleOrder}},
    };
    // Statements, the part result and the opened list from the previous case are cleared first, so
    // each case is judged only on what it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : sqlFiles())
            QFile::remove(resultsFile(f));
        QFile::remove(resultsFile("SheetMusicDetailResult.dat"));
        opened.clear();
        answerPdf();
        ASSERT_TRUE(c.command(*dm, request()));

        EXPECT_EQ(rows(*dm->tbSheetMusicMainResult, false).join(' '), c.titles);
        dm->tbSheetMusicMainResult->open();
        // The last three fields are the two joined rental fields and the RptTitle literal from the
        // statement.
        EXPECT_EQ(dm->tbSheetMusicMainResult->fieldNames().mid(dm->tbSheetMusicMainResult->fieldCount() - 3),
                  (QStringList{"DueDate", "RentalDate", "RptTitle"}));
        EXPECT_EQ(dm->tbSheetMusicMainResult->fieldByName("RptTitle").asString(), c.rptTitle);
        dm->tbSheetMusicMainResult->close();
        if (c.parts.isEmpty())
            EXPECT_FALSE(QFile::exists(resultsFile("SheetMusicDetailResult.dat")));
        else
            EXPECT_EQ(rows(*dm->tbSheetMusicDetailResult, true).join(' '), c.parts);

        EXPECT_EQ(sqlFiles(), c.sqlFiles);
        for (int i = 0; i < c.sqlFiles.size(); ++i)
            EXPECT_EQ(text(c.sqlFiles[i]).toStdString(), c.sqlTexts[i].toStdString()) << c.sqlFiles[i].toStdString();
        // Exactly one PDF is opened, named after the template printed.
        EXPECT_EQ(opened, QStringList{resultsFile(c.report + ".pdf")});
        const QString printed = pdfText(opened.value(0)).simplified();
        EXPECT_TRUE(printed.contains(c.rptTitle)) << printed.left(300).toStdString();
    }
}

// What the abbreviated listing prints of each title, read back from its PDF:
// the instrumentation and the rental flag as "Yes" or "No" (a null flag reads "No").
TEST_F(CatalogueListingsTest, AbbreviatedListingPrintsInstrumentationAndRentalAsYesOrNo)
{
    db::Table titles;
    titles.setDatabase(dm->dbTamblorMain);
    titles.setTableName("SheetMusicMain");
    titles.open();
    // Only titles 1 and 2 get an instrumentation; 4 and 5 keep none.
    for (const auto& [ref, instrumentation] : {std::pair{1, "Full orchestra"}, std::pair{2, "Strings and harp"}}) {
        ASSERT_TRUE(titles.locate("ReferenceNum", ref));
        titles.edit();
        titles.fieldByName("GeneralInstrumentation").setValue(QString(instrumentation));
        titles.post();
    }
    titles.close();

    answerPdf();
    ASSERT_TRUE(printAbbreviatedListing(*dm, request(), ListingSelection::OwnedAndRented));
    const QString printed = pdfText(resultsFile("rptAbbrevListing.pdf"));

    // In listing order: Bizet (null flag), Dvorak, Elgar, Holst (rented).
    QStringList composers, rental, instrumentation;
    // Lines are simplified before matching. The instrumentation label may follow other text on its
    // line, so it is searched anywhere; the label lengths 9, 24 and 8 are what mid skips, and only
    // the first word after "Rental?:" is kept.
    for (const QString& line : printed.split('\n')) {
        const QString l = line.simplified();
        if (l.startsWith("Composer:"))
            composers << l.mid(9).trimmed();
        if (const qsizetype at = l.indexOf("General Instrumentation:"); at >= 0)
            instrumentation << l.mid(at + 24).trimmed();
        if (l.startsWith("Rental?:"))
            rental << l.mid(8).trimmed().section(' ', 0, 0);
    }
    EXPECT_EQ(composers, (QStringList{"Bizet", "Dvorak", "Elgar", "Holst"})) << printed.toStdString();
    EXPECT_EQ(instrumentation, (QStringList{"", "", "Full orchestra", "Strings and harp"}));
    EXPECT_EQ(rental, (QStringList{"No", "No", "No", "Yes"}));
}

// With an empty request, the owned titles are 4, 5 and 1, since Holst and Ravel are both rentals.
TEST_F(CatalogueListingsTest, OwnedResultsForTheLabelsHaveAnEmptyTitleAndSaveNoStatement)
{
    EXPECT_TRUE(BuildOwnedMusicResults(*dm, {}));
    EXPECT_EQ(rows(*dm->tbSheetMusicMainResult, false), (QStringList{"4", "5", "1"}));
    dm->tbSheetMusicMainResult->open();
    EXPECT_EQ(dm->tbSheetMusicMainResult->fieldByName("RptTitle").asString(), QString());
    dm->tbSheetMusicMainResult->close();
    EXPECT_TRUE(sqlFiles().isEmpty());
}

TEST_F(CatalogueListingsTest, NoTitleSelectedSaysNoRecordsFoundAfterWritingTheResults)
{
    // A first run with title 1 fills the results and opens one PDF, so the next run must be seen
    // to empty them.
    answerPdf();
    ASSERT_TRUE(printThisTitleListing(*dm, request(), 1));
    answerPrintOptions(5);
    // Title 77 does not exist: the command ends with the message, yet empty results and the
    // statement naming 77 are still written, and no second PDF is opened.
    EXPECT_FALSE(printThisTitleListing(*dm, request(), 77));
    EXPECT_EQ(script.lastMessage(), "No records found");
    EXPECT_TRUE(rows(*dm->tbSheetMusicMainResult, false).isEmpty());
    EXPECT_TRUE(rows(*dm->tbSheetMusicDetailResult, true).isEmpty());
    EXPECT_TRUE(text("smmThisTitle.sql").contains("ReferenceNum = 77"));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CatalogueListingsTest, AnApostropheInTheLibraryTitleIsDoubledInSqlAndPrintedOnce)
{
    answerPdf();
    ASSERT_TRUE(printAbbreviatedListing(*dm, request("St Mary's Band"), ListingSelection::Owned));
    // Inside the SQL literal the apostrophe is doubled; the printed title carries a single one.
    EXPECT_TRUE(text("OwnedMusic.sql").contains("'Abbreviated Listing of St Mary''s Band (Owned Music)' as RptTitle"));
    const QString printed = pdfText(resultsFile("rptAbbrevListing.pdf"));
    EXPECT_TRUE(printed.contains("Abbreviated Listing of St Mary's Band (Owned Music)")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("''"));
}

// Without a current title, or with a value that is not a whole number where
// its reference number should be, nothing is asked, saved or run.
TEST_F(CatalogueListingsTest, ThisTitleWithoutAReferenceNumberShowsAnErrorAndRunsNothing)
{
    // A null value, an empty text, a text with SQL in it and a fraction; each must fail before
    // anything is asked or saved.
    const struct {
        QVariant value;
        QString message;
    } cases[] = {
        {QVariant(), "There is no current title to print."},
        {QString(), "There is no current title to print."},
        {"1 or 1=1", "\"1 or 1=1\" is not a valid reference number for the current title."},
        {1.5, "\"1.5\" is not a valid reference number for the current title."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        script.clear();
        // Set if the pending-edit callback runs, which none of these cases may allow.
        bool posted = false;
        EXPECT_FALSE(printThisTitleListing(*dm, {Lib, [&posted] { return posted = true; }}, c.value));
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
        EXPECT_EQ(script.lastMessage(), c.message);
        EXPECT_FALSE(posted);
    }
    EXPECT_TRUE(sqlFiles().isEmpty());
}

// The first run records the callback's call and must reach some message. A callback that returns
// false, or that throws, stops the command; the exception's text is then the only message shown.
TEST_F(CatalogueListingsTest, PendingEditIsSavedFirstAndAFailedSaveEndsTheCommand)
{
    QStringList steps;
    answerPdf();
    ASSERT_TRUE(printCompleteListing(*dm, {Lib, [&] { steps << "post"; return true; }}, ListingSelection::Owned));
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(steps, QStringList{"post"});

    script.clear();
    EXPECT_FALSE(printCompleteListing(*dm, {Lib, [] { return false; }}, ListingSelection::Owned));
    EXPECT_FALSE(printThisTitleListing(*dm, {Lib, []() -> bool { throw std::runtime_error("Key violation"); }}, 1));
    EXPECT_EQ(script.messages(), QStringList{"Key violation"});   // no Print Options after either
}

} // namespace
