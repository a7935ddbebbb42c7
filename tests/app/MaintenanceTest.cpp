#include "app/AppFixture.h"
#include "dbengine/Database.h"
#include "dbengine/Transaction.h"

namespace {

class MaintenanceTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addUsers({{"ben", "Ben Bass", "Bass-1", true, {"Clerical"}, {}}});
        loginAs("admin", AdminPassword);
        // Who is logged in compares log-in times with the time of asking written as
        // a literal, which drops the milliseconds when the seconds are 0: a log-in in
        // the same second would then not count. Date the log-in well before.
        markLoggedIn(*dmSecurity, "admin", QDate::currentDate(), QTime(0, 0, 1));
        script.clear();
    }

    void benLoggedInAt(const QDate& day)
    {
        TdmSecurity s;
        markLoggedIn(s, "ben", day, QTime(0, 0, 1));
        s.closeTables();
    }
};

TEST_F(MaintenanceTest, WhoIsLoggedInNamesTheUsersInOneMessage)
{
    frmMain->Whoisloggedin1->trigger();
    EXPECT_EQ(script.lastMessage(), "There is 1 user logged in.  His/Her name is : Administrator");

    benLoggedInAt(QDate::currentDate());
    frmMain->DisplayCurrentUsers();
    EXPECT_EQ(frmMain->CurrentUserCount, 2);
    const QStringList names = frmMain->CurrentUserList.split(", ");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"Administrator", "Ben Bass"}));
    EXPECT_EQ(script.lastMessage(), "There are 2 users logged in.  They are : " + frmMain->CurrentUserList);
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

TEST_F(MaintenanceTest, BackupSaysWhereItWroteTheArchive)
{
    frmMain->BackUpTables1->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Back up completed.  Backup file written to " + frmMain->BackupFileName});
    EXPECT_TRUE(dmTamblorMain->dbTamblorMain->isConnected());
    EXPECT_TRUE(QFileInfo::exists(frmMain->BackupFileName));
}

TEST_F(MaintenanceTest, RepairNamesEachTableInUseThenSaysItIsDone)
{
    frmMain->RepairTables1->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Tables repaired."});

    script.clear();
    TdmTamblorMain& m = *dmTamblorMain;
    m.BuildResult(*m.qrySMCheckedOut, {"select * from SMCheckedOut"}, "SMCheckedOutResult");
    m.BuildResult(*m.qryBorrowers, {"select * from Borrowers"}, "BorrowersResult2");
    m.tbBorrowersResult2->open();
    m.tbSMCheckedOutResult->open();
    dmSecurity->tbSEC_GroupAccess->afterOpen = [](db::DataSet&) { dmSecurity->tbSEC_Groups->open(); };
    frmMain->RepairTables1->trigger();
    dmSecurity->tbSEC_GroupAccess->afterOpen = nullptr;
    EXPECT_EQ(script.messages(),
              (QStringList{"Unable to repair table tbSEC_Groups", "Unable to repair table tbSMCheckedOutResult",
                           "Unable to repair table tbBorrowersResult2", "Tables repaired."}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script.shown()[i].type, platform::MsgType::Error);
    EXPECT_EQ(script.shown()[3].type, platform::MsgType::Information);
}

// A table in use is told at its turn, before a damaged table further on stops
// the repair; the failure names that table and its file and leaves no journal.
TEST_F(MaintenanceTest, RepairTellsEachTableInUseAtItsTurnAndStopsAtADamagedTable)
{
    db::Database& library = *dmTamblorMain->dbTamblorMain;
    {
        db::Transaction tx(library, {"lkComposer"});
        for (int i = 0; i < 3000; ++i)
            library.execSql(QString("INSERT INTO lkComposer (Composer) VALUES ('Composer %1 of a long name')").arg(i));
        tx.commit();
    }
    // A damaged page that the index rebuild meets after it began to write.
    const QString composer = library.tablePath("lkComposer");
    {
        QFile f(composer);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 16 * 4096);
        f.seek(15 * 4096);
        f.write(QByteArray(200, 'Z'));
    }
    dmSecurity->tbSEC_GroupAccess->afterOpen = [](db::DataSet&) { dmSecurity->tbSEC_Groups->open(); };
    frmMain->RepairTables1->trigger();
    dmSecurity->tbSEC_GroupAccess->afterOpen = nullptr;
    EXPECT_EQ(script.messages(),
              (QStringList{"Unable to repair table tbSEC_Groups",
                           "Table lkComposer, file " + QDir::toNativeSeparators(composer) +
                               ": database disk image is malformed"}));
    const QStringList left = QDir(QFileInfo(composer).absolutePath()).entryList({"*-journal"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(MaintenanceTest, BackupThatFailsShowsTheErrorNamingTheArchive)
{
    frmMain->BackupFileName = tmp.filePath("no/such/folder/backup.zip");
    frmMain->BackUpTables1->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_EQ(script.lastMessage(), "Cannot write the back-up archive " +
                                        QDir::toNativeSeparators(frmMain->BackupFileName) + ": folder " +
                                        QDir::toNativeSeparators(tmp.filePath("no/such/folder")) +
                                        " cannot be written");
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
