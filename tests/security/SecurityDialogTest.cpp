#include "common/LibraryFixture.h"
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

    std::unique_ptr<TdmSecurity> security;
    sec::SecurityStores stores;
};

TEST_F(SecurityDialogTest, PagesAndUsersAsStored)
{
    sec::SecurityDialog dialog(stores);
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
    sec::SecurityDialog dialog(stores);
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
    sec::SecurityDialog dialog(stores);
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

TEST_F(SecurityDialogTest, GroupsAreAddedDescribedGrantedAndRemoved)
{
    sec::SecurityDialog dialog(stores);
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
        EXPECT_TRUE(g.edGroupName->isReadOnly());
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

TEST(ChangePasswordDialogTest, OkNeedsTheCurrentPasswordAndAMatchingConfirmation)
{
    sec::ChangePasswordDialog dialog([](const QString& pw) { return pw == "Old-1"; });
    struct Case {
        const char *current, *fresh, *confirm;
        bool ok;
    } cases[] = {
        {"Old-1", "New-2", "New-2", true},
        {"old-1", "New-2", "New-2", false},
        {"Old-1", "New-2", "new-2", false},
        {"Old-1", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.fresh + " " + c.confirm);
        dialog.edCurrent->setText(c.current);
        dialog.edNew->setText(c.fresh);
        dialog.edConfirm->setText(c.confirm);
        EXPECT_EQ(dialog.OKBtn->isEnabled(), c.ok);
    }
    EXPECT_EQ(dialog.windowTitle(), "Change password");
    EXPECT_EQ(dialog.edCurrent->echoMode(), QLineEdit::Password);
}

} // namespace
