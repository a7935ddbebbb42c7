#pragma once

#include "dbengine/Session.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>

namespace db {
class Database;
class DataSource;
class Query;
class Table;
}

// The security data module (unit UnitDMSecurity): its own session on the folder
// "Databases\Security" with the six user-security tables. Members are declared in
// the module's component order, which the repair command follows.
class TdmSecurity : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate; a failure there leaves the module unconnected and is
    // raised again by openTables, so that the one who needs the tables (the log-in)
    // reports it, and reports it once.
    explicit TdmSecurity(QObject* parent = nullptr);
    ~TdmSecurity() override;

    void DataModuleCreate();

    db::Session dbSessionSecurity{"SessionSecurity"};
    db::Database* dbSecurity = nullptr;
    db::Table* tbSEC_GroupAccess = nullptr;
    db::Table* tbSEC_GroupMembers = nullptr;
    db::Table* tbSEC_Groups = nullptr;
    db::Table* tbSEC_Permissions = nullptr;
    db::Table* tbSEC_UserAccess = nullptr;
    db::Table* tbSEC_Users = nullptr;
    db::DataSource* dsSEC_Users = nullptr;
    db::DataSource* dsSEC_UserAccess = nullptr;
    db::DataSource* dsSEC_Groups = nullptr;
    db::DataSource* dsSEC_GroupAccess = nullptr;
    db::DataSource* dsSEC_GroupMembers = nullptr;
    db::DataSource* dsSEC_Permissions = nullptr;
    db::Query* qrySEC_Users = nullptr;

    // The table components in component order.
    QList<db::Table*> tableComponents() const;

    // Opens the six tables in the log-in's order, "SEC_Users" last on its index
    // "iLoginName" (raising DataModuleCreate's failure, if it failed); closes them
    // in the reverse of the module's order.
    void openTables();
    void closeTables();

    // The filter that hides the service accounts named in the settings file from the
    // user list; switched on only while the User Manager runs.
    void setServiceAccounts(const QStringList& userNames);
    // Their user names: key "ServiceAccounts" of section "Security" in the settings
    // file, separated by commas; none unless a library names some.
    static QStringList serviceAccountsFromSettings();

private:
    std::exception_ptr createFailure;
};

// The one instance, created second at start-up.
extern TdmSecurity* dmSecurity;
