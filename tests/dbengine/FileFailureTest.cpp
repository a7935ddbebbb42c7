/*
 * Checks that each failure touching a table file yields a message naming the table, its file and,
 * where relevant, the folder, followed by the engine's own text. SetUp creates the fault injector
 * before the fixture connects, fills Titles with 400 rows and Parts with one, then disconnects.
 * The single test saves pristine copies of both table files. For each case it restores those
 * copies, reconnects, applies the harm, runs the action and compares the caught message.
 * FaultInjector::countdown is static, shared by all cases, and reset to 0 after each one.
 */
#include "EngineFixture.h"

#include "FaultVfs.h"

#include "dbengine/Query.h"
#include "dbengine/Transaction.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace db;

namespace {

// A failure that concerns a table file names the table and its file, and the
// folder when the cure lies there; the engine's own words follow.
class FileFailureTest : public EngineTest {
protected:
    // Held for the whole test so the fault layer stays beneath the engine; cases arm it through
    // its static countdown.
    std::unique_ptr<FaultInjector> injector;

    void SetUp() override
    {
        injector = std::make_unique<FaultInjector>();   // before the fixture opens its connection
        EngineTest::SetUp();
        // Enough rows for pages past the first few.
        createTitles();
        createParts({{1, "Violin"}});
        // The 400 inserts run in one transaction over Titles and land together at the commit.
        db::Transaction tx(*database, {"Titles"});
        // Each title is its phrase repeated six times, e.g. "Title 7 " of 8 characters becomes 48,
        // which lengthens the rows.
        for (int i = 1; i <= 400; ++i)
            database->execSql(QString("INSERT INTO Titles (ReferenceNum, Composer, Title) VALUES (%1, 'Composer %1', "
                                      "'%2')")
                                  .arg(i)
                                  .arg(QString("Title %1 ").arg(i).repeated(6)));
        tx.commit();
        // Disconnected so the test body can copy the table files while no connection holds them.
        database->disconnect();
    }
    void TearDown() override
    {
        // The connection is released before the injector, so it never outlives the fault layer it
        // runs on.
        database.reset();
        injector.reset();
    }

    // Expected messages show paths with the platform's separators, so the helpers convert them the
    // same way.
    QString file(const QString& table) const { return QDir::toNativeSeparators(path(table + ".dat")); }
    QString folder() const { return QDir::toNativeSeparators(QDir::cleanPath(path())); }

    // Writes `length` bytes of 0x5a from `offset` straight into the file, bypassing the engine;
    // the damaged-page case covers bytes 32768 through 45055.
    void overwrite(const QString& table, qint64 offset, qint64 length)
    {
        QFile f(path(table + ".dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(offset));
        f.write(QByteArray(length, '\x5a'));
    }

    void addTitle(int ref)
    {
        database->execSql(QString("INSERT INTO Titles (ReferenceNum, Composer, Title) VALUES (%1, 'C', 'T')").arg(ref));
    }

    // Returns the message of the Error the action throws, or "no error", so a case that does not
    // fail shows as a mismatch.
    static QString messageOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Error& e) {
            return e.message();
        }
        return "no error";
    }
};

} // namespace

TEST_F(FileFailureTest, EachFailureOfATableFileNamesTableFileAndFolder)
{
    struct Case {
        const char* what;
        std::function<void()> harm;
        std::function<void()> action;
        QString expected;
    };
    // Each case holds a label, a harm done after reconnecting, an action expected to throw, and
    // the exact message.
    const QList<Case> cases{
        {"a damaged page", [this] { overwrite("Titles", 8 * 4096, 3 * 4096); },
         [this] { openTable("Titles", "Title")->last(); },
         "Table Titles, file " + file("Titles") + ": database disk image is malformed"},
        {"a full disk", [] { FaultInjector::countdown = 1; }, [this] { addTitle(1001); },
         "Table Titles, file " + file("Titles") + ": database or disk is full (folder " + folder() + ")"},
        {"a full disk at the commit of two tables", [] {},
         [this] {
             db::Transaction tx(*database, {"Titles", "Parts"});
             addTitle(1002);
             database->execSql("INSERT INTO Parts (ReferenceNum, Part) VALUES (1002, 'Viola')");
             // Armed only after both inserts, so the injected failure comes during the commit
             // rather than the inserts.
             FaultInjector::countdown = 1;
             tx.commit();
         },
         "The changes were not saved: Table Parts, file " + file("Parts") + "; table Titles, file " + file("Titles") +
             ": database or disk is full (folder " + folder() + ")"},
        // What a folder that cannot be written does: the journal cannot be made.
        {"a journal that cannot be made", [this] { QDir().mkpath(path("Titles.dat-journal")); },
         [this] { addTitle(1003); },
         "Table Titles, file " + file("Titles") + ": unable to open database file (folder " + folder() + ")"},
        {"a full disk under the copies of the tables", [] { FaultInjector::countdown = 1; },
         [this] { database->copyTables(path("copies")); },
         "Table Parts could not be copied: database or disk is full"},
        // Another user's journal, which this one cannot open, blocks the table the same way.
        {"a journal that is a symbolic link",
         [this] {
             // Creates a 1024-byte file for the journal link to point at.
             QFile target(path("elsewhere"));
             ASSERT_TRUE(target.open(QIODevice::WriteOnly));
             target.write(QByteArray(1024, 'x'));
             target.close();
             ASSERT_TRUE(QFile::link(path("elsewhere"), path("Titles.dat-journal")));
         },
         [this] { openTable("Titles")->last(); },
         "Table Titles, file " + file("Titles") + ": the journal " + file("Titles") +
             "-journal beside it cannot be opened (it is a symbolic link): unable to open database file (folder " +
             folder() + ")"},
        {"a table cut short", [this] { QFile::resize(path("Titles.dat"), 100); },
         [this] {
             openTable("Parts");
             openTable("Titles");
         },
         "Table Titles, file " + file("Titles") +
             ": wrong password or not a table file. Table Parts opens with the same key: this file is damaged or "
             "is not a table of this folder"},
    };
    // Saved once after SetUp, these copies let every case start from identical table files.
    const QString pristine = path("pristine");
    QDir().mkpath(pristine);
    for (const QString& t : {"Titles.dat", "Parts.dat"})
        ASSERT_TRUE(QFile::copy(path(t), pristine + "/" + t));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database->disconnect();
        // A case may leave the journal as a directory (the mkpath case) or as a file or link, so
        // both removals are attempted.
        QDir(path("Titles.dat-journal")).removeRecursively();
        QFile::remove(path("Titles.dat-journal"));
        for (const QString& t : {"Titles.dat", "Parts.dat"}) {
            QFile::remove(path(t));
            ASSERT_TRUE(QFile::copy(pristine + "/" + t, path(t)));
        }
        database->connect();
        c.harm();
        EXPECT_EQ(messageOf(c.action), c.expected);
        // Disarms the injector so a countdown the action left unspent cannot carry into the next
        // case.
        FaultInjector::countdown = 0;
    }
}
