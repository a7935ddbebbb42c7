#include "reportengine/ScreenDevice.h"

#include "platform/Dialogs.h"
#include "reportengine/PreviewWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace rpt {

void ScreenDevice::render(const PageDocument& document, const QString&)
{
    PreviewWindow window(document);
    // Sized to the screen as well: a desktop without a window manager ignores the
    // maximised state and would show the pages in a small default window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    platform::dialogs().execDialog(window);
}

} // namespace rpt
