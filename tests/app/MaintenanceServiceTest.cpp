#include "app/AppFixture.h"
#include "app/MaintenanceService.h"
#include "common/ChildProcess.h"
#include "dbengine/FaultVfs.h"
#include "data/LibrarySettings.h"
#include "platform/IniFile.h"
#include "security/SecurityManager.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Table.h"
#include "dbengine/Transaction.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <zip.h>

namespace {

// The maintenance commands called directly, without a main window or a log-in.
class MaintenanceServiceTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addUsers({{"ben", "Ben Bass", "Bass-1", true, {"Clerical"}, {}},
                  {"nameless", "", "Name-1", true, {"Clerical"}, {}}});
        createModules();
        dmSecurity->openTables();
        loggedInToday("admin");
    }

    void loggedInToday(const QString& user) { markLoggedIn(*dmSecurity, user, QDate::currentDate(), QTime(0, 0, 1)); }

    MaintenanceService service() { return MaintenanceService(*dmTamblorMain, *dmSecurity); }
    QString databases() const { return programFolder + "/Databases"; }
    QString archive() const { return tmp.filePath("backup.zip"); }

    struct Entry {
        QString name;
        int method;
    };
    // Writes every entry of the archive `file` below `folder`.
    static void unzip(const QString& file, const QString& folder)
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
        ASSERT_TRUE(z) << error;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
            QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
            zip_file_t* entry = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
            ASSERT_TRUE(entry);
            EXPECT_EQ(zip_fread(entry, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
            zip_fclose(entry);
            const QString target = folder + "/" + QString::fromUtf8(st.name);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        zip_close(z);
    }

    static QList<Entry> zipEntries(const QString& file)
    {
        QList<Entry> entries;
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
        if (!z) return entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
            entries.append({QString::fromUtf8(st.name), st.comp_method});
        }
        zip_close(z);
        return entries;
    }
};

TEST_F(MaintenanceServiceTest, LoggedInUsersAreTodaysSessionsWithoutALogout)
{
    struct Case {
        const char* what;
        std::function<void(db::Table&)> change;
        int count;
        QSet<QString> names;
    };
    const QList<Case> cases{
        {"this user alone", {}, 1, {"Administrator"}},
        {"another user today", [this](db::Table&) { loggedInToday("ben"); }, 2, {"Administrator", "Ben Bass"}},
        {"an account without a full name is named by its user name",
         [this](db::Table&) { loggedInToday("nameless"); }, 3, {"Administrator", "Ben Bass", "nameless"}},
        {"a session of an earlier day",
         [](db::Table&) { markLoggedIn(*dmSecurity, "ben", QDate::currentDate().addDays(-1), QTime(0, 0, 1)); }, 2,
         {"Administrator", "nameless"}},
        {"a session with a logout",
         [](db::Table& users) {
             ASSERT_TRUE(users.locate("UserName", "admin"));
             users.edit();
             users.fieldByName("LastLogoutDateTime").setValue(QDateTime::currentDateTime());
             users.post();
         },
         1, {"nameless"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change) c.change(*dmSecurity->tbSEC_Users);
        const LoggedInUsers users = service().loggedInUsers();
        EXPECT_EQ(users.count, c.count);
        const QStringList names = users.names.split(", ");
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()), c.names);
    }
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(MaintenanceServiceTest, LoggedInUsersKeepsItsQueryAndResultInTheResultsFolder)
{
    service().loggedInUsers();
    EXPECT_TRUE(QFileInfo::exists(resultsPath() + "/whoisloggedin.dat"));
    QFile sql(resultsPath() + "/whoisloggedin.sql");
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(sql.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "select UserName, FullName from SEC_Users");
    EXPECT_EQ(lines[1], " where LastAccess = '" + QDate::currentDate().toString("yyyy-MM-dd") + "'");
    EXPECT_EQ(lines[2], " AND not(LastAccTime = NULL)");
    EXPECT_TRUE(lines[3].startsWith(" AND LastAccTime < '"));
    EXPECT_EQ(lines[4], " AND LastLogoutDateTime = NULL");
}

TEST_F(MaintenanceServiceTest, BackUpAndRepairAreRefusedWhileOthersAreLoggedIn)
{
    loggedInToday("ben");
    dmTamblorMain->tbBorrowers->open();
    const MaintenanceOutcome backUp = service().backUp(databases(), archive());
    const MaintenanceOutcome repair = service().repairTables();
    for (const MaintenanceOutcome& o : {backUp, repair}) {
        EXPECT_TRUE(o.refused);
        EXPECT_EQ(o.users.count, 2);
        EXPECT_TRUE(o.unrepaired.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(archive()));
    // Nothing was closed under the other users.
    EXPECT_TRUE(dmSecurity->tbSEC_Users->isActive());
    EXPECT_TRUE(dmTamblorMain->tbBorrowers->isActive());
}

TEST_F(MaintenanceServiceTest, BackUpArchivesTheDatabaseFolderWithoutHelpFiles)
{
    QDir().mkpath(databases() + "/ASCIIData");
    // The files of an interrupted commit and of one in progress are left out.
    for (const QString& name : {QString("ASCIIData/Borrowers.txt"), QString("TamblorHelp.hlp"),
                                QString(".commit-mj0A1B2C9D3"), QString("Gone.dat-journal")}) {
        QFile f(databases() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,Smith,Anna\n");
    }
    const MaintenanceOutcome outcome = service().backUp(databases(), archive());
    EXPECT_FALSE(outcome.refused);
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());

    QStringList names;
    for (const Entry& e : zipEntries(archive())) {
        names << e.name;
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name.toStdString();
    }
    EXPECT_TRUE(names.contains("ASCIIData/Borrowers.txt"));
    EXPECT_TRUE(names.contains("Security/SEC_Users.dat"));
    EXPECT_TRUE(names.contains("SheetMusicMain.dat"));
    EXPECT_FALSE(names.contains("TamblorHelp.hlp"));
    EXPECT_FALSE(names.contains(".commit-mj0A1B2C9D3"));
    EXPECT_FALSE(names.contains("Gone.dat-journal"));

    // A second back-up replaces the archive.
    QFile::remove(databases() + "/ASCIIData/Borrowers.txt");
    service().backUp(databases(), archive());
    const QList<Entry> again = zipEntries(archive());
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](const Entry& e) { return e.name.endsWith(".txt"); }));
}

// The three tables a new title with its part and first loan changes in one transaction.
const QStringList TitleTables{"SheetMusicMain", "SheetMusicDetail", "SMCheckedOut"};
constexpr int FirstWrittenTitle = 100000;

// The key of the library in `programFolder`, as every workstation reads it.
QString libraryKey(const QString& programFolder)
{
    return settings::tablePassword(platform::IniFile(settings::iniFileNameFor(programFolder + "/Tamblor")));
}

// Each table of `databases` and its security folder with its rows, read with
// `key`, each passing the integrity check.
QMap<QString, int> tableRows(const QString& databases, const QString& key)
{
    db::Session session("Restored");
    session.addPassword(key);
    QMap<QString, int> out;
    for (const QString& folder : {databases, databases + "/Security"}) {
        db::Database tables(session, "dbnRestored");
        tables.setDirectory(folder);
        for (const QString& name : tables.tableNames()) {
            db::Table t;
            t.setDatabase(&tables);
            t.setTableName(name);
            EXPECT_NO_THROW(t.repair(false)) << name.toStdString();
            t.open();
            out.insert(QDir(databases).relativeFilePath(folder) + "/" + name, t.recordCount());
        }
    }
    return out;
}

// Run only as the child of the next test: another workstation entering titles
// with their parts and loans, one transaction each, until it is killed.
class BackUpWriter : public ProgramFolderTest {};

// Title `n` with its part and loan, in one transaction.
void enterTitle(db::Database& library, int n)
{
    db::Transaction tx(library, TitleTables);
    library.execSql(
        QString("INSERT INTO SheetMusicMain (ReferenceNum, Composer, Title) VALUES (%1, 'Writer', 'Title %1')").arg(n));
    library.execSql(
        QString("INSERT INTO SheetMusicDetail (ReferenceNum, Part, NumOfCopies) VALUES (%1, 'Violin', 2)").arg(n));
    library.execSql(
        QString("INSERT INTO SMCheckedOut (ReferenceNum, Part, BorrowerNum) VALUES (%1, 'Violin', 1)").arg(n));
    tx.commit();
}

TEST_F(BackUpWriter, DISABLED_CommitsTitlesWithTheirPartsAndLoans)
{
    const QString programFolder = qEnvironmentVariable("TAMBLOR_WRITER_FOLDER");
    db::Session session("Writer");
    session.addPassword(libraryKey(programFolder));
    db::Database library(session, "dbnWriter");
    library.setDirectory(programFolder + "/Databases");
    library.connect();
    std::cout << "READY" << std::endl;
    for (int n = FirstWrittenTitle;; ++n) {
        try {
            enterTitle(library, n);
        } catch (const ::db::Error& e) {
            std::cout << "ERROR " << e.message().toStdString() << std::endl;
        }
    }
}

// Run only as the child of the README's restore test: another workstation
// enters ten titles, then is killed (SIGKILL) inside the commit of the next
// one, at its Nth sync or file removal (TAMBLOR_KILL_AT).
TEST_F(BackUpWriter, DISABLED_EntersTitlesUntilKilledInsideACommit)
{
    FaultInjector injector;
    FaultInjector::kill = true;
    FaultInjector::skipWrites = true;
    const QString programFolder = qEnvironmentVariable("TAMBLOR_WRITER_FOLDER");
    db::Session session("Writer");
    session.addPassword(libraryKey(programFolder));
    db::Database library(session, "dbnWriter");
    library.setDirectory(programFolder + "/Databases");
    for (int n = FirstWrittenTitle; n < FirstWrittenTitle + 10; ++n)
        enterTitle(library, n);
    FaultInjector::countdown = qEnvironmentVariableIntValue("TAMBLOR_KILL_AT");
    enterTitle(library, FirstWrittenTitle + 10);
    FaultInjector::countdown = 0;
    std::cout << "COMMITTED" << std::endl;
}

// Backed up again and again while another workstation commits: each archive
// restores to tables that pass the integrity check and hold every title of
// the writer with its part and loan, or none of the three, and no journal.
TEST_F(MaintenanceServiceTest, BackUpWhileAnotherWorkstationCommitsIsOneMomentOfTheTables)
{
    auto writer = startChildTest("BackUpWriter.DISABLED_CommitsTitlesWithTheirPartsAndLoans",
                                 {{"TAMBLOR_WRITER_FOLDER", programFolder}}, "READY");
    db::Session restoredSession("Restored");
    restoredSession.addPassword(libraryKey(programFolder));
    int grew = 0;
    qsizetype lastTitles = 0;
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_THROW(service().backUp(databases(), archive()));
        const QString restored = tmp.filePath(QString("restored-%1").arg(round));
        unzip(archive(), restored);
        for (const Entry& e : zipEntries(archive()))
            EXPECT_FALSE(e.name.endsWith("-journal") || e.name.contains(".commit-mj")) << e.name.toStdString();

        tableRows(restored, libraryKey(programFolder));
        db::Database tables(restoredSession, "dbnRestored");
        tables.setDirectory(restored);
        QList<QStringList> written;
        for (const QString& name : TitleTables) {
            db::Query q;
            q.setDatabase(&tables);
            q.setSql({QString("select ReferenceNum from %1 where ReferenceNum >= %2 order by ReferenceNum")
                          .arg(name).arg(FirstWrittenTitle)});
            q.open();
            QStringList refs;
            for (; !q.eof(); q.next()) refs << q.fieldByName("ReferenceNum").asString();
            written << refs;
        }
        EXPECT_EQ(written[0], written[1]);
        EXPECT_EQ(written[0], written[2]);
        grew += written[0].size() > lastTitles;
        lastTitles = written[0].size();
    }
    writer->kill();
    writer->waitForFinished();
    EXPECT_GE(grew, 15);   // the writer went on committing between the back-ups
    EXPECT_FALSE(writer->readAllStandardOutput().contains("ERROR"));
}

namespace {

// The commands of the README's restore steps, in order, for `programFolder`
// and the archive `zipFile`.
QStringList readmeRestoreCommands(const QString& programFolder, const QString& zipFile)
{
    QFile readme(QString(TAMBLOR_SOURCE_DIR) + "/README.md");
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf("To restore a library from an archive");
    const QString steps = text.mid(from, text.indexOf("\n\n", text.indexOf("\n1. ", from)) - from);
    QStringList out;
    static const QRegularExpression code("`([^`]*<program folder>[^`]*)`");
    for (auto it = code.globalMatch(steps); it.hasNext();) {
        QString command = it.next().captured(1);
        command.replace("<program folder>", programFolder).replace("<archive>.zip", zipFile);
        out << command;
    }
    return out;
}

} // namespace

// The README's restore steps, run as written, bring back exactly the archive's
// tables after another workstation wrote more and was killed inside a commit
// over three tables, whatever step of the commit it came to.
TEST_F(MaintenanceServiceTest, TheReadmesRestoreBringsBackTheArchiveWhateverACrashLeft)
{
    ASSERT_NO_THROW(service().backUp(databases(), archive()));
    const QString reference = tmp.filePath("reference");
    unzip(archive(), reference + "/Databases");
    ASSERT_TRUE(QFile::rename(reference + "/Databases/Tamblor.INI", reference + "/Tamblor.INI"));
    const QMap<QString, int> archived = tableRows(reference + "/Databases", libraryKey(reference));
    const QStringList commands = readmeRestoreCommands(programFolder, archive());
    ASSERT_EQ(commands.size(), 3);
    // The program quit.
    dmTamblorMain->dbTamblorMain->disconnect();
    dmSecurity->dbSecurity->disconnect();

    int leftBehind = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        auto writer = startChildTest("BackUpWriter.DISABLED_EntersTitlesUntilKilledInsideACommit",
                                     {{"TAMBLOR_WRITER_FOLDER", programFolder}, {"TAMBLOR_KILL_AT", QString::number(n)}});
        ASSERT_TRUE(writer->waitForFinished(60000));
        const bool killed = writer->exitStatus() == QProcess::CrashExit;
        if (!killed)
            ASSERT_TRUE(writer->readAllStandardOutput().contains("COMMITTED")) << writer->readAllStandardError().data();
        leftBehind += !QDir(databases()).entryList({"*-journal"}, QDir::Files).isEmpty();
        for (const QString& command : commands)
            ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", command}), 0) << command.toStdString();
        EXPECT_EQ(tableRows(programFolder + "/Databases", libraryKey(programFolder)), archived);
        if (!killed)
            break;
        ASSERT_LT(n, 100);
    }
    EXPECT_GT(leftBehind, 2);
}

// A disk error at any write of a back-up (the list of who is logged in, the
// copies of the tables) names the table and the archive, never the working
// files the back-up writes them under for the while.
TEST_F(MaintenanceServiceTest, AFailedBackUpNamesTheTableNeverItsWorkingFiles)
{
    dmSecurity->dbSecurity->disconnect();
    dmTamblorMain->dbTamblorMain->disconnect();
    FaultInjector injector;   // beneath every connection made from here on
    dmSecurity->openTables();
    int failed = 0, copies = 0;
    for (int n : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597}) {
        SCOPED_TRACE(n);
        FaultInjector::faults = 0;
        FaultInjector::countdown = n;
        try {
            service().backUp(databases(), archive());
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            ++failed;
            copies += message.startsWith("Cannot write the back-up archive " + QDir::toNativeSeparators(archive()) +
                                         ": Table ") &&
                      message.endsWith(" could not be copied: database or disk is full");
            for (const char* internal : {"engine_save", ".dat.new", ".backup-", "Table copy"})
                EXPECT_FALSE(message.contains(internal)) << message.toStdString();
        }
        FaultInjector::countdown = 0;
        if (FaultInjector::faults == 0)
            break;
    }
    EXPECT_GT(copies, 0) << failed;
}

TEST_F(MaintenanceServiceTest, BackUpThatFailsNamesTheArchiveAndReconnectsTheLibrary)
{
    const QString native = QDir::toNativeSeparators(tmp.filePath("no/such/folder/backup.zip"));
    struct Case {
        const char* what;
        QString archive;
        QString expected;
    };
    const QList<Case> cases{
        {"a folder that is not there", tmp.filePath("no/such/folder/backup.zip"),
         "Cannot write the back-up archive " + native + ": folder " +
             QDir::toNativeSeparators(tmp.filePath("no/such/folder")) + " cannot be written"},
        {"a table that cannot be read", archive(),
         "Cannot write the back-up archive " + QDir::toNativeSeparators(archive()) + ": Table lkParts, file " +
             QDir::toNativeSeparators(databases() + "/lkParts.dat") +
             ": wrong password or not a table file. Table BorrowerNum opens with the same key: this file is damaged "
             "or is not a table of this folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.archive == archive()) {
            // Another library's table in the place of one of this library.
            QFile::remove(databases() + "/lkParts.dat");
            QFile plain(databases() + "/lkParts.dat");
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write(QByteArray(4096, 'Z'));
        }
        dmTamblorMain->tbBorrowers->open();
        try {
            service().backUp(databases(), c.archive);
            ADD_FAILURE() << "the back-up went through";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.expected.toStdString());
        }
        EXPECT_FALSE(QFileInfo::exists(c.archive));
        EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());
        // The disconnection closed the library's tables; the windows open them again.
        EXPECT_FALSE(dmTamblorMain->tbBorrowers->isActive());
    }
}

// Everything a restore needs is in the archive: unpacked into an empty folder
// on a machine that has nothing else of the library, it opens and logs in.
TEST_F(MaintenanceServiceTest, ABackUpRestoresIntoAnEmptyFolderWithNothingElseAtHand)
{
    service().backUp(databases(), archive());
    const QFileDevice::Permissions anyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(archive()) & anyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive()).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(z);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &system, &attributes);
        EXPECT_EQ(system, ZIP_OPSYS_UNIX);
        EXPECT_EQ(attributes >> 16, 0100600u) << zip_get_name(z, zip_uint64_t(i), 0);
    }
    zip_close(z);

    // The library's machine is gone.
    TamblorProgram::finish();
    ASSERT_TRUE(QFile::remove(programFolder + "/Tamblor.INI"));
    ASSERT_TRUE(QDir(databases()).removeRecursively());
    const QString restored = tmp.filePath("new-machine");
    ASSERT_TRUE(QDir().mkpath(restored));
    // As the README says: the archive into "Databases", its settings file beside the program.
    unzip(archive(), restored + "/Databases");
    ASSERT_TRUE(QFile::rename(restored + "/Databases/Tamblor.INI", restored + "/Tamblor.INI"));
    platform::setProgramFilePath(restored + "/Tamblor");

    createModules();
    ASSERT_TRUE(script.messages().isEmpty()) << script.messages().join("\n").toStdString();
    dmSecurity->openTables();
    const sec::SecurityStores stores{dmSecurity->tbSEC_Users,       dmSecurity->tbSEC_UserAccess,
                                     dmSecurity->tbSEC_Groups,      dmSecurity->tbSEC_GroupAccess,
                                     dmSecurity->tbSEC_GroupMembers, dmSecurity->tbSEC_Permissions};
    sec::SecurityManager manager(stores);
    EXPECT_TRUE(manager.login("ben", "Bass-1"));
    dmTamblorMain->tbBorrowers->open();
    EXPECT_TRUE(dmTamblorMain->tbBorrowers->isActive());
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join("\n").toStdString();
}

TEST_F(MaintenanceServiceTest, RepairReopensSecurityTablesAndLeavesOpenResultTablesAlone)
{
    TdmTamblorMain& m = *dmTamblorMain;
    m.BuildResult(*m.qrySMCheckedOut, {"select * from SMCheckedOut"}, "SMCheckedOutResult");
    m.BuildResult(*m.qryBorrowers, {"select * from Borrowers"}, "BorrowersResult2");
    m.tbBorrowersResult2->open();
    m.tbSMCheckedOutResult->open();
    m.tbSheetMusicMain->open();
    // A security table opened again before its turn (here by the one repaired before it) is in use.
    dmSecurity->tbSEC_GroupAccess->afterOpen = [](db::DataSet&) { dmSecurity->tbSEC_Groups->open(); };

    const MaintenanceOutcome outcome = service().repairTables();
    dmSecurity->tbSEC_GroupAccess->afterOpen = nullptr;
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.unrepaired, (QStringList{"tbSEC_Groups", "tbSMCheckedOutResult", "tbBorrowersResult2"}));
    for (db::Table* t : dmSecurity->tableComponents()) EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();
    EXPECT_FALSE(m.tbSheetMusicMain->isActive());
    EXPECT_TRUE(m.tbSMCheckedOutResult->isActive());
    m.tbSheetMusicMain->open();
    EXPECT_TRUE(m.tbSheetMusicMain->isActive());
    EXPECT_TRUE(script.messages().isEmpty());
}

} // namespace
