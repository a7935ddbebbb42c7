#include "app/AppFixture.h"
#include "dbengine/Error.h"

#include <QMenu>

namespace {

const QString Failed =
    "Login failed. Be sure that the Caps Lock key is off. Please try again or call a system administrator.";

QString disabled(const QString& name)
{
    return "The account for " + name + " is diabled. Please contact a system administrator.";
}

class TfrmMainLoginTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addUsers({{"dora", "Dora Disabled", "Flute-1", false, {"Clerical"}, {"LibrarianPolicy"}},
                  {"gus", "Gus Groupless", "Horn-2", true, {}, {"LibrarianPolicy"}},
                  {"sam", "Sam Student", "Drum-3", true, {"Clerical"}, {"StudentPolicy"}},
                  {"nina", "Nina Nothing", "Harp-4", true, {"Clerical"}, {}},
                  {"Carol", "Carol Capital", "Cello-5", true, {"Clerical"}, {"LibrarianPolicy"}}});
    }

    QDateTime logoutOf(const QString& user)
    {
        TdmSecurity s;
        s.openTables();
        EXPECT_TRUE(s.tbSEC_Users->locate("UserName", user));
        return s.tbSEC_Users->fieldByName("LastLogoutDateTime").asDateTime();
    }

    static bool shown(QWidget* w) { return !w->isHidden(); }
    static bool shown(QMenu* m) { return m->menuAction()->isVisible(); }
    static bool shown(QAction* a) { return a->isVisible(); }
};

TEST_F(TfrmMainLoginTest, SuccessfulLoginSetsUpTheWorkingSession)
{
    setIniLine("Startup", "BannerTitle=Riverside Winds");
    loginAs("admin", AdminPassword);
    EXPECT_EQ(frmMain->CurrentUserName, "admin");
    EXPECT_EQ(frmMain->CurrentGroupName, "Administrators");
    EXPECT_TRUE(frmMain->LoginPassword.isEmpty());
    EXPECT_EQ(frmMain->ChosenBorrowerNum, -1);
    EXPECT_EQ(frmMain->LibraryTitle, "Riverside Winds");
    EXPECT_EQ(frmMain->lblBanner->text(), "Riverside Winds");
    EXPECT_FALSE(frmMain->AutoEditMode);
    EXPECT_TRUE(frmMain->AppDir.endsWith('/'));
    EXPECT_EQ(frmMain->HelpFile, frmMain->AppDir + "Help/TamblorHelp.hlp");
    EXPECT_TRUE(script.messages().isEmpty());
    for (QObject* c : std::initializer_list<QObject*>{frmMain->btnLibraryContents, frmMain->btnReservations,
                                                      frmMain->btnCheckedOutByTitle, frmMain->btnCheckedOutByBorrower})
        EXPECT_TRUE(shown(static_cast<QWidget*>(c))) << c->objectName().toStdString();
    EXPECT_TRUE(shown(frmMain->ools1));
    EXPECT_TRUE(shown(frmMain->UserManager1));
    EXPECT_FALSE(shown(frmMain->btnReqForCopies));
}

TEST_F(TfrmMainLoginTest, TriesEndTheProgramAfterThreeFailuresOrACancel)
{
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> tries;  // an empty user name stands for Cancel
        QStringList messages;
        bool loggedIn;
    } cases[] = {
        {"three wrong passwords", {{"admin", "x"}, {"admin", "y"}, {"admin", "z"}}, {Failed, Failed, Failed}, false},
        {"cancel at the second try", {{"nobody", "x"}, {"", ""}}, {Failed}, false},
        {"disabled counts as a try", {{"dora", "Flute-1"}, {"dora", "Flute-1"}, {"admin", "x"}},
         {disabled("dora"), disabled("dora"), Failed}, false},
        {"third try succeeds", {{"dora", "Flute-1"}, {"admin", "x"}, {"admin", AdminPassword}},
         {disabled("dora"), Failed}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        for (const auto& [user, password] : c.tries) user.isEmpty() ? answerCancel() : answerLogin(user, password);
        createModules();
        bool ended = false;
        try {
            frmMain = new TfrmMain;
        } catch (const ProgramEnd&) {
            ended = true;
        }
        EXPECT_EQ(ended, !c.loggedIn);
        EXPECT_EQ(script.messages(), c.messages);
        EXPECT_EQ(frmMain != nullptr, c.loggedIn);
        delete std::exchange(frmMain, nullptr);
    }
}

TEST_F(TfrmMainLoginTest, UserInNoGroupIsToldAndWorksWithoutAGroup)
{
    loginAs("gus", "Horn-2");
    EXPECT_EQ(script.messages(), QStringList{"Your user ID, gus, is not a member of an access group.  Log in as "
                                             "administrator and go to the User Manager to correct this."});
    EXPECT_EQ(script.shown().last().type, platform::MsgType::Error);
    EXPECT_EQ(frmMain->CurrentUserName, "gus");
    EXPECT_TRUE(frmMain->CurrentGroupName.isEmpty());
    EXPECT_TRUE(shown(frmMain->btnLibraryContents));
}

TEST_F(TfrmMainLoginTest, PermissionsDecideButtonsAndMenus)
{
    loginAs("sam", "Drum-3");
    EXPECT_TRUE(shown(frmMain->btnReservations));
    EXPECT_FALSE(shown(frmMain->btnLibraryContents));
    EXPECT_FALSE(shown(frmMain->btnCheckedOutByTitle));
    EXPECT_FALSE(shown(frmMain->btnCheckedOutByBorrower));
    EXPECT_FALSE(shown(frmMain->btnReqForCopies));
    EXPECT_FALSE(shown(frmMain->ools1));
    EXPECT_FALSE(shown(frmMain->UserManager1));
    delete std::exchange(frmMain, nullptr);

    loginAs("nina", "Harp-4");
    for (QPushButton* b : {frmMain->btnLibraryContents, frmMain->btnReservations, frmMain->btnCheckedOutByTitle,
                           frmMain->btnCheckedOutByBorrower})
        EXPECT_FALSE(shown(b)) << b->objectName().toStdString();
    EXPECT_FALSE(shown(frmMain->ools1));
    EXPECT_FALSE(shown(frmMain->UserManager1));
    EXPECT_TRUE(shown(frmMain->File1));
    EXPECT_TRUE(shown(frmMain->Administration1));
    EXPECT_TRUE(shown(frmMain->ChangePassword1));
    EXPECT_TRUE(shown(frmMain->Acknowledgments1));
}

TEST_F(TfrmMainLoginTest, ClosingRecordsTheLogoutWhateverCaseWasTyped)
{
    loginAs("admin", AdminPassword);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    frmMain->Exit1->trigger();
    EXPECT_FALSE(dmSecurity->tbSEC_Users->isActive());
    EXPECT_GE(logoutOf("admin"), before);
    EXPECT_TRUE(script.messages().isEmpty());
    delete std::exchange(frmMain, nullptr);

    // The next log-in clears it again.
    loginAs("ADMIN", AdminPassword);
    EXPECT_EQ(frmMain->CurrentUserName, "admin");
    EXPECT_FALSE(logoutOf("admin").isValid());
    frmMain->close();
    delete std::exchange(frmMain, nullptr);

    // Typed "carol" (the log-in form sends lower case), the session carries the stored
    // "Carol", which the exact search at closing finds.
    loginAs("carol", "Cello-5");
    EXPECT_EQ(frmMain->CurrentUserName, "Carol");
    frmMain->close();
    EXPECT_GE(logoutOf("Carol"), before);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(TfrmMainLoginTest, LogoutThatCannotBeWrittenIsReportedAndClosingGoesOn)
{
    loginAs("admin", AdminPassword);
    // Another workstation holds the row in edit mode.
    TdmSecurity other;
    other.openTables();
    ASSERT_TRUE(other.tbSEC_Users->locate("UserName", "admin"));
    other.tbSEC_Users->edit();
    frmMain->close();
    EXPECT_EQ(script.messages(), QStringList{"Unable to record logout information for admin"});
    EXPECT_FALSE(dmSecurity->tbSEC_Users->isActive());
    other.tbSEC_Users->cancel();
    EXPECT_FALSE(logoutOf("admin").isValid());
}

TEST_F(TfrmMainLoginTest, SecurityTablesThatCannotOpenEndTheProgram)
{
    QDir(securityFolder()).removeRecursively();
    createModules();
    EXPECT_THROW(frmMain = new TfrmMain, ProgramEnd);
    EXPECT_EQ(frmMain, nullptr);
    // The engine's error, shown once: not by the module and again by the log-in.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].contains("Databases/Security")) << script.messages()[0].toStdString();
    // The log-in form never appeared.
    for (const auto& s : script.shown()) EXPECT_NE(s.kind, platform::ScriptedDialogs::Shown::Dialog);
}

// Settings that do not give the tables' key: a library table and the log-in
// both name the settings file and its key.
TEST_F(TfrmMainLoginTest, SettingsThatDoNotGiveTheTablesKeyAreNamed)
{
    const QString ini = QDir::toNativeSeparators(programFolder + "/Tamblor.INI");
    const QString noKey = "The settings file " + ini + " has no TablePassword in section [Security], so the built-in "
                          "key was used";
    const QList<std::pair<QString, QString>> cases{
        {"\x01]] not = a [settings file\n\n[[", noKey},
        {"[Startup]\nBannerTitle=City Band\n", noKey},
        {"[Security]\nTablePassword=\n", "The settings file " + ini + " has an empty TablePassword in section [Security]"},
        {"[Security]\nTablePassword=notthekey\n",
         "The key used is TablePassword in section [Security] of the settings file " + ini},
    };
    for (const auto& [text, origin] : cases) {
        SCOPED_TRACE(text.toStdString());
        QFile settings(programFolder + "/Tamblor.INI");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(text.toUtf8());
        settings.close();
        script.clear();
        createModules();
        try {
            dmTamblorMain->tbBorrowers->open();
            ADD_FAILURE() << "a table opened without its key";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message().toStdString(),
                      ("Table Borrowers, file " + QDir::toNativeSeparators(programFolder + "/Databases/Borrowers.dat") +
                       ": wrong password or not a table file. " + origin)
                          .toStdString());
        }
        EXPECT_THROW(frmMain = new TfrmMain, ProgramEnd);
        EXPECT_EQ(script.messages().join("\n").toStdString(),
                  ("Table SEC_GroupAccess, file " + QDir::toNativeSeparators(securityFolder() + "/SEC_GroupAccess.dat") +
                   ": wrong password or not a table file. " + origin)
                      .toStdString());
        TamblorProgram::finish();
    }
}

} // namespace
