#pragma once

#include <QAction>

// An action that opens its target (a file or a URL) with the program the desktop
// associates with it: the file-run and browse-URL actions of the main window.
// A target that nothing could open is reported, whether the action was triggered
// or executed.
class ShellOpenAction : public QAction {
    Q_OBJECT
public:
    ShellOpenAction(const QString& caption, QObject* parent);

    QString target() const { return targetPath; }
    void setTarget(const QString& fileOrUrl) { targetPath = fileOrUrl; }
    // Opens the target; false (and the user told) when nothing could open it.
    bool execute();

    // Opens `fileOrUrl`; when nothing could open it, says "Unable to open <target>" and returns false.
    static bool openOrReport(const QString& fileOrUrl);

private:
    QString targetPath;
};
