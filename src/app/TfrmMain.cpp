#include "app/TfrmMain.h"

#include "app/MaintenanceService.h"
#include "app/ProgramEnd.h"
#include "app/TfrmAbout.h"
#include "catalogue/TfrmMusicMain.h"
#include "data/LibrarySettings.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/FormHelpers.h"
#include "layout/TElasticForm.h"
#include "lending/TfrmCheckedOutBB.h"
#include "lending/TfrmCheckedOutBT.h"
#include "lending/TfrmPartsRequested.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/ShellOpenAction.h"
#include "security/ChangePasswordDialog.h"
#include "security/SecurityDialog.h"
#include "security/SecurityManager.h"
#include "security/TdmSecurity.h"
#include "security/TfrmCustomLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

TfrmMain* frmMain = nullptr;

namespace {

const QString MakerWebPage = QStringLiteral("https://tamblor-folvane.example/");
const QString SupportMailTo = QStringLiteral("mailto:support@tamblor-folvane.example");

QFont arial(int pixels, bool bold = false)
{
    QFont f("Arial");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPixmap backgroundPicture()
{
    QPixmap p(792, 543);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 0, 543);
    g.setColorAt(0, QColor(236, 236, 236));
    g.setColorAt(1, QColor(168, 176, 192));
    painter.fillRect(p.rect(), g);
    painter.setPen(QPen(QColor(150, 150, 160), 1));
    for (int line = 0; line < 5; ++line) painter.drawLine(60, 440 + line * 9, 732, 440 + line * 9);
    return p;
}

// The client area: the background picture covers all of it at any window size, while
// every other control keeps its design place (no layout).
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* picture = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (picture) picture->setGeometry(rect());
    }
};

MaintenanceService maintenance() { return MaintenanceService(*dmTamblorMain, *dmSecurity); }

} // namespace

using dbw::guardedSlot;
using dbw::place;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmMain");
    installWorkingSession(this);
    installSharedActions(this);
    try {
        createActions();
        createComponents();
        createMenus();
        FormCreate();
    } catch (...) {
        installWorkingSession(nullptr);
        installSharedActions(nullptr);
        throw;
    }
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this) frmMain = nullptr;
    if (&workingSession() == this) installWorkingSession(nullptr);
    if (&sharedActions() == this) installSharedActions(nullptr);
}

QString TfrmMain::backupArchiveName(const QString& resultsPath, const QDate& date, const QLocale& locale)
{
    return resultsPath + "/" + locale.toString(date, QLocale::ShortFormat).remove('/') + "_TamblorDatabases.zip";
}

void TfrmMain::createActions()
{
    createSharedActions(this);
    connect(FileExit1, &QAction::triggered, this, [this] { close(); });
    BrowseMailTo->setTarget(SupportMailTo);
}

void TfrmMain::createComponents()
{
    setWindowTitle("Tamblor Folvane (Library Edition)");
    setFont(arial(12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));  // silver
    setPalette(pal);

    auto* client = new ClientArea(this);
    client->setObjectName("ClientArea");
    client->setMinimumSize(792, 543);
    client->resize(792, 543);
    setCentralWidget(client);

    Image1 = place<QLabel>(client, "Image1", {0, 0, 792, 543});
    Image1->setScaledContents(true);
    Image1->setPixmap(backgroundPicture());
    client->picture = Image1;

    Label2 = place<QLabel>(client, "Label2", {0, 48, 792, 32});
    Label2->setText(" Welcome to the Tamblor Folvane for");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(arial(21));

    lblBanner = place<QLabel>(client, "lblBanner", {48, 88, 696, 72});
    lblBanner->setAlignment(Qt::AlignCenter);
    lblBanner->setWordWrap(true);
    lblBanner->setFont(arial(27, true));
    lblBanner->setAttribute(Qt::WA_TranslucentBackground);

    lblWebLink = place<QLabel>(client, "lblWebLink", {0, 516, 792, 20});
    lblWebLink->setAlignment(Qt::AlignCenter);
    lblWebLink->setFont(arial(11));
    lblWebLink->setText("Tamblor Folvane is made by Folvane Software &mdash; <a href=\"" + MakerWebPage + "\">" +
                        MakerWebPage + "</a>");
    lblWebLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblWebLink, &QLabel::linkActivated, this, guardedSlot([this] { lblWebLinkClick(); }));

    const QString shaped =
        "QPushButton { background: #c0c0c0; border: 1px solid #808080; border-radius: 12px; }"
        "QPushButton:hover { background: #d8d8e8; }"
        "QPushButton:pressed { background: #a0a0b0; }";
    auto button = [&](const char* name, const QString& caption, int x, int y) {
        auto* b = place<QPushButton>(client, name, {x, y, 257, 29});
        b->setText(caption);
        b->setFont(arial(12, true));
        b->setStyleSheet(shaped);
        return b;
    };
    btnLibraryContents = button("btnLibraryContents", "Library Contents", 112, 232);
    btnReservations = button("btnReservations", "Requests for Parts", 112, 288);
    btnReqForCopies = button("btnReqForCopies", "Requests for Copies", 112, 344);
    btnReqForCopies->setVisible(false);
    btnCheckedOutByTitle = button("btnCheckedOutByTitle", "What is checked out? (by Title)", 423, 232);
    btnCheckedOutByBorrower = button("btnCheckedOutByBorrower", "What is checked out? (by Borrower)", 423, 288);

    connect(btnLibraryContents, &QPushButton::clicked, this, guardedSlot([this] { btnLibraryContentsClick(); }));
    connect(btnReservations, &QPushButton::clicked, this, guardedSlot([this] { btnReservationsClick(); }));
    connect(btnReqForCopies, &QPushButton::clicked, this, guardedSlot([this] { btnReqForCopiesClick(); }));
    connect(btnCheckedOutByTitle, &QPushButton::clicked, this, guardedSlot([this] { btnCheckedOutByTitleClick(); }));
    connect(btnCheckedOutByBorrower, &QPushButton::clicked, this,
            guardedSlot([this] { btnCheckedOutByBorrowerClick(); }));

    ElasticForm1 = new TElasticForm(this);
    ElasticForm1->setDesign({{1440, 900}, 120, {800, 609}, {792, 543}, {581, 250}, 10});
}

void TfrmMain::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    MainMenu1->setFont(QApplication::font("QMenuBar"));   // menus start from the system's font, not the form's
    setMenuBar(MainMenu1);

    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = MainMenu1->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const QString& caption, const std::function<void()>& handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        a->setParent(this);
        connect(a, &QAction::triggered, this, guardedSlot(handler));
        return a;
    };
    auto separator = [this](QMenu* m, const char* name) {
        QAction* a = m->addSeparator();
        a->setObjectName(name);
        a->setParent(this);
        return a;
    };

    File1 = menu("File1", "&File");
    Exit1 = item(File1, "Exit1", FileExit1->text(), [this] { FileExit1->trigger(); });

    ools1 = menu("ools1", "Tools");
    BackUpTables1 = item(ools1, "BackUpTables1", "Back Up Tables", [this] { BackUpTables1Click(); });
    RepairTables1 = item(ools1, "RepairTables1", "Repair Tables", [this] { RepairTables1Click(); });
    Preferences1 = item(ools1, "Preferences1", "Preferences", [this] { Preferences1Click(); });
    Preferences1->setVisible(false);
    Whoisloggedin1 = item(ools1, "Whoisloggedin1", "Who is logged in?", [this] { Whoisloggedin1Click(); });

    Administration1 = menu("Administration1", "Administration");
    UserManager1 = item(Administration1, "UserManager1", "User Manager", [this] { UserManager1Click(); });
    ChangePassword1 = item(Administration1, "ChangePassword1", "Change Password", [this] { ChangePassword1Click(); });
    N3 = separator(Administration1, "N3");
    UpdateDatabaseTables1 = item(Administration1, "UpdateDatabaseTables1", "Update Database Tables",
                                 [this] { UpdateDatabaseTables1Click(); });

    Acknowledgments1 = menu("Acknowledgments1", "Help");
    ShowHelpFile1 = item(Acknowledgments1, "ShowHelpFile1", HelpContents1->text(), [this] { HelpContents1->trigger(); });
    opicSearch1 = item(Acknowledgments1, "opicSearch1", HelpTopicSearch1->text(),
                       [this] { HelpTopicSearch1->trigger(); });
    N1 = separator(Acknowledgments1, "N1");
    AboutTamblor1 = item(Acknowledgments1, "AboutTamblor1", "About Tamblor Folvane", [this] { AboutTamblor1Click(); });

    uilFormPolicy1.addPolicy("AdminPolicy", {UserManager1});
    uilFormPolicy1.addPolicy("ClericalPolicy", {btnCheckedOutByBorrower, btnCheckedOutByTitle});
    uilFormPolicy1.addPolicy("StudentPolicy", {btnReservations});
    uilFormPolicy1.addPolicy("LibrarianPolicy", {ools1, btnLibraryContents});
}

// ---------------------------------------------------------------- creation and log-in

void TfrmMain::FormCreate()
{
    AppDir = platform::programFolder();
    HelpFile = AppDir + "Help/TamblorHelp.hlp";
    HelpContents1->setTarget(HelpFile);
    HelpTopicSearch1->setTarget(HelpFile);
    BackupBaseFolder = AppDir;
    const QString results = dmTamblorMain ? dmTamblorMain->ResultsPath : QString();
    BackupFileName = backupArchiveName(results, QDate::currentDate(), QLocale::system());

    runLogin();
    platform::guarded([this] { afterLogin(); });
}

void TfrmMain::runLogin()
{
    // Without its tables the log-in cannot run, and the window must never be usable without one.
    try {
        if (!dmSecurity) throw std::runtime_error("The security tables are not available.");
        dmSecurity->openTables();
        uilSecurityManager1 = std::make_unique<sec::SecurityManager>(
            sec::SecurityStores{dmSecurity->tbSEC_Users, dmSecurity->tbSEC_UserAccess, dmSecurity->tbSEC_Groups,
                                dmSecurity->tbSEC_GroupAccess, dmSecurity->tbSEC_GroupMembers,
                                dmSecurity->tbSEC_Permissions});
    } catch (const std::exception& e) {
        platform::showError(QString::fromUtf8(e.what()));
        throw ProgramEnd{1};
    }
    uilSecurityManager1->setFormPolicy(&uilFormPolicy1);
    uilSecurityManager1->onFailedLogin = [this] { uilSecurityManager1FailedLogin(); };
    uilSecurityManager1->onDisabledLogin = [this](const QString& name) { uilSecurityManager1DisabledLogin(name); };
    uilSecurityManager1->onSuccessfulLogin = [this] { uilSecurityManager1SuccessfulLogin(); };

    auto form = std::make_unique<TfrmCustomLogin>(LoginUserName, LoginPassword);
    for (int tries = 0;; ++tries) {
        if (platform::dialogs().execDialog(*form) != QDialog::Accepted) throw ProgramEnd{0};
        bool ok = false;
        try {
            ok = uilSecurityManager1->login(LoginUserName, LoginPassword);
        } catch (const std::exception& e) {
            LoginPassword.clear();
            platform::showError(QString::fromUtf8(e.what()));
            throw ProgramEnd{1};
        }
        // The typed password is needed only for this check.
        LoginPassword.clear();
        if (ok) break;
        if (tries == 2) throw ProgramEnd{0};
    }
    CurrentUserName = uilSecurityManager1->loggedInUser();
    raise();
}

void TfrmMain::afterLogin()
{
    db::Table* users = dmSecurity->tbSEC_Users;
    if (users->locate("UserName", CurrentUserName, db::LocateCaseInsensitive)) {
        users->edit();
        try {
            users->fieldByName("LastLogoutDateTime").clear();
            users->post();
        } catch (...) {
            if (users->isEditing()) users->cancel();
            throw;
        }
    }
    ChosenBorrowerLastName.clear();
    ChosenBorrowerFirstName.clear();
    ChosenBorrowerNum = -1;

    const platform::IniFile ini(settings::iniFileNameFor(platform::programFilePath()));
    LibraryTitle = settings::libraryTitle(ini);
    AutoEditMode = settings::autoEditMode(ini);
    lblBanner->setText(LibraryTitle);
}

void TfrmMain::uilSecurityManager1FailedLogin()
{
    platform::showMessage(
        "Login failed. Be sure that the Caps Lock key is off. Please try again or call a system administrator.");
}

void TfrmMain::uilSecurityManager1DisabledLogin(const QString& userName)
{
    platform::showMessage("The account for " + userName + " is diabled. Please contact a system administrator.");
}

void TfrmMain::uilSecurityManager1SuccessfulLogin()
{
    const QString name = uilSecurityManager1->loggedInUser();
    if (dmSecurity->tbSEC_GroupMembers->locate("UserName", name, db::LocateCaseInsensitive)) {
        CurrentGroupName = dmSecurity->tbSEC_GroupMembers->fieldByName("GroupName").asString().trimmed();
    } else {
        platform::showError("Your user ID, " + name +
                            ", is not a member of an access group.  Log in as administrator and go to the User "
                            "Manager to correct this.");
    }
}

// ---------------------------------------------------------------- window events

void TfrmMain::FormShow()
{
    // Restored from maximised, the window sits in the middle of its screen.
    if (!testAttribute(Qt::WA_Moved))
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    platform::guarded([this] { FormShow(); });
}

void TfrmMain::FormClose()
{
    db::Table* users = dmSecurity->tbSEC_Users;
    try {
        if (users->locate("UserName", CurrentUserName)) {
            users->edit();
            users->fieldByName("LastLogoutDateTime").setValue(QDateTime::currentDateTime());
            users->post();
        }
    } catch (const std::exception&) {
        try {
            if (users->isEditing()) users->cancel();
        } catch (const std::exception&) {
        }
        platform::showError("Unable to record logout information for " + CurrentUserName);
    }
    dmSecurity->closeTables();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!closed) {
        closed = true;
        platform::guarded([this] { FormClose(); });
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------- buttons and help

void TfrmMain::btnLibraryContentsClick()
{
    dbw::execMaximized(
        [this] { return std::make_unique<TfrmMusicMain>(this); });
}

void TfrmMain::btnReservationsClick()
{
    dbw::execMaximized(
        [this] { return std::make_unique<TfrmPartsRequested>(this); });
}

void TfrmMain::btnReqForCopiesClick() { platform::showMessage("not yet implemented"); }

void TfrmMain::btnCheckedOutByTitleClick()
{
    dbw::execMaximized([this] {
        return std::make_unique<TfrmCheckedOutBT>(this);
    });
}

void TfrmMain::btnCheckedOutByBorrowerClick()
{
    dbw::execMaximized([this] {
        return std::make_unique<TfrmCheckedOutBB>(this);
    });
}

void TfrmMain::AboutTamblor1Click()
{
    std::unique_ptr<TfrmAbout> about;
    {
        platform::HourglassGuard hourglass;
        about = std::make_unique<TfrmAbout>(this);
    }
    platform::dialogs().execDialog(*about);
}

void TfrmMain::lblWebLinkClick() { ShellOpenAction::openOrReport(MakerWebPage); }

// ---------------------------------------------------------------- administration

void TfrmMain::UserManager1Click()
{
    db::Table* users = dmSecurity->tbSEC_Users;
    dmSecurity->setServiceAccounts(TdmSecurity::serviceAccountsFromSettings());
    users->setFiltered(true);
    try {
        sec::SecurityDialog dialog(sec::SecurityStores{users, dmSecurity->tbSEC_UserAccess, dmSecurity->tbSEC_Groups,
                                                       dmSecurity->tbSEC_GroupAccess, dmSecurity->tbSEC_GroupMembers,
                                                       dmSecurity->tbSEC_Permissions},
                                   uilSecurityManager1->loggedInUser(), this);
        platform::dialogs().execDialog(dialog);
    } catch (...) {
        users->setFiltered(false);
        throw;
    }
    users->setFiltered(false);
}

void TfrmMain::ChangePassword1Click()
{
    sec::ChangePasswordDialog dialog([this](const QString& pw) { return uilSecurityManager1->checkPassword(pw); },
                                     this);
    if (platform::dialogs().execDialog(dialog) != QDialog::Accepted) return;
    uilSecurityManager1->changePassword(dialog.newPassword());
}

// ---------------------------------------------------------------- maintenance

void TfrmMain::DisplayCurrentUsers()
{
    const LoggedInUsers users = maintenance().loggedInUsers();
    CurrentUserCount = users.count;
    CurrentUserList = users.names;
    if (CurrentUserCount == 1)
        platform::showMessage("There is 1 user logged in.  His/Her name is : " + CurrentUserList);
    else
        platform::showMessage("There are " + QString::number(CurrentUserCount) + " users logged in.  They are : " +
                              CurrentUserList);
}

void TfrmMain::Whoisloggedin1Click() { DisplayCurrentUsers(); }

bool TfrmMain::refusedWhileOthersLoggedIn(const MaintenanceOutcome& outcome, const QString& afterCount)
{
    CurrentUserCount = outcome.users.count;
    CurrentUserList = outcome.users.names;
    if (!outcome.refused) return false;
    platform::showMessage("Please make all users exit. There are " + QString::number(CurrentUserCount) + afterCount +
                          CurrentUserList);
    return true;
}

void TfrmMain::BackUpTables1Click()
{
    const QString databases = QDir(BackupBaseFolder).filePath("Databases");
    const MaintenanceOutcome outcome = maintenance().backUp(databases, BackupFileName);
    // The back-up's refusal has always said "There are 2 logged in", without "users".
    if (refusedWhileOthersLoggedIn(outcome, " logged in.  They are : ")) return;
    platform::showMessage("Back up completed.  Backup file written to " + BackupFileName);
}

void TfrmMain::RepairTables1Click()
{
    MaintenanceOutcome outcome;
    {
        platform::HourglassGuard hourglass;
        outcome = maintenance().repairTables(
            [](const QString& table) { platform::showError("Unable to repair table " + table); });
    }
    if (refusedWhileOthersLoggedIn(outcome, " users logged in.  They are : ")) return;
    platform::showMessage("Tables repaired.");
}

void TfrmMain::Preferences1Click() { platform::showMessage("not yet implemented"); }

void TfrmMain::UpdateDatabaseTables1Click() { maintenance().updateTables(); }
