#include "security/TdmSecurity.h"

#include "data/LibrarySchema.h"
#include "data/LibrarySettings.h"
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QDir>

TdmSecurity* dmSecurity = nullptr;

namespace {

db::Table* makeTable(QObject* owner, db::Database* database, const QString& component, const QString& tableName)
{
    auto* t = new db::Table(owner);
    t->setObjectName(component);
    t->setDatabase(database);
    t->setTableName(tableName);
    return t;
}

db::DataSource* makeSource(QObject* owner, db::Table* table, const QString& component)
{
    auto* ds = new db::DataSource(table, true, owner);
    ds->setObjectName(component);
    return ds;
}

} // namespace

TdmSecurity::TdmSecurity(QObject* parent) : QObject(parent)
{
    setObjectName("dmSecurity");
    dbSessionSecurity.setLockRetryCount(15);
    dbSessionSecurity.setLockWaitMs(100);
    dbSecurity = new db::Database(dbSessionSecurity, "dbnSecurity", this);
    dbSecurity->setObjectName("dbSecurity");

    tbSEC_GroupAccess = makeTable(this, dbSecurity, "tbSEC_GroupAccess", "SEC_GroupAccess");
    tbSEC_GroupMembers = makeTable(this, dbSecurity, "tbSEC_GroupMembers", "SEC_GroupMembers");
    tbSEC_Groups = makeTable(this, dbSecurity, "tbSEC_Groups", "SEC_Groups");
    tbSEC_Permissions = makeTable(this, dbSecurity, "tbSEC_Permissions", "SEC_Permissions");
    tbSEC_UserAccess = makeTable(this, dbSecurity, "tbSEC_UserAccess", "SEC_UserAccess");
    tbSEC_Users = makeTable(this, dbSecurity, "tbSEC_Users", "SEC_Users");

    dsSEC_Users = makeSource(this, tbSEC_Users, "dsSEC_Users");
    dsSEC_UserAccess = makeSource(this, tbSEC_UserAccess, "dsSEC_UserAccess");
    dsSEC_Groups = makeSource(this, tbSEC_Groups, "dsSEC_Groups");
    dsSEC_GroupAccess = makeSource(this, tbSEC_GroupAccess, "dsSEC_GroupAccess");
    dsSEC_GroupMembers = makeSource(this, tbSEC_GroupMembers, "dsSEC_GroupMembers");
    dsSEC_Permissions = makeSource(this, tbSEC_Permissions, "dsSEC_Permissions");

    tbSEC_UserAccess->setIndexFieldNames("UserName");
    tbSEC_UserAccess->setMasterSource(dsSEC_Users);
    tbSEC_UserAccess->setMasterFields("UserName");
    tbSEC_GroupAccess->setIndexFieldNames("GroupName");
    tbSEC_GroupAccess->setMasterSource(dsSEC_Groups);
    tbSEC_GroupAccess->setMasterFields("GroupName");

    qrySEC_Users = new db::Query(this);
    qrySEC_Users->setObjectName("qrySEC_Users");
    qrySEC_Users->setDatabase(dbSecurity);

    try {
        DataModuleCreate();
    } catch (...) {
        createFailure = std::current_exception();
    }
}

TdmSecurity::~TdmSecurity()
{
    if (dmSecurity == this) dmSecurity = nullptr;
    try {
        dbSecurity->disconnect();
        dbSessionSecurity.close();
    } catch (...) {
        // Ending the run must not fail on a connection that is already gone.
    }
    // The data sets go before the database they are registered with.
    for (db::Table* t : tableComponents()) delete t;
    delete qrySEC_Users;
    delete dbSecurity;
}

void TdmSecurity::DataModuleCreate()
{
    dbSecurity->setDirectory(QDir::cleanPath(platform::programFolder() + "Databases/Security"));
    dbSecurity->declareLayout(schema::securityTables());
    dbSessionSecurity.open();
    settings::addTablePassword(dbSessionSecurity,
                               platform::IniFile(settings::iniFileNameFor(platform::programFilePath())));
    dbSecurity->connect();
}

QList<db::Table*> TdmSecurity::tableComponents() const
{
    return {tbSEC_GroupAccess, tbSEC_GroupMembers, tbSEC_Groups, tbSEC_Permissions, tbSEC_UserAccess, tbSEC_Users};
}

void TdmSecurity::openTables()
{
    if (createFailure) std::rethrow_exception(createFailure);
    tbSEC_GroupAccess->open();
    tbSEC_GroupMembers->open();
    tbSEC_Groups->open();
    tbSEC_Permissions->open();
    tbSEC_UserAccess->open();
    tbSEC_Users->setIndexName("iLoginName");
    tbSEC_Users->open();
}

void TdmSecurity::closeTables()
{
    for (db::Table* t : tableComponents()) t->close();
}

void TdmSecurity::setServiceAccounts(const QStringList& userNames)
{
    QStringList conditions;
    for (const QString& name : userNames)
        if (!name.trimmed().isEmpty()) conditions << "UserName <> " + db::quotedStr(name.trimmed());
    tbSEC_Users->setFilter(conditions.join(" AND "));
}

QStringList TdmSecurity::serviceAccountsFromSettings()
{
    const platform::IniFile ini(settings::iniFileNameFor(platform::programFilePath()));
    return ini.readString(settings::SecuritySection, "ServiceAccounts", QString()).split(',', Qt::SkipEmptyParts);
}
