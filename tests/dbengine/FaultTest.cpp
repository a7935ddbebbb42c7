#include "EngineFixture.h"

#include "FaultVfs.h"

#include "dbengine/Query.h"
#include "dbengine/Sqlite.h"
#include "dbengine/Transaction.h"

#include <QFile>
#include <functional>

using namespace db;

namespace {

class FaultTest : public EngineTest {
protected:
    std::unique_ptr<FaultInjector> injector;

    void SetUp() override
    {
        injector = std::make_unique<FaultInjector>();   // before the fixture opens its connection
        EngineTest::SetUp();
    }
    void TearDown() override
    {
        database.reset();
        injector.reset();
    }

    QStringList titles()
    {
        auto t = openTable("Titles");
        return column(*t, "Title");
    }

    // Runs `command` with the Nth write or sync failing, for N = 1, 2, ... until
    // it runs through without meeting a fault. Before each run the tables are
    // restored from their "Pristine" copies; after it `check` sees whether the
    // command completed, and each table must pass the integrity check.
    int faultLoop(const QStringList& tables, const std::function<void()>& command,
                  const std::function<void(bool done)>& check)
    {
        int n = 1;
        for (;; ++n) {
            SCOPED_TRACE(n);
            for (const QString& t : tables)
                openTable("Pristine" + t)->copyTo(path(), t);
            FaultInjector::faults = 0;
            FaultInjector::countdown = n;
            bool done = false;
            try {
                command();
                done = true;
            } catch (const Error& e) {
                EXPECT_NE(e.extendedCode(), 0) << e.message().toStdString();
            }
            FaultInjector::countdown = 0;
            check(done);
            for (const QString& t : tables) {
                Table integrity;
                integrity.setDatabase(database.get());
                integrity.setTableName(t);
                EXPECT_NO_THROW(integrity.repair(false)) << t.toStdString();
            }
            if (done && FaultInjector::faults == 0)
                break;
            if (n >= 500) {
                ADD_FAILURE() << "the command never ran through";
                break;
            }
        }
        return n;
    }
};

} // namespace

// Each step fails the next write or sync: the command either completes or
// raises the engine's error, and afterwards the table holds all of its rows or
// none of them and passes the integrity check.
TEST_F(FaultTest, AFailedWriteLeavesEachCommandAllOrNothing)
{
    createTitles({{1, "Mozart", "Requiem"}});
    QFile f(path("import.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 2; i < 400; ++i)
        f.write(QString("%1,Bach,Cantata %1,False,\n").arg(i).toUtf8());
    f.close();

    const QStringList before = titles();
    openTable("Titles")->copyTo(path(), "PristineTitles");
    const int n = faultLoop(
        {"Titles"}, [&] { openTable("Titles")->importText(path("import.txt"), TextFormat()); },
        [&](bool done) {
            const int rows = int(titles().size());
            EXPECT_TRUE(rows == before.size() || (done && rows == 399)) << rows;
        });
    EXPECT_GT(n, 3);   // the import did write and sync through the injector
}

// The same for a post, a delete, a query's result saved as a table and a
// transaction that changes two tables: each is whole or absent afterwards.
TEST_F(FaultTest, AFailedWriteLeavesPostDeleteSaveAndCommitAllOrNothing)
{
    // Plain tables: the cipher changes what is written, not when, and the loop
    // stays quick without a key derivation for each restored table.
    session.removeAllPasswords();
    createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
    createParts({{1, "Violin"}, {2, "Oboe"}});
    for (const QString t : {"Titles", "Parts"})
        openTable(t)->copyTo(path(), "Pristine" + t);
    auto firstTitle = [&] { return openTable("Titles", "ReferenceNum")->fieldByName("Title").asString(); };
    auto firstCopies = [&] { return openTable("Parts")->fieldByName("NumOfCopies").asString(); };
    auto editFirst = [](Table& t, const QString& field, const QVariant& value) {
        t.edit();
        t.fieldByName(field).setValue(value);
        t.post();
    };

    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void(bool done)> check;
    } cases[] = {
        {"post",
         [&] {
             auto t = openTable("Titles", "ReferenceNum");
             try {
                 editFirst(*t, "Title", "Changed");
             } catch (...) {
                 EXPECT_EQ(t->state(), DataSetState::Edit);   // the edit is kept
                 t->cancel();
                 throw;
             }
         },
         [&](bool done) { EXPECT_EQ(firstTitle(), done ? "Changed" : "Requiem"); }},
        {"delete", [&] { openTable("Titles", "ReferenceNum")->deleteRecord(); },
         [&](bool done) { EXPECT_EQ(titles(), done ? QStringList{"Mass"} : QStringList({"Requiem", "Mass"})); }},
        {"save as table",
         [&] {
             QFile::remove(path("Saved.dat"));
             Query q;
             q.setDatabase(database.get());
             q.setSql({"select * from Titles"});
             q.open();
             q.saveAsTable(path(), "Saved");
         },
         [&](bool done) {
             EXPECT_EQ(database->tableExists("Saved"), done);
             if (done)
                 EXPECT_EQ(column(*openTable("Saved"), "Title"), QStringList({"Requiem", "Mass"}));
         }},
        {"transaction",
         [&] {
             Transaction tx(*database, {"Titles", "Parts"});
             editFirst(*openTable("Titles", "ReferenceNum"), "Title", "Changed");
             editFirst(*openTable("Parts"), "NumOfCopies", 9);
             tx.commit();
         },
         [&](bool done) {
             EXPECT_EQ(firstTitle(), done ? "Changed" : "Requiem");
             EXPECT_EQ(firstCopies(), done ? "9" : "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(faultLoop({"Titles", "Parts"}, c.command, c.check), 2);
    }
}

// A disk error at the removal of a commit's super-journal, the commit point of
// a transaction over several tables: before the file goes nothing is saved and
// the commit says so; after it went every row is stored and the commit
// returns; where the folder cannot be read to tell, it says the changes may
// have been saved.
TEST_F(FaultTest, ADiskErrorAtTheCommitPointIsReportedAsWhatHappened)
{
    session.removeAllPasswords();
    createTitles({{1, "Mozart", "Requiem"}});
    createParts({{1, "Violin"}});
    using At = FaultInjector::AtCommitPoint;
    struct Case {
        const char* name;
        At at;
        const char* says;   // the start of the error; none: committed
        bool saved;
    } cases[] = {
        {"before the removal", At::Before, "The changes were not saved: ", false},
        {"after the removal", At::After, nullptr, true},
        {"after it, the folder unreadable", At::AfterUnreadable,
         "The changes may have been saved: check before entering them again (", true},
    };
    int ref = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++ref;
        QString error;
        try {
            Transaction tx(*database, {"Titles", "Parts"});
            database->execSql(QString("INSERT INTO Titles (ReferenceNum, Title) VALUES (%1, 'New')").arg(ref));
            database->execSql(QString("INSERT INTO Parts (ReferenceNum, Part) VALUES (%1, 'Oboe')").arg(ref));
            FaultInjector::atCommitPoint = c.at;
            tx.commit();
        } catch (const Error& e) {
            error = e.message();
        }
        EXPECT_EQ(FaultInjector::atCommitPoint, At::None);   // the commit removed a super-journal
        FaultInjector::unreadable = false;
        if (c.says)
            EXPECT_TRUE(error.startsWith(c.says)) << error.toStdString();
        else
            EXPECT_EQ(error, "");
        const QString stored = QString("SELECT count(*) FROM %1 WHERE ReferenceNum = %2");
        for (const QString table : {"Titles", "Parts"})
            EXPECT_EQ(sq::scalar(database->handle(), stored.arg(table).arg(ref)).toInt(), c.saved ? 1 : 0)
                << table.toStdString();
    }
}
