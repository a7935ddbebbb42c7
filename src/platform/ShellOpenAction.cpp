#include "platform/ShellOpenAction.h"

#include "platform/Dialogs.h"
#include "platform/Folders.h"

#include <QDir>

ShellOpenAction::ShellOpenAction(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    // A desktop may know no program for the file's type; silence would look like success.
    connect(this, &QAction::triggered, this, [this] {
        if (!execute()) platform::showError("Unable to open " + QDir::toNativeSeparators(targetPath));
    });
}

bool ShellOpenAction::execute() { return !targetPath.isEmpty() && platform::shellOpen(targetPath); }
