#pragma once

#include <QAction>

// An action that opens its target (a file or a URL) with the program the desktop
// associates with it: the file-run and browse-URL actions of the main window.
// A target that nothing could open is reported, whether the action was triggered
// or executed, unless the caller executes it asking for silence.
class ShellOpenAction : public QAction {
    Q_OBJECT
public:
    enum class WhenUnopened { Report, StaySilent };

    ShellOpenAction(const QString& caption, QObject* parent);

    QString target() const { return targetPath; }
    void setTarget(const QString& fileOrUrl) { targetPath = fileOrUrl; }
    // Opens the target; false when nothing could open it, the user told unless
    // `whenUnopened` asks for silence.
    bool execute(WhenUnopened whenUnopened = WhenUnopened::Report);

    // Opens `fileOrUrl`; when nothing could open it, says "Unable to open <target>" and returns false.
    static bool openOrReport(const QString& fileOrUrl);

private:
    QString targetPath;
};
