/*
 * Tests record locking across sessions, using a second session and database opened on the same
 * folder as the fixture's own. That second session's retry count and wait bound how long a lock
 * attempt takes before it gives up. expectLocked checks that an action fails with a LockError
 * naming Titles. A row put in edit mode blocks another session's edit and delete until post,
 * cancel or close, or until the holding process dies. A disabled test is started as a child
 * process to hold a lock from outside.
 */
#include "EngineFixture.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <iostream>

using namespace db;

namespace {

class RecordLockTest : public EngineTest {
protected:
    Session otherSession{"OtherSession"};
    std::unique_ptr<Database> otherDatabase;

    void SetUp() override
    {
        EngineTest::SetUp();
        createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
        // These make an edit from the other session give up after at least 60 ms, the lower bound
        // the first test checks.
        otherSession.setLockRetryCount(3);
        otherSession.setLockWaitMs(20);
        otherSession.addPassword("abcdef");
        otherDatabase = std::make_unique<Database>(otherSession, "dbnOther");
        otherDatabase->setDirectory(path());
    }

    std::unique_ptr<Table> otherTable()
    {
        auto t = std::make_unique<Table>();
        t->setDatabase(otherDatabase.get());
        t->setTableName("Titles");
        t->open();
        return t;
    }

    static void expectLocked(const std::function<void()>& action)
    {
        try {
            action();
            // Reached only when action returned without throwing.
            FAIL() << "no lock error";
        } catch (const LockError& e) {
            EXPECT_EQ(e.table(), "Titles");
            EXPECT_TRUE(e.message().contains("Titles")) << e.message().toStdString();
        }
    }
};

} // namespace

TEST_F(RecordLockTest, ARowInEditModeIsLockedForOtherSessionsUntilPostOrCancel)
{
    auto mine = openTable("Titles");
    auto theirs = otherTable();
    mine->edit();
    QElapsedTimer timer;
    timer.start();
    expectLocked([&] { theirs->edit(); });
    EXPECT_GE(timer.elapsed(), 3 * 20);   // retried count times, wait apart
    EXPECT_EQ(theirs->state(), DataSetState::Browse);
    expectLocked([&] { theirs->deleteRecord(); });
    theirs->next();
    EXPECT_NO_THROW(theirs->edit());      // another row is free
    theirs->cancel();
    theirs->first();

    mine->fieldByName("Title").setValue("Lacrimosa");
    mine->post();
    theirs->edit();                       // free after post, and the fresh row is read
    EXPECT_EQ(theirs->fieldByName("Title").asString(), "Lacrimosa");
    expectLocked([&] { mine->edit(); });
    theirs->cancel();
    mine->edit();
    mine->close();                        // closing releases it too
    theirs->edit();
    theirs->cancel();

    // A second table in the fixture's own session; editing the same row there must not raise a
    // lock error.
    auto sameSession = openTable("Titles");
    mine->open();
    mine->edit();
    EXPECT_NO_THROW(sameSession->edit()); // one session does not lock itself out
}

// A lock file that cannot be made (its name taken by a folder here; a folder
// that cannot be written the same) is named, with the cause and the folder.
TEST_F(RecordLockTest, ALockFileThatCannotBeMadeIsNamedWithItsCause)
{
    auto mine = openTable("Titles");
    // A folder at the lock file's path makes creating the file fail with EISDIR, whose text the
    // expected message includes.
    ASSERT_TRUE(QDir().mkpath(path("Titles.lck")));
    try {
        mine->edit();
        ADD_FAILURE() << "edited without a lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Cannot open the lock file of table Titles, file " + path("Titles.lck") + ": " +
                                   QString::fromLocal8Bit(std::strerror(EISDIR)) + " (folder " + path() + ")");
    }
    EXPECT_EQ(mine->state(), DataSetState::Browse);
}

// Run only as the child process of the next test: holds a lock until killed.
TEST_F(RecordLockTest, DISABLED_ChildHoldsALock)
{
    const QString folder = qEnvironmentVariable("TAMBLOR_LOCK_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    Database d(session, "dbnChild");
    d.setDirectory(folder);
    Table t;
    t.setDatabase(&d);
    t.setTableName("Titles");
    t.open();
    t.edit();
    std::cout << "LOCKED" << std::endl;
    // Sleeps far longer than the parent needs, so the lock is still held when the parent checks;
    // the parent kills it rather than waiting.
    QThread::sleep(60);
}

TEST_F(RecordLockTest, ALockVanishesWithTheProcessHoldingIt)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMBLOR_LOCK_FOLDER", path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=RecordLockTest.DISABLED_ChildHoldsALock"});
    QByteArray out;
    // Reads output until the child prints LOCKED, so its lock exists before this process tries to
    // edit; gives up after 20 s with no output.
    while (!out.contains("LOCKED") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOCKED")) << out.toStdString();

    auto t = otherTable();
    expectLocked([&] { t->edit(); });
    // Killing the child means no post, cancel or close runs, so the lock must go with the process
    // alone.
    child.kill();
    child.waitForFinished();
    EXPECT_NO_THROW(t->edit());
}
