#pragma once

#include <QString>

// The state of the user's working session that every window reads and some
// write. The main window owns it (it installs its own instance); until then, and
// in tests, a built-in instance stands in. Nothing resets a field during a run.
struct WorkingSession {
    QString CurrentUserName;
    QString LoginUserName;
    QString LoginPassword;
    QString CurrentGroupName;
    QString ChosenBorrowerLastName;
    QString ChosenBorrowerFirstName;
    QString LibraryTitle;
    int ChosenBorrowerNum = 0;
    int CurrentReferenceNum = 0;
    int CurrentUserCount = 0;
    QString AppDir;
    QString CurrentUserList;
    QString ReportDeviceType;
    QString ReportFileExt;
    bool AutoEditMode = false;
};

// The installed session state, or the built-in one.
WorkingSession& workingSession();
// Installs `session` (not owned); nullptr goes back to the built-in instance.
void installWorkingSession(WorkingSession* session);
