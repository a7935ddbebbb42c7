#pragma once

#include <QString>
#include <QStringList>

class TdmSecurity;
class TdmTamblorMain;

// The accounts with a session open today.
struct LoggedInUsers {
    int count = 0;
    QString names;  // full names (the user name where there is none), separated by ", "
};

// What a back-up or a repair did.
struct MaintenanceOutcome {
    LoggedInUsers users;     // counted before the command
    bool refused = false;    // others than this user were logged in, so nothing was done
    QStringList unrepaired;  // tables a repair left alone because they were open, in component order
};

// The library's maintenance commands, apart from any window: the main window's
// handlers call them and show the outcome, tests call them directly. The texts the
// user reads belong to the window. A failure throws and leaves the library
// connected.
class MaintenanceService {
public:
    MaintenanceService(TdmTamblorMain& library, TdmSecurity& security);

    // Accounts whose last access was today, earlier than now, with no logout since.
    // The query's text and its result stay in the results folder as
    // "whoisloggedin.sql" and "whoisloggedin.dat".
    LoggedInUsers loggedInUsers();

    // Archives every file of `databaseFolder` but help files into `archive` while the
    // library is disconnected, so no table changes half-way; refused while others
    // are logged in.
    MaintenanceOutcome backUp(const QString& databaseFolder, const QString& archive);

    // Repairs every table that is not in use: the security tables are closed,
    // repaired and opened again; the library's tables are disconnected, repaired
    // and left closed for the windows to reopen. A table still open (a result table,
    // or one opened again meanwhile) has a user and is left alone. Refused while
    // others are logged in.
    MaintenanceOutcome repairTables();

    // Brings the library's tables to the current layout.
    void updateTables();

private:
    // Back-up and repair run only while this user is the only one logged in.
    MaintenanceOutcome countUsers();

    TdmTamblorMain& library;
    TdmSecurity& security;
};
