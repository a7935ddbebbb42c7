#pragma once

#include <QString>

#include <functional>

namespace platform {

// The Windows folders the program names ("c:\temp", "C:\WINNT\system32\", the
// user's documents folder) reach this file system through one mapping: a drive
// letter becomes a folder under the Windows root, backslashes become slashes,
// names are kept. The root defaults to ~/.local/share/TamblorFolvane/drives and
// can be set by the environment variable TAMBLOR_WINDOWS_ROOT or by setWindowsRoot
// (tests point it at a temporary folder).
QString windowsRoot();
void setWindowsRoot(const QString& folder);       // empty: back to the default
// "c:\temp" -> <root>/c/temp ; "C:\WINNT\system32\" -> <root>/c/WINNT/system32/ ;
// a path without a drive letter only has its backslashes turned into slashes.
QString mapWindowsPath(const QString& windowsPath);

// The program file's full path and its folder (ending in a separator).
QString programFilePath();
QString programFolder();
// Tests (and the library-setup tool) place the program file elsewhere; empty: the real one.
void setProgramFilePath(const QString& path);
// The current user's documents folder; empty when it cannot be found.
QString documentsFolder();

// Opens a file or URL with its associated program through the desktop's opener
// ("xdg-open" on the PATH) and waits for the opener's answer: false when it could
// not start or ended with a failure (no program for the type, a missing file).
// An opener still running after the wait (some stay until the program they
// started ends) counts as success and is left to finish on its own. The windows
// keep painting while it waits; keys and clicks wait for the answer. A Windows
// path ("c:\temp\x.pdf") goes through mapWindowsPath first.
bool shellOpen(const QString& fileOrUrl);
// The longest wait for the opener's answer, in milliseconds (5000 unless set).
void setShellOpenWait(int milliseconds);
// Replaces what shellOpen does (tests record the request instead of starting a
// program); an empty function restores the desktop's own opener.
void setShellOpenHandler(std::function<bool(const QString&)> handler);

} // namespace platform
