#include "app/MaintenanceService.h"

#include "app/FolderArchive.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Field.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "security/TdmSecurity.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

MaintenanceService::MaintenanceService(TdmTamblorMain& library, TdmSecurity& security)
    : library(library), security(security)
{
}

LoggedInUsers MaintenanceService::loggedInUsers()
{
    LoggedInUsers users;
    const QDateTime now = QDateTime::currentDateTime();
    db::Query* q = security.qrySEC_Users;
    q->close();
    q->clearSql();
    q->addSql("select UserName, FullName from SEC_Users");
    q->addSql(" where LastAccess = " + db::quotedStr(db::dateLiteral(now.date())));
    q->addSql(" AND not(LastAccTime = NULL)");
    q->addSql(" AND LastAccTime < " + db::quotedStr(db::timeLiteral(now.time())));
    q->addSql(" AND LastLogoutDateTime = NULL");
    const QString results = library.ResultsPath;
    q->saveSqlText(results + "/whoisloggedin.sql");
    q->prepare();
    q->execute();
    q->saveAsTable(results, "whoisloggedin.dat");
    if (!q->isEmpty()) {
        for (q->first(); !q->eof(); q->next()) {
            ++users.count;
            if (!users.names.isEmpty()) users.names += ", ";
            QString name = q->fieldByName("FullName").asString().trimmed();
            // An account without a full name is listed by its user name.
            if (name.isEmpty()) name = q->fieldByName("UserName").asString().trimmed();
            users.names += name;
        }
    }
    q->close();
    q->unprepare();
    return users;
}

MaintenanceOutcome MaintenanceService::backUp(const QString& databaseFolder, const QString& archive)
{
    MaintenanceOutcome outcome = countUsers();
    if (outcome.refused) return outcome;
    db::Database* database = library.dbTamblorMain;
    database->disconnect();
    try {
        // Other workstations may go on writing (the count of users cannot tell them all):
        // the archive is made from a snapshot of the folder, in a private folder beside it.
        const QTemporaryDir snapshot(QFileInfo(archive).absolutePath() + "/.backup-XXXXXX");
        if (!snapshot.isValid())
            throw std::runtime_error(("folder " + QDir::toNativeSeparators(QFileInfo(archive).absolutePath()) +
                                      " cannot be written").toStdString());
        copyDatabaseFolder(databaseFolder, snapshot.path());
        // The settings file names the tables' key: without it no table of the
        // archive could be read on a machine that lost the program folder.
        const QString settingsFile = QFileInfo(library.IniFileName).fileName();
        if (!QFile::copy(library.IniFileName, snapshot.path() + "/" + settingsFile))
            throw std::runtime_error(("Cannot copy " + QDir::toNativeSeparators(library.IniFileName)).toStdString());
        writeFolderArchive(snapshot.path(), archive, {});
    } catch (const std::exception& e) {
        database->connect();
        const QString name = QDir::toNativeSeparators(archive);
        const QString message = QString::fromUtf8(e.what());
        if (message.contains(name)) throw;
        throw std::runtime_error(("Cannot write the back-up archive " + name + ": " + message).toStdString());
    } catch (...) {
        database->connect();
        throw;
    }
    database->connect();
    return outcome;
}

void MaintenanceService::copyDatabaseFolder(const QString& folder, const QString& target)
{
    const QDir base(folder);
    if (!base.exists())
        throw std::runtime_error(("Folder " + QDir::toNativeSeparators(folder) + " not found").toStdString());
    QStringList folders{base.absolutePath()};
    QDirIterator sub(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (sub.hasNext()) folders << sub.next();
    const QStringList leaveOut = db::Database::commitFilePatterns() << "*.hlp";
    for (const QString& from : folders) {
        const QString into = QDir::cleanPath(target + "/" + base.relativeFilePath(from));
        if (!QDir().mkpath(into))
            throw std::runtime_error(("Cannot create folder " + QDir::toNativeSeparators(into)).toStdString());
        // The tables of the library and of the accounts: one consistent snapshot each.
        db::Database* tables = nullptr;
        const QList<db::Database*> readers = db::Database::databasesOn(from);
        for (db::Database* d : {library.dbTamblorMain, security.dbSecurity})
            if (!tables && readers.contains(d)) tables = d;
        if (tables) tables->copyTables(into);
        for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (matchesAnyPattern(file.fileName(), leaveOut)) continue;
            if (tables && file.suffix().compare("dat", Qt::CaseInsensitive) == 0) continue;
            // A file another workstation removed meanwhile is not part of the snapshot.
            if (!QFile::copy(file.filePath(), into + "/" + file.fileName()) && file.exists())
                throw std::runtime_error(("Cannot copy " + QDir::toNativeSeparators(file.filePath())).toStdString());
        }
    }
}

MaintenanceOutcome MaintenanceService::repairTables(const std::function<void(const QString&)>& tableInUse)
{
    MaintenanceOutcome outcome = countUsers();
    if (outcome.refused) return outcome;
    auto repairClosed = [&](db::Table* t) {
        if (t->isActive()) {
            outcome.unrepaired << t->objectName();
            if (tableInUse) tableInUse(t->objectName());
            return false;
        }
        t->repair(true);
        return true;
    };
    security.dbSecurity->closeDataSets();
    for (db::Table* t : security.tableComponents())
        if (repairClosed(t)) t->open();
    library.dbTamblorMain->disconnect();
    for (db::Table* t : library.findChildren<db::Table*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->exists()) repairClosed(t);
    return outcome;
}

MaintenanceOutcome MaintenanceService::countUsers()
{
    MaintenanceOutcome outcome;
    outcome.users = loggedInUsers();
    // Another workstation's open tables would be archived or rewritten under it.
    outcome.refused = outcome.users.count > 1;
    return outcome;
}

void MaintenanceService::updateTables() { library.UpdateDatabaseTables(); }
