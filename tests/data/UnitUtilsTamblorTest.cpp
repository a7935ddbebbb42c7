/*
 * Tests the UnitUtilsTamblor helpers. The TDBRecArray functions fill, clear and copy name/value
 * slots to and from a table row. The counters hand out borrower numbers. The builders write result
 * tables and their SQL text into the results folder. The counter cases cover stored counter rows,
 * numbers already held by borrowers, two sessions drawing at once on separate threads, and a
 * counter locked through a raw SQLite connection. The last tests check the result tables' fields,
 * their row order, and a second build replacing the first.
 */
#include "common/LibraryFixture.h"

#include "data/LibrarySchema.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "setup/TableRows.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <latch>
#include <sqlite3.h>
#include <thread>

namespace {

// Builds an array with one initialized record per name; an empty name leaves that slot free for
// SetArrayValue.
TDBRecArray namedArray(const QStringList& names)
{
    TDBRecArray recs(names.size());
    InitArray(recs);
    for (int i = 0; i < names.size(); ++i) recs[i]->FieldName = names[i];
    return recs;
}

// "Title" sits at slots 0 and 4, so both receive the value, and free slot 3 stays unclaimed
// because a match exists.
TEST(TDBRecArrayTest, SetArrayValueFillsEveryMatchOrClaimsTheLastFreeSlot)
{
    TDBRecArray recs = namedArray({"Title", "", "Part", "", "Title"});
    SetArrayValue("Title", "Requiem", recs);
    EXPECT_EQ(recs[0]->Value, "Requiem");
    EXPECT_EQ(recs[4]->Value, "Requiem");
    EXPECT_TRUE(recs[3]->FieldName.isEmpty());

    // Names compare with regard to case: "part" is a new name and takes the later free slot.
    SetArrayValue("part", 3, recs);
    // With no match, the new name takes slot 3, the later of the free slots 1 and 3, and slot 1
    // stays free.
    EXPECT_EQ(recs[3]->FieldName, "part");
    EXPECT_EQ(recs[3]->Value, 3);
    EXPECT_TRUE(recs[1]->FieldName.isEmpty());
}

// No slot is named "Composer" and none is free, so the call must throw db::Error with this
// message.
TEST(TDBRecArrayTest, SetArrayValueWithoutMatchOrFreeSlotFails)
{
    TDBRecArray recs = namedArray({"Title", "Part"});
    try {
        SetArrayValue("Composer", "Verdi", recs);
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Cannot make assignment using SetArrayValue.  Array size exceeded.");
    }
}

// After ClearArray every slot has an empty name and an invalid (unset) value.
TEST(TDBRecArrayTest, ClearArrayEmptiesNamesAndValues)
{
    TDBRecArray recs = namedArray({"Title", "Part"});
    recs[0]->Value = "x";
    ClearArray(recs);
    for (const auto& r : recs) {
        EXPECT_TRUE(r->FieldName.isEmpty());
        EXPECT_FALSE(r->Value.isValid());
    }
}

using UnitUtilsTamblorTest = ProgramFolderTest;

// lkParts has four fields. A three-slot array must fail, naming size 4. A four-slot array with no
// InitArray gets its records created. A five-slot array keeps its fifth slot untouched.
TEST_F(UnitUtilsTamblorTest, CopyToArrayNeedsOneSlotPerFieldAndCopiesARowIntoANewOne)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    setup::appendRows(*m.dbTamblorMain, "lkParts", {"SectionOrdering", "Section", "PartName"},
                      {{10, "Woodwinds", "Flute"}});
    db::Table& parts = *m.tblkParts;   // four fields
    parts.open();
    parts.first();

    TDBRecArray tooSmall(3);
    InitArray(tooSmall);
    try {
        CopyToArray(parts, tooSmall);
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Array overflow at CopyToArray. Array should be of size 4");
    }
    // Slot 0 is still unnamed, so nothing is copied before the size check fails.
    EXPECT_TRUE(tooSmall[0]->FieldName.isEmpty());

    TDBRecArray exact(4);   // empty slots get their records
    CopyToArray(parts, exact);
    EXPECT_EQ(exact[3]->FieldName, "Grouping");

    TDBRecArray recs(5);   // one spare slot, left alone
    InitArray(recs);
    recs[4]->FieldName = "Spare";
    CopyToArray(parts, recs);
    EXPECT_EQ(recs[0]->FieldName, "SectionOrdering");
    EXPECT_EQ(recs[0]->Value.toInt(), 10);
    EXPECT_EQ(recs[2]->Value.toString(), "Flute");
    EXPECT_TRUE(recs[3]->Value.isNull());   // "Grouping" is empty
    EXPECT_EQ(recs[4]->FieldName, "Spare");

    // Only PartName changes; CopyFromArray writes the other copied values into the appended row
    // too, so the new row keeps Section and SectionOrdering from the first.
    SetArrayValue("PartName", "Piccolo", recs);
    parts.append();
    CopyFromArray(parts, recs);   // "Spare" names no field and is skipped
    parts.post();
    EXPECT_EQ(parts.recordCount(), 2);
    ASSERT_TRUE(parts.locate("PartName", "Piccolo"));
    EXPECT_EQ(parts.fieldByName("Section").asString(), "Woodwinds");
    EXPECT_EQ(parts.fieldByName("SectionOrdering").asInteger(), 10);
}

// The counter counts on from its stored number, past every number a borrower
// already holds (imported borrowers may hold numbers above it), and keeps the
// number it gave.
TEST_F(UnitUtilsTamblorTest, NextBorrowerNumCountsOnFromTheStoredNumber)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    // rows holds the counter table's rows, borrowers the numbers already taken, given the numbers
    // expected from successive calls, and storedAfter the counter rows left afterwards. For
    // example, counter 5 with borrowers 6, 7, 8 and 10 gives 9, then 11, then 12, and leaves 12
    // stored.
    struct Case {
        const char* name;
        QList<QVariantList> rows;
        QList<QVariantList> borrowers;
        QList<int> given;
        QList<int> storedAfter;
    } cases[] = {
        {"one row", {{41}}, {{3}, {40}}, {42}, {42}},
        {"empty table", {}, {}, {2}, {2}},
        {"empty value", {{QVariant()}}, {}, {2}, {2}},
        {"a run of borrowers above the counter", {{5}}, {{6}, {7}, {8}, {10}}, {9, 11, 12}, {12}},
        {"the first number held by a borrower", {}, {{2}, {3}}, {4, 5}, {5}},
        {"held by the counter and a borrower in turn", {{5}, {7}}, {{6}, {8}}, {9}, {5, 9}},
        {"rows 5 and 6", {{5}, {6}}, {}, {7}, {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied before each case, so no case sees rows from the one before.
        for (db::Table* t : {m.tbBorrowerNum, m.tbBorrowers}) {
            t->open();
            t->emptyTable();
            t->close();
        }
        setup::appendRows(*m.dbTamblorMain, "BorrowerNum", {"BorrowerNum"}, c.rows);
        setup::appendRows(*m.dbTamblorMain, "Borrowers", {"BorrowerNum"}, c.borrowers);
        QList<int> given;
        for (int i = 0; i < c.given.size(); ++i) given << NextBorrowerNum();
        EXPECT_EQ(given, c.given);
        // NextBorrowerNum must leave the counter table closed.
        EXPECT_FALSE(m.tbBorrowerNum->isActive());
        m.tbBorrowerNum->open();
        QList<int> stored;
        for (m.tbBorrowerNum->first(); !m.tbBorrowerNum->eof(); m.tbBorrowerNum->next())
            stored << m.tbBorrowerNum->fieldByName("BorrowerNum").asInteger();
        m.tbBorrowerNum->close();
        EXPECT_EQ(stored, c.storedAfter);
    }
    // The last case left counter rows 5 and 7, and no borrower holds 6, so the next number is 6.
    EXPECT_EQ(NextBorrowerNum(), 6);   // the last case left 5 first in order
}

// Two threads, each with its own session and database, wait on the latch so they draw numbers
// together. All 200 numbers must be distinct and include 2 and 201 on a fresh library.
TEST_F(UnitUtilsTamblorTest, TwoSessionsAskingAtOnceNeverShareANumber)
{
    makeLibrary();
    constexpr int PerSession = 100;
    std::latch ready(2);
    QList<int> got[2];
    std::string failure[2];
    // Exceptions are caught into failure strings so they are checked on the main thread after both
    // threads join.
    auto work = [&](int who) {
        try {
            db::Session session(QString("Workstation%1").arg(who));
            session.open();
            session.addPassword(TablePassword);
            db::Database database(session, QString("dbnWorkstation%1").arg(who));
            database.setDirectory(path("Databases"));
            database.connect();
            ready.arrive_and_wait();
            for (int i = 0; i < PerSession; ++i) got[who] << NextCounterValue(database, "BorrowerNum", "BorrowerNum");
            database.disconnect();
        } catch (const std::exception& e) {
            failure[who] = e.what();
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(failure[0], "");
    EXPECT_EQ(failure[1], "");
    QSet<int> all;
    for (const QList<int>& list : got)
        for (int n : list) all.insert(n);
    EXPECT_EQ(all.size(), 2 * PerSession);
    EXPECT_TRUE(all.contains(2));
    EXPECT_TRUE(all.contains(2 * PerSession + 1));
}

TEST_F(UnitUtilsTamblorTest, CounterHeldByAnotherWorkstationGivesTheLockErrorAndNoNumber)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    setup::appendRows(*m.dbTamblorMain, "BorrowerNum", {"BorrowerNum"}, {{41}});

    db::Session session("Workstation");
    session.open();
    session.addPassword(TablePassword);
    db::Database other(session, "dbnWorkstation");
    other.setDirectory(m.DatabasePath);
    other.connect();
    other.ensureAttached("BorrowerNum");
    // BEGIN IMMEDIATE takes the write lock on the attached BorrowerNum file, so NextBorrowerNum
    // must throw LockError naming the table.
    ASSERT_EQ(sqlite3_exec(other.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        NextBorrowerNum();
        ADD_FAILURE() << "no error";
    } catch (const db::LockError& e) {
        EXPECT_EQ(e.message(), "Record locked by another user. Table: BorrowerNum");
    }
    // After the rollback the stored 41 is unchanged, so the next number is 42, as if the failed
    // call never happened.
    sqlite3_exec(other.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    other.disconnect();
    EXPECT_EQ(NextBorrowerNum(), 42);
}

// Rows are stored as 3, 1, 2, and the result must list them by number: Zeller (1), Abbot (2),
// Young (3). Each row has RptTitle as 36 spaces, and a second build replaces the rows rather than
// adding to them.
TEST_F(UnitUtilsTamblorTest, BuildBorrowersResultCopiesEveryBorrowerInNumberOrder)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    setup::appendRows(*m.dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                      {{3, "Young", "Ann", true}, {1, "Zeller", "Bob", false}, {2, "Abbot", "Cy", true}});
    BuildBorrowersResult();
    BuildBorrowersResult();   // a second build replaces the first

    db::Table& result = *m.tbBorrowersResult;
    result.open();
    EXPECT_EQ(result.fieldNames(), schema::fieldNames(schema::borrowersResultFields()));
    QStringList names;
    for (result.first(); !result.eof(); result.next()) {
        names << result.fieldByName("LastName").asString();
        EXPECT_EQ(result.fieldByName("RptTitle").value().toString(), QString(36, ' '));
    }
    EXPECT_EQ(names, (QStringList{"Zeller", "Abbot", "Young"}));

    // Its windows must have closed the result; an open one is the engine's error, and
    // the query is usable again once it is closed.
    EXPECT_THROW(BuildBorrowersResult(), db::Error);
    result.close();
    EXPECT_NO_THROW(BuildBorrowersResult());
    // This builder must write no SQL text file into the results folder.
    EXPECT_FALSE(QFile::exists(m.ResultsPath + "/BorrowersResult.sql"));
}

// A result written with more columns than its component declares shows only the declared ones.
TEST_F(UnitUtilsTamblorTest, DeclaredResultFieldsHideTheOtherColumns)
{
    makeLibrary(false, true);
    TdmTamblorMain& m = openModule();
    m.BuildResult(*m.qrySheetMusicMain,
                  {"select SheetMusicMain.*, Cast('1899-12-30' as Date) as DueDate,",
                   "Cast('1899-12-30' as Date) as RentalDate, '                        ' as RptTitle",
                   "from SheetMusicMain where ReferenceNum = 1"},
                  "SheetMusicMainResult2", {}, m.tbSheetMusicMainResult2);
    db::Table& result = *m.tbSheetMusicMainResult2;
    result.open();
    EXPECT_EQ(result.fieldNames(), schema::fieldNames(schema::sheetMusicMainResult2Fields()));
    ASSERT_EQ(result.recordCount(), 1);
    EXPECT_EQ(result.fieldByName("ReferenceNum").asInteger(), 1);
    EXPECT_EQ(result.fieldByName("DueDate").asDate(), QDate(1899, 12, 30));
    EXPECT_EQ(result.fieldByName("RptTitle").value().toString(), QString(24, ' '));
    EXPECT_EQ(result.fieldByName("RptTitle").displayWidth(), 75);
    result.close();
}

// Building again with the same names must replace both the result rows (1, then 3) and the SQL
// file. It closes a reader still open and leaves the query inactive and unprepared.
TEST_F(UnitUtilsTamblorTest, BuilderRunTwiceReplacesResultAndSqlText)
{
    makeLibrary(false, true);
    TdmTamblorMain& m = openModule();
    const QStringList first{"select Composer, Title from SheetMusicMain", "where Composer = 'Elgar, Edward'"};
    const QStringList second{"select Composer, Title from SheetMusicMain", "where ReferenceNum < 4",
                             "order by ReferenceNum"};
    m.BuildResult(*m.qrySheetMusicMain, first, "SheetMusicMainResult", "SheetMusicMasterCustom",
                  m.tbSheetMusicMainResult);
    m.tbSheetMusicMainResult->open();   // a reader still open is closed by the next build
    EXPECT_EQ(m.tbSheetMusicMainResult->recordCount(), 1);
    m.BuildResult(*m.qrySheetMusicMain, second, "SheetMusicMainResult", "SheetMusicMasterCustom",
                  m.tbSheetMusicMainResult);
    EXPECT_FALSE(m.qrySheetMusicMain->isActive());
    EXPECT_FALSE(m.qrySheetMusicMain->isPrepared());

    QFile sql(m.ResultsPath + "/SheetMusicMasterCustom.sql");
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file holds one statement line per text line, so trimming and splitting must give back
    // the second list exactly.
    EXPECT_EQ(QString::fromUtf8(sql.readAll()).trimmed().split('\n'), second);

    m.tbSheetMusicMainResult->open();
    EXPECT_EQ(m.tbSheetMusicMainResult->recordCount(), 3);
    EXPECT_EQ(m.tbSheetMusicMainResult->fieldNames(), (QStringList{"Composer", "Title"}));
    m.tbSheetMusicMainResult->close();

    // A statement without rows still writes an empty result table.
    m.BuildResult(*m.qrySheetMusicMain, {"select Composer from SheetMusicMain where ReferenceNum = 0"},
                  "SheetMusicMainResult");
    m.tbSheetMusicMainResult->open();
    // The statement matches no row, yet an empty result table is still written and opens with 0
    // records.
    EXPECT_EQ(m.tbSheetMusicMainResult->recordCount(), 0);
}

} // namespace
