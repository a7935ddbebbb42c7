#include "EngineFixture.h"

#include "ChildProcess.h"
#include "dbengine/Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <iostream>
#include <sqlite3.h>

using namespace db;

namespace {

// Two workstations on one database folder: the fixture's database and another
// session's, or a child process.
class WorkstationTest : public EngineTest {
protected:
    Session otherSession{"OtherWorkstation"};
    std::unique_ptr<Database> other;

    void SetUp() override
    {
        EngineTest::SetUp();
        otherSession.setLockRetryCount(2);
        otherSession.setLockWaitMs(10);
        otherSession.addPassword("abcdef");
        other = std::make_unique<Database>(otherSession, "dbnOther");
        other->setDirectory(path());
    }

    static QString firstTitle(Database& db)
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName("Titles");
        t.open();
        return t.fieldByName("Title").asString();
    }

    static void setFirstTitle(Database& db, const QString& title)
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName("Titles");
        t.open();
        t.edit();
        t.fieldByName("Title").setValue(title);
        t.post();
    }
};

} // namespace

// Run only as the child of the next test: holds the Titles file busy (as in the
// middle of a long commit) until killed.
TEST_F(WorkstationTest, DISABLED_HoldTitlesBusy)
{
    Database d(session, "dbnChild");
    d.setDirectory(qEnvironmentVariable("TAMBLOR_BUSY_FOLDER"));
    d.ensureAttached("Titles");
    ASSERT_EQ(sqlite3_exec(d.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::cout << "BUSY" << std::endl;
    QThread::sleep(60);
}

TEST_F(WorkstationTest, ATableFileHeldBusyGivesTheLockErrorAfterTheWait)
{
    createTitles({{1, "Mozart", "Requiem"}});
    auto child = startChildTest("WorkstationTest.DISABLED_HoldTitlesBusy", {{"TAMBLOR_BUSY_FOLDER", path()}}, "BUSY");
    // Opened first here (never a key error), and already open.
    for (Database* db : {other.get(), database.get()}) {
        SCOPED_TRACE(db->databaseName().toStdString());
        QElapsedTimer waited;
        waited.start();
        try {
            firstTitle(*db);
            ADD_FAILURE() << "no error";
        } catch (const LockError& e) {
            EXPECT_EQ(e.message(), "Record locked by another user. Table: Titles");
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString() << " / " << e.sql().toStdString();
        }
        EXPECT_GE(waited.elapsed(), 1000);   // the session's retries, and at least a second
    }
    child->kill();
    child->waitForFinished();
    EXPECT_EQ(firstTitle(*other), "Requiem");
    EXPECT_EQ(firstTitle(*database), "Requiem");
}

// Another workstation's long write on one table does not hold up an exclusive
// step on another table, though this connection has both attached.
TEST_F(WorkstationTest, TheExclusiveStepLocksOnlyTheTableItWrites)
{
    createTitles({{1, "Mozart", "Requiem"}});
    createParts({{1, "Violin"}});
    {
        Transaction longWrite(*other, {"Parts"});
        longWrite.reserve("Parts");
        database->runExclusive("Titles", [&] { setFirstTitle(*database, "Changed"); });
        EXPECT_THROW(database->runExclusive("Parts", [] {}), LockError);
    }
    EXPECT_EQ(firstTitle(*other), "Changed");
}

// Another workstation puts a backup in place of a table file (a new file under
// the old name): this one reads the new file and writes to it, through data
// sets and statements alike.
TEST_F(WorkstationTest, AReplacedTableFileIsReadAndWrittenAfresh)
{
    createTitles({{1, "Mozart", "Requiem"}});
    ASSERT_TRUE(QFile::copy(path("Titles.dat"), path("backup.bin")));
    setFirstTitle(*database, "Changed");
    auto restore = [&] {
        ASSERT_TRUE(QFile::remove(path("Titles.dat")));
        ASSERT_TRUE(QFile::copy(path("backup.bin"), path("Titles.dat")));
    };

    restore();
    EXPECT_EQ(firstTitle(*database), "Requiem");
    setFirstTitle(*database, "Posted");
    EXPECT_EQ(firstTitle(*other), "Posted");

    restore();
    database->execSql("UPDATE Titles SET Title = 'Updated'");
    EXPECT_EQ(firstTitle(*other), "Updated");
}
