#include "platform/OsVersion.h"

namespace platform {

OsVersionInfo queryOsVersion()
{
    // The query itself works here; it just names no Windows family.
    OsVersionInfo info;
    info.ok = true;
    info.family = PlatformFamily::Other;
    return info;
}

quint8 classifyOsVersion(const OsVersionInfo& info)
{
    if (!info.ok)
        return 0;
    switch (info.family) {
    case PlatformFamily::Win9x:
        if (info.major == 4 && info.minor == 0)
            return 1;
        if (info.major == 4 && info.minor == 10)
            return info.servicePack.size() >= 2 && info.servicePack[1] == QLatin1Char('A') ? 3 : 2;
        if (info.major == 4 && info.minor == 90)
            return 5;
        return 0;
    case PlatformFamily::WinNT:
        if (info.major <= 4)
            return 4;
        if (info.major == 5 && info.minor == 0)
            return 6;
        if (info.major == 5 && info.minor == 1)
            return 7;
        return 0;
    case PlatformFamily::Other:
        break;
    }
    return 0;
}

} // namespace platform
