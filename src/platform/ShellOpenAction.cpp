#include "platform/ShellOpenAction.h"

#include "platform/Dialogs.h"
#include "platform/Folders.h"

#include <QDir>

ShellOpenAction::ShellOpenAction(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    connect(this, &QAction::triggered, this, [this] { execute(); });
}

bool ShellOpenAction::execute(WhenUnopened whenUnopened)
{
    if (targetPath.isEmpty())
        return false;
    return whenUnopened == WhenUnopened::Report ? openOrReport(targetPath) : platform::shellOpen(targetPath);
}

bool ShellOpenAction::openOrReport(const QString& fileOrUrl)
{
    // A desktop may know no program for the file's type; silence would look like success.
    if (platform::shellOpen(fileOrUrl)) return true;
    platform::showError("Unable to open " + QDir::toNativeSeparators(fileOrUrl));
    return false;
}
