#include "app/AppFixture.h"
#include "app/StartupHelpers.h"
#include "catalogue/TfrmPartsQuickEntry.h"

#include <QComboBox>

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
