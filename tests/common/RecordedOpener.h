#pragma once

#include "platform/Folders.h"

#include <QStringList>

// While it lives, the desktop's opener records what it is asked to open, in
// `opened`, instead of starting a viewer.
struct RecordedOpener {
    QStringList opened;

    RecordedOpener()
    {
        platform::setShellOpenHandler([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    ~RecordedOpener() { platform::setShellOpenHandler({}); }

    RecordedOpener(const RecordedOpener&) = delete;
    RecordedOpener& operator=(const RecordedOpener&) = delete;
};
