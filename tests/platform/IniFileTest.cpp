#include "platform/IniFile.h"

#include "common/TempDir.h"

#include <QFile>

using namespace platform;

namespace {

class IniFileTest : public TempDirTest {
protected:
    IniFile write(const QByteArray& text)
    {
        QFile f(path("TAMBLOR.INI"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return IniFile(f.fileName());
    }
};

} // namespace

TEST_F(IniFileTest, ReadsValuesAsTheProfileReaderReturnsThem)
{
    const IniFile ini = write("; settings of the library\r\n"
                              "[startup]\r\n"
                              "BannerTitle=  St. Cecilia Orchestra  \r\n"
                              "AutoEdit=\r\n"
                              "Quoted=\" spaced \"\r\n"
                              "Single='it''s'\r\n"
                              "Unpaired=\"open\r\n"
                              "  Indented Key  =  yes\r\n"
                              "NoEquals\r\n"
                              ";Commented=1\r\n"
                              "[ Network ]\n"
                              "MyDocAsTemp=true\n"
                              "MyDocAsTemp=FALSE\n"
                              "Path=c:\\temp\\a=b\n"
                              "[Startup]\n"
                              "Later=second section\n");
    EXPECT_TRUE(ini.exists());
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Startup", "BannerTitle", "St. Cecilia Orchestra"}, // blanks trimmed, section name in any case
        {"STARTUP", "autoedit", ""},                         // an empty value is a value, not the default
        {"Startup", "Quoted", " spaced "},                   // one pair of quotes goes, nothing more
        {"Startup", "Single", "it''s"},
        {"Startup", "Unpaired", "\"open"},
        {"Startup", "Indented Key", "yes"},
        {"Startup", "NoEquals", "<default>"},
        {"Startup", ";Commented", "<default>"},
        {"Network", "MyDocAsTemp", "true"},                  // the first of two lines wins
        {"Network", "Path", "c:\\temp\\a=b"},
        {"Startup", "Later", "<default>"},                   // only the first section of a name counts
        {"Network", "Absent", "<default>"},
        {"Missing", "MyDocAsTemp", "<default>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
    }
}

TEST_F(IniFileTest, AbsentFileOrSectionGivesDefaultWithoutTrailingBlanks)
{
    const IniFile missing(path("NOPE.INI"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.readString("Network", "MyDocAsTemp", "TRUE"), "TRUE");
    EXPECT_EQ(missing.readString("Startup", "BannerTitle", " Music Library  "), " Music Library");

    // A file that holds only the Startup section: MyDocAsTemp reads as its default.
    const IniFile startupOnly = write("[Startup]\nBannerTitle=Band\nAutoEdit=no\n");
    EXPECT_EQ(startupOnly.readString("Network", "MyDocAsTemp", "TRUE"), "TRUE");
    EXPECT_EQ(startupOnly.readString("Startup", "AutoEdit", "False"), "no");
}
