#include "security/SecurityDialog.h"

#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbengine/Transaction.h"
#include "platform/Dialogs.h"
#include "dbwidgets/FormHelpers.h"
#include "security/GroupEditDialog.h"
#include "security/PasswordHash.h"
#include "security/UserEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <functional>

namespace sec {
namespace {

QStringList column(db::Table* t, const QString& field)
{
    QStringList values;
    for (t->first(); !t->eof(); t->next()) values << t->fieldByName(field).asString().trimmed();
    return values;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QListWidget* list(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

// Deletes the rows of `t` (in its current view) whose `field` equals `value`.
void deleteRows(db::Table* t, const QString& field, const QString& value, db::LocateOptions options)
{
    while (t->locate(field, value, options)) t->deleteRecord();
}

// Sets the fields of the row in edit or insert mode and posts it; a failure leaves
// no half-edited row behind.
void writeRow(db::Table* t, const std::function<void()>& setFields)
{
    try {
        setFields();
        t->post();
    } catch (...) {
        if (t->isEditing()) t->cancel();
        throw;
    }
}

// Runs `work`, which writes rows of `tables`, as one transaction: a failure anywhere
// leaves every row as it was. The tables' cursors may then stand where rows were
// deleted and came back, so they are read afresh before the error goes on.
void allOrNothing(const QList<db::Table*>& tables, const std::function<void()>& work)
{
    QStringList names;
    for (const db::Table* t : tables) names << t->tableName();
    try {
        db::Transaction tx(*tables.first()->database(), names);
        work();
        tx.commit();
    } catch (...) {
        for (db::Table* t : tables) {
            try {
                if (t->isEditing()) t->cancel();
                if (t->isActive()) t->refresh();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}

// User names are found without regard to case, group names exactly.
db::LocateOptions keyMatch(const QString& keyField)
{
    return keyField == QLatin1String("UserName") ? db::LocateCaseInsensitive : db::LocateExact;
}

// Removes an account or group: its grants (a detail of `owners`), its memberships, its row.
void removeOwner(db::Table* owners, const QString& keyField, const QString& key, db::Table* grants,
                 db::Table* members)
{
    if (!owners->locate(keyField, key)) return;
    while (!grants->isEmpty()) {
        grants->first();
        grants->deleteRecord();
    }
    deleteRows(members, keyField, key, keyMatch(keyField));
    if (owners->locate(keyField, key)) owners->deleteRecord();
}

// The refusals of a change that would leave no enabled account holding AdminPolicy,
// for the account that holds it last and for the group through which all holders do.
QString lastAdministrator(const QString& user, const QString& cannot)
{
    return "The user " + user + " is the last enabled account holding AdminPolicy and cannot " + cannot
           + ": nobody could open the User Manager again.";
}

QString lastAdministratorsGroup(const QString& group, const QString& cannot)
{
    return "The group " + group + " gives AdminPolicy to every enabled account holding it and cannot " + cannot
           + ": nobody could open the User Manager again.";
}

// The users and the groups pages: a list, the permissions of its current entry,
// and Add, Edit and Remove buttons; components named after `kind` ("User": lstUsers,
// lstUserPermissions, btnAddUser...).
struct AccountPage {
    QWidget* page;
    QListWidget* list;
    QListWidget* permissions;
    QPushButton *add, *edit, *remove;
};

AccountPage accountPage(const char* pageName, const QString& kind, const QString& listCaption,
                        const QString& permissionsCaption)
{
    AccountPage p;
    p.page = new QWidget;
    p.page->setObjectName(pageName);
    p.list = list(p.page, ("lst" + kind + "s").toLatin1().constData());
    p.permissions = list(p.page, ("lst" + kind + "Permissions").toLatin1().constData());
    p.add = button(p.page, ("btnAdd" + kind).toLatin1().constData(), "&Add...");
    p.edit = button(p.page, ("btnEdit" + kind).toLatin1().constData(), "&Edit...");
    p.remove = button(p.page, ("btnRemove" + kind).toLatin1().constData(), "&Remove");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(p.add);
    buttons->addWidget(p.edit);
    buttons->addWidget(p.remove);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(listCaption, p.page));
    left->addWidget(p.list);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(permissionsCaption, p.page));
    right->addWidget(p.permissions);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addLayout(right);
    auto* v = new QVBoxLayout(p.page);
    v->addLayout(lists);
    v->addLayout(buttons);
    return p;
}

} // namespace

SecurityDialog::SecurityDialog(const SecurityStores& stores, const QString& loggedInUser, QWidget* parent)
    : QDialog(parent), s(stores), loggedIn(loggedInUser)
{
    setObjectName("uilSecurityDlg1");
    setWindowTitle("Security Settings");
    resize(560, 400);
    pages = new QTabWidget(this);
    pages->setObjectName("pages");

    const AccountPage users = accountPage("tsUsers", "User", "Users:", "Permissions of the user:");
    lstUsers = users.list;
    lstUserPermissions = users.permissions;
    btnAddUser = users.add;
    btnEditUser = users.edit;
    btnRemoveUser = users.remove;
    pages->addTab(users.page, "Users");

    const AccountPage groups = accountPage("tsGroups", "Group", "Groups:", "Permissions of the group:");
    lstGroups = groups.list;
    lstGroupPermissions = groups.permissions;
    btnAddGroup = groups.add;
    btnEditGroup = groups.edit;
    btnRemoveGroup = groups.remove;
    pages->addTab(groups.page, "Groups");

    auto* membership = new QWidget;
    membership->setObjectName("tsMembership");
    cbMembershipGroup = new QComboBox(membership);
    cbMembershipGroup->setObjectName("cbMembershipGroup");
    lstMembers = list(membership, "lstMembers");
    auto* mv = new QVBoxLayout(membership);
    mv->addWidget(new QLabel("Group:", membership));
    mv->addWidget(cbMembershipGroup);
    mv->addWidget(new QLabel("Members:", membership));
    mv->addWidget(lstMembers);
    pages->addTab(membership, "Membership");

    btnClose = button(this, "btnClose", "Close");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    using dbw::guardedSlot;
    connect(btnAddUser, &QPushButton::clicked, this, guardedSlot([this] { addUser(); }));
    connect(btnEditUser, &QPushButton::clicked, this, guardedSlot([this] { editUser(); }));
    connect(btnRemoveUser, &QPushButton::clicked, this, guardedSlot([this] { removeUser(); }));
    connect(btnAddGroup, &QPushButton::clicked, this, guardedSlot([this] { addGroup(); }));
    connect(btnEditGroup, &QPushButton::clicked, this, guardedSlot([this] { editGroup(); }));
    connect(btnRemoveGroup, &QPushButton::clicked, this, guardedSlot([this] { removeGroup(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstUsers, &QListWidget::currentRowChanged, this,
            [this] { platform::guarded([this] { reloadUserPermissions(); }); });
    connect(lstGroups, &QListWidget::currentRowChanged, this,
            [this] { platform::guarded([this] { reloadGroupPermissions(); }); });
    connect(cbMembershipGroup, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { reloadMembers(); }); });
    // A check mark whose change failed is shown with the error; the list is then read
    // again (after the item's own signal is done) so that its marks tell what is stored.
    auto checkSlot = [this](auto change, auto reload) {
        return [this, change, reload](QListWidgetItem* i) {
            if (platform::guarded([&] { change(i); })) return;
            QMetaObject::invokeMethod(this, [reload] { platform::guarded(reload); }, Qt::QueuedConnection);
        };
    };
    connect(lstUserPermissions, &QListWidget::itemChanged, this,
            checkSlot([this](QListWidgetItem* i) {
                permissionChanged(i, s.users, "UserName", selectedUser(), s.userAccess);
            }, [this] { reloadUserPermissions(); }));
    connect(lstGroupPermissions, &QListWidget::itemChanged, this,
            checkSlot([this](QListWidgetItem* i) {
                permissionChanged(i, s.groups, "GroupName", selectedGroup(), s.groupAccess);
            }, [this] { reloadGroupPermissions(); }));
    connect(lstMembers, &QListWidget::itemChanged, this,
            checkSlot([this](QListWidgetItem* i) { memberChanged(i); }, [this] { reloadMembers(); }));

    platform::guarded([this] {
        reloadUsers();
        reloadGroups();
    });
}

QString SecurityDialog::selectedUser() const
{
    const QListWidgetItem* i = lstUsers->currentItem();
    return i ? i->data(Qt::UserRole).toString() : QString();
}

QString SecurityDialog::selectedGroup() const
{
    const QListWidgetItem* i = lstGroups->currentItem();
    return i ? i->data(Qt::UserRole).toString() : QString();
}

void SecurityDialog::fillChecklist(QListWidget* l, const QStringList& names, const QStringList& checked)
{
    filling = true;
    l->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, l);
        item->setData(Qt::UserRole, n);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(n, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    filling = false;
}

void SecurityDialog::reloadUsers()
{
    const QString keep = selectedUser();
    filling = true;
    lstUsers->clear();
    for (s.users->first(); !s.users->eof(); s.users->next()) {
        const QString name = s.users->fieldByName("UserName").asString().trimmed();
        const QString full = s.users->fieldByName("FullName").asString().trimmed();
        auto* item = new QListWidgetItem(full.isEmpty() ? name : name + " (" + full + ")", lstUsers);
        item->setData(Qt::UserRole, name);
        if (name == keep) lstUsers->setCurrentItem(item);
    }
    if (!lstUsers->currentItem() && lstUsers->count() > 0) lstUsers->setCurrentRow(0);
    filling = false;
    reloadUserPermissions();
    reloadMembers();
}

void SecurityDialog::reloadGroups()
{
    const QString keep = selectedGroup();
    const QString keepMembership = cbMembershipGroup->currentText();
    filling = true;
    lstGroups->clear();
    cbMembershipGroup->clear();
    for (const QString& g : column(s.groups, "GroupName")) {
        auto* item = new QListWidgetItem(g, lstGroups);
        item->setData(Qt::UserRole, g);
        if (g == keep) lstGroups->setCurrentItem(item);
        cbMembershipGroup->addItem(g);
    }
    if (!lstGroups->currentItem() && lstGroups->count() > 0) lstGroups->setCurrentRow(0);
    const int m = cbMembershipGroup->findText(keepMembership);
    cbMembershipGroup->setCurrentIndex(m >= 0 ? m : (cbMembershipGroup->count() > 0 ? 0 : -1));
    filling = false;
    reloadGroupPermissions();
    reloadMembers();
}

void SecurityDialog::reloadPermissions(QListWidget* l, db::Table* owners, const QString& keyField,
                                       const QString& key, db::Table* grants)
{
    if (filling) return;
    QStringList granted;
    if (!key.isEmpty() && owners->locate(keyField, key)) granted = column(grants, "Permission");
    fillChecklist(l, key.isEmpty() ? QStringList() : column(s.permissions, "Permission"), granted);
}

void SecurityDialog::reloadUserPermissions()
{
    reloadPermissions(lstUserPermissions, s.users, "UserName", selectedUser(), s.userAccess);
}

void SecurityDialog::reloadGroupPermissions()
{
    reloadPermissions(lstGroupPermissions, s.groups, "GroupName", selectedGroup(), s.groupAccess);
}

void SecurityDialog::reloadMembers()
{
    if (filling) return;
    const QString group = cbMembershipGroup->currentText();
    QStringList users, members;
    if (!group.isEmpty()) {
        users = column(s.users, "UserName");
        for (s.groupMembers->first(); !s.groupMembers->eof(); s.groupMembers->next())
            if (s.groupMembers->fieldByName("GroupName").asString().trimmed() == group)
                members << s.groupMembers->fieldByName("UserName").asString().trimmed();
    }
    fillChecklist(lstMembers, users, members);
}

bool SecurityDialog::userExists(const QString& userName)
{
    // Accounts hidden from the list still hold their names.
    const bool wasFiltered = s.users->filtered();
    s.users->setFiltered(false);
    const bool found = s.users->locate("UserName", userName, db::LocateCaseInsensitive);
    s.users->setFiltered(wasFiltered);
    return found;
}

void SecurityDialog::addUser()
{
    UserEditDialog dlg({}, this);
    if (platform::dialogs().execDialog(dlg) != QDialog::Accepted) return;
    const QString name = dlg.edUserName->text().trimmed();
    if (userExists(name)) {
        platform::showError("The user " + name + " already exists.");
        return;
    }
    const QString hash = hashPassword(dlg.edPassword->text());
    s.users->append();
    writeRow(s.users, [&] {
        s.users->fieldByName("UserName").setValue(name);
        s.users->fieldByName("FullName").setValue(dlg.edFullName->text().trimmed());
        s.users->fieldByName("Password").setValue(hash);
        s.users->fieldByName("Enabled").setValue(dlg.cbEnabled->isChecked());
        s.users->fieldByName("AccessCount").setValue(0);
        s.users->fieldByName("CreatedDate").setValue(QDate::currentDate());
        s.users->fieldByName("CreatedTime").setValue(QTime::currentTime());
    });
    reloadUsers();
    for (int i = 0; i < lstUsers->count(); ++i)
        if (lstUsers->item(i)->data(Qt::UserRole).toString() == name) lstUsers->setCurrentRow(i);
    reloadMembers();
}

void SecurityDialog::editUser()
{
    const QString name = selectedUser();
    if (name.isEmpty() || !s.users->locate("UserName", name)) return;
    UserEditDialog dlg(name, this);
    dlg.edFullName->setText(s.users->fieldByName("FullName").asString().trimmed());
    dlg.cbEnabled->setChecked(s.users->fieldByName("Enabled").asBoolean());
    // A refusal keeps the dialog open on everything typed, with the refused box set back.
    dlg.store = [&] {
        const bool enabled = dlg.cbEnabled->isChecked();
        if (!enabled && name.compare(loggedIn, Qt::CaseInsensitive) == 0) {
            platform::showError("You are logged in as " + name + ": your own account cannot be disabled.");
            dlg.cbEnabled->setChecked(true);
            return false;
        }
        const QString hash = dlg.edPassword->text().isEmpty() ? QString() : hashPassword(dlg.edPassword->text());
        const QString refusal = lastAdministrator(name, "be disabled");
        try {
            keepAnAdministrator([&] {
                if (!s.users->locate("UserName", name)) return;
                s.users->edit();
                writeRow(s.users, [&] {
                    s.users->fieldByName("FullName").setValue(dlg.edFullName->text().trimmed());
                    s.users->fieldByName("Enabled").setValue(enabled);
                    if (!hash.isEmpty()) s.users->fieldByName("Password").setValue(hash);
                });
            }, refusal);
        } catch (const std::exception& e) {
            platform::showError(QString::fromUtf8(e.what()));
            if (QString::fromUtf8(e.what()) == refusal) dlg.cbEnabled->setChecked(true);
            return false;
        }
        return true;
    };
    if (platform::dialogs().execDialog(dlg) != QDialog::Accepted) return;
    reloadUsers();
}

int SecurityDialog::administrators()
{
    // Hidden service accounts count: they log in like any other. Policies are named
    // without regard to case, as the log-in grants them.
    db::Query q;
    q.setDatabase(s.users->database());
    q.setSql({"select count(*) as Administrators from SEC_Users",
              " where Enabled = TRUE",
              " and (upper(UserName) in (select upper(UserName) from SEC_UserAccess",
              "                           where upper(Permission) = 'ADMINPOLICY')",
              "  or upper(UserName) in (select upper(SEC_GroupMembers.UserName) from SEC_GroupMembers, SEC_GroupAccess",
              "                         where SEC_GroupMembers.GroupName = SEC_GroupAccess.GroupName",
              "                         and upper(SEC_GroupAccess.Permission) = 'ADMINPOLICY'))"});
    q.open();
    const int count = q.fieldByName("Administrators").asInteger();
    q.close();
    return count;
}

void SecurityDialog::keepAnAdministrator(const std::function<void()>& change, const QString& refusal)
{
    // Counted under the transaction's locks: two workstations each taking AdminPolicy
    // from one of its last two holders cannot both succeed. A library that has no
    // administrator already is not held to one.
    allOrNothing({s.users, s.userAccess, s.groups, s.groupAccess, s.groupMembers}, [&] {
        const bool held = administrators() > 0;
        change();
        if (held && administrators() == 0) throw db::Error(refusal);
    });
}

void SecurityDialog::removeUser()
{
    const QString name = selectedUser();
    if (name.isEmpty()) return;
    if (name.compare(loggedIn, Qt::CaseInsensitive) == 0) {
        platform::showError("You are logged in as " + name + ": your own account cannot be removed.");
        return;
    }
    if (!platform::confirm("Remove the user " + name + "?")) return;
    keepAnAdministrator([&] { removeOwner(s.users, "UserName", name, s.userAccess, s.groupMembers); },
                        lastAdministrator(name, "be removed"));
    reloadUsers();
}

void SecurityDialog::addGroup()
{
    GroupEditDialog dlg({}, this);
    if (platform::dialogs().execDialog(dlg) != QDialog::Accepted) return;
    const QString name = dlg.edGroupName->text().trimmed();
    if (s.groups->locate("GroupName", name)) {
        platform::showError("The group " + name + " already exists.");
        return;
    }
    s.groups->append();
    writeRow(s.groups, [&] {
        s.groups->fieldByName("GroupName").setValue(name);
        s.groups->fieldByName("Description").setValue(dlg.edDescription->text().trimmed());
    });
    reloadGroups();
}

void SecurityDialog::editGroup()
{
    const QString name = selectedGroup();
    if (name.isEmpty() || !s.groups->locate("GroupName", name)) return;
    GroupEditDialog dlg(name, this);
    dlg.edDescription->setText(s.groups->fieldByName("Description").asString().trimmed());
    if (platform::dialogs().execDialog(dlg) != QDialog::Accepted) return;
    const QString newName = dlg.edGroupName->text().trimmed();
    if (newName != name && s.groups->locate("GroupName", newName)) {
        platform::showError("The group " + newName + " already exists.");
        return;
    }
    // A renamed group keeps its permissions and members: all of them carry the new name, or none.
    allOrNothing({s.groups, s.groupAccess, s.groupMembers}, [&] {
        if (!s.groups->locate("GroupName", name)) return;
        if (newName != name) {
            while (!s.groupAccess->isEmpty()) {   // the grants of the current group
                s.groupAccess->first();
                s.groupAccess->edit();
                writeRow(s.groupAccess, [&] { s.groupAccess->fieldByName("GroupName").setValue(newName); });
            }
            while (s.groupMembers->locate("GroupName", name)) {
                s.groupMembers->edit();
                writeRow(s.groupMembers, [&] { s.groupMembers->fieldByName("GroupName").setValue(newName); });
            }
        }
        s.groups->edit();
        writeRow(s.groups, [&] {
            s.groups->fieldByName("GroupName").setValue(newName);
            s.groups->fieldByName("Description").setValue(dlg.edDescription->text().trimmed());
        });
    });
    reloadGroups();
    for (int i = 0; i < lstGroups->count(); ++i)
        if (lstGroups->item(i)->data(Qt::UserRole).toString() == newName) lstGroups->setCurrentRow(i);
}

void SecurityDialog::removeGroup()
{
    const QString name = selectedGroup();
    if (name.isEmpty() || !platform::confirm("Remove the group " + name + "?")) return;
    keepAnAdministrator([&] { removeOwner(s.groups, "GroupName", name, s.groupAccess, s.groupMembers); },
                        lastAdministratorsGroup(name, "be removed"));
    reloadGroups();
}

void SecurityDialog::permissionChanged(QListWidgetItem* item, db::Table* owners, const QString& keyField,
                                       const QString& key, db::Table* grants)
{
    if (filling || key.isEmpty() || !owners->locate(keyField, key)) return;
    // The grants table is a detail of the owners: a new row takes the owner's name.
    const QString permission = item->data(Qt::UserRole).toString();
    if (item->checkState() == Qt::Checked) {
        if (grants->locate("Permission", permission, db::LocateCaseInsensitive)) return;
        grants->append();
        writeRow(grants, [&] { grants->fieldByName("Permission").setValue(permission); });
    } else {
        keepAnAdministrator([&] {
            if (owners->locate(keyField, key)) deleteRows(grants, "Permission", permission, db::LocateCaseInsensitive);
        }, owners == s.users ? lastAdministrator(key, "lose it") : lastAdministratorsGroup(key, "lose it"));
    }
}

void SecurityDialog::memberChanged(QListWidgetItem* item)
{
    if (filling) return;
    const QString group = cbMembershipGroup->currentText();
    const QString user = item->data(Qt::UserRole).toString();
    if (group.isEmpty()) return;
    if (item->checkState() == Qt::Checked) {
        if (locateMembership(*s.groupMembers, group, user)) return;
        s.groupMembers->append();
        writeRow(s.groupMembers, [&] {
            s.groupMembers->fieldByName("GroupName").setValue(group);
            s.groupMembers->fieldByName("UserName").setValue(user);
        });
    } else {
        keepAnAdministrator([&] {
            while (locateMembership(*s.groupMembers, group, user)) s.groupMembers->deleteRecord();
        }, lastAdministrator(user, "leave the group " + group));
    }
}

} // namespace sec
