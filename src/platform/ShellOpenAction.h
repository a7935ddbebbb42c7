#pragma once

#include <QAction>

// An action that opens its target (a file or a URL) with the program the desktop
// associates with it: the file-run and browse-URL actions of the main window.
// Triggering it reports a target that nothing could open.
class ShellOpenAction : public QAction {
    Q_OBJECT
public:
    ShellOpenAction(const QString& caption, QObject* parent);

    QString target() const { return targetPath; }
    void setTarget(const QString& fileOrUrl) { targetPath = fileOrUrl; }
    // Opens the target; false when nothing could open it.
    bool execute();

private:
    QString targetPath;
};
