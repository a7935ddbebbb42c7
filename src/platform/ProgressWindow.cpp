#include "platform/ProgressWindow.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QProgressDialog>

namespace platform {

namespace {

// Paints and timers go on; the user's input waits until the command is over.
void repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

ProgressWindow::ProgressWindow(const QString& objectName, const QString& text, int maximum)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    dialog = std::make_unique<QProgressDialog>();
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(text);
    dialog->setLabelText(text);
    // The window sizes itself to its label and leaves the caption too little room: a title bar
    // would cut a long file name in the middle.
    dialog->setMinimumWidth(captionRoom(text));
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, maximum);
    dialog->setValue(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    repaint();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setValue(int value)
{
    if (!dialog)
        return;
    dialog->setValue(value);
    repaint();
}

} // namespace platform
