#include "common/FileMode.h"
#include "common/TempDir.h"
#include "data/LibrarySchema.h"
#include "data/LibrarySettings.h"
#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/ScriptedDialogs.h"
#include "security/PasswordHash.h"
#include "setup/NewLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class NewLibraryTest : public TempDirTest {
protected:
    void TearDown() override
    {
        platform::setProgramFilePath({});
        platform::setWindowsRoot({});
    }

    setup::NewLibraryResult create(const QString& password = {}, bool sample = false)
    {
        return setup::createLibrary({path("Library"), password, sample});
    }
    QString tablePassword() const
    {
        return settings::tablePassword(platform::IniFile(path("Library/Tamblor.INI")));
    }
    // Rows of a table as "a|b|c" texts, in the table's own order.
    QStringList rows(const QString& folder, const QString& table, const QStringList& fields)
    {
        db::Session session("Check");
        session.open();
        session.addPassword(tablePassword());
        db::Database database(session, "dbnCheck");
        database.setDirectory(path("Library/" + folder));
        db::Table t;
        t.setDatabase(&database);
        t.setTableName(table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const QString& f : fields) values << t.fieldByName(f).asString();
            out << values.join('|');
        }
        return out;
    }
};

// The settings file names the tables' key: it is never readable by others, not
// even between its creation and a later narrowing of its permissions.
TEST_F(NewLibraryTest, TheSettingsFileIsOwnerOnlyFromItsFirstByte)
{
    ASSERT_TRUE(QDir().mkpath(path("Library")));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path("Library")).constData(), IN_CREATE | IN_ATTRIB), 0);
    create("Sheet-Music-42");
    QStringList events;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len && qstrcmp(e->name, "Tamblor.INI") == 0) events << (e->mask & IN_CREATE ? "created" : "changed");
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(events, QStringList{"created"});
    EXPECT_EQ(fileMode(path("Library/Tamblor.INI")), 0600);
}

TEST_F(NewLibraryTest, CreatesSettingsTablesAndAnAdministrator)
{
    const setup::NewLibraryResult r = create("Sheet-Music-42");
    EXPECT_EQ(r.adminUserName, "admin");
    EXPECT_FALSE(r.passwordGenerated);

    const platform::IniFile ini(path("Library/Tamblor.INI"));
    EXPECT_EQ(ini.readString("Startup", "BannerTitle", {}), "Music Library");
    EXPECT_EQ(ini.readString("Startup", "AutoEdit", {}), "False");
    EXPECT_EQ(ini.readString("Network", "MyDocAsTemp", {}), "TRUE");
    // The tables are keyed with a key of the library's own, which only the settings file names.
    EXPECT_EQ(ini.readString(settings::SecuritySection, settings::TablePasswordKey, {}).size(), 43);
    EXPECT_NE(tablePassword(), settings::builtInTablePassword());
    EXPECT_EQ(fileMode(path("Library/Tamblor.INI")), 0600);

    EXPECT_EQ(rows("Databases/Security", "SEC_Permissions", {"Permission"}), schema::policyNames());
    EXPECT_EQ(rows("Databases/Security", "SEC_Groups", {"GroupName"}), (QStringList{"Administrators", "Clerical"}));
    EXPECT_EQ(rows("Databases/Security", "SEC_GroupMembers", {"GroupName", "UserName"}),
              QStringList{"Administrators|admin"});
    QStringList access;
    for (const QString& p : schema::policyNames()) access << "admin|" + p;
    EXPECT_EQ(rows("Databases/Security", "SEC_UserAccess", {"UserName", "Permission"}), access);
    for (QString& a : access) a.replace("admin|", "Administrators|");
    EXPECT_EQ(rows("Databases/Security", "SEC_GroupAccess", {"GroupName", "Permission"}), access);

    const QStringList users = rows("Databases/Security", "SEC_Users", {"UserName", "Password", "Enabled"});
    ASSERT_EQ(users.size(), 1);
    const QStringList admin = users[0].split('|');
    EXPECT_EQ(admin[0], "admin");
    EXPECT_TRUE(admin[1].startsWith("$argon2id$"));
    EXPECT_TRUE(sec::verifyPassword(admin[1], "Sheet-Music-42"));
    EXPECT_FALSE(sec::verifyPassword(admin[1], "sheet-music-42"));
    EXPECT_EQ(rows("Databases", "Borrowers", {"BorrowerNum"}), QStringList{});
}

TEST_F(NewLibraryTest, TablesAreKeyedWithTheLibrarysOwnKey)
{
    create("pw");
    const QString firstKey = tablePassword();
    setup::createLibrary({path("Second"), "pw", false});
    EXPECT_NE(settings::tablePassword(platform::IniFile(path("Second/Tamblor.INI"))), firstKey);

    // Neither no key nor the built-in one opens a table of the new library.
    for (const QString& key : {QString(), settings::builtInTablePassword()}) {
        SCOPED_TRACE(key.toStdString());
        db::Session session("OtherKey");
        session.addPassword(key);
        for (const QString& folder : {"Library/Databases/Security", "Library/Databases"}) {
            db::Database database(session, "dbnOtherKey");
            database.setDirectory(path(folder));
            db::Table t;
            t.setDatabase(&database);
            t.setTableName(QString(folder).endsWith("Security") ? "SEC_Users" : "Borrowers");
            EXPECT_THROW(t.open(), db::Error);
        }
    }
}

#ifdef NEWLIBRARY_TOOL
// The key goes into the settings file and nowhere else: not to the terminal.
TEST_F(NewLibraryTest, TheToolNeverPrintsTheTableKey)
{
    QProcess tool;
    tool.start(NEWLIBRARY_TOOL, {path("Library"), "--sample"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QByteArray output = tool.readAllStandardOutput() + tool.readAllStandardError();
    EXPECT_TRUE(output.contains("Log in as \"admin\" with the password: "));
    EXPECT_FALSE(output.contains(tablePassword().toUtf8())) << output.toStdString();
}
#endif

TEST_F(NewLibraryTest, GeneratesAPasswordWhenNoneIsGiven)
{
    const setup::NewLibraryResult r = create();
    EXPECT_TRUE(r.passwordGenerated);
    EXPECT_EQ(r.adminPassword.size(), 16);
    const QString hash = rows("Databases/Security", "SEC_Users", {"Password"}).value(0);
    EXPECT_TRUE(sec::verifyPassword(hash, r.adminPassword));
}

TEST_F(NewLibraryTest, RefusesAFolderThatHoldsALibrary)
{
    create("first");
    EXPECT_THROW(create("second"), db::Error);
    const QString hash = rows("Databases/Security", "SEC_Users", {"Password"}).value(0);
    EXPECT_TRUE(sec::verifyPassword(hash, "first"));
}

// A program folder whose path leaves no room for the tables' journals is refused
// before anything is made, naming the cause; a creation that fails half-way
// removes what it made, so that the next try, the cause mended, goes through.
TEST_F(NewLibraryTest, AFailedCreationLeavesNothingThatRefusesTheNextTry)
{
    QString deep = path();
    while (deep.size() < 480) deep += "/" + QString(60, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    try {
        setup::createLibrary({deep, "first", false});
        ADD_FAILURE() << "created";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("too long a path: its path is too long for the database engine ("))
            << e.message().toStdString();
    }
    EXPECT_EQ(QDir(deep).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A journal's name taken by a folder: that table cannot be written.
    const QString blocker = path("Library/Databases/Security/SEC_Users.dat-journal");
    ASSERT_TRUE(QDir().mkpath(blocker));
    EXPECT_THROW(create("first"), db::Error);
    EXPECT_EQ(QDir(path("Library/Databases")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Security"}));
    EXPECT_EQ(QDir(path("Library/Databases/Security")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"SEC_Users.dat-journal"}));
    EXPECT_FALSE(QFile::exists(path("Library/Tamblor.INI")));
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    create("first");
    const QString hash = rows("Databases/Security", "SEC_Users", {"Password"}).value(0);
    EXPECT_TRUE(sec::verifyPassword(hash, "first"));
}

// The program's data module opens a new library without a message, at the current layout.
TEST_F(NewLibraryTest, SampleLibraryOpensInTheProgram)
{
    create("pw", true);
    platform::setProgramFilePath(path("Library/Tamblor"));
    platform::setWindowsRoot(path("drives"));
    QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
    platform::ScriptedDialogs dialogs;
    TdmTamblorMain dm;
    EXPECT_TRUE(dialogs.messages().isEmpty());
    dm.tbSheetMusicMain->open();
    EXPECT_EQ(dm.tbSheetMusicMain->recordCount(), 12);
    dm.tbSheetMusicDetail->open();
    EXPECT_GT(dm.tbSheetMusicDetail->recordCount(), 0);
    dm.tbBorrowers->open();
    EXPECT_EQ(dm.tbBorrowers->recordCount(), 2);
    for (db::Table* list : {dm.tblkComposer, dm.tblkParts, dm.tblkPublisher, dm.tblkNationality}) {
        list->open();
        EXPECT_GT(list->recordCount(), 0) << list->objectName().toStdString();
    }
    EXPECT_EQ(NextBorrowerNum(), 3);
}

} // namespace
