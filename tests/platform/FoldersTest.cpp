#include "platform/Folders.h"

#include "common/ScopedEnv.h"
#include "common/TempDir.h"

#include <QDir>
#include <QFile>

using namespace platform;

namespace {

class FoldersTest : public TempDirTest {
protected:
    void TearDown() override
    {
        setWindowsRoot({});
        setProgramFilePath({});
        setShellOpenHandler({});
        qunsetenv("TAMBLOR_WINDOWS_ROOT");
    }
};

} // namespace

TEST_F(FoldersTest, WindowsPathsMapUnderTheRoot)
{
    setWindowsRoot(path("drives") + "/");
    const QString root = path("drives");
    EXPECT_EQ(windowsRoot(), root);
    const struct {
        const char* windows;
        QString mapped;
    } cases[] = {
        {"c:\\temp", root + "/c/temp"},
        {"C:\\WINNT\\system32\\", root + "/c/WINNT/system32/"},
        {"C:\\windows\\system\\", root + "/c/windows/system/"},
        {"c:\\temp\\rptListing.pdf", root + "/c/temp/rptListing.pdf"},
        {"D:\\Music Library\\Databases", root + "/d/Music Library/Databases"},
        {"c:", root + "/c"},
        {"c:temp", root + "/c/temp"},
        {"Help\\TamblorHelp.hlp", "Help/TamblorHelp.hlp"},
        {"/home/ann/Documents", "/home/ann/Documents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(mapWindowsPath(c.windows), c.mapped);
    }
}

TEST_F(FoldersTest, RootComesFromOverrideThenEnvironmentThenDefault)
{
    setWindowsRoot({});
    qunsetenv("TAMBLOR_WINDOWS_ROOT");
    if (!qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        EXPECT_EQ(windowsRoot(), QDir::homePath() + "/.local/share/TamblorFolvane/drives");

    qputenv("TAMBLOR_WINDOWS_ROOT", path("env/").toUtf8());
    EXPECT_EQ(windowsRoot(), path("env"));
    EXPECT_EQ(mapWindowsPath("c:\\temp"), path("env") + "/c/temp");

    setWindowsRoot(path("set"));
    EXPECT_EQ(windowsRoot(), path("set"));
}

TEST_F(FoldersTest, ProgramFolderEndsInSeparator)
{
    EXPECT_TRUE(programFolder().endsWith('/'));
    setProgramFilePath(path("bin/TamblorFolvane"));
    EXPECT_EQ(programFilePath(), path("bin/TamblorFolvane"));
    EXPECT_EQ(programFolder(), path("bin") + "/");
}

// Under a home folder of the test's own: without a documents folder, with one, and
// with a file of that name, named by the desktop's user folders or by default.
TEST_F(FoldersTest, DocumentsFolderIsAnExistingFolderOrEmpty)
{
    const QString home = path("home");
    QDir().mkpath(home + "/.config");
    const ScopedEnv homeSet("HOME", QFile::encodeName(home));
    const ScopedEnv configSet("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));

    EXPECT_EQ(documentsFolder(), QString());
    QFile(home + "/Documents").open(QIODevice::WriteOnly);
    EXPECT_EQ(documentsFolder(), QString());   // a file is no folder
    QFile::remove(home + "/Documents");
    QDir().mkpath(home + "/Documents");
    EXPECT_EQ(documentsFolder(), home + "/Documents");

    QFile dirs(home + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n");
    dirs.close();
    EXPECT_EQ(documentsFolder(), QString());   // named, but missing
    QDir().mkpath(home + "/Papers");
    EXPECT_EQ(documentsFolder(), home + "/Papers");
}

TEST_F(FoldersTest, ShellOpenGoesThroughTheHandler)
{
    setWindowsRoot(path());
    QStringList opened;
    setShellOpenHandler([&](const QString& target) {
        opened << target;
        return target.endsWith(".pdf");
    });
    EXPECT_TRUE(shellOpen("c:\\temp\\rptListing.pdf"));
    EXPECT_FALSE(shellOpen("https://example.org/help"));
    EXPECT_EQ(opened, QStringList({path("c/temp/rptListing.pdf"), "https://example.org/help"}));
}
