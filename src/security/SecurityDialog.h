#pragma once

#include "security/SecurityManager.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace sec {

// The User Manager, "Security Settings": users (add, edit, remove, their own
// permissions), groups (add, edit, remove, their permissions) and memberships.
// Every change is written to the security tables at once. It keeps an administrator,
// so someone can always open it again: the account of `loggedInUser` is neither removed
// nor disabled, and no change (removing, disabling, taking AdminPolicy from an account
// or a group, taking a member out of a group) leaves no enabled account holding AdminPolicy.
class SecurityDialog : public QDialog {
    Q_OBJECT
public:
    SecurityDialog(const SecurityStores& stores, const QString& loggedInUser, QWidget* parent = nullptr);

    // The actions behind the buttons, as the buttons run them.
    void addUser();
    void editUser();
    void removeUser();
    void addGroup();
    void editGroup();
    void removeGroup();

    QTabWidget* pages = nullptr;
    QListWidget* lstUsers = nullptr;
    QListWidget* lstUserPermissions = nullptr;
    QPushButton* btnAddUser = nullptr;
    QPushButton* btnEditUser = nullptr;
    QPushButton* btnRemoveUser = nullptr;
    QListWidget* lstGroups = nullptr;
    QListWidget* lstGroupPermissions = nullptr;
    QPushButton* btnAddGroup = nullptr;
    QPushButton* btnEditGroup = nullptr;
    QPushButton* btnRemoveGroup = nullptr;
    QComboBox* cbMembershipGroup = nullptr;
    QListWidget* lstMembers = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void reloadUsers();
    void reloadGroups();
    void reloadUserPermissions();
    void reloadGroupPermissions();
    void reloadMembers();
    void reloadPermissions(QListWidget* list, db::Table* owners, const QString& keyField, const QString& key,
                           db::Table* grants);
    void permissionChanged(QListWidgetItem* item, db::Table* owners, const QString& keyField, const QString& key,
                           db::Table* grants);
    void memberChanged(QListWidgetItem* item);
    QString selectedUser() const;
    QString selectedGroup() const;
    bool userExists(const QString& userName);
    void fillChecklist(QListWidget* list, const QStringList& names, const QStringList& checked);

    // Enabled accounts holding AdminPolicy, by their own grant or a group's.
    int administrators();
    // Runs `change` as one transaction over the security tables; a change that leaves
    // no enabled account holding AdminPolicy is undone and `refusal` thrown.
    void keepAnAdministrator(const std::function<void()>& change, const QString& refusal);

    SecurityStores s;
    QString loggedIn;
    bool filling = false;
};

} // namespace sec
