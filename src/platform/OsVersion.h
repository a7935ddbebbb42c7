#pragma once

#include <QString>

namespace platform {

enum class PlatformFamily { Win9x, WinNT, Other };

// What the system's version query answers.
struct OsVersionInfo {
    bool ok = false;                   // the query succeeded
    PlatformFamily family = PlatformFamily::Other;
    int major = 0;
    int minor = 0;
    QString servicePack;               // the service-pack text
};

// The running system's answer; on this platform the family is Other.
OsVersionInfo queryOsVersion();

// Windows-version code: 0 other/unknown, 1 95, 2 98, 3 98 SE, 4 NT 4 or earlier,
// 5 ME, 6 2000, 7 XP.
quint8 classifyOsVersion(const OsVersionInfo& info);

} // namespace platform
