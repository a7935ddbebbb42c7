#include "app/TamblorProgram.h"

#include "app/ProgramEnd.h"
#include "app/StartupHelpers.h"
#include "app/TfrmMain.h"
#include "catalogue/TfrmPartsQuickEntry.h"
#include "data/TdmTamblorMain.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "security/TdmSecurity.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <utility>

namespace TamblorProgram {
namespace {

void ensureTempFolder()
{
    const QString temp = platform::mapWindowsPath("c:\\temp");
    if (!QFileInfo(temp).isDir() && !QDir().mkpath(temp))
        throw std::runtime_error("Cannot create directory c:\\temp");
}

// A system folder that exists but lacks the support library gets a copy of it.
void provideSupportLibrary(const QString& windowsFolder)
{
    const QString folder = platform::mapWindowsPath(windowsFolder);
    if (!QFileInfo(folder).isDir()) return;
    const QString target = QDir(folder).filePath("midas.dll");
    if (QFileInfo::exists(target)) return;
    CopyFileByStream(platform::programFolder() + "DLLs/midas.dll", target);
}

} // namespace

bool start(int& exitCode)
{
    // Without its settings file the main data module asks for the end: nothing after
    // it may run, the security tables and the log-in included.
    TdmTamblorMain::setEndProgramHandler([] { throw ProgramEnd{1}; });
    try {
        ensureTempFolder();
        provideSupportLibrary("C:\\WINNT\\system32\\");
        provideSupportLibrary("C:\\windows\\system\\");
        // The application's name, not a display name: the platform would append a display
        // name to every window caption, and the captions are the program's own.
        QApplication::setApplicationName("Tamblor Folvane");
        dmTamblorMain = new TdmTamblorMain(qApp);
        TdmTamblorMain::setEndProgramHandler({});
        dmSecurity = new TdmSecurity(qApp);
        frmMain = new TfrmMain;
        frmPartsQuickEntry = new TfrmPartsQuickEntry;   // hidden; reads the publisher list now
        return true;
    } catch (const ProgramEnd& end) {
        exitCode = end.exitCode;
    } catch (const std::exception& e) {
        platform::showError(QString::fromUtf8(e.what()));
        exitCode = 1;
    }
    TdmTamblorMain::setEndProgramHandler({});
    finish();
    return false;
}

void finish()
{
    delete std::exchange(frmPartsQuickEntry, nullptr);
    delete std::exchange(frmMain, nullptr);
    delete std::exchange(dmSecurity, nullptr);
    delete std::exchange(dmTamblorMain, nullptr);
}

int run(int argc, char** argv)
{
    DisableWindowsGhosting();
    QApplication app(argc, argv);
    int exitCode = 0;
    if (!start(exitCode)) return exitCode;
    frmMain->show();
    exitCode = app.exec();
    finish();
    return exitCode;
}

} // namespace TamblorProgram
