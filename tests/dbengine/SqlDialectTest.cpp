/*
 * Tests translateSql and translateCondition, which turn the program's SQL dialect into SQLite text
 * plus a SqlPlan. The plan gives the statement kind, parameters, column hints, target table, and
 * table or column definitions. Table-driven cases compare the translated text exactly, and
 * programTables serves as the field lookup telling the translator which columns are Time fields.
 * That lookup decides whether twelve-hour time literals are rewritten. SqlDialectSqliteTest runs
 * translated statements on an in-memory SQLite database, so the rewrites are checked for meaning
 * as well as text.
 */
#include "dbengine/Error.h"
#include "dbengine/SqlDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace db;
using Kind = SqlPlan::Kind;

namespace {

// The program's statements (line by line, joined as the query joins them) and
// the SQLite text they must become.
const struct {
    // Statement as the program writes it; sqlite is the exact text translateSql must return,
    // whitespace included, and kind the SqlPlan kind it must report.
    const char* program;
    const char* sqlite;
    Kind kind;
} translations[] = {
    {"select  *  from SheetMusicMain \nwhere Composer = :Composer",
     "select  *  from SheetMusicMain \nwhere Composer = :Composer", Kind::Select},
    {"SELECT * FROM SheetMusicDetail\nWHERE NOT(SectionOrdering = NULL)\n ORDER BY  referenceNum, publisher, sectionordering",
     "SELECT * FROM SheetMusicDetail\nWHERE NOT(SectionOrdering IS NULL)\n ORDER BY  referenceNum, publisher, sectionordering",
     Kind::Select},
    {"select * from T where sheetmusicmain.Rental = TRUE and sheetmusicmain.ReturnedDate = NULL",
     "select * from T where sheetmusicmain.Rental IS 1 and sheetmusicmain.ReturnedDate IS NULL", Kind::Select},
    {"select * from T where not(SheetMusicMain.Rental = True) AND Active = false AND x <> NULL AND y != null",
     "select * from T where not(SheetMusicMain.Rental IS 1) AND Active IS 0 AND x IS NOT NULL AND y IS NOT null",
     Kind::Select},
    // Text inside quotes is never rewritten.
    {"SELECT 'x = NULL', \"a = NULL\" FROM T WHERE Title = 'TRUE' AND Part = 'TEXTSEARCH (''a'' IN Part)' -- = NULL",
     "SELECT 'x = NULL', \"a = NULL\" FROM T WHERE Title = 'TRUE' AND Part = 'TEXTSEARCH (''a'' IN Part)' -- = NULL",
     Kind::Select},
    {"SELECT * FROM T WHERE Notes = 'at 10:30 :Name' AND A = :A AND B = :B2",
     "SELECT * FROM T WHERE Notes = 'at 10:30 :Name' AND A = :A AND B = :B2", Kind::Select},
    {"SELECT * FROM SheetMusicDetail\nWHERE TEXTSEARCH ('violin' IN Part)\nORDER BY referenceNum",
     "SELECT * FROM SheetMusicDetail\nWHERE textsearch('violin', Part)\nORDER BY referenceNum", Kind::Select},
    {"SELECT * FROM SheetMusicDetail\nWHERE UPPER(lkParts.Grouping) = 'BRASS'\nAND TEXTSEARCH ('Horn in F' IN SheetMusicDetail.Part)",
     "SELECT * FROM SheetMusicDetail\nWHERE UPPER(lkParts.Grouping) = 'BRASS'\nAND textsearch('Horn in F', SheetMusicDetail.Part)",
     Kind::Select},
    {"select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, '    ' as RptTitle\n from SheetMusicMain",
     "select *, '1899-12-30' as DueDate, '1899-12-30' as RentalDate, '    ' as RptTitle\n from SheetMusicMain", Kind::Select},
    {"SELECT CAST(CopyNum AS Integer) AS N, cast(Part as CHAR(10)) as P, CAST(A + B AS Date) AS D FROM T",
     "SELECT CAST(CopyNum AS INTEGER) AS N, CAST(Part AS TEXT) as P, (A + B) AS D FROM T", Kind::Select},
    {"SELECT * FROM T WHERE d = CURRENT_DATE AND t < CURRENT_TIME AND T.current_date = 1",
     "SELECT * FROM T WHERE d = date('now','localtime') AND t < time('now','localtime') AND T.current_date = 1",
     Kind::Select},
    {"UPDATE SheetMusicMain\nSET SheetMusicMain.LastDatePerformed = PerformanceDateTemp.MaxDate\n"
     "FROM SheetMusicMain, \"\\Memory\\PerformanceDateTemp\" as PerformanceDateTemp\n"
     "WHERE SheetMusicMain.ReferenceNum = PerformanceDateTemp.ReferenceNum",
     "UPDATE SheetMusicMain\nSET LastDatePerformed = PerformanceDateTemp.MaxDate\n"
     "FROM  temp.PerformanceDateTemp as PerformanceDateTemp\n"
     "WHERE SheetMusicMain.ReferenceNum = PerformanceDateTemp.ReferenceNum",
     Kind::Other},
    {"UPDATE A SET A.x = B.y, A.z = NULL FROM B, A WHERE A.k = B.k AND B.w = NULL",
     "UPDATE A SET x = B.y, z = NULL FROM B WHERE A.k = B.k AND B.w IS NULL", Kind::Other},
    {"update SheetMusicDetail set SectionOrdering = 12\n where SectionOrdering = 7",
     "update SheetMusicDetail set SectionOrdering = 12\n where SectionOrdering = 7", Kind::Other},
};

// The tables the statements below name, as the engine would tell their fields.
QList<FieldDef> programTables(const QString& table, bool memory)
{
    if (table.compare("SEC_Users", Qt::CaseInsensitive) == 0 && !memory)
        return {{"UserName", FieldType::String, 31}, {"LastAccess", FieldType::Date},
                {"LastAccTime", FieldType::Time}, {"LastLogoutDateTime", FieldType::DateTime}};
    if (table == "Shifts" && !memory)
        return {{"Name", FieldType::String, 20}, {"Starts", FieldType::Time}, {"Ends", FieldType::Time}};
    if (table == "Slots" && memory)
        return {{"At", FieldType::Time}};
    // An empty list means no known fields, so no literal compared with that table's columns counts
    // as a time, as the Nowhere case expects.
    return {};
}

} // namespace

TEST(SqlDialectTest, TranslatesProgramStatements)
{
    // The rewrites checked here turn = NULL, <> NULL and != NULL into IS NULL or IS NOT NULL, and
    // TRUE and FALSE into IS 1 and IS 0. TEXTSEARCH becomes a textsearch call, a Date cast is
    // dropped, and CURRENT_DATE and CURRENT_TIME become local date and time calls. In UPDATE the
    // SET targets lose their table prefix and the updated table leaves the FROM list.
    for (const auto& c : translations) {
        SCOPED_TRACE(c.program);
        // Quoted text, comments and a qualified name such as T.current_date pass through
        // unchanged; a colon inside quotes is not a parameter.
        const SqlPlan plan = translateSql(QString::fromUtf8(c.program), programTables);
        EXPECT_EQ(plan.sqlite, QString::fromUtf8(c.sqlite));
        EXPECT_EQ(plan.kind, c.kind);
    }
}

TEST(SqlDialectTest, TwelveHourTimesBecomeTimesOnlyWhereATimeFieldTakesThem)
{
    // The INSERT without a column list maps its values to the Shifts fields in order, so only the
    // values for Starts and Ends are converted.
    const struct {
        const char* program;
        const char* sqlite;
    } cases[] = {
        {"select UserName from SEC_Users where LastAccess = '2026-12-12' AND LastAccTime < '01:05:07.5 PM'"
         " AND UserName = '1:30 PM' AND LastAccTime > '12:00 AM' AND LastAccTime <> '13:00 PM'",
         "select UserName from SEC_Users where LastAccess = '2026-12-12' AND LastAccTime < '13:05:07.005'"
         " AND UserName = '1:30 PM' AND LastAccTime > '00:00:00.000' AND LastAccTime <> '13:00 PM'"},
        {"SELECT * FROM Shifts s WHERE '9:30:15 pm' > s.Starts AND s.Name <> '12:00 AM' AND Notes = 'at 1:00 PM'",
         "SELECT * FROM Shifts s WHERE '21:30:15.000' > s.Starts AND s.Name <> '12:00 AM' AND Notes = 'at 1:00 PM'"},
        {"SELECT * FROM Shifts WHERE Starts NOT BETWEEN '9:00 AM' AND '5:00 PM' AND Name BETWEEN '1:00 AM' AND '2:00 AM'",
         "SELECT * FROM Shifts WHERE Starts NOT BETWEEN '09:00:00.000' AND '17:00:00.000' AND Name BETWEEN '1:00 AM' AND '2:00 AM'"},
        {"SELECT * FROM Shifts WHERE Starts IN ('9:00 AM', '1:30 PM') AND Name NOT IN ('1:30 PM')",
         "SELECT * FROM Shifts WHERE Starts IN ('09:00:00.000', '13:30:00.000') AND Name NOT IN ('1:30 PM')"},
        {"UPDATE Shifts SET Starts = '8:15 AM', Name = '8:15 AM' WHERE Shifts.Ends = '4:00 PM'",
         "UPDATE Shifts SET Starts = '08:15:00.000', Name = '8:15 AM' WHERE Shifts.Ends = '16:00:00.000'"},
        {"INSERT INTO Shifts (Name, Starts) VALUES ('1:30 PM', '1:30 PM'), ('x', upper('2:00 PM'))",
         "INSERT INTO Shifts (Name, Starts) VALUES ('1:30 PM', '13:30:00.000'), ('x', upper('2:00 PM'))"},
        {"INSERT INTO Shifts VALUES ('1:30 PM', '1:30 PM', '3:00 PM')",
         "INSERT INTO Shifts VALUES ('1:30 PM', '13:30:00.000', '15:00:00.000')"},
        {"SELECT u.UserName FROM SEC_Users AS u JOIN Shifts ON Shifts.Name = u.UserName"
         " WHERE u.LastAccTime >= '6:00 AM' AND Shifts.Name = '6:00 AM' AND u.UserName = '6:00 AM'",
         "SELECT u.UserName FROM SEC_Users AS u JOIN Shifts ON Shifts.Name = u.UserName"
         " WHERE u.LastAccTime >= '06:00:00.000' AND Shifts.Name = '6:00 AM' AND u.UserName = '6:00 AM'"},
        {"SELECT '1:30 PM' AS Label, Starts FROM Shifts", "SELECT '1:30 PM' AS Label, Starts FROM Shifts"},
        {"SELECT * FROM \\Memory\\Slots WHERE At = '7:00 PM'", "SELECT * FROM temp.Slots WHERE At = '19:00:00.000'"},
        {"SELECT * FROM Nowhere WHERE At = '7:00 PM'", "SELECT * FROM Nowhere WHERE At = '7:00 PM'"},
    };
    // A literal is rewritten only where a Time field from programTables meets it: comparisons,
    // BETWEEN, IN lists, SET and INSERT values, reached through aliases or qualifiers. The same
    // literal beside a String field, inside a function call or as a select value stays as written.
    // '01:05:07.5 PM' becomes 13:05:07.005, the .5 read as 5 ms; '12:00 AM' becomes 00:00:00.000;
    // '13:00 PM', not a twelve-hour time, is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(translateSql(QString::fromUtf8(c.program), programTables).sqlite, QString::fromUtf8(c.sqlite));
    }
    // translateCondition takes the field list directly; without one, as in the next check, no
    // literal is converted.
    const QList<FieldDef> users = programTables("SEC_Users", false);
    EXPECT_EQ(translateCondition("UserName <> '1:30 PM' AND LastAccTime < '1:30 PM'", users),
              "UserName <> '1:30 PM' AND LastAccTime < '13:30:00.000'");
    EXPECT_EQ(translateCondition("UserName <> '1:30 PM'"), "UserName <> '1:30 PM'");
}

TEST(SqlDialectTest, OneStatementPerText)
{
    const struct {
        const char* program;
        const char* sqlite;
    } accepted[] = {
        {"UPDATE Borrowers SET Active = 0;", "UPDATE Borrowers SET Active = 0"},
        {"UPDATE Borrowers SET Active = 0 ; \n -- done\n /* really */ ;", "UPDATE Borrowers SET Active = 0"},
        {"SELECT 'a;b', \"c;d\" FROM T -- e; DROP TABLE T", "SELECT 'a;b', \"c;d\" FROM T -- e; DROP TABLE T"},
    };
    // A trailing semicolon is stripped along with any whitespace and comments after it; semicolons
    // inside quotes or a comment do not end a statement.
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(translateSql(c.program).sqlite, c.sqlite);
    }
    // The trailing semicolon is accepted on CREATE TABLE too, and the kind is still recognized.
    EXPECT_EQ(translateSql("CREATE TABLE X (a Integer);\n").kind, Kind::CreateTable);

    const char* refused[] = {
        "UPDATE Borrowers SET Active = 0; DROP TABLE Borrowers",
        "SELECT * FROM T;SELECT * FROM U;",
        "DROP TABLE X; DROP TABLE Y",
        "CREATE TABLE X (a Integer); DROP TABLE Y",
        "CREATE TABLE X (a Integer) DROP TABLE Y",
        "ALTER TABLE X ADD IF NOT EXISTS c CHAR(5); DELETE FROM X",
        "ALTER TABLE X ADD IF NOT EXISTS c CHAR(5) DEFAULT 'x'",
        "ALTER TABLE X TEXT INDEX (a) b",
    };
    // Each refused text holds a second statement or leftover words after a complete one; the error
    // carries one of the two messages and keeps the untranslated text as sql().
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        try {
            translateSql(sql);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("Only one statement") || e.message().contains("Unexpected text after"))
                << e.message().toStdString();
            EXPECT_EQ(e.sql(), sql);
        }
    }
    try {
        // A condition takes no semicolon at all, and reports this with its own message rather than
        // the statement ones.
        translateCondition("Active = 1; DROP TABLE Borrowers");
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("\";\" is not allowed")) << e.message().toStdString();
    }
}

TEST(SqlDialectTest, ListsParametersOnceInOrder)
{
    // Parameters are listed in first-seen order, duplicates dropped and case kept; ':Quoted' sits
    // inside quotes and is not one.
    const SqlPlan plan = translateSql("SELECT * FROM T WHERE B = :Second AND A = :first AND C = :Second AND D = ':Quoted'");
    EXPECT_EQ(plan.parameters, QStringList({"Second", "first"}));
}

TEST(SqlDialectTest, ConditionsUseTheSameRewrites)
{
    // Conditions go through the same NULL and TRUE rewrites as whole statements; number
    // comparisons and quoted text stay as written.
    EXPECT_EQ(translateCondition("ReturnedDate = NULL"), "ReturnedDate IS NULL");
    EXPECT_EQ(translateCondition("Active = True"), "Active IS 1");
    EXPECT_EQ(translateCondition("Active = TRUE"), "Active IS 1");
    EXPECT_EQ(translateCondition("ReferenceNum = 12 AND NumOfCopiesMissing > 0"), "ReferenceNum = 12 AND NumOfCopiesMissing > 0");
    EXPECT_EQ(translateCondition("Title = 'Active = True'"), "Title = 'Active = True'");
}

TEST(SqlDialectTest, SelectListTellsColumnTypes)
{
    // Hints come only for aliased constants and casts, giving five. A star, a function call and an
    // unaliased literal get no hint.
    const SqlPlan plan = translateSql("SELECT *, Cast('1899-12-30' as Date) as DueDate, "
                                      "'                                    ' as RptTitle, 'Parts of ''X''' AS \"Heading\","
                                      " ''as Empty, CAST(n AS VARCHAR(12)) AS Code, UPPER('a') AS NotHinted, 'bare' FROM T");
    ASSERT_EQ(plan.columnHints.size(), 5);
    const struct {
        const char* column;
        FieldType type;
        int size;
    } expected[] = {
        {"DueDate", FieldType::Date, 0},      {"RptTitle", FieldType::FixedChar, 36}, {"Heading", FieldType::String, 12},
        {"Empty", FieldType::String, 1},      {"Code", FieldType::String, 12},
    };
    // A literal of only spaces becomes FixedChar sized by its length of 36. Heading's 12 counts
    // the doubled quote once, so Parts of 'X' is 12 characters. The empty literal gets size 1.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].column);
        EXPECT_EQ(plan.columnHints[i].column, expected[i].column);
        EXPECT_TRUE(plan.columnHints[i].known);
        EXPECT_EQ(plan.columnHints[i].type, expected[i].type);
        EXPECT_EQ(plan.columnHints[i].size, expected[i].size);
    }
}

TEST(SqlDialectTest, SelectIntoMemoryAndDropTable)
{
    const SqlPlan into = translateSql("SELECT ReferenceNum, MAX(PerformanceDate) as MaxDate \n"
                                      "INTO \"\\Memory\\PerformanceDateTemp\"  \nFROM PerformanceDetail\nGROUP BY ReferenceNum ");
    EXPECT_EQ(into.kind, Kind::SelectIntoMemory);
    EXPECT_EQ(into.table, "PerformanceDateTemp");
    EXPECT_EQ(into.sqlite, "SELECT ReferenceNum, MAX(PerformanceDate) as MaxDate \n  \nFROM PerformanceDetail\nGROUP BY ReferenceNum");

    const SqlPlan bare = translateSql("select a into \\memory\\Tmp1 from T");
    EXPECT_EQ(bare.kind, Kind::SelectIntoMemory);
    EXPECT_EQ(bare.table, "Tmp1");
    EXPECT_EQ(bare.sqlite, "select a  from T");

    const SqlPlan dropMemory = translateSql("DROP TABLE \"\\Memory\\PerformanceDateTemp\"");
    EXPECT_EQ(dropMemory.kind, Kind::DropTable);
    // Dropping a memory table targets SQLite's temp schema and sets memoryTable; a plain drop
    // leaves memoryTable false.
    EXPECT_TRUE(dropMemory.memoryTable);
    EXPECT_EQ(dropMemory.table, "PerformanceDateTemp");
    EXPECT_EQ(dropMemory.sqlite, "DROP TABLE temp.PerformanceDateTemp");

    const SqlPlan drop = translateSql("drop table lkNationality");
    EXPECT_EQ(drop.kind, Kind::DropTable);
    EXPECT_FALSE(drop.memoryTable);
    EXPECT_EQ(drop.table, "lkNationality");

    // SELECT INTO is accepted only into a memory table; a permanent target throws.
    EXPECT_THROW(translateSql("SELECT a INTO Permanent FROM T"), Error);
}

TEST(SqlDialectTest, CreateTableBecomesTableDefinition)
{
    const SqlPlan plan = translateSql("CREATE TABLE PerformanceDetail\n(ReferenceNum Integer,\n"
                                      "PerformanceDate Date DEFAULT CURRENT_DATE,\nPerformanceLoc CHAR(35),\n"
                                      "PerformanceNotes Memo,\nPRIMARY KEY (ReferenceNum, PerformanceDate))");
    // Integer, Date, CHAR(n) as FixedChar of size n, and Memo map to field types. DEFAULT keeps
    // its expression text, and the PRIMARY KEY clause becomes one primary index over its fields
    // rather than a field.
    ASSERT_EQ(plan.kind, Kind::CreateTable);
    EXPECT_EQ(plan.table, "PerformanceDetail");
    const TableDef& def = plan.createDef;
    EXPECT_EQ(def.name, "PerformanceDetail");
    EXPECT_FALSE(def.encrypted);
    ASSERT_EQ(def.fields.size(), 4);
    EXPECT_EQ(def.fields[0].name, "ReferenceNum");
    EXPECT_EQ(def.fields[0].type, FieldType::Integer);
    EXPECT_EQ(def.fields[1].type, FieldType::Date);
    EXPECT_EQ(def.fields[1].defaultExpr, "CURRENT_DATE");
    EXPECT_EQ(def.fields[2].type, FieldType::FixedChar);
    EXPECT_EQ(def.fields[2].size, 35);
    EXPECT_EQ(def.fields[3].type, FieldType::Memo);
    ASSERT_EQ(def.indexes.size(), 1);
    EXPECT_TRUE(def.indexes[0].primary);
    EXPECT_EQ(def.indexes[0].fields, QStringList({"ReferenceNum", "PerformanceDate"}));

    const SqlPlan types = translateSql("create table X (a VARCHAR(20) NOT NULL, b SMALLINT, c TimeStamp, d LOGICAL,"
                                       " e Money, f AutoInc, g Time, h CHAR(25))");
    ASSERT_EQ(types.createDef.fields.size(), 8);
    const FieldType expected[] = {FieldType::String,  FieldType::Integer, FieldType::DateTime, FieldType::Boolean,
                                  FieldType::Float,   FieldType::AutoInc, FieldType::Time,     FieldType::FixedChar};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(types.createDef.fields[i].type, expected[i]) << i;
    // NOT NULL sets required and the VARCHAR length becomes the size; a table with no key clause
    // gets no index.
    EXPECT_TRUE(types.createDef.fields[0].required);
    EXPECT_EQ(types.createDef.fields[0].size, 20);
    EXPECT_TRUE(types.createDef.indexes.isEmpty());

    // An unknown type name throws.
    EXPECT_THROW(translateSql("CREATE TABLE Y (a Widget)"), Error);
}

TEST(SqlDialectTest, AlterTableAddsColumnOrTextIndex)
{
    const struct {
        const char* sql;
        const char* table;
        const char* column;
        FieldType type;
        int size;
    } adds[] = {
        {"ALTER TABLE SheetMusicMain\nADD IF NOT EXISTS Nationality CHAR(25)", "SheetMusicMain", "Nationality", FieldType::FixedChar, 25},
        {"ALTER TABLE SheetMusicMain\nADD IF NOT EXISTS Notes Memo", "SheetMusicMain", "Notes", FieldType::Memo, 0},
        {"ALTER TABLE SheetMusicMain\nADD IF NOT EXISTS LastDatePerformed Date", "SheetMusicMain", "LastDatePerformed", FieldType::Date, 0},
        {"alter table lkParts add if not exists Grouping CHAR(25)", "lkParts", "Grouping", FieldType::FixedChar, 25},
    };
    for (const auto& c : adds) {
        SCOPED_TRACE(c.sql);
        const SqlPlan plan = translateSql(c.sql);
        // Each ADD IF NOT EXISTS gives an AlterAddColumn plan with the table and one column
        // definition, typed by the same names CREATE TABLE uses; keywords match in any case.
        EXPECT_EQ(plan.kind, Kind::AlterAddColumn);
        EXPECT_EQ(plan.table, c.table);
        EXPECT_EQ(plan.column.name, c.column);
        EXPECT_EQ(plan.column.type, c.type);
        EXPECT_EQ(plan.column.size, c.size);
    }

    const SqlPlan index = translateSql("ALTER TABLE SheetMusicDetail\nTEXT INDEX (Part)");
    // TEXT INDEX gives a TextIndex plan whose field list comes from the parentheses.
    EXPECT_EQ(index.kind, Kind::TextIndex);
    EXPECT_EQ(index.table, "SheetMusicDetail");
    EXPECT_EQ(index.textIndexFields, QStringList({"Part"}));

    // As in CREATE TABLE, an unknown column type throws.
    EXPECT_THROW(translateSql("ALTER TABLE T ADD IF NOT EXISTS Col Gadget"), Error);
}

// The translated statements must be SQLite that runs and means what the program
// means, over tables stored as the engine stores them (dates as text, Booleans 0/1).
class SqlDialectSqliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        // The handle goes into db at once, so it is closed with the fixture.
        db.reset(raw);
        // A stand-in for the engine's word search: the words occur in the text.
        sqlite3_create_function(raw, "textsearch", 2, SQLITE_UTF8, nullptr,
                                [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                                    // Matches a substring, ignoring case, not whole words, so
                                    // 'horn' finds 'Horn in F'; a NULL argument gives 0.
                                    const auto* words = sqlite3_value_text(argv[0]);
                                    const auto* text = sqlite3_value_text(argv[1]);
                                    sqlite3_result_int(ctx, words && text
                                                                && QString::fromUtf8(reinterpret_cast<const char*>(text))
                                                                       .contains(QString::fromUtf8(reinterpret_cast<const char*>(words)),
                                                                                 Qt::CaseInsensitive));
                                },
                                nullptr, nullptr);
        // Rental is NULL in SheetMusicMain row 3, and Missing is NULL in the first SMCheckedOut
        // row. These rows check that IS 1 counts NULL as false, where = 1 would give NULL and drop
        // the row under not(...).
        exec("CREATE TABLE SheetMusicMain (ReferenceNum INTEGER, Composer TEXT, Title TEXT, CatalogNum TEXT,"
             " Rental INTEGER, ReturnedDate TEXT, LastDatePerformed TEXT);"
             "CREATE TABLE SheetMusicDetail (ReferenceNum INTEGER, Part TEXT, Publisher TEXT, NumOfCopies INTEGER,"
             " NumOfCopiesMissing INTEGER, SectionOrdering INTEGER);"
             "CREATE TABLE SheetMusicRentalInfo (ReferenceNum INTEGER, DueDate TEXT, RentalDate TEXT);"
             "CREATE TABLE PerformanceDetail (ReferenceNum INTEGER, PerformanceDate TEXT);"
             "CREATE TABLE SMCheckedOut (ReferenceNum INTEGER, Part TEXT, Publisher TEXT, BorrowerNum INTEGER,"
             " DueDate TEXT, ReturnedDate TEXT, Missing INTEGER, SectionOrdering INTEGER);"
             "CREATE TABLE Borrowers (BorrowerNum INTEGER, LastName TEXT, FirstName TEXT, Active INTEGER);"
             "CREATE TABLE lkParts (PartName TEXT, Grouping TEXT);"
             "CREATE TABLE SEC_Users (UserName TEXT, FullName TEXT, LastAccess TEXT, LastAccTime TEXT, LastLogoutDateTime TEXT);"
             "INSERT INTO SheetMusicMain VALUES (1, 'Holst', 'Planets', 'C1', 1, NULL, NULL),"
             " (2, 'Elgar', 'Enigma', 'C2', 0, NULL, NULL), (3, 'Byrd', 'Mass', 'C3', NULL, NULL, '2001-01-01'),"
             " (4, 'Bach', 'Suite', 'C4', 1, '2020-05-01', NULL);"
             "INSERT INTO SheetMusicDetail VALUES (1, 'Horn in F', 'Boosey', 4, 1, 10), (1, 'Violin I', 'Boosey', 8, 0, 20),"
             " (2, 'Violin I', 'Novello', 6, 0, NULL);"
             "INSERT INTO PerformanceDetail VALUES (1, '2019-03-01'), (1, '2021-06-30'), (2, '2018-01-01');"
             "INSERT INTO SMCheckedOut VALUES (1, 'Horn in F', 'Boosey', 7, '2026-01-01', NULL, NULL, 10),"
             " (1, 'Violin I', 'Boosey', 7, '2026-01-01', NULL, 1, 20), (2, 'Violin I', 'Novello', 8, '2030-01-01', NULL, 0, 20);"
             "INSERT INTO Borrowers VALUES (7, 'Smith', 'Ann', 1), (8, 'Jones', 'Bo', 1), (9, 'Idle', 'Cy', 0);"
             "INSERT INTO lkParts VALUES ('Horn in F', 'Brass'), ('Violin I', 'Strings');"
             "INSERT INTO SEC_Users VALUES ('ann', 'Ann', '2026-12-12', '09:15:00.000', NULL),"
             " ('bo', 'Bo', '2026-12-12', '14:00:00.000', NULL);");
    }

    void exec(const QString& sql)
    {
        char* err = nullptr;
        // sqlite3_exec runs every statement in the text; on failure the message from SQLite and
        // the SQL are printed. As an ASSERT in a void helper it ends this call, not the whole
        // test.
        const int rc = sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    }

    // The rows of a translated program SELECT, each row's values joined by "|".
    QStringList rows(const QString& programSql)
    {
        // Uses programTables as the field lookup, so time literals are converted as in the
        // text-only tests.
        const SqlPlan plan = translateSql(programSql, programTables);
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db.get(), plan.sqlite.toUtf8().constData(), -1, &raw, nullptr);
        // A failed prepare is recorded but not fatal: stmt then holds null and the loop below
        // yields no rows.
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db.get()) << "\n" << plan.sqlite.toStdString();
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
        QStringList out;
        while (stmt && sqlite3_step(raw) == SQLITE_ROW) {
            QStringList values;
            // NULL columns come back as null text and join as empty strings, so adjacent bars mark
            // a NULL in the expected rows.
            for (int i = 0; i < sqlite3_column_count(raw); ++i)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)));
            out << values.join('|');
        }
        return out;
    }

    // Each test gets a fresh database from SetUp, so inserts and updates in one test never reach
    // another.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db{nullptr, &sqlite3_close_v2};
};

TEST_F(SqlDialectSqliteTest, ListingStatementsSelectWhatTheProgramMeans)
{
    // Owned music: a title whose Rental flag was never set is owned.
    EXPECT_EQ(rows("SELECT ReferenceNum FROM sheetmusicmain\n where not(SheetMusicMain.Rental = TRUE)\n ORDER BY  ReferenceNum"),
              QStringList({"2", "3"}));
    // Only row 1 is rented with no return date; row 4 was returned and row 3's NULL Rental fails
    // IS 1.
    EXPECT_EQ(rows("SELECT ReferenceNum FROM sheetmusicmain\n where sheetmusicmain.Rental = TRUE and sheetmusicmain.ReturnedDate = NULL"),
              QStringList({"1"}));
    // Owned rows 2 and 3 have no detail with NumOfCopiesMissing above 0, so the result is empty.
    // The literal with a doubled quote and no space before as must still parse.
    EXPECT_EQ(rows("SELECT sheetmusicmain.ReferenceNum, SheetMusicRentalInfo.DueDate, 'Catalog of St. Mary''s'as RptTitle\n"
                   "FROM sheetmusicmain left outer join SheetMusicRentalInfo on\n"
                   " sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum\n"
                   " left outer join SheetMusicDetail on\n sheetmusicmain.ReferenceNum = SheetMusicDetail.ReferenceNum\n"
                   " where not(SheetMusicMain.Rental = TRUE)\n AND SheetMusicDetail.NumOfCopiesMissing > 0"),
              QStringList());
    // Row 2's NULL SectionOrdering is left out by NOT(... IS NULL); the other two rows come out in
    // order.
    EXPECT_EQ(rows("SELECT Part FROM SheetMusicDetail\nWHERE NOT(SectionOrdering = NULL)\n ORDER BY  referenceNum, publisher, sectionordering"),
              QStringList({"Horn in F", "Violin I"}));
    // The Date cast is dropped, so the literal comes back as the same text, and the padded title
    // keeps its spaces.
    EXPECT_EQ(rows("select ReferenceNum, Cast('1899-12-30' as Date) as DueDate, '                        ' as RptTitle\n"
                   " from SheetMusicMain where ReferenceNum = 1"),
              QStringList({"1|1899-12-30|                        "}));
    // Needs the textsearch function registered in SetUp; the BRASS filter keeps only the horn
    // part.
    EXPECT_EQ(rows("SELECT SheetMusicDetail.Part FROM SheetMusicDetail\nINNER JOIN lkParts ON (lkParts.PartName = SheetMusicDetail.Part)\n"
                   "WHERE UPPER(lkParts.Grouping) = 'BRASS'\nAND TEXTSEARCH ('horn' IN Part)\nORDER BY referenceNum, publisher, sectionordering"),
              QStringList({"Horn in F"}));
}

TEST_F(SqlDialectSqliteTest, LoanAndLoginStatementsRun)
{
    // All items checked out by active borrowers, lost copies left out; SQLite takes
    // the unqualified ORDER BY names from the result columns.
    EXPECT_EQ(rows("select SMCheckedOut.*, SheetMusicDetail.NumOfCopies from SMCheckedOut, SheetMusicDetail, borrowers\n"
                   " where SMCheckedOut.BorrowerNum = borrowers.BorrowerNum\n"
                   " AND borrowers.Active = TRUE and SMCheckedOut.ReturnedDate = NULL\n"
                   " AND SMCheckedOut.ReferenceNum = SheetMusicDetail.ReferenceNum\n AND SMCheckedOut.Part = SheetMusicDetail.Part\n"
                   " AND SMCheckedOut.Publisher = SheetMusicDetail.Publisher\n AND not(SMCheckedOut.Missing = TRUE)\n"
                   " Order by BorrowerNum, ReferenceNum, SectionOrdering"),
              QStringList({"1|Horn in F|Boosey|7|2026-01-01|||10|4", "2|Violin I|Novello|8|2030-01-01||0|20|6"}));
    // Borrower 7's unreturned item with NULL Missing is due before the cutoff, borrower 8's is due
    // later, and borrower 9 is inactive, so one name is listed.
    EXPECT_EQ(rows("select borrowers.LastName, 'Overdue' as RptTitle from borrowers where borrowers.Active = TRUE\n"
                   " AND borrowers.BorrowerNum in (select DISTINCT SMCheckedOut.BorrowerNum from SMCheckedOut\n"
                   " where SMCheckedOut.ReturnedDate = NULL AND not(Missing = TRUE)\n AND SMCheckedOut.DueDate < '2026-12-12')\n"
                   " Order By borrowers.borrowerNum, Borrowers.Lastname, borrowers.Firstname"),
              QStringList({"Smith|Overdue"}));
    // The PM literal is converted because LastAccTime is a Time field of SEC_Users. The comparison
    // is therefore against 13:05:07.005, which only the 09:15 login passes.
    EXPECT_EQ(rows("select UserName, FullName from SEC_Users\n where LastAccess = '2026-12-12'\n AND not(LastAccTime = NULL)\n"
                   " AND LastAccTime < '01:05:07.5 PM'\n AND LastLogoutDateTime = NULL"),
              QStringList({"ann|Ann"}));
    // A value holding a NUL character, quoted into the text, is that value.
    exec("INSERT INTO Borrowers VALUES (10, 'Nul' || char(0) || 'Name', 'Dee', 1)");
    EXPECT_EQ(rows("select BorrowerNum from Borrowers where LastName = 'Nul" + QString(QChar(0)) + "Name'"), QStringList({"10"}));
}

TEST_F(SqlDialectSqliteTest, LatestPerformanceDateGoesThroughMemoryTable)
{
    const SqlPlan into = translateSql("SELECT ReferenceNum, MAX(PerformanceDate) as MaxDate \n"
                                      "INTO \"\\Memory\\PerformanceDateTemp\"  \nFROM PerformanceDetail\nGROUP BY ReferenceNum ");
    // What the engine does with the plan: a temp table of the statement's rows.
    exec("CREATE TEMP TABLE " + into.table + " AS " + into.sqlite);
    // The memory table reference becomes temp.PerformanceDateTemp, which the CREATE TEMP TABLE
    // above provides; the translated DROP then removes it from the temp schema.
    exec(translateSql("UPDATE SheetMusicMain\nSET SheetMusicMain.LastDatePerformed = PerformanceDateTemp.MaxDate\n"
                      "FROM SheetMusicMain, \"\\Memory\\PerformanceDateTemp\" as PerformanceDateTemp\n"
                      "WHERE SheetMusicMain.ReferenceNum = PerformanceDateTemp.ReferenceNum")
             .sqlite);
    exec(translateSql("DROP TABLE \"\\Memory\\PerformanceDateTemp\"").sqlite);
    // Rows 1 and 2 take their latest performance, row 3 has none and keeps its earlier value, and
    // row 4 stays NULL and is filtered out.
    EXPECT_EQ(rows("select ReferenceNum, LastDatePerformed from SheetMusicMain where not(LastDatePerformed = NULL) order by 1"),
              QStringList({"1|2021-06-30", "2|2018-01-01", "3|2001-01-01"}));
}
