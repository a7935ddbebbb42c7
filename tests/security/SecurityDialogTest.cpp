#include "common/LibraryFixture.h"
#include "dbengine/Error.h"
#include "security/ChangePasswordDialog.h"
#include "security/SecurityDialog.h"
#include "security/UserEditDialog.h"
#include "security/GroupEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace {

class SecurityDialogTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        security = std::make_unique<TdmSecurity>();
        security->openTables();
        stores = {security->tbSEC_Users, security->tbSEC_UserAccess, security->tbSEC_Groups,
                  security->tbSEC_GroupAccess, security->tbSEC_GroupMembers, security->tbSEC_Permissions};
    }
    void TearDown() override
    {
        security.reset();
        LibraryFixture::TearDown();
    }

    static QListWidgetItem* item(QListWidget* list, const QString& key)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == key) return list->item(i);
        return nullptr;
    }

    int rowsOf(db::Table* t, const QString& field, const QString& value)
    {
        int n = 0;
        for (t->first(); !t->eof(); t->next()) n += t->fieldByName(field).asString() == value;
        return n;
    }

    // Rows of a whole table, whatever the module's tables show.
    int storedRows(const QString& table, const QString& field, const QString& value)
    {
        db::Table t;
        t.setDatabase(security->dbSecurity);
        t.setTableName(table);
        t.open();
        return rowsOf(&t, field, value);
    }

    static void refuseDeletes(db::Table* t, int from)
    {
        auto deletes = std::make_shared<int>(0);
        t->beforeDelete = [deletes, from](db::DataSet&) {
            if (++*deletes >= from) throw db::Error("The disk refused the change.");
        };
    }

    std::unique_ptr<TdmSecurity> security;
    sec::SecurityStores stores;
};

TEST_F(SecurityDialogTest, PagesAndUsersAsStored)
{
    sec::SecurityDialog dialog(stores, "admin");
    EXPECT_EQ(dialog.windowTitle(), "Security Settings");
    ASSERT_EQ(dialog.pages->count(), 3);
    EXPECT_EQ(dialog.pages->tabText(0), "Users");
    EXPECT_EQ(dialog.pages->tabText(1), "Groups");
    EXPECT_EQ(dialog.pages->tabText(2), "Membership");
    ASSERT_NE(item(dialog.lstUsers, "admin"), nullptr);
    EXPECT_EQ(dialog.lstUserPermissions->count(), 4);
    EXPECT_EQ(dialog.cbMembershipGroup->count(), 2);
}

TEST_F(SecurityDialogTest, AddedUserGetsHashedPasswordPermissionAndGroup)
{
    sec::SecurityDialog dialog(stores, "admin");
    script.answerDialog([](QDialog& d) {
        auto& u = static_cast<sec::UserEditDialog&>(d);
        u.edUserName->setText("frank");
        u.edFullName->setText("Frank Horn");
        u.edPassword->setText("Horn-5");
        u.edConfirm->setText("Horn-6");
        EXPECT_FALSE(u.OKBtn->isEnabled());  // the two passwords differ
        u.edConfirm->setText("Horn-5");
        EXPECT_TRUE(u.OKBtn->isEnabled());
        u.OKBtn->click();
        return d.result();
    });
    dialog.addUser();

    db::Table* users = security->tbSEC_Users;
    ASSERT_TRUE(users->locate("UserName", "frank"));
    EXPECT_EQ(users->fieldByName("FullName").asString(), "Frank Horn");
    EXPECT_TRUE(users->fieldByName("Enabled").asBoolean());
    EXPECT_TRUE(sec::verifyPassword(users->fieldByName("Password").asString(), "Horn-5"));
    EXPECT_EQ(dialog.lstUsers->currentItem()->data(Qt::UserRole).toString(), "frank");

    item(dialog.lstUserPermissions, "StudentPolicy")->setCheckState(Qt::Checked);
    dialog.cbMembershipGroup->setCurrentText("Clerical");
    item(dialog.lstMembers, "frank")->setCheckState(Qt::Checked);
    ASSERT_TRUE(users->locate("UserName", "frank"));
    EXPECT_EQ(rowsOf(security->tbSEC_UserAccess, "Permission", "StudentPolicy"), 1);
    EXPECT_TRUE(security->tbSEC_GroupMembers->locate(QStringList{"GroupName", "UserName"},
                                                     QVariantList{"Clerical", "frank"}));

    // A second account of the same name, in any case, is refused.
    script.answerDialog([](QDialog& d) {
        auto& u = static_cast<sec::UserEditDialog&>(d);
        u.edUserName->setText("Frank");
        u.edPassword->setText("x");
        u.edConfirm->setText("x");
        return int(QDialog::Accepted);
    });
    dialog.addUser();
    EXPECT_EQ(script.lastMessage(), "The user Frank already exists.");

    // Removing the account removes its grants and memberships too.
    dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, "frank"));
    dialog.removeUser();
    EXPECT_FALSE(users->locate("UserName", "frank", db::LocateCaseInsensitive));
    EXPECT_EQ(rowsOf(security->tbSEC_GroupMembers, "UserName", "frank"), 0);
    db::Table allGrants;
    allGrants.setDatabase(security->dbSecurity);
    allGrants.setTableName("SEC_UserAccess");
    allGrants.open();
    EXPECT_EQ(rowsOf(&allGrants, "UserName", "frank"), 0);
    EXPECT_EQ(rowsOf(&allGrants, "UserName", "admin"), 4);
}

TEST_F(SecurityDialogTest, EditedUserKeepsItsPasswordUnlessANewOneIsTyped)
{
    addUser(*security, {"gina", "Gina G", "Viola-1", true, {}, {}});
    sec::SecurityDialog dialog(stores, "admin");
    dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, "gina"));
    auto edit = [&](const QString& fullName, bool enabled, const QString& password) {
        script.answerDialog([=](QDialog& d) {
            auto& u = static_cast<sec::UserEditDialog&>(d);
            EXPECT_TRUE(u.edUserName->isReadOnly());
            u.edFullName->setText(fullName);
            u.cbEnabled->setChecked(enabled);
            u.edPassword->setText(password);
            u.edConfirm->setText(password);
            u.OKBtn->click();
            return d.result();
        });
        dialog.editUser();
    };
    db::Table* users = security->tbSEC_Users;

    edit("Gina Green", false, "");
    ASSERT_TRUE(users->locate("UserName", "gina"));
    EXPECT_EQ(users->fieldByName("FullName").asString(), "Gina Green");
    EXPECT_FALSE(users->fieldByName("Enabled").asBoolean());
    EXPECT_TRUE(sec::verifyPassword(users->fieldByName("Password").asString(), "Viola-1"));

    edit("Gina Green", true, "Viola-2");
    ASSERT_TRUE(users->locate("UserName", "gina"));
    EXPECT_TRUE(users->fieldByName("Enabled").asBoolean());
    EXPECT_TRUE(sec::verifyPassword(users->fieldByName("Password").asString(), "Viola-2"));
}

// An edit refused for the Enabled box keeps the dialog open on everything typed, with
// the box ticked again: OK then stores the name and the password.
TEST_F(SecurityDialogTest, RefusedEditKeepsTheDialogOpenOnWhatWasTyped)
{
    const struct {
        const char* loggedIn;
        QString refusal;
    } cases[] = {
        {"admin", "You are logged in as admin: your own account cannot be disabled."},
        {"kim", "The user admin is the last enabled account holding AdminPolicy and cannot be disabled: nobody "
                "could open the User Manager again."},
    };
    db::Table* users = security->tbSEC_Users;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loggedIn);
        sec::SecurityDialog dialog(stores, c.loggedIn);
        dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, "admin"));
        const QString fullName = QString("Chief Librarian ") + c.loggedIn;
        const QString password = QString("Baton-") + c.loggedIn;
        script.clear();
        script.answerDialog([&](QDialog& d) {
            auto& u = static_cast<sec::UserEditDialog&>(d);
            u.edFullName->setText(fullName);
            u.edPassword->setText(password);
            u.edConfirm->setText(password);
            u.cbEnabled->setChecked(false);
            u.OKBtn->click();
            EXPECT_EQ(script.messages(), QStringList{c.refusal});
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(u.edFullName->text(), fullName);
            EXPECT_EQ(u.edPassword->text(), password);
            EXPECT_EQ(u.edConfirm->text(), password);
            EXPECT_TRUE(u.cbEnabled->isChecked());
            EXPECT_TRUE(u.OKBtn->isEnabled());
            u.OKBtn->click();
            return d.result();
        });
        dialog.btnEditUser->click();
        EXPECT_EQ(script.messages(), QStringList{c.refusal});
        ASSERT_TRUE(users->locate("UserName", "admin"));
        EXPECT_EQ(users->fieldByName("FullName").asString(), fullName);
        EXPECT_TRUE(users->fieldByName("Enabled").asBoolean());
        EXPECT_TRUE(sec::verifyPassword(users->fieldByName("Password").asString(), password));
    }
}

TEST_F(SecurityDialogTest, GroupsAreAddedDescribedGrantedAndRemoved)
{
    sec::SecurityDialog dialog(stores, "admin");
    script.answerDialog([](QDialog& d) {
        auto& g = static_cast<sec::GroupEditDialog&>(d);
        g.edGroupName->setText("Students");
        g.edDescription->setText("Players who borrow");
        return int(QDialog::Accepted);
    });
    dialog.addGroup();
    ASSERT_NE(item(dialog.lstGroups, "Students"), nullptr);
    dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Students"));
    item(dialog.lstGroupPermissions, "StudentPolicy")->setCheckState(Qt::Checked);
    ASSERT_TRUE(security->tbSEC_Groups->locate("GroupName", "Students"));
    EXPECT_EQ(security->tbSEC_Groups->fieldByName("Description").asString(), "Players who borrow");
    EXPECT_EQ(rowsOf(security->tbSEC_GroupAccess, "Permission", "StudentPolicy"), 1);

    script.answerDialog([](QDialog& d) {
        auto& g = static_cast<sec::GroupEditDialog&>(d);
        EXPECT_EQ(g.edDescription->text(), "Players who borrow");
        g.edDescription->setText("Players who ask for parts");
        return int(QDialog::Accepted);
    });
    dialog.editGroup();
    ASSERT_TRUE(security->tbSEC_Groups->locate("GroupName", "Students"));
    EXPECT_EQ(security->tbSEC_Groups->fieldByName("Description").asString(), "Players who ask for parts");

    dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Students"));
    dialog.removeGroup();
    EXPECT_FALSE(security->tbSEC_Groups->locate("GroupName", "Students"));
    EXPECT_EQ(item(dialog.lstGroups, "Students"), nullptr);
}

// A group renamed in Edit Group takes its permissions and members along; group names
// are told apart by case, as the program compares them ("Clerical" restricts,
// "clerical" does not).
TEST_F(SecurityDialogTest, EditGroupRenamesTheGroupWithItsPermissionsAndMembers)
{
    addUser(*security, {"hans", "Hans Horn", "Horn-1", true, {"Clerical"}, {}});
    sec::SecurityDialog dialog(stores, "admin");
    auto answerGroup = [this](const QString& name, const QString& description) {
        script.answerDialog([=](QDialog& d) {
            auto& g = static_cast<sec::GroupEditDialog&>(d);
            g.edGroupName->setText(name);
            g.edDescription->setText(description);
            return int(QDialog::Accepted);
        });
    };
    dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Clerical"));
    item(dialog.lstGroupPermissions, "ClericalPolicy")->setCheckState(Qt::Checked);

    answerGroup("clerical", "Not the clerks");
    dialog.addGroup();
    ASSERT_NE(item(dialog.lstGroups, "clerical"), nullptr);
    dialog.cbMembershipGroup->setCurrentText("clerical");
    EXPECT_EQ(item(dialog.lstMembers, "hans")->checkState(), Qt::Unchecked);

    dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Clerical"));
    answerGroup("Office", "Clerical staff, renamed");
    dialog.editGroup();
    EXPECT_EQ(storedRows("SEC_Groups", "GroupName", "Clerical"), 0);
    EXPECT_EQ(storedRows("SEC_Groups", "GroupName", "Office"), 1);
    EXPECT_EQ(storedRows("SEC_GroupAccess", "GroupName", "Office"), 1);
    EXPECT_EQ(storedRows("SEC_GroupAccess", "GroupName", "Clerical"), 0);
    EXPECT_EQ(storedRows("SEC_GroupMembers", "GroupName", "Office"), 1);
    EXPECT_EQ(storedRows("SEC_GroupMembers", "GroupName", "Clerical"), 0);
    ASSERT_TRUE(security->tbSEC_Groups->locate("GroupName", "Office"));
    EXPECT_EQ(security->tbSEC_Groups->fieldByName("Description").asString(), "Clerical staff, renamed");
    EXPECT_EQ(dialog.lstGroups->currentItem()->text(), "Office");
    EXPECT_TRUE(script.messages().isEmpty());

    // A name another group holds, in the same case, is refused and nothing changes.
    answerGroup("clerical", "Clerks again");
    dialog.editGroup();
    EXPECT_EQ(script.messages(), QStringList{"The group clerical already exists."});
    EXPECT_EQ(storedRows("SEC_Groups", "GroupName", "Office"), 1);
    EXPECT_EQ(storedRows("SEC_GroupMembers", "GroupName", "Office"), 1);
}

// The account logged in is never removed, nor the last enabled account holding
// AdminPolicy (by its own grant or a group's); any other administrator may go.
TEST_F(SecurityDialogTest, TheUserManagerKeepsAnAdministrator)
{
    addUser(*security, {"ida", "Ida Ives", "Ives-1", true, {}, {"AdminPolicy"}});
    addUser(*security, {"lee", "Lee Lund", "Lund-1", false, {"Administrators"}, {"AdminPolicy"}});
    addUser(*security, {"kim", "Kim Kerr", "Kerr-1", true, {"administrators"}, {"StudentPolicy"}});
    auto remove = [this](sec::SecurityDialog& dialog, const QString& user) {
        script.clear();
        dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, user));
        dialog.btnRemoveUser->click();
        return storedRows("SEC_Users", "UserName", user) + storedRows("SEC_UserAccess", "UserName", user)
               + storedRows("SEC_GroupMembers", "UserName", user);
    };
    {
        sec::SecurityDialog dialog(stores, "ADMIN");
        EXPECT_EQ(remove(dialog, "admin"), 6);
        EXPECT_EQ(script.messages(), QStringList{"You are logged in as admin: your own account cannot be removed."});
        script.answerMessage(platform::mbYes);
        EXPECT_EQ(remove(dialog, "ida"), 0);
        EXPECT_EQ(script.messages(), QStringList{"Remove the user ida?"});
    }
    // Lee is disabled and Kim's group is not "Administrators": Admin is the last one.
    sec::SecurityDialog dialog(stores, "kim");
    script.answerMessage(platform::mbYes);
    EXPECT_EQ(remove(dialog, "admin"), 6);
    EXPECT_EQ(script.messages(),
              (QStringList{"Remove the user admin?",
                           "The user admin is the last enabled account holding AdminPolicy and cannot be removed: "
                           "nobody could open the User Manager again."}));
    EXPECT_NE(item(dialog.lstUsers, "admin"), nullptr);

    addUser(*security, {"jon", "Jon Jung", "Jung-1", true, {"Administrators"}, {}});
    script.answerMessage(platform::mbYes);
    EXPECT_EQ(remove(dialog, "admin"), 0);
    EXPECT_EQ(script.messages(), QStringList{"Remove the user admin?"});
}

// Disabling the last enabled account holding AdminPolicy, taking AdminPolicy from the
// last account or group that gives it, taking its last holder out of that group or
// removing the group are refused and change nothing; with another enabled holder each is
// made. The account logged in is never disabled.
struct LastAdministratorCase {
    const char* name;
    enum Change { Disable, UntickUserGrant, UntickGroupGrant, LeaveGroup, RemoveGroup } change;
    const char* loggedIn;
    bool ownGrant, groupGrant;   // how admin, the only administrator, holds AdminPolicy
    QStringList refused;         // the texts shown while admin is the only one
    QStringList withAnother;     // ... and once ida holds AdminPolicy too
    bool keptWithAnother;        // whether the change is refused then as well
};

void PrintTo(const LastAdministratorCase& c, std::ostream* os) { *os << c.name; }

class LastAdministratorTest : public SecurityDialogTest, public testing::WithParamInterface<LastAdministratorCase> {
protected:
    // Every stored row of the security tables.
    QStringList stored()
    {
        QStringList rows;
        for (const char* table : {"SEC_Users", "SEC_UserAccess", "SEC_Groups", "SEC_GroupAccess", "SEC_GroupMembers"}) {
            db::Table t;
            t.setDatabase(security->dbSecurity);
            t.setTableName(table);
            t.open();
            for (t.first(); !t.eof(); t.next()) {
                QStringList values{table};
                for (int i = 0; i < t.fieldCount(); ++i) values << t.field(i).asString();
                rows << values.join('|');
            }
        }
        return rows;
    }

    static void withdraw(db::Table* owners, const QString& keyField, const QString& key, db::Table* grants)
    {
        ASSERT_TRUE(owners->locate(keyField, key));
        ASSERT_TRUE(grants->locate("Permission", "AdminPolicy"));
        grants->deleteRecord();
    }

    void make(sec::SecurityDialog& dialog, LastAdministratorCase::Change change)
    {
        switch (change) {
        case LastAdministratorCase::Disable:
            dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, "admin"));
            script.answerDialog([](QDialog& d) {
                auto& u = static_cast<sec::UserEditDialog&>(d);
                u.cbEnabled->setChecked(false);
                u.OKBtn->click();
                return d.result();
            });
            dialog.btnEditUser->click();
            break;
        case LastAdministratorCase::UntickUserGrant:
            dialog.lstUsers->setCurrentItem(item(dialog.lstUsers, "admin"));
            item(dialog.lstUserPermissions, "AdminPolicy")->setCheckState(Qt::Unchecked);
            break;
        case LastAdministratorCase::UntickGroupGrant:
            dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Administrators"));
            item(dialog.lstGroupPermissions, "AdminPolicy")->setCheckState(Qt::Unchecked);
            break;
        case LastAdministratorCase::LeaveGroup:
            dialog.cbMembershipGroup->setCurrentText("Administrators");
            item(dialog.lstMembers, "admin")->setCheckState(Qt::Unchecked);
            break;
        case LastAdministratorCase::RemoveGroup:
            dialog.lstGroups->setCurrentItem(item(dialog.lstGroups, "Administrators"));
            script.answerMessage(platform::mbYes);
            dialog.btnRemoveGroup->click();
            break;
        }
        QCoreApplication::processEvents();   // a refused check mark is read again
    }
};

TEST_P(LastAdministratorTest, IsKeptByEveryChangeOfTheUserManager)
{
    const LastAdministratorCase& c = GetParam();
    if (!c.ownGrant) withdraw(security->tbSEC_Users, "UserName", "admin", security->tbSEC_UserAccess);
    if (!c.groupGrant) withdraw(security->tbSEC_Groups, "GroupName", "Administrators", security->tbSEC_GroupAccess);
    sec::SecurityDialog dialog(stores, c.loggedIn);

    const QStringList before = stored();
    make(dialog, c.change);
    EXPECT_EQ(script.messages(), c.refused);
    EXPECT_EQ(stored(), before);

    addUser(*security, {"ida", "Ida Ives", "Ives-1", true, {}, {"AdminPolicy"}});
    const QStringList withIda = stored();
    script.clear();
    make(dialog, c.change);
    EXPECT_EQ(script.messages(), c.withAnother);
    EXPECT_EQ(stored() == withIda, c.keptWithAnother);
}

const QString nobody = ": nobody could open the User Manager again.";
const QString lastUser = "The user admin is the last enabled account holding AdminPolicy and cannot ";
const QString lastGroup = "The group Administrators gives AdminPolicy to every enabled account holding it and cannot ";
const QString ownAccount = "You are logged in as admin: your own account cannot be disabled.";

INSTANTIATE_TEST_SUITE_P(
    SecurityDialogTest, LastAdministratorTest,
    testing::Values(
        LastAdministratorCase{"Disabled", LastAdministratorCase::Disable, "kim", true, true,
                              {lastUser + "be disabled" + nobody}, {}, false},
        LastAdministratorCase{"DisabledByHimself", LastAdministratorCase::Disable, "Admin", true, true,
                              {ownAccount}, {ownAccount}, true},
        LastAdministratorCase{"OwnGrantUnticked", LastAdministratorCase::UntickUserGrant, "kim", true, false,
                              {lastUser + "lose it" + nobody}, {}, false},
        LastAdministratorCase{"GroupGrantUnticked", LastAdministratorCase::UntickGroupGrant, "kim", false, true,
                              {lastGroup + "lose it" + nobody}, {}, false},
        LastAdministratorCase{"TakenOutOfTheGroup", LastAdministratorCase::LeaveGroup, "kim", false, true,
                              {lastUser + "leave the group Administrators" + nobody}, {}, false},
        LastAdministratorCase{"GroupRemoved", LastAdministratorCase::RemoveGroup, "kim", false, true,
                              {"Remove the group Administrators?", lastGroup + "be removed" + nobody},
                              {"Remove the group Administrators?"}, false}),
    [](const testing::TestParamInfo<LastAdministratorCase>& info) { return std::string(info.param.name); });

// A removal that fails part-way (a table refuses one delete) leaves every row of the
// account or group in place; the same removal afterwards takes them all.
TEST_F(SecurityDialogTest, RemovalThatFailsPartWayLeavesTheAccountOrGroupWhole)
{
    struct Case {
        bool user;
        const char* key;
        db::Table* refusing;
    } cases[] = {
        {true, "hans", security->tbSEC_Users},          // after its grants and memberships went
        {true, "hans", security->tbSEC_GroupMembers},   // after its grants went
        {false, "Administrators", security->tbSEC_Groups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " refused by " + c.refusing->tableName().toStdString());
        if (c.user) addUser(*security, {"hans", "Hans Horn", "Horn-1", true, {"Clerical", "Administrators"},
                                        {"StudentPolicy", "ClericalPolicy"}});
        const QString keyField = c.user ? "UserName" : "GroupName";
        auto rows = [&] {
            return QList<int>{storedRows(c.user ? "SEC_Users" : "SEC_Groups", keyField, c.key),
                              storedRows(c.user ? "SEC_UserAccess" : "SEC_GroupAccess", keyField, c.key),
                              storedRows("SEC_GroupMembers", keyField, c.key)};
        };
        const QList<int> before = rows();
        ASSERT_EQ(before.size(), 3);
        ASSERT_EQ(before[0], 1);
        ASSERT_GE(before[1], 2);
        ASSERT_GE(before[2], 1);

        sec::SecurityDialog dialog(stores, "admin");
        QListWidget* list = c.user ? dialog.lstUsers : dialog.lstGroups;
        QPushButton* remove = c.user ? dialog.btnRemoveUser : dialog.btnRemoveGroup;
        list->setCurrentItem(item(list, c.key));
        refuseDeletes(c.refusing, 1);
        remove->click();
        c.refusing->beforeDelete = nullptr;
        EXPECT_EQ(script.lastMessage(), "The disk refused the change.");
        EXPECT_EQ(rows(), before);

        remove->click();
        EXPECT_EQ(rows(), (QList<int>{0, 0, 0}));
    }
}

// Taking a user out of a group deletes each of its membership rows (here two, the
// membership stored twice) or, when one delete fails, none; the check mark then
// shows the membership again.
TEST_F(SecurityDialogTest, MembershipTakenAwayAllOrNothing)
{
    addUser(*security, {"hans", "Hans Horn", "Horn-1", true, {"Clerical", "Clerical"}, {}});
    sec::SecurityDialog dialog(stores, "admin");
    dialog.cbMembershipGroup->setCurrentText("Clerical");
    ASSERT_EQ(item(dialog.lstMembers, "hans")->checkState(), Qt::Checked);

    refuseDeletes(security->tbSEC_GroupMembers, 2);
    item(dialog.lstMembers, "hans")->setCheckState(Qt::Unchecked);
    security->tbSEC_GroupMembers->beforeDelete = nullptr;
    EXPECT_EQ(script.lastMessage(), "The disk refused the change.");
    EXPECT_EQ(storedRows("SEC_GroupMembers", "UserName", "hans"), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(item(dialog.lstMembers, "hans")->checkState(), Qt::Checked);

    item(dialog.lstMembers, "hans")->setCheckState(Qt::Unchecked);
    EXPECT_EQ(storedRows("SEC_GroupMembers", "UserName", "hans"), 0);
}

// The current password is checked once, when OK is pressed, never while it is typed
// (each check costs a slow hash); a wrong one keeps the dialog open.
TEST(ChangePasswordDialogTest, OkChecksTheCurrentPasswordOnceAndNeedsAMatchingConfirmation)
{
    platform::ScriptedDialogs script;
    QStringList checked;
    sec::ChangePasswordDialog dialog([&checked](const QString& pw) {
        checked << pw;
        return pw == "Old-1";
    });
    EXPECT_EQ(dialog.windowTitle(), "Change password");
    EXPECT_EQ(dialog.edCurrent->echoMode(), QLineEdit::Password);
    struct Case {
        const char *fresh, *confirm;
        bool ok;
    } cases[] = {{"New-2", "new-2", false}, {"", "", false}, {"New-2", "New-2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fresh) + " " + c.confirm);
        dialog.edNew->setText(c.fresh);
        dialog.edConfirm->setText(c.confirm);
        EXPECT_EQ(dialog.OKBtn->isEnabled(), c.ok);
    }

    dialog.show();
    dialog.edCurrent->setFocus();
    QTest::keyClicks(dialog.edCurrent, "old-1");   // case counts
    EXPECT_TRUE(checked.isEmpty());
    dialog.OKBtn->click();
    EXPECT_EQ(checked, QStringList{"old-1"});
    EXPECT_EQ(script.messages(), QStringList{"The current password is not correct."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    dialog.edCurrent->clear();
    QTest::keyClicks(dialog.edCurrent, "Old-1");
    dialog.OKBtn->click();
    EXPECT_EQ(checked, (QStringList{"old-1", "Old-1"}));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.newPassword(), "New-2");
}

} // namespace
