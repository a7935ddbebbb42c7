#include "app/AppFixture.h"
#include "app/StartupHelpers.h"
#include "catalogue/TfrmPartsQuickEntry.h"
#include "common/ChildProcess.h"
#include "dbengine/Error.h"
#include "dbengine/Table.h"

#include <QComboBox>
#include <QThread>
#include <iostream>
#include <sqlite3.h>

namespace {

class StartupTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QDir(platform::mapWindowsPath("c:\\temp")).removeRecursively();
        QApplication::setApplicationName({});
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString source() const { return programFolder + "/DLLs/midas.dll"; }
    static QString winnt() { return platform::mapWindowsPath("C:\\WINNT\\system32\\midas.dll"); }
    static QString windows() { return platform::mapWindowsPath("c:\\windows\\system\\midas.dll"); }
};

TEST_F(StartupTest, MakesTempFolderCreatesModulesAndLogsIn)
{
    // The log-in runs while the main window is created, after everything before it.
    script.answerDialog([](QDialog& d) {
        EXPECT_TRUE(QFileInfo(platform::mapWindowsPath("c:\\temp")).isDir());
        EXPECT_EQ(QApplication::applicationDisplayName(), "Tamblor Folvane");
        EXPECT_NE(dmTamblorMain, nullptr);
        EXPECT_NE(dmSecurity, nullptr);
        EXPECT_EQ(frmMain, nullptr);
        auto& form = dynamic_cast<TfrmCustomLogin&>(d);
        form.edUserID->setText("admin");
        form.edPassword->setText(AdminPassword);
        form.OKBtn->click();
        return form.result();
    });
    int exitCode = -1;
    ASSERT_TRUE(TamblorProgram::start(exitCode));
    EXPECT_TRUE(QFileInfo(platform::mapWindowsPath("c:\\temp")).isDir());
    // No system folder on this machine: nothing copied, nothing said.
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(winnt()));
    ASSERT_NE(dmTamblorMain, nullptr);
    ASSERT_NE(dmSecurity, nullptr);
    ASSERT_NE(frmMain, nullptr);
    EXPECT_EQ(frmMain->CurrentUserName, "admin");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Tamblor Folvane");
    EXPECT_EQ(&workingSession(), static_cast<WorkingSession*>(frmMain));
    // The quick entry is made hidden, its publisher list already read.
    ASSERT_NE(frmPartsQuickEntry, nullptr);
    EXPECT_FALSE(frmPartsQuickEntry->isVisible());
    EXPECT_TRUE(dmTamblorMain->tblkPublisher->isActive());
    EXPECT_EQ(frmPartsQuickEntry->cbPublishers->count(), dmTamblorMain->tblkPublisher->recordCount());
}

TEST_F(StartupTest, SupportLibraryIsCopiedOnlyWhereMissing)
{
    writeFile(source(), "shipped");
    writeFile(winnt(), "already there");
    QDir().mkpath(QFileInfo(windows()).path());
    answerLogin("admin", AdminPassword);
    int exitCode = -1;
    ASSERT_TRUE(TamblorProgram::start(exitCode));
    EXPECT_EQ(readFile(winnt()), "already there");
    EXPECT_EQ(readFile(windows()), "shipped");
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(StartupTest, MissingSupportLibraryIsReportedAndStartUpGoesOn)
{
    QDir().mkpath(QFileInfo(windows()).path());
    answerLogin("admin", AdminPassword);
    int exitCode = -1;
    ASSERT_TRUE(TamblorProgram::start(exitCode));
    ASSERT_GE(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].text, "File " + QDir::toNativeSeparators(source()) + " not found");
    EXPECT_EQ(script.shown()[1].kind, platform::ScriptedDialogs::Shown::Dialog);  // then the log-in
    EXPECT_FALSE(QFileInfo::exists(windows()));
    EXPECT_NE(frmMain, nullptr);
}

TEST_F(StartupTest, TempFolderThatCannotBeMadeEndsTheProgram)
{
    // The Windows root is a file, so no folder can be made under it.
    platform::setWindowsRoot(tmp.filePath("drives-file"));
    writeFile(tmp.filePath("drives-file"), "x");
    int exitCode = 0;
    EXPECT_FALSE(TamblorProgram::start(exitCode));
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(script.messages(), QStringList{"Cannot create directory c:\\temp"});
    EXPECT_EQ(dmTamblorMain, nullptr);
    EXPECT_EQ(frmMain, nullptr);
}

TEST_F(StartupTest, MissingSettingsFileEndsTheProgramBeforeTheLogin)
{
    ASSERT_TRUE(QFile::remove(programFolder + "/Tamblor.INI"));
    answerLogin("admin", AdminPassword);
    int exitCode = 0;
    EXPECT_FALSE(TamblorProgram::start(exitCode));
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(script.messages(), QStringList{"Unable to locate INI file.  Please contact your system administrator."});
    for (const auto& s : script.shown()) EXPECT_NE(s.kind, platform::ScriptedDialogs::Shown::Dialog);
    EXPECT_EQ(dmTamblorMain, nullptr);
    EXPECT_EQ(dmSecurity, nullptr);
    EXPECT_EQ(frmMain, nullptr);
}

TEST_F(StartupTest, CancelledLoginEndsTheProgramQuietly)
{
    answerCancel();
    int exitCode = -1;
    EXPECT_FALSE(TamblorProgram::start(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(dmSecurity, nullptr);
}

// The hidden quick entry reads the publisher list right after the log-in. A list
// that cannot be read is shown, the quick entry is made without publishers, and
// start-up goes on to a main window that offers Repair Tables.
class UnreadablePublisherListTest : public StartupTest, public testing::WithParamInterface<const char*> {};

// Run only as the child of the test below: holds the publisher list of the library in
// TAMBLOR_LIBRARY_FOLDER busy, as another workstation in the middle of a commit does.
TEST_F(StartupTest, DISABLED_HoldPublishersBusy)
{
    platform::setProgramFilePath(qEnvironmentVariable("TAMBLOR_LIBRARY_FOLDER") + "/Tamblor");
    db::Database& library = *openModule().dbTamblorMain;
    library.ensureAttached("lkPublisher");
    ASSERT_EQ(sqlite3_exec(library.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::cout << "BUSY" << std::endl;
    QThread::sleep(60);
}

TEST_P(UnreadablePublisherListTest, IsShownAndStartUpGoesOn)
{
    const QString file = programFolder + "/Databases/lkPublisher.dat";
    const QString how = GetParam();
    std::unique_ptr<QProcess> holder;
    if (how == "missing") {
        ASSERT_TRUE(QFile::remove(file));
    } else if (how == "damaged") {
        writeFile(file, QByteArray(4096, 'x'));
    } else {
        holder = startChildTest("StartupTest.DISABLED_HoldPublishersBusy", {{"TAMBLOR_LIBRARY_FOLDER", programFolder}},
                                "BUSY");
    }
    answerLogin("admin", AdminPassword);
    int exitCode = -1;
    ASSERT_TRUE(TamblorProgram::start(exitCode));
    ASSERT_NE(frmMain, nullptr);
    EXPECT_EQ(frmMain->CurrentUserName, "admin");
    ASSERT_NE(frmPartsQuickEntry, nullptr);
    EXPECT_EQ(frmPartsQuickEntry->cbPublishers->count(), 0);
    // What was shown is the engine's own failure to read the list.
    ASSERT_EQ(script.messages().size(), 1);
    try {
        dmTamblorMain->tblkPublisher->open();
        ADD_FAILURE() << "the publisher list opens";
    } catch (const db::Error& e) {
        EXPECT_EQ(script.messages()[0], QString::fromUtf8(e.what()));
    }
    if (holder) {
        holder->kill();
        holder->waitForFinished();
    }
    EXPECT_TRUE(frmMain->RepairTables1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(StartupTest, UnreadablePublisherListTest, testing::Values("missing", "damaged", "locked"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(StartupTest, CopyFileByStreamReplacesTheTargetOrReportsTheMissingSource)
{
    const QString target = tmp.filePath("target/midas.dll");
    writeFile(target, "old content that is longer");
    CopyFileByStream(tmp.filePath("absent.dll"), target);
    EXPECT_EQ(script.lastMessage(), "File " + QDir::toNativeSeparators(tmp.filePath("absent.dll")) + " not found");
    EXPECT_EQ(readFile(target), "old content that is longer");

    writeFile(source(), "new");
    CopyFileByStream(source(), target);
    EXPECT_EQ(readFile(target), "new");

    // A destination that cannot be created is a failure of its own, not a message.
    EXPECT_THROW(CopyFileByStream(source(), tmp.filePath("no/such/folder/midas.dll")), std::runtime_error);
}

} // namespace
