#pragma once

#include "common/TempDir.h"
#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "platform/Folders.h"
#include "platform/ScriptedDialogs.h"
#include "setup/NewLibrary.h"
#include "setup/SampleCatalogue.h"

#include <QDir>
#include <memory>

// A program folder in a temporary directory: the program file "Tamblor" placed
// there, the Windows drives mapped below it, and (on request) a settings file and
// a library at the current or the older layout. The main data module is created
// by openModule(); every message it shows lands in `dialogs`.
class LibraryTest : public TempDirTest {
protected:
    static constexpr const char* TablePassword = "fixturekey";

    void SetUp() override
    {
        platform::setProgramFilePath(path("Tamblor"));
        platform::setWindowsRoot(path("drives"));
        QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
        TdmTamblorMain::setEndProgramHandler([this] { ++endRequests; });
        workingSession() = WorkingSession();
    }

    void TearDown() override
    {
        dm.reset();
        TdmTamblorMain::setEndProgramHandler({});
        platform::setProgramFilePath({});
        platform::setWindowsRoot({});
    }

    void writeSettings() { setup::writeSettingsFile(path("Tamblor.INI"), TablePassword); }

    void makeLibrary(bool olderLayout = false, bool sample = false)
    {
        writeSettings();
        QDir().mkpath(path("Databases"));
        db::Session session("Fixture");
        session.open();
        session.addPassword(TablePassword);
        db::Database library(session, "dbnFixture");
        library.setDirectory(path("Databases"));
        library.connect();
        setup::createLibraryTables(library, olderLayout);
        if (sample) setup::fillSampleCatalogue(library);
        library.disconnect();
    }

    TdmTamblorMain& openModule()
    {
        dm = std::make_unique<TdmTamblorMain>();
        return *dm;
    }

    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TdmTamblorMain> dm;
    int endRequests = 0;
};
