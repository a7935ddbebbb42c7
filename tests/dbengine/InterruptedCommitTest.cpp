#include "EngineFixture.h"

#include "FaultVfs.h"
#include "common/ChildProcess.h"
#include "dbengine/Query.h"
#include "dbengine/Sqlite.h"
#include "dbengine/Transaction.h"

#include <QProcess>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

using namespace db;

namespace {

const QStringList Tables{"Titles", "Parts", "Copies"};
constexpr int RowsBefore = 40, RowsAfter = 340;

// Commits over several table files on one shared folder, interrupted, then
// read by workstations that reach the folder by another path.
class InterruptedCommitTest : public EngineTest {
public:
    Session otherSession{"OtherWorkstation"};

    void SetUp() override
    {
        EngineTest::SetUp();
        otherSession.addPassword("abcdef");
    }

    // Keyed tables of `rows` rows each in `folder`.
    void createKeyedTables(const QString& folder, int rows = RowsBefore)
    {
        QDir().mkpath(folder);
        Database db(session, "dbnMaker");
        db.setDirectory(folder);
        for (const QString& name : Tables) {
            TableDef def;
            def.name = name;
            def.encrypted = true;
            def.fields = {{"ReferenceNum", FieldType::Integer}, {"Note", FieldType::String, 100}};
            db.createTable(def);
            sq::exec(db.handle(), insertRows(name, 1, rows));
        }
    }

    static QString insertRows(const QString& table, int from, int to)
    {
        return QString("WITH RECURSIVE n(i) AS (SELECT %2 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                       "INSERT INTO %1 (ReferenceNum, Note) SELECT i, printf('%0100d', i) FROM n")
            .arg(table)
            .arg(from)
            .arg(to);
    }

    // The rows of each table as another workstation reads them through `folder`,
    // each table passing the integrity check.
    QList<int> rowCounts(const QString& folder)
    {
        Database db(otherSession, "dbnReader");
        db.setDirectory(folder);
        QList<int> counts;
        for (const QString& name : Tables) {
            counts << int(sq::scalar(db.handle(), "SELECT count(*) FROM " + name).toLongLong());
            Table check;
            check.setDatabase(&db);
            check.setTableName(name);
            EXPECT_NO_THROW(check.repair(false)) << name.toStdString();
        }
        return counts;
    }
};

// A journal that names `superJournal`, as SQLite ends one in a commit over
// several table files: its name, the name's length and checksum, the magic.
QByteArray journalNaming(const QByteArray& superJournal)
{
    const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QByteArray out = magic + QByteArray(504, '\0');
    quint32 sum = 0;
    for (const char c : superJournal)
        sum += quint32(qint32(static_cast<signed char>(c)));
    char word[4];
    qToBigEndian<quint32>(1, word);
    out += QByteArray(word, 4) + superJournal;
    qToBigEndian<quint32>(quint32(superJournal.size()), word);
    out += QByteArray(word, 4);
    qToBigEndian<quint32>(sum, word);
    return out + QByteArray(word, 4) + magic;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps new files out of a folder for its lifetime, as a read-only share or a
// full inode table does. `Immutable`: the immutable flag for root, whom
// permissions do not stop, and permissions for anyone else; `cause` is empty
// where the folder could not be closed so. `FileLayer`: the file layer beneath
// the engine refuses new files as a read-only file system does, on any machine
// (the database connects after it is made).
struct ClosedFolder {
    enum class Way { Immutable, FileLayer };
    QString folder;
    Way way;
    QString cause;
    std::unique_ptr<FaultInjector> injector;
    ClosedFolder(const QString& f, Way w) : folder(f), way(w)
    {
        if (way == Way::FileLayer) {
            injector = std::make_unique<FaultInjector>();
            FaultInjector::refuseNewFiles = true;
            cause = QString::fromLocal8Bit(std::strerror(EROFS));
            return;
        }
        if (::geteuid() == 0)
            QProcess::execute("chattr", {"+i", folder});
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(folder + "/.probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return;
        }
        cause = probe.errorString();
    }
    ~ClosedFolder() { open(); }
    void open()
    {
        if (way == Way::FileLayer)
            FaultInjector::refuseNewFiles = false;
        else if (::geteuid() == 0)
            QProcess::execute("chattr", {"-i", folder});
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

} // namespace

// Run only as the child of the next tests: inserts rows into the three tables
// in one transaction and commits, killed (SIGKILL) at the Nth sync or file
// removal from the beginning of the transaction on. With TAMBLOR_OLDER_NAMES,
// through a connection that names the files by their paths, as the program
// did before its files had names of their own.
TEST_F(InterruptedCommitTest, DISABLED_CommitThreeTablesUntilKilled)
{
    FaultInjector injector;
    FaultInjector::kill = true;
    FaultInjector::skipWrites = true;
    const QString folder = qEnvironmentVariable("TAMBLOR_TXN_FOLDER");
    const int killAt = qEnvironmentVariableIntValue("TAMBLOR_KILL_AT");
    if (qEnvironmentVariableIsSet("TAMBLOR_OLDER_NAMES")) {
        sqlite3* conn = nullptr;
        const QByteArray anchor = QFile::encodeName("file:" + folder + "/.commit?mode=ro");
        ASSERT_EQ(sqlite3_open_v2(anchor.constData(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr),
                  SQLITE_OK);
        for (const QString& name : Tables)
            Database::attachFile(conn, folder + '/' + name + ".dat", name, session.passwords(), false);
        FaultInjector::countdown = killAt;
        sq::exec(conn, "BEGIN");
        for (const QString& name : Tables)
            sq::exec(conn, insertRows(name, RowsBefore + 1, RowsAfter));
        sq::exec(conn, "COMMIT");
    } else {
        Database d(session, "dbnChild");
        d.setDirectory(folder);
        for (const QString& name : Tables)
            d.ensureAttached(name);
        FaultInjector::countdown = killAt;
        Transaction tx(d, Tables);
        for (const QString& name : Tables)
            sq::exec(d.handle(), insertRows(name, RowsBefore + 1, RowsAfter));
        tx.commit();
    }
    FaultInjector::countdown = 0;
    std::cout << "COMMITTED" << std::endl;
}

namespace {

// A fresh `folder` with copies of the tables of `pristine` and the anchor,
// after the child's three-table commit there was killed at step `n` (true) or
// ran through (false).
bool commitKilledAt(const QString& folder, const QString& pristine, int n, bool olderNames = false)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& name : Tables)
        EXPECT_TRUE(QFile::copy(pristine + '/' + name + ".dat", folder + '/' + name + ".dat"));
    EXPECT_TRUE(QFile(folder + "/.commit").open(QIODevice::WriteOnly));
    QMap<QString, QString> env{{"TAMBLOR_TXN_FOLDER", folder}, {"TAMBLOR_KILL_AT", QString::number(n)}};
    if (olderNames)
        env.insert("TAMBLOR_OLDER_NAMES", "1");
    auto child = startChildTest("InterruptedCommitTest.DISABLED_CommitThreeTablesUntilKilled", env);
    EXPECT_TRUE(child->waitForFinished(60000));
    const bool killed = child->exitStatus() == QProcess::CrashExit;
    if (!killed)
        EXPECT_TRUE(child->readAllStandardOutput().contains("COMMITTED")) << child->readAllStandardError().data();
    return killed;
}

// The three-table commit killed at step N = 1, 2, ... until it runs through.
// After each kill the folder is reached by another path (as from another
// workstation's mount point) when `move`, before the first path is used again.
// Opening it there (which clears what commits left) and reading every table
// finds the commit whole or absent, and so does the first path afterwards.
void killEachStep(InterruptedCommitTest& test, const QString& folder, bool olderNames, bool move)
{
    const QString elsewhere = folder + "-moved", pristine = folder + "-pristine";
    test.createKeyedTables(pristine);
    int killedBefore = 0, killedAfter = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(killed = commitKilledAt(folder, pristine, n, olderNames));

        const QString reached = move ? elsewhere : folder;
        if (move)
            ASSERT_TRUE(QDir().rename(folder, elsewhere));
        ageSuperJournals(reached);
        const QList<int> counts = test.rowCounts(reached);
        const bool changed = counts == QList<int>(Tables.size(), RowsAfter);
        EXPECT_TRUE(changed || counts == QList<int>(Tables.size(), RowsBefore))
            << counts[0] << ' ' << counts[1] << ' ' << counts[2];
        if (move)
            ASSERT_TRUE(QDir().rename(elsewhere, folder));
        EXPECT_EQ(test.rowCounts(folder), counts);
        if (!killed) {
            EXPECT_TRUE(changed);
            break;
        }
        ++(changed ? killedAfter : killedBefore);
        ASSERT_LT(n, 100);
    }
    // Killed on both sides of the commit's decisive step.
    EXPECT_GT(killedBefore, 2) << killedAfter;
    EXPECT_GT(killedAfter, 0) << killedBefore;
}

} // namespace

TEST_F(InterruptedCommitTest, ACommitKilledAtEachStepIsWholeOrAbsentThroughAnotherPath)
{
    killEachStep(*this, path("Databases"), false, true);
}

// A commit that an older version of the program left interrupted, its journals
// naming files by the path it took, rolls back or finishes as before.
TEST_F(InterruptedCommitTest, ACommitWithOlderNamesKilledAtEachStepIsWholeOrAbsent)
{
    killEachStep(*this, path("Databases"), true, false);
}

// Reached by another path, a commit that an older version left interrupted is
// refused, naming the path that finishes it; opened once through that path it
// is whole or absent, through every path.
TEST_F(InterruptedCommitTest, ACommitWithOlderNamesIsFinishedThroughItsOwnPathFirst)
{
    const QString folder = path("Databases"), elsewhere = folder + "-moved", pristine = folder + "-pristine";
    createKeyedTables(pristine);
    int refused = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(killed = commitKilledAt(folder, pristine, n, true));
        ASSERT_TRUE(QDir().rename(folder, elsewhere));
        ageSuperJournals(elsewhere);
        try {
            Database db(otherSession, "dbnElsewhere");
            db.setDirectory(elsewhere);
            db.connect();
        } catch (const Error& e) {
            ++refused;
            EXPECT_EQ(e.message(), "A commit that an earlier version of the program left unfinished in " + elsewhere +
                                       " is finished only through the path that wrote it, " + folder +
                                       ": open the tables once through that path (or make it lead to this folder), "
                                       "then here");
        }
        ASSERT_TRUE(QDir().rename(elsewhere, folder));
        const QList<int> counts = rowCounts(folder);
        EXPECT_TRUE(counts == QList<int>(Tables.size(), RowsAfter) || counts == QList<int>(Tables.size(), RowsBefore))
            << counts[0] << ' ' << counts[1] << ' ' << counts[2];
        ASSERT_TRUE(QDir().rename(folder, elsewhere));
        EXPECT_EQ(rowCounts(elsewhere), counts);
        ASSERT_TRUE(QDir().rename(elsewhere, folder));
        if (!killed)
            break;
        ASSERT_LT(n, 100);
    }
    EXPECT_GT(refused, 0);
}

// Where the anchor cannot be made at opening (the folder closed to new files
// for a moment) the tables are read as ever; once the folder takes files again,
// a commit over several tables outside the engine's guard is refused, naming
// the anchor and why it is missing, and the guard makes the anchor first, on
// the same connection: a query opened before goes on where it was.
TEST_F(InterruptedCommitTest, ACommitOverSeveralTablesWaitsForTheAnchor)
{
    createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
    createParts({{1, "Violin"}});
    const QString anchor = path(".commit");
    int round = 0;
    for (const auto way : {ClosedFolder::Way::Immutable, ClosedFolder::Way::FileLayer}) {
        SCOPED_TRACE(int(way));
        const QString changed = QString("Changed %1").arg(++round);
        database->disconnect();
        ASSERT_TRUE(QFile::remove(anchor));
        ClosedFolder closed(path(), way);
        if (closed.cause.isEmpty()) {
            std::cout << "the folder cannot be made immutable here: the file layer stands in" << std::endl;
            ASSERT_TRUE(QFile(anchor).open(QIODevice::WriteOnly));
            continue;
        }
        Query before;
        before.setDatabase(database.get());
        before.setSql({"select Title from Titles order by ReferenceNum"});
        before.open();
        EXPECT_EQ(before.fieldByName("Title").asString(), round == 1 ? "Requiem" : "Changed 1");
        closed.open();

        sqlite3* conn = database->handle();
        sq::exec(conn, "BEGIN");
        sq::exec(conn, "UPDATE Titles SET Title = 'Torn'");
        sq::exec(conn, "UPDATE Parts SET NumOfCopies = 7");
        try {
            sq::exec(conn, "COMMIT");
            ADD_FAILURE() << "committed without the anchor";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QDir::toNativeSeparators(QFileInfo(anchor).absoluteFilePath()) +
                                       " could not be made (" + closed.cause +
                                       "), and without it changes to several tables are not saved together");
        }
        EXPECT_FALSE(QFile::exists(anchor));
        EXPECT_EQ(column(*openTable("Parts"), "NumOfCopies"), QStringList({round == 1 ? "" : "7"}));

        {
            Transaction tx(*database, {"Titles", "Parts"});
            EXPECT_TRUE(QFileInfo(anchor).isFile());
            database->execSql("UPDATE Titles SET Title = '" + changed + "' WHERE ReferenceNum = 1");
            database->execSql("UPDATE Parts SET NumOfCopies = 7");
            tx.commit();
        }
        before.next();
        EXPECT_EQ(before.fieldByName("Title").asString(), "Mass");
        EXPECT_EQ(before.recordCount(), 2);   // counted again in its result
        EXPECT_EQ(column(*openTable("Titles"), "Title"), QStringList({changed, "Mass"}));
        EXPECT_EQ(column(*openTable("Parts"), "NumOfCopies"), QStringList({"7"}));
    }
}

// What killed commits leave and no journal needs goes at the next opening; a
// journal that may still roll back keeps its super-journal in either form of
// its name (the shared one, or the folder's path as older versions wrote it),
// and so does one that a journal names or that was written moments ago.
TEST_F(InterruptedCommitTest, TheNextOpeningRemovesWhatNoJournalNeeds)
{
    createTitles({{1, "Mozart", "Requiem"}});
    createParts({{1, "Violin"}});
    database->disconnect();
    const QByteArray here = "/:library-folder:/", older = QFile::encodeName(path());
    struct Leftover {
        const char* file;
        QByteArray bytes;
        bool stays;
        bool fresh = false;   // a super-journal just written, its journals not yet made or named
    } leftovers[] = {
        {"Titles.dat-journal", {}, false},                                              // killed before its header
        {"Parts.dat-journal", journalNaming(here + ".commit-mjGONE"), false},           // its commit went through
        {".commit-mjSPENT", here + "Titles.dat-journal" + '\0' + here + "Parts.dat-journal" + '\0', false},
        {"Kept.dat-journal", journalNaming(here + ".commit-mjKEPT"), true},             // to roll back
        {".commit-mjKEPT", here + "Kept.dat-journal" + '\0', true},
        {"Older.dat-journal", journalNaming(older + "/.commit-mjOLDER"), true},   // the folder's path, as older ones
        {".commit-mjOLDER", older + "/Older.dat-journal" + '\0', true},
        {"Named.dat-journal", journalNaming(here + ".commit-mjNAMED"), true},           // named, though it lists none
        {".commit-mjNAMED", {}, true},
        {".commit-mjFRESH", here + "Coming.dat-journal" + '\0', true, true},
    };
    QStringList staying;
    for (const Leftover& l : leftovers) {
        writeFile(path(l.file), l.bytes);
        if (l.stays)
            staying << l.file;
    }
    // The tables those journals roll back, written after them (as a commit
    // writes its tables once their journals hold the pages they change).
    for (const QString table : {"Kept.dat", "Older.dat", "Named.dat"}) {
        writeFile(path(table), QByteArray(4096, 'k'));
        QFile file(path(table));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(1), QFileDevice::FileModificationTime));
    }
    ageSuperJournals(path());
    for (const Leftover& l : leftovers)
        if (l.fresh) {
            QFile file(path(l.file));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
        }
    database->connect();
    QStringList left = QDir(path()).entryList({"*-journal", ".commit-mj*"}, QDir::Files | QDir::Hidden);
    left.sort();
    staying.sort();
    EXPECT_EQ(left, staying);
    EXPECT_EQ(column(*openTable("Titles"), "Title"), QStringList({"Requiem"}));
    EXPECT_EQ(column(*openTable("Parts"), "Part"), QStringList({"Violin"}));

    // Settled, the super-journal no journal came to name goes.
    database->disconnect();
    ageSuperJournals(path());
    database->connect();
    EXPECT_FALSE(QFile::exists(path(".commit-mjFRESH")));
    EXPECT_TRUE(QFile::exists(path(".commit-mjNAMED")));
}

// A journal that looks spent (its header not yet written) while another
// connection writes its table is that writer's: the clean-up of a workstation
// opening the folder meanwhile leaves it, and the writer commits as ever.
TEST_F(InterruptedCommitTest, TheCleanUpLeavesTheJournalOfATransactionInProgress)
{
    createTitles({{1, "Mozart", "Requiem"}});
    Database writer(session, "dbnWriter");
    writer.setDirectory(path());
    sq::exec(writer.handle(), "BEGIN");
    sq::exec(writer.handle(), "UPDATE Titles SET Title = 'Written'");
    const QString journal = path("Titles.dat-journal");
    ASSERT_TRUE(QFile::exists(journal));
    database->disconnect();
    database->connect();
    EXPECT_TRUE(QFile::exists(journal));
    sq::exec(writer.handle(), "COMMIT");
    EXPECT_EQ(column(*openTable("Titles"), "Title"), QStringList({"Written"}));
}

// A back-up unpacked over a folder where a crash left a commit over several
// tables half done (the README's steps before they unpacked into an empty
// folder): the table files keep the time they had when backed up, earlier than
// the crash's journals. Opening the folder reads the backed-up tables exactly,
// whole, at every step the crash may have come; the journals are set aside.
TEST_F(InterruptedCommitTest, ABackUpUnpackedOverACrashIsReadAsBackedUp)
{
    constexpr int RowsBackedUp = 20;
    const QString folder = path("Databases"), pristine = folder + "-pristine", backup = folder + "-backup";
    createKeyedTables(pristine);
    createKeyedTables(backup, RowsBackedUp);
    const QDateTime backedUp = QDateTime::currentDateTime().addSecs(-3600);
    int setAside = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(killed = commitKilledAt(folder, pristine, n));
        // As unzip puts each file in place: a new file, with the time it had.
        for (const QString& name : Tables) {
            const QString table = folder + '/' + name + ".dat";
            ASSERT_TRUE(QFile::remove(table));
            ASSERT_TRUE(QFile::copy(backup + '/' + name + ".dat", table));
            QFile file(table);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(backedUp, QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(rowCounts(folder), QList<int>(Tables.size(), RowsBackedUp));
        setAside += int(QDir(folder).entryList({"*-journal.set-aside-*"}, QDir::Files).size());
        if (!killed)
            break;
        ASSERT_LT(n, 100);
    }
    EXPECT_GT(setAside, 2);
}
