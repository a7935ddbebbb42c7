#include "EngineFixture.h"

#include "common/ChildProcess.h"
#include "FaultVfs.h"
#include "dbengine/Query.h"
#include "dbengine/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <iostream>
#include <sqlite3.h>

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

    int ageSuperJournals() const { return ::ageSuperJournals(path()); }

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
    int killedBefore = 0, killedAfter = 0, superJournalsLeft = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Journals of the last run go with the tables; its super-journals stay
        // for the workstations that connect to find.
        for (const QString& f : QDir(path()).entryList({"Titles*", "Parts*"}, QDir::Files | QDir::Hidden))
            QFile::remove(path(f));
        for (const QString& f : files)
            QFile::copy(path("pristine/" + f), path(f));
        auto child = startChildTest("TransactionTest.DISABLED_CommitTwoTablesUntilKilled",
                                    {{"TAMBLOR_TXN_FOLDER", path()}, {"TAMBLOR_KILL_AT", QString::number(n)}});
        ASSERT_TRUE(child->waitForFinished(60000));
        const bool killed = child->exitStatus() == QProcess::CrashExit;
        if (!killed)
            ASSERT_TRUE(child->readAllStandardOutput().contains("COMMITTED")) << child->readAllStandardError().data();

        // Another workstation opens the folder a while afterwards: the super-journal
        // of the commit the kill interrupted is kept as long as a journal may name it.
        superJournalsLeft += ageSuperJournals();
        auto other = otherDatabase();
        other->connect();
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
    // Kills left super-journals behind; once their journals were rolled back,
    // the next workstation to connect removes them.
    EXPECT_GT(superJournalsLeft, 0);
    ageSuperJournals();
    otherDatabase()->connect();
    EXPECT_EQ(QDir(path()).entryList({".commit-*"}, QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// A plain table file with its own table Titles: what a forger copies.
void writeForgedTitles(const QString& file)
{
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &conn), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(conn,
                           "CREATE TABLE Titles (ReferenceNum, Composer, Title, Rental, ReturnedDate);"
                           "INSERT INTO Titles VALUES (1, 'Forger', 'Forged', 0, NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(conn);
}

} // namespace

// The commit anchor is the empty file the program made. Anything else in its
// place is refused by name, never read as tables or passed over; a missing one
// is made again.
TEST_F(TransactionTest, OnlyTheEmptyCommitAnchorTheProgramMadeIsUsed)
{
    createBoth();
    const QString anchor = path(".commit");
    const QString refusal = QDir::toNativeSeparators(QFileInfo(anchor).absoluteFilePath()) +
                            " is not the empty file that keeps commits over several tables whole: remove it, and it "
                            "is made again";
    auto expectRefused = [&](const std::function<void()>& work) {
        try {
            work();
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), refusal);
        }
    };

    // Forged while connected: a statement that would read its tables is refused.
    EXPECT_EQ(columnOf(*database, "Titles", "Title"), QStringList({"Requiem", "Mass"}));
    writeForgedTitles(anchor);
    QFile bad(path("Bad.dat"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    EXPECT_THROW(database->ensureAttached("Bad"), Error);   // a failed attach has every schema read again
    QFile::remove(path("Bad.dat"));
    expectRefused([&] {
        Query q;
        q.setDatabase(database.get());
        q.setSql({"select Title from Titles"});
        q.open();
    });
    expectRefused([&] { database->execSql("UPDATE Titles SET Title = 'Changed'"); });
    expectRefused([&] { otherDatabase()->connect(); });   // nor does another workstation connect
    database->disconnect();

    struct Case {
        const char* what;
        std::function<void()> put;
    } cases[] = {
        {"a table file copied over it", [&] { writeForgedTitles(anchor); }},
        {"damaged",
         [&] {
             QFile f(anchor);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a table file");
         }},
        {"a folder in its place", [&] { QDir().mkpath(anchor); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(anchor);
        QDir(anchor).removeRecursively();
        c.put();
        expectRefused([&] { database->connect(); });
        EXPECT_FALSE(database->isConnected());
    }

    // Removed, it is made again, and commits over several tables go through it.
    QDir(anchor).removeRecursively();
    database->connect();
    EXPECT_TRUE(QFileInfo(anchor).isFile());
    EXPECT_EQ(QFileInfo(anchor).size(), 0);
    {
        Transaction tx(*database, {"Titles", "Parts"});
        setFirst(*database, "Titles", "Title", "Changed");
        setFirst(*database, "Parts", "NumOfCopies", 7);
        tx.commit();
    }
    EXPECT_EQ(columnOf(*otherDatabase(), "Titles", "Title"), QStringList({"Changed", "Mass"}));
    EXPECT_EQ(columnOf(*otherDatabase(), "Parts", "NumOfCopies"), QStringList({"7", ""}));
}
