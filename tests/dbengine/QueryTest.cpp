#include "EngineFixture.h"
#include "common/FileMode.h"

#include "dbengine/Literals.h"
#include "dbengine/Query.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace db;

namespace {

class QueryTest : public EngineTest {
protected:
    Query query;

    void SetUp() override
    {
        EngineTest::SetUp();
        query.setDatabase(database.get());
        createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass in B minor"}, {3, "Elgar", "Enigma"}});
        createParts({{1, "Violin I"}, {1, "Horn in F"}, {2, "Oboe"}});
    }

    void run(const QStringList& lines)
    {
        query.clearSql();
        for (const QString& l : lines)
            query.addSql(l);
        query.prepare();
        query.execute();
    }
};

} // namespace

TEST_F(QueryTest, SelectGivesAnEditableResultSetThatLeavesTheTableAlone)
{
    run({"select *, Title as MissingParts from Titles", " Order By Composer, Title"});
    EXPECT_TRUE(query.isActive());
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.rowsAffected(), 3);
    EXPECT_EQ(column(query, "Composer"), QStringList({"Bach", "Elgar", "Mozart"}));
    query.first();
    query.edit();
    query.fieldByName("MissingParts").setValue("Oboe");
    query.post();
    query.first();
    EXPECT_EQ(query.fieldByName("MissingParts").asString(), "Oboe");
    auto t = openTable("Titles");
    EXPECT_EQ(column(*t, "Title"), QStringList({"Requiem", "Mass in B minor", "Enigma"}));
}

TEST_F(QueryTest, ParametersAreBoundByName)
{
    query.setSql({"select * from Titles where Composer = :Composer"});
    query.setParam("Composer", "Bach' OR '1'='1");
    query.open();
    EXPECT_EQ(query.recordCount(), 0);
    query.close();
    query.setParam(":composer", "Bach");
    query.open();
    EXPECT_EQ(query.fieldByName("ReferenceNum").asInteger(), 2);
}

TEST_F(QueryTest, StatementsSeeEveryTableOfTheFolder)
{
    Database fresh(session, "dbnFresh");
    fresh.setDirectory(path());
    Query q;
    q.setDatabase(&fresh);
    q.setSql({"SELECT t.Title, p.Part FROM Titles t INNER JOIN Parts p ON p.ReferenceNum = t.ReferenceNum",
              "WHERE p.ReferenceNum IN (SELECT ReferenceNum FROM Titles WHERE Composer = 'Mozart') ORDER BY p.Part"});
    q.open();
    EXPECT_EQ(column(q, "Part"), QStringList({"Horn in F", "Violin I"}));
}

TEST_F(QueryTest, ErrorsCarryTheEnginesMessage)
{
    query.setSql({"select * from NoSuchTable"});
    try {
        query.prepare();
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
        EXPECT_NE(e.extendedCode(), 0);
    }
    query.setSql({"UPDATE Titles SET Title = 'x' WHERE ReferenceNum = 1"});
    EXPECT_THROW(query.open(), Error);   // returns no rows
}

TEST_F(QueryTest, SavedResultKeepsTypesOrderAndReplacesTheOldTable)
{
    QDir().mkpath(path("results"));
    Database results(Session::defaultSession(), "dbnResults");
    results.setDirectory(path("results"));
    Table reader;
    reader.setDatabase(&results);
    reader.setTableName("BorrowersResult");

    run({"select t.ReferenceNum, t.Title, t.Rental, t.ReturnedDate, Count(p.Part) as Parts,",
         " Cast('1899-12-30' as Date) as DueDate, '    ' as RptTitle, MAX(p.Part) as LastPart",
         " from Titles t LEFT OUTER JOIN Parts p ON p.ReferenceNum = t.ReferenceNum",
         " group by t.ReferenceNum, t.Title, t.Rental, t.ReturnedDate Order By t.Title DESC"});
    query.saveAsTable(path("results"), "BorrowersResult.dat");
    reader.open();
    const QList<FieldDef> f = reader.fieldDefs();
    ASSERT_EQ(f.size(), 8);
    const QList<std::tuple<QString, FieldType, int>> expected = {
        {"ReferenceNum", FieldType::Integer, 0}, {"Title", FieldType::String, 100},
        {"Rental", FieldType::Boolean, 0},       {"ReturnedDate", FieldType::Date, 0},
        {"Parts", FieldType::Integer, 0},        {"DueDate", FieldType::Date, 0},
        {"RptTitle", FieldType::FixedChar, 4},   {"LastPart", FieldType::String, 50}};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(f[i].type, std::get<1>(expected[i]));
        if (std::get<2>(expected[i]))
            EXPECT_EQ(f[i].size, std::get<2>(expected[i]));
    }
    EXPECT_EQ(column(reader, "Title"), QStringList({"Requiem", "Mass in B minor", "Enigma"}));
    reader.first();
    EXPECT_EQ(reader.fieldByName("DueDate").asDate(), QDate(1899, 12, 30));
    EXPECT_EQ(reader.fieldByName("Parts").asInteger(), 2);

    // Saving over a table that is open fails; once closed it is replaced, even by an empty result.
    run({"select * from Titles where ReferenceNum = -1"});
    EXPECT_THROW(query.saveAsTable(path("results"), "BorrowersResult"), Error);
    reader.close();
    query.saveAsTable(path("results"), "BorrowersResult");
    reader.open();
    EXPECT_TRUE(reader.isEmpty());
    EXPECT_EQ(reader.fieldCount(), 5);
    QFile file(path("results/BorrowersResult.dat"));
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.read(15), QByteArray("SQLite format 3"));   // result tables are plain
}

// A result saved without being opened goes straight to its file, once: the same
// table as a saved result set, with no temporary copy of its rows. A column typed
// only by its values (a count) is typed the way the result set types it.
TEST_F(QueryTest, ResultSavedStraightToItsFileMatchesASavedResultSet)
{
    QDir().mkpath(path("results"));
    Database results(Session::defaultSession(), "dbnResults");
    results.setDirectory(path("results"));
    const QList<QStringList> statements = {
        {"select t.*, '    ' as RptTitle, Cast('1899-12-30' as Date) as DueDate from Titles t",
         " where t.ReturnedDate = NULL order by t.Title DESC"},
        {"select t.ReferenceNum, t.Title, Count(p.Part) as Parts from Titles t",
         " LEFT OUTER JOIN Parts p ON p.ReferenceNum = t.ReferenceNum group by t.ReferenceNum, t.Title order by 3"}};
    for (const QStringList& sql : statements) {
        SCOPED_TRACE(sql.join(' ').toStdString());
        run(sql);
        query.saveAsTable(path("results"), "Opened");
        query.close();
        QStringList temporary;
        sqlite3_trace_v2(
            database->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) -> int {
                const QString text = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
                if (text.contains("temp.", Qt::CaseInsensitive) || text.contains("TEMP TABLE"))
                    static_cast<QStringList*>(ctx)->append(text);
                return 0;
            },
            &temporary);
        EXPECT_EQ(query.saveResultAs(path("results"), "Straight.dat"), 3);
        sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
        if (&sql == &statements.front())
            EXPECT_EQ(temporary, QStringList());
        Table opened, straight;
        for (auto [table, name] : {std::pair{&opened, "Opened"}, std::pair{&straight, "Straight"}}) {
            table->setDatabase(&results);
            table->setTableName(name);
            table->open();
        }
        ASSERT_EQ(straight.fieldCount(), opened.fieldCount());
        for (int i = 0; i < opened.fieldCount(); ++i) {
            EXPECT_EQ(straight.fieldDefs()[i].name, opened.fieldDefs()[i].name);
            EXPECT_EQ(straight.fieldDefs()[i].type, opened.fieldDefs()[i].type) << i;
            EXPECT_EQ(straight.fieldDefs()[i].size, opened.fieldDefs()[i].size) << i;
        }
        EXPECT_EQ(column(straight, "Title"), column(opened, "Title"));
        EXPECT_EQ(column(straight, "ReferenceNum"), column(opened, "ReferenceNum"));
    }
}

TEST_F(QueryTest, SchemaStatementsCreateAndAlterPlainTables)
{
    run({"CREATE TABLE PerformanceDetail", "(ReferenceNum Integer,", "PerformanceDate Date DEFAULT CURRENT_DATE,",
         "PerformanceLoc CHAR(35),", "PerformanceNotes Memo,", "PRIMARY KEY (ReferenceNum, PerformanceDate))"});
    ASSERT_TRUE(database->tableExists("PerformanceDetail"));
    const QList<FieldDef> f = database->tableFields("PerformanceDetail");
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[2].type, FieldType::FixedChar);
    EXPECT_EQ(f[2].size, 35);
    EXPECT_EQ(f[3].type, FieldType::Memo);
    auto p = openTable("PerformanceDetail");
    p->append();
    p->fieldByName("ReferenceNum").setValue(1);
    p->post();
    EXPECT_EQ(p->fieldByName("PerformanceDate").asDate(), QDate::currentDate());
    p->append();
    p->fieldByName("ReferenceNum").setValue(1);
    EXPECT_THROW(p->post(), Error);   // the composite primary key
    p->cancel();
    p->close();

    for (int round = 0; round < 2; ++round) {
        run({"ALTER TABLE Titles", "ADD IF NOT EXISTS Nationality CHAR(25)"});
        run({"ALTER TABLE Titles", "ADD IF NOT EXISTS Notes Memo"});
    }
    const QList<FieldDef> t = database->tableFields("Titles");
    ASSERT_EQ(t.size(), 7);
    EXPECT_EQ(t[5].name, "Nationality");
    EXPECT_EQ(t[5].type, FieldType::FixedChar);
    EXPECT_EQ(t[6].name, "Notes");
    auto titles = openTable("Titles");
    query.close();
    query.setSql({"ALTER TABLE Titles ADD IF NOT EXISTS LastDatePerformed Date"});
    EXPECT_THROW(query.execute(), Error);   // the table is in use
    titles->close();
    query.execute();
    EXPECT_EQ(database->tableFields("Titles").size(), 8);
}

TEST_F(QueryTest, TextSearchMatchesWholeWordsIgnoringCase)
{
    for (int round = 0; round < 2; ++round)
        run({"ALTER TABLE Parts", "TEXT INDEX (Part)"});
    const QList<std::pair<QString, QStringList>> cases = {
        {"violin", {"Violin I"}}, {"HORN f", {"Horn in F"}}, {"horn x", {}}, {"horn in", {"Horn in F"}}, {"vio", {}}};
    for (const auto& [words, parts] : cases) {
        SCOPED_TRACE(words.toStdString());
        run({"SELECT * FROM Parts", QString("WHERE TEXTSEARCH ('%1' IN Part)").arg(words), "ORDER BY Part"});
        EXPECT_EQ(column(query, "Part"), parts);
    }
}

TEST_F(QueryTest, MemoryTablesFeedAnUpdateFromASecondTable)
{
    run({"ALTER TABLE Titles ADD IF NOT EXISTS LastDatePerformed Date"});
    run({"CREATE TABLE PerformanceDetail (ReferenceNum Integer, PerformanceDate Date, PRIMARY KEY (ReferenceNum, PerformanceDate))"});
    run({"INSERT INTO PerformanceDetail VALUES (1, '2020-05-01')"});
    run({"INSERT INTO PerformanceDetail VALUES (1, '2021-06-02')"});
    run({"SELECT ReferenceNum, MAX(PerformanceDate) as MaxDate", "INTO \"\\Memory\\PerformanceDateTemp\"",
         "FROM PerformanceDetail", "GROUP BY ReferenceNum"});
    run({"UPDATE Titles", "SET Titles.LastDatePerformed = PerformanceDateTemp.MaxDate",
         "FROM Titles, \"\\Memory\\PerformanceDateTemp\" as PerformanceDateTemp",
         "WHERE Titles.ReferenceNum = PerformanceDateTemp.ReferenceNum"});
    EXPECT_EQ(query.rowsAffected(), 1);
    run({"DROP TABLE \"\\Memory\\PerformanceDateTemp\""});
    EXPECT_THROW(run({"SELECT * FROM \"\\Memory\\PerformanceDateTemp\""}), Error);
    auto t = openTable("Titles");
    EXPECT_EQ(t->fieldByName("LastDatePerformed").asDate(), QDate(2021, 6, 2));
    t->close();
    database->execSql("DROP TABLE PerformanceDetail");
    EXPECT_FALSE(database->tableExists("PerformanceDetail"));
}

TEST_F(QueryTest, SqlTextIsSavedAsWritten)
{
    query.setSql({"select  *  from Titles ", "where Composer = 'O''Brien' AND ReturnedDate = NULL"});
    query.saveSqlText(path("Custom.sql"));
    QFile f(path("Custom.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("select  *  from Titles \nwhere Composer = 'O''Brien' AND ReturnedDate = NULL\n"));
    EXPECT_EQ(fileMode(path("Custom.sql")), 0600);   // it names what the user searched for
    EXPECT_THROW(query.saveSqlText(path("missing/Custom.sql")), Error);
}

TEST_F(QueryTest, TextRunsOneStatementAndRefusesWhatFollows)
{
    const QStringList refused[] = {
        {"UPDATE Titles SET Title = 'x' WHERE ReferenceNum = 1; DROP TABLE Parts"},
        {"select * from Titles;", "DELETE FROM Titles"},
        {"DROP TABLE Parts; DROP TABLE Titles"},
    };
    for (const QStringList& sql : refused) {
        SCOPED_TRACE(sql.join(' ').toStdString());
        try {
            run(sql);
            ADD_FAILURE() << "ran";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Only one statement can be run at a time")) << e.message().toStdString();
        }
        EXPECT_THROW(database->execSql(sql.join('\n')), Error);
    }
    EXPECT_TRUE(database->tableExists("Parts"));
    auto t = openTable("Titles");
    EXPECT_EQ(column(*t, "Title"), QStringList({"Requiem", "Mass in B minor", "Enigma"}));
    t->close();

    // A closing ";" and comments after it are fine.
    database->execSql("UPDATE Titles SET Title = 'Te Deum' WHERE ReferenceNum = 1;\n-- renamed\n");
    run({"select Title from Titles", "where ReferenceNum = 1 ;  "});
    EXPECT_EQ(column(query, "Title"), QStringList({"Te Deum"}));
}

TEST_F(QueryTest, TwelveHourTimesAreTimesOnlyForTimeFields)
{
    database->execSql("CREATE TABLE Shifts (Name CHAR(20), Starts Time)");
    database->execSql("INSERT INTO Shifts VALUES ('1:30 PM', '1:30 PM')");
    run({"INSERT INTO Shifts (Name, Starts) VALUES ('Late', '9:00 PM')"});
    run({"select Name, Starts from Shifts where Name = '1:30 PM' AND Starts = '01:30 PM'"});
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fieldByName("Starts").value().toTime(), QTime(13, 30));
    run({"select s.Name from Shifts s where s.Starts > '1:30 PM'"});
    EXPECT_EQ(column(query, "Name"), QStringList({"Late"}));

    // A filter reads the literal by the type of the field it is compared with.
    auto shifts = openTable("Shifts");
    shifts->setFilter("Name <> '1:30 PM' AND Starts >= '9:00 PM'");
    shifts->setFiltered(true);
    EXPECT_EQ(column(*shifts, "Name"), QStringList({"Late"}));
    shifts->setFilter("Name = '1:30 PM'");
    EXPECT_EQ(column(*shifts, "Name"), QStringList({"1:30 PM"}));
}

TEST_F(QueryTest, QuotedValueWithNulMatchesTheStoredValue)
{
    const QString title = QString("Dies") + QChar(0) + "Irae's";
    auto t = openTable("Titles");
    t->append();
    t->fieldByName("ReferenceNum").setValue(4);
    t->fieldByName("Title").setValue(title);
    t->post();
    t->setFilter("Title = " + quotedStr(title));
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "ReferenceNum"), QStringList({"4"}));
    t->close();
    run({"select ReferenceNum, Title from Titles where Title = " + quotedStr(title)});
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fieldByName("Title").asString(), title);
}
