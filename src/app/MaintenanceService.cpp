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
        writeFolderArchive(databaseFolder, archive, {"*.hlp"});
    } catch (...) {
        database->connect();
        throw;
    }
    database->connect();
    return outcome;
}

MaintenanceOutcome MaintenanceService::repairTables()
{
    MaintenanceOutcome outcome = countUsers();
    if (outcome.refused) return outcome;
    auto repairClosed = [&outcome](db::Table* t) {
        if (t->isActive()) {
            outcome.unrepaired << t->objectName();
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
