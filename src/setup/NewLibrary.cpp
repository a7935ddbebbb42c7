#include "setup/NewLibrary.h"

#include "data/LibrarySchema.h"
#include "data/LibrarySettings.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Session.h"
#include "security/PasswordHash.h"
#include "setup/SampleCatalogue.h"
#include "setup/TableRows.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <sodium.h>

namespace setup {
namespace {

void initSodium()
{
    if (sodium_init() < 0) throw db::Error(QStringLiteral("The password library could not be initialised"));
}

QString randomText(const QString& alphabet, int length)
{
    initSodium();
    QString out;
    for (int i = 0; i < length; ++i) out += alphabet[int(randombytes_uniform(uint32_t(alphabet.size())))];
    return out;
}

bool holdsTables(const QString& folder)
{
    return !QDir(folder).entryList({"*.dat", "*.DAT"}, QDir::Files).isEmpty();
}

void createTables(db::Database& database, const QList<db::TableDef>& tables)
{
    for (const db::TableDef& t : tables) database.createTable(t);
}

void createSecurity(db::Database& security, const QString& adminPasswordHash)
{
    createTables(security, schema::securityTables());
    const QStringList policies = schema::policyNames();
    QList<QVariantList> permissions;
    QList<QVariantList> adminGroupAccess;
    QList<QVariantList> adminUserAccess;
    for (const QString& p : policies) {
        permissions << QVariantList{p};
        adminGroupAccess << QVariantList{"Administrators", p};
        adminUserAccess << QVariantList{AdminUserName, p};
    }
    appendRows(security, "SEC_Permissions", {"Permission"}, permissions);
    appendRows(security, "SEC_Groups", {"GroupName", "Description"},
               {{"Administrators", "Full access, user management included"}, {"Clerical", "Clerical staff"}});
    appendRows(security, "SEC_GroupAccess", {"GroupName", "Permission"}, adminGroupAccess);
    appendRows(security, "SEC_UserAccess", {"UserName", "Permission"}, adminUserAccess);
    appendRows(security, "SEC_GroupMembers", {"GroupName", "UserName"}, {{"Administrators", AdminUserName}});
    appendRows(security, "SEC_Users",
               {"UserName", "FullName", "Password", "AccessCount", "CreatedDate", "CreatedTime", "Enabled"},
               {{AdminUserName, "Administrator", adminPasswordHash, 0, QDate::currentDate(),
                 QTime::currentTime(), true}});
}

// Until kept, removes on destruction whatever was made under `folder` (the
// folder itself when it was missing): a creation that failed half-way leaves
// nothing that would refuse the next try.
class MadeFiles {
public:
    explicit MadeFiles(const QString& folder) : folder(folder), before(entries()) {}
    ~MadeFiles()
    {
        if (kept) return;
        QStringList made = entries();
        // Deepest first: a folder is empty of what was made before it goes.
        std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) { return a > b; });
        for (const QString& path : made)
            if (!before.contains(path) && !QFile::remove(path)) QDir().rmdir(path);
    }
    MadeFiles(const MadeFiles&) = delete;
    MadeFiles& operator=(const MadeFiles&) = delete;
    void keep() { kept = true; }

private:
    QStringList entries() const
    {
        QStringList out;
        if (QFileInfo(folder).isDir()) out << folder;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out;
    }

    QString folder;
    QStringList before;
    bool kept = false;
};

} // namespace

void writeSettingsFile(const QString& fileName, const QString& tablePassword)
{
    // A key of its own is a secret: only the owner may read the file then, from
    // the moment it exists (a file already there is narrowed before it is written).
    const bool secret = !tablePassword.isEmpty();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(fileName);
    const bool opened = secret ? file.open(QIODevice::WriteOnly | QIODevice::Text, ownerOnly)
                               : file.open(QIODevice::WriteOnly | QIODevice::Text);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!opened || (secret && (file.permissions() & others) && !file.setPermissions(ownerOnly)))
        throw db::Error(QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
    using namespace settings;
    QStringList lines{
        "[" + StartupSection + "]", BannerTitleKey + "=" + BannerTitleDefault, AutoEditKey + "=" + AutoEditDefault, "",
        "[" + NetworkSection + "]", MyDocAsTempKey + "=" + MyDocAsTempDefault, ""};
    if (secret)
        lines << "[" + SecuritySection + "]" << TablePasswordKey + "=" + tablePassword << "";
    const QString text = lines.join('\n');
    if (file.write(text.toUtf8()) < 0 || !file.flush())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

void createLibraryTables(db::Database& library, bool olderLayout)
{
    if (olderLayout) {
        createTables(library, schema::olderLibraryTables());
        return;
    }
    createTables(library, schema::libraryTables());
    library.execSql(schema::partTextIndexSql().join('\n'));
}

QString generatePassword(int length)
{
    return randomText(QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"), length);
}

QString generateTableKey()
{
    // 43 characters of 62 carry 256 bits.
    return randomText(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 43);
}

NewLibraryResult createLibrary(const NewLibraryOptions& options)
{
    if (options.programFolder.isEmpty()) throw db::Error(QStringLiteral("No program folder given"));
    const QString folder = QDir(options.programFolder).absolutePath();
    const QString iniFile = settings::iniFileNameFor(folder + "/" + settings::ProgramName);
    const QString databases = folder + "/Databases";
    const QString securityFolder = databases + "/Security";
    if (QFileInfo::exists(iniFile) || holdsTables(databases) || holdsTables(securityFolder))
        throw db::Error(QStringLiteral("%1 already holds a library; nothing was changed").arg(folder));
    // The longest name the engine makes for each table is its journal's.
    for (const auto& [tablesFolder, tables] : {std::pair{databases, schema::libraryTables()},
                                               std::pair{securityFolder, schema::securityTables()}})
        for (const db::TableDef& t : tables)
            if (const QString journal = tablesFolder + "/" + t.name + ".dat-journal";
                !db::Database::pathTooLong(journal).isEmpty())
                throw db::Error(QStringLiteral("Cannot create a library in %1: the file %2 would be too long a path: %3; "
                                               "nothing was changed")
                                    .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(journal),
                                         db::Database::pathTooLong(journal)));
    MadeFiles made(databases);
    if (!QDir().mkpath(securityFolder)) throw db::Error(QStringLiteral("Cannot create the folder %1").arg(securityFolder));

    NewLibraryResult result;
    result.adminUserName = AdminUserName;
    result.passwordGenerated = options.adminPassword.isEmpty();
    result.adminPassword = result.passwordGenerated ? generatePassword() : options.adminPassword;

    // Each library gets a key of its own, so a copy of its database folder (a
    // back-up, a copied share) is unreadable without its settings file.
    const QString tablePassword = generateTableKey();
    {
        db::Session session(QStringLiteral("NewLibrary"));
        session.open();
        session.addPassword(tablePassword);
        db::Database library(session, QStringLiteral("dbnNewLibrary"));
        library.setDirectory(databases);
        library.connect();
        createLibraryTables(library);
        if (options.sample) fillSampleCatalogue(library);
        library.disconnect();

        db::Database security(session, QStringLiteral("dbnNewSecurity"));
        security.setDirectory(securityFolder);
        security.connect();
        // Stored only in the encoding the log-in compares against.
        createSecurity(security, sec::hashPassword(result.adminPassword));
        security.disconnect();
        session.close();
    }
    // Written last: a library is whole once its settings file names its key.
    try {
        writeSettingsFile(iniFile, tablePassword);
    } catch (...) {
        QFile::remove(iniFile);
        throw;
    }
    made.keep();
    return result;
}

} // namespace setup
