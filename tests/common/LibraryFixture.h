#pragma once

#include "common/TempDir.h"
#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/Database.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "platform/Folders.h"
#include "platform/ScriptedDialogs.h"
#include "security/PasswordHash.h"
#include "security/TdmSecurity.h"
#include "setup/NewLibrary.h"
#include "setup/SampleCatalogue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTime>
#include <functional>
#include <memory>

// A program folder in the test's temporary folder: the program file "Tamblor" placed
// there, the Windows drives mapped below it, "c:\temp" present, and every message and
// dialog going to `script`. Libraries are built once per test binary into a template
// folder and copied in, so a test pays a file copy, not the key derivations and
// password hashing of creating the tables again.
class ProgramFolderTest : public TempDirTest {
protected:
    static constexpr const char* TablePassword = "fixturekey";
    static constexpr const char* AdminPassword = "Admin-Pass1";

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        programFolder = path();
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

    // The settings file alone, naming TablePassword as the tables' key.
    void writeSettings() { setup::writeSettingsFile(path("Tamblor.INI"), TablePassword); }

    // The settings file and "Databases" with the library tables (no security tables),
    // keyed with TablePassword, at the current or the older layout.
    void makeLibrary(bool olderLayout = false, bool sample = false)
    {
        const QString kind = QString("tables-%1-%2").arg(olderLayout).arg(sample);
        copyTemplate(kind, [olderLayout, sample](const QString& folder) {
            setup::writeSettingsFile(folder + "/Tamblor.INI", TablePassword);
            QDir().mkpath(folder + "/Databases");
            db::Session session("Fixture");
            session.open();
            session.addPassword(TablePassword);
            db::Database library(session, "dbnFixture");
            library.setDirectory(folder + "/Databases");
            library.connect();
            setup::createLibraryTables(library, olderLayout);
            if (sample) setup::fillSampleCatalogue(library);
            library.disconnect();
        });
    }

    // A library as the installer creates it: settings, "Databases" and
    // "Databases/Security" with the account "admin" (password AdminPassword).
    void makeNewLibrary()
    {
        copyTemplate("new", [](const QString& folder) {
            setup::NewLibraryOptions options;
            options.programFolder = folder;
            options.adminPassword = AdminPassword;
            setup::createLibrary(options);
        });
    }

    QString securityFolder() const { return programFolder + "/Databases/Security"; }

    TdmTamblorMain& openModule()
    {
        dm = std::make_unique<TdmTamblorMain>();
        return *dm;
    }

    struct User {
        QString name;
        QString fullName;
        QString password;
        bool enabled = true;
        QStringList groups;
        QStringList permissions;
    };

    // Adds an account through the security tables of `s` (opened when needed).
    static void addUser(TdmSecurity& s, const User& u)
    {
        if (!s.tbSEC_Users->isActive()) s.openTables();
        db::Table* users = s.tbSEC_Users;
        users->append();
        users->fieldByName("UserName").setValue(u.name);
        users->fieldByName("FullName").setValue(u.fullName);
        users->fieldByName("Password").setValue(sec::hashPassword(u.password));
        users->fieldByName("Enabled").setValue(u.enabled);
        users->fieldByName("AccessCount").setValue(0);
        users->post();
        for (const QString& p : u.permissions) {
            s.tbSEC_UserAccess->append();
            s.tbSEC_UserAccess->fieldByName("UserName").setValue(u.name);
            s.tbSEC_UserAccess->fieldByName("Permission").setValue(p);
            s.tbSEC_UserAccess->post();
        }
        for (const QString& g : u.groups) {
            s.tbSEC_GroupMembers->append();
            s.tbSEC_GroupMembers->fieldByName("GroupName").setValue(g);
            s.tbSEC_GroupMembers->fieldByName("UserName").setValue(u.name);
            s.tbSEC_GroupMembers->post();
        }
    }

    // Marks `userName` as logged in on `day` at `time` with no logout since.
    static void markLoggedIn(TdmSecurity& s, const QString& userName, const QDate& day, const QTime& time)
    {
        if (!s.tbSEC_Users->isActive()) s.openTables();
        ASSERT_TRUE(s.tbSEC_Users->locate("UserName", userName, db::LocateCaseInsensitive));
        s.tbSEC_Users->edit();
        s.tbSEC_Users->fieldByName("LastAccess").setValue(day);
        s.tbSEC_Users->fieldByName("LastAccTime").setValue(time);
        s.tbSEC_Users->fieldByName("LastLogoutDateTime").clear();
        s.tbSEC_Users->post();
    }

    // The rows of `sql` over the library tables, each the values of `fields` joined by "|".
    QStringList libraryRows(const QString& sql, const QStringList& fields)
    {
        db::Query q;
        q.setDatabase(dm->dbTamblorMain);
        q.setSql({sql});
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList values;
            for (const QString& f : fields) values << q.fieldByName(f).asString();
            out << values.join("|");
        }
        return out;
    }

    QString programFolder;
    platform::ScriptedDialogs script;
    std::unique_ptr<TdmTamblorMain> dm;
    int endRequests = 0;

private:
    // The template `kind`, built on first use. CTest runs every test in a process of its
    // own, so templates are kept beside the test binary, in a folder named after the
    // binary's build time (a rebuild starts afresh); a template is built in a staging
    // folder and renamed into place, so processes racing to build it never see half a one.
    static QString templateFolder(const QString& kind, const std::function<void(const QString&)>& build)
    {
        const QFileInfo binary(QCoreApplication::applicationFilePath());
        const QString prefix = binary.fileName() + "-";
        QDir cache(binary.absolutePath() + "/fixture-cache");
        const QString current = prefix + QString::number(binary.lastModified().toMSecsSinceEpoch());
        const QString folder = cache.filePath(current + "/" + kind);
        if (QFileInfo::exists(folder))
            return folder;
        cache.mkpath(current);
        for (const QString& stale : cache.entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (stale != current) QDir(cache.filePath(stale)).removeRecursively();
        QTemporaryDir staging(cache.filePath(current + "/staging-XXXXXX"));
        const QString built = staging.filePath(kind);
        QDir().mkpath(built);
        build(built);
        QDir().rename(built, folder);   // fails harmlessly when another process was first
        return folder;
    }

    void copyTemplate(const QString& kind, const std::function<void(const QString&)>& build)
    {
        const QString folder = templateFolder(kind, build);
        const QDir from(folder);
        QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString source = entries.next();
            const QString target = path(from.relativeFilePath(source));
            if (entries.fileInfo().isDir())
                ASSERT_TRUE(QDir().mkpath(target)) << target.toStdString();
            else
                ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
        }
    }
};

// A program folder holding a new library from the start.
class LibraryFixture : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeNewLibrary();
    }
};
