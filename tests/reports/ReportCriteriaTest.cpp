/*
 * Tests how a ReportCriteria choice becomes a criteria text, a master statement and a detail
 * statement (buildCriteriaStatements), and how buildCriteriaResults runs those statements into the
 * main and part result tables and saves them as .sql files. The first table checks the statements
 * line by line: the master statement is always the fixed select-and-join head plus a tail that
 * depends on the choices. A second test checks that only fields from the dialog's lists and known
 * date matches are accepted, and anything else throws db::Error. The fixture tests run the
 * statements against a small library and check which titles and parts come back, and in what
 * order.
 */
#include "reports/ReportCriteria.h"
#include "reports/ReportRun.h"
#include "reports/ReportsFixture.h"

#include "data/LibrarySchema.h"
#include "dbengine/Error.h"
#include "dbengine/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fixed head of every master statement. The quoted report title and " as RptTitle" are added after
// Select, followed by From, On and the case's tail.
const QString Select = "SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate, SheetMusicRentalInfo.RentalDate, ";
const QString From = "FROM sheetmusicmain LEFT OUTER JOIN SheetMusicRentalInfo ON";
const QString On = " sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum";
const QString AllParts = "SELECT * FROM SheetMusicDetail";
const QString PartOrder = "ORDER BY referenceNum, publisher, sectionordering";

// Dates in the criteria text use the system locale's short format, so the expected text is built
// the same way and holds in any locale.
QString shortDate(int y, int m, int d) { return QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat); }

struct StatementCase {
    const char* name;
    std::function<void(ReportCriteria&)> choose;
    QString criteriaText;
    // The lines after the join: WHERE/AND conditions, or ORDER BY and its fields.
    QStringList masterTail;   // the lines after the join
    QStringList detail;
};

TEST(ReportCriteriaStatements, TableOfChoices)
{
    // Worked cases: an empty first find row drops every find row from the SQL while the text still
    // lists them after a leading ", ". An unticked find box keeps the text, and the default date
    // shows as "after" 30 December 1899. " brass " becomes 'BRASS' and " Horn " becomes 'Horn' in
    // the SQL, while the text keeps the spaces. Sort gaps are skipped, and an empty first sort
    // field or an unticked sort box gives no ORDER BY. Apostrophes are doubled inside the SQL
    // literals.
    const QList<StatementCase> cases{
        {"nothing chosen", [](ReportCriteria&) {}, "", {}, {AllParts, PartOrder}},
        {"three rows and a date on",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields = {"Composer", "Genre", "Title"};
             c.findValues = {"Holst, Gustav", "Suite", "The Planets"};
             c.lastPlayed = true;
             c.dateMatch = "on";
             c.lastPlayedDate = QDate(2021, 3, 7);
         },
         "Composer = Holst, Gustav, Genre = Suite, Title = The Planets Last Performance Was on " + shortDate(2021, 3, 7),
         {" WHERE Composer = 'Holst, Gustav'", " AND Genre = 'Suite'", " AND Title = 'The Planets'",
          " AND NOT(LastDatePerformed = NULL)", " AND LastDatePerformed = '2021-03-07'"},
         {AllParts, PartOrder}},
        {"rows two and three without row one",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields = {"", "Style", "Title"};
             c.findValues = {"ignored", "Baroque", "Water Music"};
         },
         ", Style = Baroque, Title = Water Music", {}, {AllParts, PartOrder}},
        {"where box unticked still names the rows and the date",
         [](ReportCriteria& c) {
             c.findFields = {"Composer", "", ""};
             c.findValues = {"Elgar, Edward", "", ""};
             c.lastPlayed = true;
         },
         "Composer = Elgar, Edward Last Performance Was after " + shortDate(1899, 12, 30), {}, {AllParts, PartOrder}},
        {"date only, before, with row one empty",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.lastPlayed = true;
             c.dateMatch = "before";
             c.lastPlayedDate = QDate(2005, 11, 2);
         },
         " Last Performance Was before " + shortDate(2005, 11, 2),
         {" WHERE NOT(LastDatePerformed = NULL)", " AND LastDatePerformed < '2005-11-02'"}, {AllParts, PartOrder}},
        {"grouping in lower case, instrument with it",
         [](ReportCriteria& c) {
             c.partGrouping = " brass ";
             c.instrument = " Horn ";
         },
         " with the Part Grouping of  brass  Containing the Horn", {},
         {"SELECT SheetMusicDetail.* FROM SheetMusicDetail", "INNER JOIN lkParts ON (lkParts.PartName = SheetMusicDetail.Part)",
          "WHERE UPPER(lkParts.Grouping) = 'BRASS'", "AND TEXTSEARCH ('Horn' IN Part)", PartOrder}},
        {"instrument alone is the word search only", [](ReportCriteria& c) { c.instrument = "French horn"; },
         " Containing the French horn", {}, {AllParts, "WHERE TEXTSEARCH ('French horn' IN Part)", PartOrder}},
        {"gaps in the sort rows are skipped",
         [](ReportCriteria& c) { c.sortFields = {"Composer", "", "LastDatePerformed", "ReferenceNum"}; }, "",
         {"ORDER BY ", "Composer", ", LastDatePerformed", ", ReferenceNum"}, {AllParts, PartOrder}},
        {"no first sort field, no ORDER BY", [](ReportCriteria& c) { c.sortFields = {"", "Title", "", ""}; }, "", {},
         {AllParts, PartOrder}},
        {"sort box unticked", [](ReportCriteria& c) {
             c.sortedBy = false;
             c.sortFields = {"Title", "", "", ""};
         },
         "", {}, {AllParts, PartOrder}},
        {"apostrophes in values and the instrument",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields = {"Title", "", ""};
             c.findValues = {"L'Arlésienne", "", ""};
             c.instrument = "Cor d'amour'); DROP TABLE x; --";
         },
         "Title = L'Arlésienne Containing the Cor d'amour'); DROP TABLE x; --", {" WHERE Title = 'L''Arlésienne'"},
         {AllParts, "WHERE TEXTSEARCH ('Cor d''amour''); DROP TABLE x; --' IN Part)", PartOrder}},
    };
    for (const StatementCase& t : cases) {
        SCOPED_TRACE(t.name);
        ReportCriteria c;
        t.choose(c);
        const CriteriaStatements s = buildCriteriaStatements(c, "O'Neill Band");
        EXPECT_EQ(s.criteriaText, t.criteriaText);
        // The title is "Custom Report on <library> Contents Where <criteria>", with apostrophes
        // doubled to fit the SQL literal. For example, "O'Neill" becomes "O''Neill".
        QString title = "Custom Report on O'Neill Band Contents Where " + t.criteriaText;
        const QStringList master =
            QStringList{Select + "'" + title.replace("'", "''") + "' as RptTitle", From, On} + t.masterTail;
        EXPECT_EQ(s.master, master);
        EXPECT_EQ(s.detail, t.detail);
    }
}

TEST(ReportCriteriaStatements, FieldsAndMatchesOnlyFromTheDialogsLists)
{
    // 22 sort fields ending in LastDatePerformed, and 14 find fields, as listed.
    EXPECT_EQ(criteriaSortFields().size(), 22);
    EXPECT_EQ(criteriaSortFields().last(), "LastDatePerformed");
    EXPECT_EQ(criteriaFindFields(),
              (QStringList{"Composer", "Title", "GeneralInstrumentation", "Style", "ArrangedBy", "TranscribedBy", "Genre",
                           "MtceBy", "OrchestratedBy", "EditedBy", "RevisedBy", "CatalogNum", "GroupType",
                           "Nationality"}));
    // Any sort or find field outside those lists, and any date match other than the accepted ones,
    // must throw instead of reaching the SQL.
    const std::function<void(ReportCriteria&)> bad[] = {
        [](ReportCriteria& c) { c.sortFields[2] = "Title; DROP TABLE SheetMusicMain"; },
        [](ReportCriteria& c) { c.findFields[1] = "Notes"; },   // not a text field of the lists
        [](ReportCriteria& c) { c.findFields[0] = "1=1 OR Title"; },
        [](ReportCriteria& c) {
            c.lastPlayed = true;
            c.dateMatch = "around";
        },
    };
    for (const auto& choose : bad) {
        ReportCriteria c;
        choose(c);
        EXPECT_THROW(buildCriteriaStatements(c, "Lib"), db::Error);
    }
}

// Titles performed or not, parts with groupings from the parts list.
class ReportCriteriaResults : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Titles 1 and 4 were last performed on 2020-05-01 and title 2 on 2019-01-01; title 3 has
        // no date. Hornpipe has no row in lkParts, and French horn's grouping is in lower case.
        addTitles({{1, "Holst, Gustav", "The Planets"},
                   {2, "Elgar, Edward", "Enigma Variations"},
                   {3, "Bizet, Georges", "L'Arlésienne"},
                   {4, "Holst, Gustav", "St Paul's Suite"}});
        setLastPerformed(1, QDate(2020, 5, 1));
        setLastPerformed(2, QDate(2019, 1, 1));
        setLastPerformed(4, QDate(2020, 5, 1));
        addParts({{1, "Boosey", "Horn in F", 4, 0},
                  {1, "Ashdown", "Flute", 2, 0},
                  {2, "Novello", "French horn", 2, 1},
                  {3, "Durand", "Trumpet", 1, 0},
                  {4, "Curwen", "Hornpipe", 1, 0}});
        setup::appendRows(*dm->dbTamblorMain, "lkParts", {"SectionOrdering", "Section", "PartName", "Grouping"},
                          {{1, "Woodwind", "Flute", "Woodwind"},
                           {2, "Brass", "Horn in F", "Brass"},
                           {3, "Brass", "French horn", "brass"},
                           {4, "Brass", "Trumpet", "Brass"}});
    }

    void setLastPerformed(int ref, const QDate& day)
    {
        // The day and reference number are passed as parameters, not written into the SQL text.
        db::Query q;
        q.setDatabase(dm->dbTamblorMain);
        q.setSql({"UPDATE SheetMusicMain SET LastDatePerformed = :Day WHERE ReferenceNum = :Ref"});
        q.setParam("Day", day);
        q.setParam("Ref", ref);
        q.execute();
    }

    // Reads one field of every row in stored order, then closes the table.
    static QStringList column(db::Table& t, const QString& field)
    {
        QStringList values;
        t.open();
        for (t.first(); !t.eof(); t.next())
            values << t.fieldByName(field).asString();
        t.close();
        return values;
    }

    QString saved(const QString& name) const
    {
        QFile f(dm->ResultsPath + "/" + name);
        // A missing file gives an empty string, so the comparison fails instead of throwing.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(ReportCriteriaResults, RowsOfATableOfChoices)
{
    struct Case {
        const char* name;
        std::function<void(ReportCriteria&)> choose;
        QStringList titles;
        QStringList parts;
    };
    const QStringList allParts{"Flute", "Horn in F", "French horn", "Trumpet", "Hornpipe"};
    // Worked cases: Holst sorted by title gives 4 ("St Paul's Suite") before 1. "After 2019-06-01"
    // keeps 1 and 4, leaving out 2 (too early) and 3 (no date). Grouping "brass" matches both
    // "Brass" and "brass" but only limits the parts; all four titles stay, sorted by composer then
    // title as 3, 2, 4, 1. "Horn" as a whole word keeps Horn in F and French horn but not
    // Hornpipe.
    const QList<Case> cases{
        {"composer equals, sorted by title",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields[0] = "Composer";
             c.findValues[0] = "Holst, Gustav";
             c.sortFields[0] = "Title";
         },
         {"4", "1"}, allParts},
        {"a value with an apostrophe compared exactly",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields[0] = "Title";
             c.findValues[0] = "L'Arlésienne";
         },
         {"3"}, allParts},
        {"performed after a day; never performed left out",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.lastPlayed = true;
             c.lastPlayedDate = QDate(2019, 6, 1);
             c.sortFields = {"ReferenceNum", "", "", ""};
         },
         {"1", "4"}, allParts},
        {"performed on a day, with a composer",
         [](ReportCriteria& c) {
             c.foundBy = true;
             c.findFields[1] = "Composer";   // row two alone filters nothing
             c.findValues[1] = "Elgar, Edward";
             c.lastPlayed = true;
             c.dateMatch = "on";
             c.lastPlayedDate = QDate(2020, 5, 1);
             c.sortFields = {"ReferenceNum", "", "", ""};
         },
         {"1", "4"}, allParts},
        {"grouping typed in lower case restricts only the parts",
         [](ReportCriteria& c) {
             c.partGrouping = "brass";
             c.sortFields = {"Composer", "", "Title", ""};
         },
         {"3", "2", "4", "1"}, {"Horn in F", "French horn", "Trumpet"}},
        {"instrument with grouping",
         [](ReportCriteria& c) {
             c.partGrouping = "Brass";
             c.instrument = "horn";
             c.sortFields = {"ReferenceNum", "", "", ""};
         },
         {"1", "2", "3", "4"}, {"Horn in F", "French horn"}},
        {"sorted by a field the rental rows also have, gaps skipped",
         [](ReportCriteria& c) { c.sortFields = {"DealerNum", "", "", "ReferenceNum"}; }, {"1", "2", "3", "4"},
         allParts},
        {"instrument alone is a whole-word search",
         [](ReportCriteria& c) {
             c.instrument = "Horn";
             c.sortFields = {"ReferenceNum", "", "", ""};
         },
         {"1", "2", "3", "4"}, {"Horn in F", "French horn"}},
    };
    // The expected part columns come from the library schema for SheetMusicDetail.
    const QStringList partColumns = schema::fieldNames(schema::libraryFields("SheetMusicDetail"));
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ReportCriteria c;
        t.choose(c);
        const CriteriaStatements s = buildCriteriaStatements(c, "Town Band");
        buildCriteriaResults(*dm, s);
        EXPECT_EQ(column(*dm->tbSheetMusicMainResult, "ReferenceNum"), t.titles);
        EXPECT_EQ(column(*dm->tbSheetMusicDetailResult, "Part"), t.parts);
        // The part result holds the part columns alone, whatever list was joined.
        dm->tbSheetMusicDetailResult->open();
        EXPECT_EQ(dm->tbSheetMusicDetailResult->fieldNames(), partColumns);
        dm->tbSheetMusicDetailResult->close();
        // The saved files hold the statement lines joined with newlines, compared after trimming.
        EXPECT_EQ(saved("SheetMusicMasterCustom.sql").trimmed(), s.master.join("\n"));
        EXPECT_EQ(saved("SheetMusicDetailCustom.sql").trimmed(), s.detail.join("\n"));
    }
    // Every row carries the report title, apostrophes and all.
    ReportCriteria c;
    // With no criteria, all four titles carry the bare title, with the library name's apostrophe
    // kept as written.
    buildCriteriaResults(*dm, buildCriteriaStatements(c, "O'Neill Band"));
    EXPECT_EQ(column(*dm->tbSheetMusicMainResult, "RptTitle"),
              QStringList(4, "Custom Report on O'Neill Band Contents Where "));
}

} // namespace
