#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
std::optional<ScreenMetrics>& installed()
{
    static std::optional<ScreenMetrics> metrics;
    return metrics;
}
} // namespace

ScreenMetrics screenMetrics()
{
    if (installed()) return *installed();
    ScreenMetrics m;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return m;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m.maximized = screen->availableGeometry().size();
        m.resolution = screen->geometry().size();
        m.pixelsPerInch = qRound(screen->logicalDotsPerInch());
    }
    return m;
}

ScopedScreenMetrics::ScopedScreenMetrics(const ScreenMetrics& metrics) : previous(installed())
{
    installed() = metrics;
}

ScopedScreenMetrics::~ScopedScreenMetrics() { installed() = previous; }

} // namespace platform
