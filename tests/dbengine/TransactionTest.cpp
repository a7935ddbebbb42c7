#include "EngineFixture.h"

#include "ChildProcess.h"
#include "FaultVfs.h"
#include "dbengine/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <iostream>

using namespace db;

namespace {

class TransactionTest : public EngineTest {
protected:
    Session otherSession{"OtherWorkstation"};

    void SetUp() override
    {
        EngineTest::SetUp();
        otherSession.setLockRetryCount(2);
        otherSession.setLockWaitMs(10);
        otherSession.addPassword("abcdef");
    }

    // Another workstation's view of the test folder.
    std::unique_ptr<Database> otherDatabase()
    {
        auto d = std::make_unique<Database>(otherSession, "dbnOther");
        d->setDirectory(path());
        return d;
    }

    void createBoth()
    {
        createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
        createParts({{1, "Violin"}, {2, "Oboe"}});
    }

    QStringList columnOf(Database& db, const QString& table, const QString& field)
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(table);
        t.open();
        return column(t, field);
    }

    static void setFirst(Database& db, const QString& table, const QString& field, const QVariant& value)
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(table);
        t.open();
        t.edit();
        t.fieldByName(field).setValue(value);
        t.post();
    }
};

} // namespace

TEST_F(TransactionTest, TwoTablesCommitTogetherOrRollBackTogether)
{
    createBoth();
    struct Case {
        const char* name;
        bool commit;
        bool throwInside;
        QStringList titles;
        QStringList copies;
    } cases[] = {
        {"left without commit", false, false, {"Requiem", "Mass"}, {"", ""}},
        {"an exception inside", true, true, {"Requiem", "Mass"}, {"", ""}},
        {"committed", true, false, {"Changed", "Mass"}, {"7", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Transaction tx(*database, {"Titles", "Parts"});
            setFirst(*database, "Titles", "Title", "Changed");
            setFirst(*database, "Parts", "NumOfCopies", 7);
            if (c.throwInside)
                throw Error("stop");
            if (c.commit)
                tx.commit();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "stop");
        }
        EXPECT_EQ(columnOf(*database, "Titles", "Title"), c.titles);
        EXPECT_EQ(columnOf(*database, "Parts", "NumOfCopies"), c.copies);
    }
}

TEST_F(TransactionTest, ANestedGuardIsASavepointOfTheOuterOne)
{
    createBoth();
    database->detachTable("Parts");
    {
        Transaction outer(*database, {"Titles"});
        setFirst(*database, "Titles", "Title", "Outer");
        {
            Transaction inner(*database, {"Parts"});   // attached inside the outer one
            setFirst(*database, "Parts", "NumOfCopies", 3);
        }   // not committed: only its own change goes
        {
            Transaction inner(*database, {"Parts"});
            setFirst(*database, "Parts", "Part", "Viola");
            inner.commit();   // kept, yet only as part of the outer one
        }
        outer.commit();
    }
    EXPECT_EQ(columnOf(*database, "Titles", "Title"), QStringList({"Outer", "Mass"}));
    EXPECT_EQ(columnOf(*database, "Parts", "NumOfCopies"), QStringList({"", ""}));
    EXPECT_EQ(columnOf(*database, "Parts", "Part"), QStringList({"Viola", "Oboe"}));
}

TEST_F(TransactionTest, AGuardOutlivingItsConnectionSavesNothingAndSaysSo)
{
    createBoth();
    {
        Transaction tx(*database, {"Titles"});
        setFirst(*database, "Titles", "Title", "Changed");
        database->disconnect();
        try {
            tx.commit();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Cannot commit: the database was disconnected, and nothing of the transaction was "
                                   "saved");
        }
        EXPECT_THROW(tx.commit(), Error);
        database->connect();   // a new connection the old guard must not touch
        setFirst(*database, "Parts", "NumOfCopies", 2);
    }
    EXPECT_EQ(columnOf(*database, "Titles", "Title"), QStringList({"Requiem", "Mass"}));
    EXPECT_EQ(columnOf(*database, "Parts", "NumOfCopies"), QStringList({"2", ""}));

    auto gone = std::make_unique<Database>(session, "dbnGone");
    gone->setDirectory(path());
    auto tx = std::make_unique<Transaction>(*gone, QStringList{"Titles"});
    gone.reset();
    EXPECT_THROW(tx->commit(), Error);
    EXPECT_NO_THROW(tx.reset());
}

// A reader of another workstation keeps one of the two files from being
// written: the commit waits, fails with the lock error, and neither table
// changes.
TEST_F(TransactionTest, ACommitKeptBusyFailsWithTheLockErrorAndChangesNothing)
{
    createBoth();
    auto other = otherDatabase();
    other->ensureAttached("Parts");
    ASSERT_EQ(sqlite3_exec(other->handle(), "BEGIN; SELECT count(*) FROM Parts", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Transaction tx(*database, {"Titles", "Parts"});
        setFirst(*database, "Titles", "Title", "Changed");
        setFirst(*database, "Parts", "NumOfCopies", 7);
        try {
            tx.commit();
            ADD_FAILURE() << "no error";
        } catch (const LockError& e) {
            EXPECT_TRUE(e.table().contains("Parts")) << e.table().toStdString();
        }
    }
    sqlite3_exec(other->handle(), "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(columnOf(*other, "Titles", "Title"), QStringList({"Requiem", "Mass"}));
    EXPECT_EQ(columnOf(*other, "Parts", "NumOfCopies"), QStringList({"", ""}));
}

// Run only as the child of the next test: changes both tables in one guard and
// commits, killed (SIGKILL) at the Nth write, sync or file removal from the
// beginning of the guard on.
TEST_F(TransactionTest, DISABLED_CommitTwoTablesUntilKilled)
{
    FaultInjector injector;
    FaultInjector::kill = true;
    Database d(session, "dbnChild");
    d.setDirectory(qEnvironmentVariable("TAMBLOR_TXN_FOLDER"));
    d.ensureAttached("Titles");
    d.ensureAttached("Parts");
    FaultInjector::countdown = qEnvironmentVariableIntValue("TAMBLOR_KILL_AT");
    Transaction tx(d, {"Titles", "Parts"});
    d.execSql("UPDATE Titles SET Title = 'Changed'");
    d.execSql("UPDATE Parts SET NumOfCopies = 7");
    tx.commit();
    FaultInjector::countdown = 0;
    std::cout << "COMMITTED" << std::endl;
}

TEST_F(TransactionTest, AWorkstationKilledInsideACommitLeavesBothTablesChangedOrNeither)
{
    createBoth();
    EXPECT_EQ(database->tableNames(), QStringList({"Parts", "Titles"}));   // the commit anchor is no table
    database->disconnect();
    const QStringList files{"Titles.dat", "Parts.dat"};
    QDir().mkpath(path("pristine"));
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(path(f), path("pristine/" + f)));
    const QStringList before{"Requiem", "Mass"}, after{"Changed", "Changed"};
    int killedBefore = 0, killedAfter = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Journals and super-journals of the last run go with the tables.
        for (const QString& f : QDir(path()).entryList({"Titles*", "Parts*", ".commit-*"}, QDir::Files | QDir::Hidden))
            QFile::remove(path(f));
        for (const QString& f : files)
            QFile::copy(path("pristine/" + f), path(f));
        auto child = startChildTest("TransactionTest.DISABLED_CommitTwoTablesUntilKilled",
                                    {{"TAMBLOR_TXN_FOLDER", path()}, {"TAMBLOR_KILL_AT", QString::number(n)}});
        ASSERT_TRUE(child->waitForFinished(60000));
        const bool killed = child->exitStatus() == QProcess::CrashExit;
        if (!killed)
            ASSERT_TRUE(child->readAllStandardOutput().contains("COMMITTED")) << child->readAllStandardError().data();

        // Another workstation opens the folder afterwards.
        auto other = otherDatabase();
        const QStringList titles = columnOf(*other, "Titles", "Title");
        const QStringList copies = columnOf(*other, "Parts", "NumOfCopies");
        const bool changed = titles == after && copies == QStringList({"7", "7"});
        EXPECT_TRUE(changed || (titles == before && copies == QStringList({"", ""})))
            << titles.join(',').toStdString() << " / " << copies.join(',').toStdString();
        for (const QString& t : {"Titles", "Parts"}) {
            Table check;
            check.setDatabase(other.get());
            check.setTableName(t);
            EXPECT_NO_THROW(check.repair(false)) << t.toStdString();
        }
        if (!killed) {
            EXPECT_TRUE(changed);
            break;
        }
        ++(changed ? killedAfter : killedBefore);
        ASSERT_LT(n, 300);
    }
    // Killed on both sides of the commit's decisive step.
    EXPECT_GT(killedBefore, 10);
    EXPECT_GT(killedAfter, 0);
}
