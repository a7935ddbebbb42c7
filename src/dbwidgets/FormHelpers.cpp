#include "dbwidgets/FormHelpers.h"

#include "platform/Dialogs.h"

#include <QDialog>
#include <QMenu>

namespace dbw {

int execMaximized(QDialog& window)
{
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return platform::dialogs().execDialog(window);
}

void addSharedActions(QMenu* menu, const QList<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

} // namespace dbw
