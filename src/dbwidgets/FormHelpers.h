#pragma once

#include <QList>

class QAction;
class QDialog;
class QDialogButtonBox;
class QMenu;

namespace dbw {

// Shows a working window maximised and modal (through the dialog seam) and
// returns its result.
int execMaximized(QDialog& window);

// Puts actions that belong to another window (the main window's Edit and Help
// actions) into a window's menu; a null entry adds a separator. The actions stay
// owned by their window, so their captions, shortcuts and enabling are shared.
void addSharedActions(QMenu* menu, const QList<QAction*>& actions);

// OK and Cancel for a dialog, named "btnOK" and "btnCancel", closing it with accept and reject.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

} // namespace dbw
