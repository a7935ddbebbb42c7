#include "security/SecurityManager.h"

#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "security/FormPolicy.h"
#include "security/PasswordHash.h"

#include <QDate>
#include <QTime>

namespace sec {

bool locateMembership(db::Table& members, const QString& group, const QString& user)
{
    // Each user belongs to a few groups: the rows of one user are few, however many there are.
    if (!members.locate("UserName", user, db::LocateCaseInsensitive)) return false;
    do {
        if (members.fieldByName("GroupName").asString() == group) return true;
    } while (members.locateNext({"UserName"}, {user}, db::LocateCaseInsensitive));
    return false;
}

bool SecurityManager::locateUser(const QString& userName) const
{
    return s.users->locate("UserName", userName, db::LocateCaseInsensitive);
}

void SecurityManager::failed()
{
    if (onFailedLogin) onFailedLogin();
}

bool SecurityManager::login(const QString& userName, const QString& password)
{
    user.clear();
    perms.clear();
    if (formPolicy) formPolicy->hideAll();

    if (!locateUser(userName)) {
        verifyForNoAccount(password);
        failed();
        return false;
    }
    if (!verifyPassword(s.users->fieldByName("Password").asString(), password)) {
        failed();
        return false;
    }
    if (!s.users->fieldByName("Enabled").asBoolean()) {
        if (onDisabledLogin) onDisabledLogin(userName);
        return false;
    }

    // The session carries the account's name as stored, whatever case was typed, so
    // that every later look-up of it (the log-out time) finds the account.
    user = s.users->fieldByName("UserName").asString();
    collectPermissions();
    recordAccess();
    if (formPolicy) formPolicy->apply(perms);
    if (onSuccessfulLogin) onSuccessfulLogin();
    return true;
}

void SecurityManager::collectPermissions()
{
    // The user row is current, so the per-user detail shows exactly its grants.
    const QString storedName = s.users->fieldByName("UserName").asString();
    for (s.userAccess->first(); !s.userAccess->eof(); s.userAccess->next()) {
        const QString p = s.userAccess->fieldByName("Permission").asString().trimmed();
        if (!p.isEmpty() && !perms.contains(p, Qt::CaseInsensitive)) perms << p;
    }
    for (s.groups->first(); !s.groups->eof(); s.groups->next()) {
        const QString group = s.groups->fieldByName("GroupName").asString();
        if (!locateMembership(*s.groupMembers, group, storedName)) continue;
        for (s.groupAccess->first(); !s.groupAccess->eof(); s.groupAccess->next()) {
            const QString p = s.groupAccess->fieldByName("Permission").asString().trimmed();
            if (!p.isEmpty() && !perms.contains(p, Qt::CaseInsensitive)) perms << p;
        }
    }
}

void SecurityManager::recordAccess()
{
    try {
        s.users->edit();
        s.users->fieldByName("LastAccess").setValue(QDate::currentDate());
        s.users->fieldByName("LastAccTime").setValue(QTime::currentTime());
        db::Field& count = s.users->fieldByName("AccessCount");
        count.setValue(count.asInteger() + 1);
        s.users->post();
    } catch (const db::Error&) {
        // A log-in must not fail because its statistics could not be written.
        if (s.users->isEditing()) s.users->cancel();
    }
}

bool SecurityManager::checkPassword(const QString& password) const
{
    if (user.isEmpty() || !locateUser(user)) return false;
    return verifyPassword(s.users->fieldByName("Password").asString(), password);
}

bool SecurityManager::changePassword(const QString& newPassword)
{
    if (user.isEmpty() || !locateUser(user)) return false;
    const QString hash = hashPassword(newPassword);
    s.users->edit();
    try {
        s.users->fieldByName("Password").setValue(hash);
        s.users->post();
    } catch (...) {
        if (s.users->isEditing()) s.users->cancel();
        throw;
    }
    return true;
}

} // namespace sec
