/*
 * Gives each test a new library in its own temporary folder, created with a known admin password,
 * plus helpers that write user accounts and login state straight into the security tables. SetUp
 * points both the program file path and the Windows root into the temporary directory before
 * calling createLibrary; TearDown clears both settings again so no later test inherits them. The
 * QTemporaryDir member owns the folder for the lifetime of the fixture.
 */
#pragma once

#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "platform/Folders.h"
#include "platform/ScriptedDialogs.h"
#include "security/PasswordHash.h"
#include "security/TdmSecurity.h"
#include "setup/NewLibrary.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

// A new library in a temporary program folder, with the Windows folders mapped
// into the same temporary root; every message and dialog goes to `script`.
class LibraryFixture : public ::testing::Test {
protected:
    static constexpr const char* AdminPassword = "Admin-Pass1";

    void SetUp() override
    {
        // If the temporary directory can't be created, SetUp stops before any path points into it.
        ASSERT_TRUE(tmp.isValid());
        programFolder = tmp.filePath("program");
        QDir().mkpath(programFolder);
        platform::setProgramFilePath(programFolder + "/Tamblor");
        platform::setWindowsRoot(tmp.filePath("drives"));
        setup::NewLibraryOptions options;
        options.programFolder = programFolder;
        options.adminPassword = AdminPassword;
        setup::createLibrary(options);
    }

    void TearDown() override
    {
        platform::setProgramFilePath({});
        platform::setWindowsRoot({});
    }

    QString securityFolder() const { return programFolder + "/Databases/Security"; }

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
        // Opens the security tables when the users table isn't open yet, so a freshly made
        // TdmSecurity can be passed in.
        if (!s.tbSEC_Users->isActive()) s.openTables();
        db::Table* users = s.tbSEC_Users;
        users->append();
        users->fieldByName("UserName").setValue(u.name);
        users->fieldByName("FullName").setValue(u.fullName);
        // Only the output of hashPassword is stored, never the password as typed.
        users->fieldByName("Password").setValue(sec::hashPassword(u.password));
        users->fieldByName("Enabled").setValue(u.enabled);
        users->fieldByName("AccessCount").setValue(0);
        users->post();
        // Each permission and each group gets its own row keyed by the user name; a repeated entry
        // in the list is appended again.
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

    // Marks `userName` as logged in today at `time` with no logout since.
    static void markLoggedIn(TdmSecurity& s, const QString& userName, const QDate& day, const QTime& time)
    {
        if (!s.tbSEC_Users->isActive()) s.openTables();
        // The name is matched without regard to case; if the user isn't found, the assert returns
        // before any edit starts.
        ASSERT_TRUE(s.tbSEC_Users->locate("UserName", userName, db::LocateCaseInsensitive));
        s.tbSEC_Users->edit();
        s.tbSEC_Users->fieldByName("LastAccess").setValue(day);
        s.tbSEC_Users->fieldByName("LastAccTime").setValue(time);
        // With LastLogoutDateTime cleared, the last login has no logout after it.
        s.tbSEC_Users->fieldByName("LastLogoutDateTime").clear();
        s.tbSEC_Users->post();
    }

    QTemporaryDir tmp;
    QString programFolder;
    platform::ScriptedDialogs script;
};
