#include "app/AppFixture.h"
#include "dbengine/Database.h"

#include <algorithm>
#include <zip.h>

namespace {

class MaintenanceTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addUsers({{"ben", "Ben Bass", "Bass-1", true, {"Clerical"}, {}}});
        loginAs("admin", AdminPassword);
        // The log-in happened strictly before any question about it.
        QThread::msleep(5);
        script.clear();
    }

    void benLoggedInAt(const QDate& day)
    {
        TdmSecurity s;
        markLoggedIn(s, "ben", day, QTime(0, 0, 1));
        s.closeTables();
    }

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

TEST_F(MaintenanceTest, WhoIsLoggedInCountsTodaysOpenSessions)
{
    frmMain->Whoisloggedin1->trigger();
    EXPECT_EQ(script.lastMessage(), "There is 1 user logged in.  His/Her name is : Administrator");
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

    benLoggedInAt(QDate::currentDate());
    frmMain->DisplayCurrentUsers();
    EXPECT_EQ(frmMain->CurrentUserCount, 2);
    const QStringList names = frmMain->CurrentUserList.split(", ");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"Administrator", "Ben Bass"}));
    EXPECT_EQ(script.lastMessage(), "There are 2 users logged in.  They are : " + frmMain->CurrentUserList);

    // A session from an earlier day does not count, nor does one with a logout.
    benLoggedInAt(QDate::currentDate().addDays(-1));
    TdmSecurity s;
    s.openTables();
    ASSERT_TRUE(s.tbSEC_Users->locate("UserName", "admin"));
    s.tbSEC_Users->edit();
    s.tbSEC_Users->fieldByName("LastLogoutDateTime").setValue(QDateTime::currentDateTime());
    s.tbSEC_Users->post();
    s.closeTables();
    frmMain->DisplayCurrentUsers();
    EXPECT_EQ(script.lastMessage(), "There are 0 users logged in.  They are : ");
}

TEST_F(MaintenanceTest, BackupAndRepairRefuseWhileOthersAreLoggedIn)
{
    benLoggedInAt(QDate::currentDate());
    frmMain->BackUpTables1->trigger();
    frmMain->RepairTables1->trigger();
    const QString list = frmMain->CurrentUserList;
    EXPECT_EQ(script.messages(),
              (QStringList{"Please make all users exit. There are 2 logged in.  They are : " + list,
                           "Please make all users exit. There are 2 users logged in.  They are : " + list}));
    EXPECT_FALSE(QFileInfo::exists(frmMain->BackupFileName));
    EXPECT_TRUE(dmSecurity->tbSEC_Users->isActive());
}

TEST_F(MaintenanceTest, BackupArchivesTheDatabaseFolderWithoutHelpFiles)
{
    const QString databases = programFolder + "/Databases";
    QDir().mkpath(databases + "/ASCIIData");
    for (const QString& name : {QString("ASCIIData/Borrowers.txt"), QString("TamblorHelp.hlp")}) {
        QFile f(databases + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,Smith,Anna\n");
    }
    frmMain->BackUpTables1->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Back up completed.  Backup file written to " + frmMain->BackupFileName});
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());

    const QList<Entry> entries = zipEntries(frmMain->BackupFileName);
    QStringList names;
    for (const Entry& e : entries) {
        names << e.name;
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name.toStdString();
    }
    EXPECT_TRUE(names.contains("ASCIIData/Borrowers.txt"));
    EXPECT_TRUE(names.contains("Security/SEC_Users.dat"));
    EXPECT_TRUE(names.contains("SheetMusicMain.dat"));
    EXPECT_FALSE(names.contains("TamblorHelp.hlp"));

    // A second back-up of the day replaces the archive.
    QFile::remove(databases + "/ASCIIData/Borrowers.txt");
    frmMain->BackUpTables1->trigger();
    const QList<Entry> again = zipEntries(frmMain->BackupFileName);
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](const Entry& e) { return e.name.endsWith(".txt"); }));
}

TEST_F(MaintenanceTest, RepairFollowsComponentOrderAndSkipsAnOpenTable)
{
    QStringList names;
    for (db::Table* t : dmSecurity->tableComponents()) names << t->objectName();
    EXPECT_EQ(names, (QStringList{"tbSEC_GroupAccess", "tbSEC_GroupMembers", "tbSEC_Groups", "tbSEC_Permissions",
                                  "tbSEC_UserAccess", "tbSEC_Users"}));

    frmMain->RepairTables1->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Tables repaired."});
    for (db::Table* t : dmSecurity->tableComponents()) EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();

    // A table opened again before its turn (here by the one repaired before it) is left alone.
    script.clear();
    dmSecurity->tbSEC_GroupAccess->afterOpen = [](db::DataSet&) { dmSecurity->tbSEC_Groups->open(); };
    frmMain->RepairTables1->trigger();
    dmSecurity->tbSEC_GroupAccess->afterOpen = nullptr;
    EXPECT_EQ(script.messages(), (QStringList{"Unable to repair table tbSEC_Groups", "Tables repaired."}));
    EXPECT_EQ(script.shown().first().type, platform::MsgType::Error);
    EXPECT_TRUE(dmSecurity->tbSEC_Users->isActive());
}

TEST_F(MaintenanceTest, RepairClosesTheLibraryAndNamesOpenResultTablesInComponentOrder)
{
    TdmTamblorMain& m = *dmTamblorMain;
    m.BuildResult(*m.qrySMCheckedOut, {"select * from SMCheckedOut"}, "SMCheckedOutResult");
    m.BuildResult(*m.qryBorrowers, {"select * from Borrowers"}, "BorrowersResult2");
    m.tbBorrowersResult2->open();
    m.tbSMCheckedOutResult->open();
    m.tbSheetMusicMain->open();
    frmMain->RepairTables1->trigger();
    EXPECT_EQ(script.messages(), (QStringList{"Unable to repair table tbSMCheckedOutResult",
                                              "Unable to repair table tbBorrowersResult2", "Tables repaired."}));
    // Library tables close with their database and stay closed for the windows to reopen.
    EXPECT_FALSE(m.tbSheetMusicMain->isActive());
    EXPECT_TRUE(m.tbSMCheckedOutResult->isActive());
    m.tbSheetMusicMain->open();
    EXPECT_TRUE(m.tbSheetMusicMain->isActive());
}

TEST_F(MaintenanceTest, BackupThatFailsReconnectsTheLibrary)
{
    frmMain->BackupFileName = tmp.filePath("no/such/folder/backup.zip");
    dmTamblorMain->tbBorrowers->open();
    frmMain->BackUpTables1->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_FALSE(script.lastMessage().startsWith("Back up completed."));
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());
    EXPECT_FALSE(dmTamblorMain->tbBorrowers->isActive());
}

TEST_F(MaintenanceTest, UpdateDatabaseTablesRunsFromTheMenu)
{
    dmTamblorMain->dbTamblorMain->dropTable("lkNationality");
    ASSERT_FALSE(dmTamblorMain->dbTamblorMain->tableExists("lkNationality"));
    frmMain->UpdateDatabaseTables1->trigger();
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->tableExists("lkNationality"));
    EXPECT_TRUE(script.messages().isEmpty());
}

} // namespace
