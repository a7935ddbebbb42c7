#include "app/AppFixture.h"
#include "layout/TElasticForm.h"
#include "platform/ShellOpenAction.h"
#include "app/TfrmAbout.h"
#include "security/ChangePasswordDialog.h"
#include "security/SecurityDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

class TfrmMainTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        loginAs("admin", AdminPassword);
        script.clear();
    }

    static QStringList items(QMenu* menu)
    {
        QStringList r;
        for (QAction* a : menu->actions()) r << (a->isSeparator() ? "-" : a->objectName() + "=" + a->text());
        return r;
    }
};

TEST_F(TfrmMainTest, WindowCarriesItsDesignedComponents)
{
    EXPECT_EQ(frmMain->windowTitle(), "Tamblor Folvane (Library Edition)");
    EXPECT_EQ(frmMain->centralWidget()->size(), QSize(792, 543));
    EXPECT_EQ(frmMain->centralWidget()->layout(), nullptr);
    EXPECT_EQ(frmMain->Label2->text(), " Welcome to the Tamblor Folvane for");
    EXPECT_EQ(frmMain->Label2->font().pixelSize(), 21);
    EXPECT_TRUE(frmMain->lblBanner->wordWrap());
    EXPECT_TRUE(frmMain->lblBanner->font().bold());
    const QList<QPair<QPushButton*, QString>> buttons{
        {frmMain->btnLibraryContents, "Library Contents"},
        {frmMain->btnReservations, "Requests for Parts"},
        {frmMain->btnReqForCopies, "Requests for Copies"},
        {frmMain->btnCheckedOutByTitle, "What is checked out? (by Title)"},
        {frmMain->btnCheckedOutByBorrower, "What is checked out? (by Borrower)"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->size(), QSize(257, 29));
        EXPECT_TRUE(button->font().bold());
    }
    EXPECT_EQ(frmMain->btnLibraryContents->x(), frmMain->btnReservations->x());
    EXPECT_LT(frmMain->btnLibraryContents->x(), frmMain->btnCheckedOutByTitle->x());

    const QList<QAction*> menus = frmMain->MainMenu1->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "Tools");
    EXPECT_EQ(menus[2]->text(), "Administration");
    EXPECT_EQ(menus[3]->text(), "Help");
    EXPECT_EQ(items(frmMain->File1), QStringList{"Exit1=E&xit"});
    EXPECT_EQ(items(frmMain->ools1),
              (QStringList{"BackUpTables1=Back Up Tables", "RepairTables1=Repair Tables", "Preferences1=Preferences",
                           "Whoisloggedin1=Who is logged in?"}));
    EXPECT_FALSE(frmMain->Preferences1->isVisible());
    EXPECT_EQ(items(frmMain->Administration1),
              (QStringList{"UserManager1=User Manager", "ChangePassword1=Change Password", "-",
                           "UpdateDatabaseTables1=Update Database Tables"}));
    EXPECT_EQ(items(frmMain->Acknowledgments1),
              (QStringList{"ShowHelpFile1=&Contents", "opicSearch1=&Topic Search", "-",
                           "AboutTamblor1=About Tamblor Folvane"}));

    EXPECT_EQ(frmMain->EditCut1->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(frmMain->EditUndo1->text(), "&Undo");
    EXPECT_EQ(frmMain->SearchFind1->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(frmMain->ImageList1.size(), 3);
    EXPECT_TRUE(frmMain->SaveDialog1.save);
}

TEST_F(TfrmMainTest, ShowingMaximisesAndButtonsOpenTheirWindows)
{
    frmMain->show();
    EXPECT_TRUE(frmMain->windowState() & Qt::WindowMaximized);
    // An ordinary sizeable window that, restored, sits in the middle of the screen.
    EXPECT_EQ(frmMain->windowType(), Qt::Window);
    EXPECT_TRUE(frmMain->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(frmMain->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_LT(frmMain->minimumWidth(), frmMain->maximumWidth());
    // Restored, it sits where the resizing component placed it: centred on the screen at
    // its design size scaled to the screen, or grown from there to its own minimum size.
    const QRect target = frmMain->ElasticForm1->target();
    const QPoint frame = frmMain->geometry().topLeft() - frmMain->frameGeometry().topLeft();
    EXPECT_EQ(frmMain->normalGeometry().topLeft() - frame, target.topLeft());
    EXPECT_LE((target.center() - frmMain->screen()->availableGeometry().center()).manhattanLength(), 1);
    // Larger than designed: the picture covers the client area, the controls grow with it.
    const QRect button = frmMain->btnLibraryContents->geometry();
    frmMain->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_GT(frmMain->centralWidget()->width(), 792);
    EXPECT_EQ(frmMain->Image1->geometry(), frmMain->centralWidget()->rect());
    EXPECT_GT(frmMain->btnLibraryContents->width(), button.width());

    QStringList opened;
    for (int i = 0; i < 4; ++i)
        script.answerDialog([&opened](QDialog& d) {
            opened << d.objectName();
            EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
            return int(QDialog::Accepted);
        });
    frmMain->btnLibraryContents->click();
    frmMain->btnReservations->click();
    frmMain->btnCheckedOutByTitle->click();
    frmMain->btnCheckedOutByBorrower->click();
    EXPECT_EQ(opened, (QStringList{"frmMusicMain", "frmPartsRequested", "frmCheckedOutBT", "frmCheckedOutBB"}));

    frmMain->btnReqForCopiesClick();
    frmMain->Preferences1->trigger();
    EXPECT_EQ(script.messages(), (QStringList{"not yet implemented", "not yet implemented"}));
}

TEST_F(TfrmMainTest, HelpAndAboutOpenTheirTargets)
{
    frmMain->ShowHelpFile1->trigger();
    frmMain->opicSearch1->trigger();
    EXPECT_EQ(opened, (QStringList{frmMain->HelpFile, frmMain->HelpFile}));
    EXPECT_TRUE(QFileInfo(frmMain->HelpFile).fileName() == "TamblorHelp.hlp");

    script.answerDialog([](QDialog& d) {
        auto& about = dynamic_cast<TfrmAbout&>(d);
        EXPECT_EQ(about.windowTitle(), "About Tamblor Folvane");
        EXPECT_EQ(about.size(), QSize(450, 249));
        // A dialog border: a fixed size and nothing to minimise or maximise.
        EXPECT_EQ(about.windowType(), Qt::Dialog);
        EXPECT_EQ(about.minimumSize(), about.maximumSize());
        EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(about.lblAbout->text().startsWith(
            "Tamblor Folvane is designed to assist orchestras, bands, and other musical groups in managing their "
            "musical libraries.  Tamblor allows the librarian"));
        EXPECT_TRUE(about.lblContactUs->text().startsWith("Contact us at"));
        EXPECT_TRUE(about.OKBtn->isDefault());
        about.lblContactUsClick();
        about.HelpBtn->click();
        EXPECT_EQ(about.result(), 0);
        about.CancelBtn->click();
        return about.result();
    });
    opened.clear();
    frmMain->AboutTamblor1->trigger();
    EXPECT_EQ(opened, QStringList{frmMain->BrowseMailTo->target()});
    EXPECT_TRUE(frmMain->BrowseMailTo->target().startsWith("mailto:"));

    opened.clear();
    frmMain->lblWebLink->linkActivated(frmMain->lblWebLink->text());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("https://"));

    // A target nothing can open is reported, not passed over.
    platform::setShellOpenHandler([](const QString&) { return false; });
    frmMain->HelpContents1->trigger();
    EXPECT_EQ(script.lastMessage(), "Unable to open " + QDir::toNativeSeparators(frmMain->HelpFile));
    frmMain->lblWebLink->linkActivated(frmMain->lblWebLink->text());
    EXPECT_TRUE(script.lastMessage().startsWith("Unable to open https://"));
}

TEST_F(TfrmMainTest, BackupArchiveIsNamedFromTheShortDateWithoutSlashes)
{
    const QDate day(2026, 3, 7);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TfrmMain::backupArchiveName("/r", day, us), "/r/3726_TamblorDatabases.zip");
    EXPECT_EQ(TfrmMain::backupArchiveName("/r", day, de), "/r/07.03.26_TamblorDatabases.zip");
    EXPECT_EQ(frmMain->BackupFileName,
              TfrmMain::backupArchiveName(resultsPath(), QDate::currentDate(), QLocale::system()));
}

TEST_F(TfrmMainTest, UserManagerHidesServiceAccountsOnlyWhileItRuns)
{
    setIniLine("Security", "ServiceAccounts=svc1, svc2");
    addUsers({{"svc1", "Service", "Svc-1", true, {}, {}}});
    QStringList listed;
    bool filteredDuring = false;
    script.answerDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<sec::SecurityDialog&>(d);
        for (int i = 0; i < dlg.lstUsers->count(); ++i) listed << dlg.lstUsers->item(i)->data(Qt::UserRole).toString();
        filteredDuring = dmSecurity->tbSEC_Users->filtered();
        return int(QDialog::Accepted);
    });
    frmMain->UserManager1->trigger();
    EXPECT_EQ(listed, QStringList{"admin"});
    EXPECT_TRUE(filteredDuring);
    EXPECT_FALSE(dmSecurity->tbSEC_Users->filtered());
    EXPECT_TRUE(dmSecurity->tbSEC_Users->locate("UserName", "svc1"));
}

TEST_F(TfrmMainTest, ChangePasswordChecksTheStoredPasswordAndStoresTheNewOne)
{
    script.answerDialog([](QDialog& d) {
        auto& dlg = dynamic_cast<sec::ChangePasswordDialog&>(d);
        dlg.edCurrent->setText("admin-pass1");  // case matters
        dlg.edNew->setText("Fresh-7");
        dlg.edConfirm->setText("Fresh-7");
        dlg.OKBtn->click();
        EXPECT_EQ(dlg.result(), 0);
        dlg.edCurrent->setText(AdminPassword);
        dlg.OKBtn->click();
        return dlg.result();
    });
    frmMain->ChangePassword1->trigger();
    ASSERT_TRUE(dmSecurity->tbSEC_Users->locate("UserName", "admin"));
    const QString stored = dmSecurity->tbSEC_Users->fieldByName("Password").asString();
    EXPECT_TRUE(sec::verifyPassword(stored, "Fresh-7"));
    EXPECT_FALSE(sec::verifyPassword(stored, AdminPassword));
    EXPECT_EQ(script.messages(), QStringList{"The current password is not correct."});
}

} // namespace
