#pragma once

#include <QString>

// The two routines of the start-up sequence.

// Copies `source` to `destination`, replacing it. A source that cannot be opened
// shows "File <source> not found" and leaves the destination untouched; any other
// failure (the destination cannot be created, a read or write error) throws
// std::runtime_error with the system's message.
void CopyFileByStream(const QString& source, const QString& destination);

// Stops the window manager from replacing a busy window by a ghost; this platform
// has no such routine, so it does nothing.
void DisableWindowsGhosting();
