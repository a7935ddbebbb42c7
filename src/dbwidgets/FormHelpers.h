#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QRect>
#include <concepts>
#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QDialog;
class QMenu;
class QPushButton;
class QWidget;

namespace db {
class DataSet;
}

// The window kit: the few pieces every window of the program builds itself from.
namespace dbw {

// Wraps a handler for connect(): an exception never leaves a slot (the event loop
// cannot carry it); its message is shown through the dialog seam instead. The
// signal's arguments reach the handler when it takes them.
template <typename Handler>
auto guardedSlot(Handler handler)
{
    return [handler](auto&&... args) -> void
        requires std::invocable<const Handler&, decltype(args)...>
    { platform::guarded([&] { handler(args...); }); };
}

// Sets a child control's name and its place at design coordinates. Windows that
// resize their controls themselves use no Qt layout in their client area, so this
// is where every control gets its geometry.
void placeAt(QWidget* control, const char* name, const QRect& rect);

// Creates a control of type W on `parent`, named `name` (its objectName, the
// component's name in the design) at design coordinates `rect`.
template <typename W>
W* place(QWidget* parent, const char* name, const QRect& rect)
{
    auto* control = new W(parent);
    placeAt(control, name, rect);
    return control;
}

// Creates a working window under the hourglass cursor (a window opens its tables
// when created), shows it maximised and modal through the dialog seam, and frees
// it when it closes. Returns the window's result.
int execMaximized(const std::function<std::unique_ptr<QDialog>()>& create);

// The closing of a window that keeps what the user typed: the control holding the
// focus first takes its typed text (a refused one keeps the window open, the text
// there to mend) and a grid cell being edited is left; then the rows of `dataSets`
// still being edited are saved, in the order given (details before their master),
// each tried even when one before it failed; a row inserted and left untouched is
// dropped. When a save fails, its error is shown and the user is asked whether to
// close without saving: No keeps the window open on the rows, Yes drops them.
// True when the window may close.
bool saveForClosing(const QList<db::DataSet*>& dataSets);

// Puts actions that belong to another window (the main window's Edit and Help
// actions) into a window's menu; a null entry adds a separator. The actions stay
// owned by their window, so their captions, shortcuts and enabling are shared.
void addSharedActions(QMenu* menu, const QList<QAction*>& actions);

// The right-aligned "OK" (the default button) and "Cancel" row at the foot of a
// dialog, named "OKBtn" and "CancelBtn", closing it with accept and reject.
struct OkCancelRow {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
OkCancelRow addOkCancelRow(QDialog& dialog, QBoxLayout& layout);

} // namespace dbw
