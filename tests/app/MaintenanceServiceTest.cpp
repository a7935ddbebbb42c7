#include "app/AppFixture.h"
#include "app/MaintenanceService.h"
#include "dbengine/Database.h"

#include <algorithm>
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
    for (const QString& name : {QString("ASCIIData/Borrowers.txt"), QString("TamblorHelp.hlp")}) {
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

    // A second back-up replaces the archive.
    QFile::remove(databases() + "/ASCIIData/Borrowers.txt");
    service().backUp(databases(), archive());
    const QList<Entry> again = zipEntries(archive());
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](const Entry& e) { return e.name.endsWith(".txt"); }));
}

TEST_F(MaintenanceServiceTest, BackUpThatFailsThrowsAndReconnectsTheLibrary)
{
    dmTamblorMain->tbBorrowers->open();
    EXPECT_THROW(service().backUp(databases(), tmp.filePath("no/such/folder/backup.zip")), std::exception);
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());
    // The disconnection closed the library's tables; the windows open them again.
    EXPECT_FALSE(dmTamblorMain->tbBorrowers->isActive());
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
