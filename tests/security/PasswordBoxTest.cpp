#include "security/ChangePasswordDialog.h"
#include "security/TfrmCustomLogin.h"
#include "security/UserEditDialog.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// What a user sees in each password box of the log-in form and the two password
// dialogs: one "*" for each character typed, nothing of the text itself.
TEST(PasswordBoxTest, EveryPasswordBoxShowsAStarPerCharacter)
{
    QString userName, password;
    TfrmCustomLogin login(userName, password);
    sec::ChangePasswordDialog change([](const QString&) { return true; });
    sec::UserEditDialog user(QString{});
    const struct {
        const char* name;
        QLineEdit* box;
    } boxes[] = {
        {"log-in", login.edPassword},     {"current", change.edCurrent}, {"new", change.edNew},
        {"confirm", change.edConfirm},    {"user", user.edPassword},     {"user confirm", user.edConfirm},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        b.box->setText("Ab-1 é");
        EXPECT_EQ(b.box->displayText(), "******");
    }
    login.edUserID->setText("carla");
    EXPECT_EQ(login.edUserID->displayText(), "carla");
}

} // namespace
