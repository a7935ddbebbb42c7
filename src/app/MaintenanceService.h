#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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

    // Archives every file of `databaseFolder` and its sub-folders but help files into
    // `archive` (replacing it), with the library disconnected meanwhile; refused while
    // others are logged in. The tables are archived as they were at one moment, even
    // while other workstations commit, and the files of commits (journals) are left out.
    // The settings file goes in beside them, for the key that opens them: the archive
    // restores by itself, and stays readable by its owner only. A failure names the
    // archive and leaves no archive, or the last one as it was.
    MaintenanceOutcome backUp(const QString& databaseFolder, const QString& archive);

    // Repairs every table that is not in use: the security tables are closed,
    // repaired and opened again; the library's tables are disconnected, repaired
    // and left closed for the windows to reopen. A table still open (a result table,
    // or one opened again meanwhile) has a user and is left alone. Refused while
    // others are logged in. `tableInUse` learns each table left alone (its component's
    // name) at that table's turn, so that it is told even when a later table's failure
    // stops the repair; the failure names its table and file.
    MaintenanceOutcome repairTables(const std::function<void(const QString& component)>& tableInUse = {});

    // Brings the library's tables to the current layout.
    void updateTables();

private:
    // Back-up and repair run only while this user is the only one logged in.
    MaintenanceOutcome countUsers();
    // Copies `folder` and its sub-folders into `target` for the archive: the tables
    // of the library's and the accounts' folders through their databases.
    void copyDatabaseFolder(const QString& folder, const QString& target);

    TdmTamblorMain& library;
    TdmSecurity& security;
};
