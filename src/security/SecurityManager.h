#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Table;
}

namespace sec {

class FormPolicy;

// The user store: the six security tables. The per-user permissions are a detail
// of the user table on "UserName", the per-group permissions a detail of the group
// table on "GroupName".
struct SecurityStores {
    db::Table* users = nullptr;
    db::Table* userAccess = nullptr;
    db::Table* groups = nullptr;
    db::Table* groupAccess = nullptr;
    db::Table* groupMembers = nullptr;
    db::Table* permissions = nullptr;
};

// Moves `members` (the memberships table) to the row of `user` in `group`: group names
// compared exactly, as everywhere in the program ("Clerical" is not "clerical"), user
// names without regard to case. False when there is none.
bool locateMembership(db::Table& members, const QString& group, const QString& user);

// Log-in check and permission list of the logged-in user. User names are found
// without regard to case, passwords compared with regard to case through their hash.
class SecurityManager {
public:
    explicit SecurityManager(const SecurityStores& stores) : s(stores) {}

    void setFormPolicy(FormPolicy* policy) { formPolicy = policy; }

    // True on success. Raises onFailedLogin for an unknown name or a wrong password,
    // onDisabledLogin for a disabled account, onSuccessfulLogin otherwise.
    bool login(const QString& userName, const QString& password);

    QString loggedInUser() const { return user; }   // the account's name as stored
    const QStringList& permissions() const { return perms; }

    // Stores a new password for the logged-in user; false when nobody is logged in
    // or the user's row is gone.
    bool changePassword(const QString& newPassword);
    // The logged-in user's current password, checked against the stored hash.
    bool checkPassword(const QString& password) const;

    std::function<void()> onFailedLogin;
    std::function<void(const QString& userName)> onDisabledLogin;
    std::function<void()> onSuccessfulLogin;

private:
    bool locateUser(const QString& userName) const;
    void collectPermissions();
    void recordAccess();
    void failed();

    SecurityStores s;
    FormPolicy* formPolicy = nullptr;
    QString user;
    QStringList perms;
};

} // namespace sec
