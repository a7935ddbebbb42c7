#pragma once

// A program folder with a new library in a temporary folder, for the benchmarks that
// run the program's own windows and commands on it (they link setup and platform).

#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "platform/Folders.h"
#include "setup/NewLibrary.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace bench {

// Makes `dir` the program folder (its mapped drives with the results folder,
// "Databases", the settings file naming `password`), creates every library table
// keyed with `password`, and lets `fill` write rows before the tables are closed.
inline void createProgramFolder(const QTemporaryDir& dir, const char* password,
                                const std::function<void(db::Database&)>& fill = {})
{
    platform::setProgramFilePath(dir.filePath("Tamblor"));
    platform::setWindowsRoot(dir.filePath("drives"));
    QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
    QDir().mkpath(dir.filePath("Databases"));
    setup::writeSettingsFile(dir.filePath("Tamblor.INI"), password);
    db::Session session("BenchBuild");
    session.open();
    session.addPassword(password);
    db::Database library(session, "dbnBenchBuild");
    library.setDirectory(dir.filePath("Databases"));
    library.connect();
    setup::createLibraryTables(library);
    if (fill)
        fill(library);
    library.disconnect();
}

} // namespace bench
