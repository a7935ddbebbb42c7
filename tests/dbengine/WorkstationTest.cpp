#include "EngineFixture.h"

#include "common/ChildProcess.h"
#include "dbengine/Sqlite.h"
#include "dbengine/Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>
#include <iostream>
#include <vector>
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

// Run only as the child of the next test: tries to take the Titles file for
// writing at once and says whether it could.
TEST_F(WorkstationTest, DISABLED_TryWritingTitles)
{
    Database d(session, "dbnChild");
    d.setDirectory(qEnvironmentVariable("TAMBLOR_BUSY_FOLDER"));
    d.ensureAttached("Titles");
    sqlite3_busy_timeout(d.handle(), 0);
    const int rc = sqlite3_exec(d.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    std::cout << "RESULT " << (rc == SQLITE_OK ? "writable" : sq::isBusy(rc) ? "refused" : sqlite3_errstr(rc))
              << std::endl;
}

// The engine reads a table file beside SQLite (for its header when it attaches
// it, and to copy it) while a connection of this process holds it in a read
// transaction: that lock still keeps another workstation from writing.
TEST_F(WorkstationTest, ReadingATableFileKeepsTheReadLocksOfThisProcess)
{
    createTitles({{1, "Mozart", "Requiem"}});
    auto otherWorkstationWrites = [&] {
        auto child = startChildTest("WorkstationTest.DISABLED_TryWritingTitles", {{"TAMBLOR_BUSY_FOLDER", path()}});
        EXPECT_TRUE(child->waitForFinished(20000));
        const QByteArray out = child->readAllStandardOutput();
        const qsizetype at = out.indexOf("RESULT ");
        return at < 0 ? out.toStdString() : out.mid(at + 7, out.indexOf('\n', at) - at - 7).toStdString();
    };
    other->ensureAttached("Titles");
    sq::Transaction reading(other->handle());
    EXPECT_EQ(sq::scalar(other->handle(), "SELECT count(*) FROM Titles").toInt(), 1);

    Database third(session, "dbnThird");
    third.setDirectory(path());
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"attach", [&] { third.ensureAttached("Titles"); }},
        {"copy", [&] { openTable("Titles")->copyTo(path(), "TitlesCopy"); }},
    };
    for (const auto& [what, read] : readers) {
        SCOPED_TRACE(what);
        read();
        EXPECT_EQ(otherWorkstationWrites(), "refused");
    }
    reading.commit();
    EXPECT_EQ(otherWorkstationWrites(), "writable");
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

namespace {

// The three tables a workstation changes in each transaction: one counter row each.
const QStringList CounterTables{"Titles", "Parts", "Loans"};

void createCounters(Database& db)
{
    for (const QString& name : CounterTables) {
        TableDef def;
        def.name = name;
        def.fields = {{"Counter", FieldType::Integer}};
        db.createTable(def);
        db.execSql("INSERT INTO " + name + " (Counter) VALUES (0)");
    }
}

} // namespace

// Run only as a child of the next test: a workstation that commits
// TAMBLOR_COMMITS transactions, each adding one to the counter of all three
// tables through data sets, as soon as the file "go" appears.
TEST_F(WorkstationTest, DISABLED_CommitThreeTablesBackToBack)
{
    const QString folder = qEnvironmentVariable("TAMBLOR_COUNTER_FOLDER");
    Database d(session, "dbnChild");
    d.setDirectory(folder);
    d.connect();
    std::cout << "READY" << std::endl;
    while (!QFile::exists(folder + "/go"))
        QThread::msleep(1);
    const int commits = qEnvironmentVariableIntValue("TAMBLOR_COMMITS");
    for (int i = 0; i < commits; ++i) {
        try {
            Transaction tx(d, CounterTables);
            for (const QString& name : CounterTables) {
                Table t;
                t.setDatabase(&d);
                t.setTableName(name);
                t.open();
                t.edit();
                t.fieldByName("Counter").setValue(t.fieldByName("Counter").asInteger() + 1);
                t.post();
            }
            tx.commit();
        } catch (const Error& e) {
            std::cout << "ERROR " << e.message().toStdString() << std::endl;
        }
    }
    std::cout << "DONE" << std::endl;
}

// Four workstations commit back to back, each transaction over the same three
// tables: every one waits its turn within the session's retries, none fails,
// and no count is lost.
TEST_F(WorkstationTest, FourWorkstationsCommitThreeTableTransactionsWithoutALockError)
{
    createCounters(*database);
    constexpr int Workstations = 4, Commits = 100;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < Workstations; ++i)
        children.push_back(startChildTest("WorkstationTest.DISABLED_CommitThreeTablesBackToBack",
                                          {{"TAMBLOR_COUNTER_FOLDER", path()},
                                           {"TAMBLOR_COMMITS", QString::number(Commits)}},
                                          "READY"));
    QFile go(path("go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        const QByteArray out = child->readAllStandardOutput();
        EXPECT_TRUE(out.contains("DONE")) << child->readAllStandardError().toStdString();
        EXPECT_FALSE(out.contains("ERROR")) << out.toStdString();
    }
    for (const QString& name : CounterTables) {
        auto t = openTable(name);
        EXPECT_EQ(t->fieldByName("Counter").asInteger(), Workstations * Commits) << name.toStdString();
    }
}
