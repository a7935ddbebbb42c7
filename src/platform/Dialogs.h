#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QLayout;
class QWidget;

namespace platform {

// Every message box, input query, file dialog and modal dialog of the program goes
// through the installed Dialogs object, so that tests can answer them from a script
// and read every text the user would have seen.

enum class MsgType { Information, Warning, Error, Confirmation };

enum MsgButton : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
using MsgButtons = int;

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString initialDir;
    QString fileName;     // proposed name; on OK the chosen path
    QString filter;       // "Text files (*.txt);;All files (*)"
    QString defaultExt;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Returns the button pressed (one of MsgButton). `defaultButton` is the one Enter
    // presses; mbNone leaves the choice to the box.
    virtual int messageBox(MsgType type, const QString& text, const QString& caption, MsgButtons buttons,
                           MsgButton defaultButton = mbNone) = 0;
    // Returns true on OK; `value` holds the default on entry and the text typed on exit.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Returns true on OK; `request.fileName` then holds the chosen path.
    virtual bool fileDialog(FileDialogRequest& request) = 0;
    // Runs a modal dialog (print dialogs, record views, log-in...) and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};

// The one installed object; a real (Qt) implementation unless a test installed another.
Dialogs& dialogs();
// Installs `d` (not owned) and returns the previous one; nullptr restores the real one.
Dialogs* installDialogs(Dialogs* d);

// A window manager cuts a caption wider than the window's title bar leaves room for
// ("Tamb...lvane"). The width that keeps `caption` whole in a title bar, in a bold
// title font beside the bar's icon and buttons:
int captionRoom(const QString& caption);
// Keeps `window`, laid out by `layout` (a vertical box or a grid), at least that wide
// for its caption; the controls keep their own sizes.
void showCaptionWhole(QWidget& window, QLayout& layout);

// Convenience forms used throughout the program.
void showMessage(const QString& text);                                  // information, OK
void showError(const QString& text);                                    // error, OK
// Caption from the application title.
int messageDlg(const QString& text, MsgType type, MsgButtons buttons, MsgButton defaultButton = mbNone);
bool confirm(const QString& text);                                      // Yes/No, true on Yes
// Cancel returns the default text unchanged, as the platform's input box does.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);

// The application's error guard: runs `action` and shows the message of any exception
// that escapes it, as the default exception handler of the application would.
// Returns false when an exception was caught.
bool guarded(const std::function<void()>& action);

// Hourglass cursor for the life of the object.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
};

} // namespace platform
