#include "platform/OsVersion.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(OsVersionTest, ClassifiesWindowsVersions)
{
    const struct {
        bool ok;
        PlatformFamily family;
        int major;
        int minor;
        const char* servicePack;
        int code;
    } cases[] = {
        {true, PlatformFamily::Win9x, 4, 0, "", 1},          // 95
        {true, PlatformFamily::Win9x, 4, 10, "", 2},         // 98
        {true, PlatformFamily::Win9x, 4, 10, " B ", 2},
        {true, PlatformFamily::Win9x, 4, 10, "A", 2},        // "A" must be the second character
        {true, PlatformFamily::Win9x, 4, 10, " A ", 3},      // 98 SE
        {true, PlatformFamily::Win9x, 4, 10, " a ", 2},
        {true, PlatformFamily::Win9x, 4, 90, "", 5},         // ME
        {true, PlatformFamily::Win9x, 4, 20, "", 0},
        {true, PlatformFamily::Win9x, 5, 0, "", 0},
        {true, PlatformFamily::WinNT, 3, 51, "", 4},         // NT 4 or earlier
        {true, PlatformFamily::WinNT, 4, 0, "Service Pack 6", 4},
        {true, PlatformFamily::WinNT, 5, 0, "", 6},          // 2000
        {true, PlatformFamily::WinNT, 5, 1, "Service Pack 2", 7}, // XP
        {true, PlatformFamily::WinNT, 5, 2, "", 0},          // newer than the table
        {true, PlatformFamily::WinNT, 6, 0, "", 0},
        {true, PlatformFamily::Other, 5, 1, "", 0},
        {false, PlatformFamily::WinNT, 5, 1, "", 0},         // the query failed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.family) << " " << c.major << "." << c.minor << " '" << c.servicePack << "'");
        OsVersionInfo info;
        info.ok = c.ok;
        info.family = c.family;
        info.major = c.major;
        info.minor = c.minor;
        info.servicePack = c.servicePack;
        EXPECT_EQ(classifyOsVersion(info), c.code);
    }
}

TEST(OsVersionTest, ThisPlatformIsAnotherPlatform)
{
    const OsVersionInfo info = queryOsVersion();
    EXPECT_EQ(info.family, PlatformFamily::Other);
    EXPECT_EQ(classifyOsVersion(info), 0);
}
