#pragma once

#include <QString>
#include <memory>

class QProgressDialog;

namespace platform {

// The progress window of a long command (an import, an export). It is
// application-modal, so no other command can touch the data while the command
// works on it, and each step repaints the program; the user's input waits until
// the window closes with the object. Without a widget application (a command-line
// tool) it shows nothing.
class ProgressWindow {
public:
    // `objectName` finds the window among the program's top-level widgets; `text`
    // is its caption and its label; the bar runs from 0 to `maximum`.
    ProgressWindow(const QString& objectName, const QString& text, int maximum);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void setValue(int value);

private:
    std::unique_ptr<QProgressDialog> dialog;
};

} // namespace platform
