#include "common/TempDir.h"
#include "data/LibrarySettings.h"
#include "data/UnitUtilsTamblor.h"
#include "platform/IniFile.h"

#include <QFile>

namespace {

const QString Docs = "/home/user/Documents";
const QString Temp = "/drives/c/temp";

// Codes: 0 other, 1 95, 2 98, 3 98 SE, 4 NT 4, 5 ME, 6 2000, 7 XP.
TEST(LibrarySettingsTest, ResultsFolderFollowsVersionAndSetting)
{
    struct Case {
        quint8 code;
        QString myDocAsTemp;
        QString documents;
        QString expected;
    } cases[] = {
        {7, "TRUE", Docs, Docs},         {6, "TRUE", Docs, Docs},         {4, "TRUE", Docs, Docs},
        {7, "true", Docs, Docs},         {7, "yes", Docs, Temp},          {7, "", Docs, Temp},
        {7, "TRUE", "", Temp},           {0, "TRUE", Docs, Temp},         {1, "TRUE", Docs, Temp},
        {2, "TRUE", Docs, Temp},         {3, "TRUE", Docs, Temp},         {5, "TRUE", Docs, Temp},
        {7, "TRUE", Docs + "/", Docs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("code %1, '%2'").arg(c.code).arg(c.myDocAsTemp).toStdString());
        EXPECT_EQ(settings::chooseResultsPath(c.code, c.myDocAsTemp, c.documents, Temp + "/"), c.expected);
    }
}

TEST(LibrarySettingsTest, NoVersionOfThisPlatformAllowsTheDocumentsFolder)
{
    EXPECT_EQ(GetOSVersion(), 0);
}

class SettingsFileTest : public TempDirTest {
protected:
    platform::IniFile write(const QByteArray& text)
    {
        QFile f(path("Tamblor.INI"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        return platform::IniFile(path("Tamblor.INI"));
    }
};

// The value as the reader returns it, then the program's own comparison, on Windows XP.
TEST_F(SettingsFileTest, MyDocAsTempValuesOnWindowsXp)
{
    struct Case {
        const char* text;
        QString expected;
    } cases[] = {
        {"[Startup]\nBannerTitle=Band\n", Docs},
        {"[Network]\n", Docs},
        {"[Network]\nMyDocAsTemp=true\n", Docs},
        {"[network]\nmydocastemp = TRUE \n", Docs},
        {"[Network]\nMyDocAsTemp=\"TRUE\"\n", Docs},
        {"[Network]\nMyDocAsTemp=yes\n", Temp},
        {"[Network]\nMyDocAsTemp=\n", Temp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const platform::IniFile ini = write(c.text);
        const QString value = ini.readString(settings::NetworkSection, settings::MyDocAsTempKey,
                                             settings::MyDocAsTempDefault);
        EXPECT_EQ(settings::chooseResultsPath(7, value.toUpper(), Docs, Temp), c.expected);
    }
}

TEST_F(SettingsFileTest, AutoEditIsOffOnlyForFalseInAnyCase)
{
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"[Startup]\n", false},           {"[Startup]\nAutoEdit=false\n", false},
        {"[Startup]\nAutoEdit=FALSE\n", false}, {"[Startup]\nAutoEdit=no\n", true},
        {"[Startup]\nAutoEdit=0\n", true},  {"[Startup]\nAutoEdit=\n", true},
        {"[Startup]\nAutoEdit=True\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settings::autoEditMode(write(c.text)), c.expected);
    }
}

TEST_F(SettingsFileTest, BannerTitleAndTablePasswordDefaults)
{
    const platform::IniFile bare = write("[Startup]\n");
    EXPECT_EQ(settings::libraryTitle(bare), "Music Library");
    EXPECT_EQ(settings::tablePassword(bare), settings::builtInTablePassword());
    const platform::IniFile set = write("[Startup]\nBannerTitle=City Band\n[Security]\nTablePassword=abcdefgh\n");
    EXPECT_EQ(settings::libraryTitle(set), "City Band");
    EXPECT_EQ(settings::tablePassword(set), "abcdefgh");
    // Only a file without the key stands for the built-in one: no library was made with an empty key.
    EXPECT_EQ(settings::tablePassword(write("[Security]\nTablePassword=\n")), "");
}

} // namespace
