#include "security/TfrmCustomLogin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct LoginForm {
    QString userName, password;
    TfrmCustomLogin form{userName, password};

    void showActive()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

TEST(TfrmCustomLoginTest, LayoutFollowsTheDesign)
{
    LoginForm f;
    EXPECT_EQ(f.form.size(), QSize(492, 224));
    EXPECT_TRUE(f.form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.form.lblTitle->text(), "Tamblor Folvane Login Screen");
    EXPECT_EQ(f.form.findChild<QLabel*>("lblUserID")->buddy(), f.form.edUserID);
    EXPECT_EQ(f.form.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.form.OKBtn->text(), "OK");
    EXPECT_EQ(f.form.CancelBtn->text(), "Cancel");
}

TEST(TfrmCustomLoginTest, OpensFramelessInTheMiddleOfTheScreen)
{
    LoginForm f;
    f.showActive();
    EXPECT_TRUE(f.form.windowHandle()->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.form.frameGeometry(), f.form.geometry());   // no frame around it
    const QPoint offCentre = f.form.frameGeometry().center() - f.form.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
}

TEST(TfrmCustomLoginTest, EnterMovesFocusInTabOrderAndNeverPressesAButton)
{
    LoginForm f;
    f.showActive();
    f.form.edUserID->setFocus();
    QTest::keyClicks(f.form.edUserID, "Carol");
    const QList<QWidget*> expected{f.form.edPassword, f.form.OKBtn, f.form.CancelBtn, f.form.edUserID};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        EXPECT_TRUE(f.form.isVisible());
    }
    // Leaving the user name box lower-cased it.
    EXPECT_EQ(f.form.edUserID->text(), "carol");
    EXPECT_EQ(f.form.result(), 0);
    EXPECT_TRUE(f.userName.isEmpty());

    // Escape answers Cancel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(f.form.result(), QDialog::Rejected);
}

TEST(TfrmCustomLoginTest, OkHandsOverTheTextsAndCancelRejects)
{
    LoginForm f;
    f.form.edUserID->setText("carol");
    f.form.edPassword->setText("Secret-9");
    f.form.OKBtn->click();
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_EQ(f.userName, "carol");
    EXPECT_EQ(f.password, "Secret-9");

    LoginForm g;
    g.form.edUserID->setText("carol");
    g.form.CancelBtn->click();
    EXPECT_EQ(g.form.result(), QDialog::Rejected);
    EXPECT_TRUE(g.userName.isEmpty());
}

} // namespace
