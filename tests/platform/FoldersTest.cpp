#include "platform/Folders.h"

#include "common/TempDir.h"

#include <QDir>

using namespace platform;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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

TEST_F(FoldersTest, DocumentsFolderIsAnExistingFolderOrEmpty)
{
    const QString docs = documentsFolder();
    if (!docs.isEmpty()) {
        EXPECT_TRUE(QDir(docs).exists());
        EXPECT_FALSE(docs.endsWith('/'));
    }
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
