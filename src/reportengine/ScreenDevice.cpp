#include "reportengine/ScreenDevice.h"

#include "platform/Dialogs.h"
#include "reportengine/PreviewWindow.h"

namespace rpt {

void ScreenDevice::render(const PageDocument& document, const QString&)
{
    PreviewWindow window(document);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    platform::dialogs().execDialog(window);
}

} // namespace rpt
