#pragma once

#include "data/WorkingSession.h"
#include "dbwidgets/SharedActions.h"
#include "security/FormPolicy.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QDate;
class QLabel;
class QLocale;
class QMenu;
class QMenuBar;
class QPushButton;
struct MaintenanceOutcome;
class TElasticForm;

namespace sec {
class SecurityManager;
}

// The main window (unit UnitMain): one button per working area, the Tools and
// Administration menus, the components other windows use (the SharedActions
// fields) and the state of the user's working session (the WorkingSession
// fields); it installs both for every window while it lives. Creating it runs the
// log-in; a cancelled or thrice failed log-in throws ProgramEnd out of the
// constructor. The maintenance commands run in MaintenanceService.
class TfrmMain : public QMainWindow, public WorkingSession, public SharedActions {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)
    Q_PROPERTY(QString BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(QString FormStyle MEMBER FormStyle)
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The back-up archive of a start-up date: the short date with every "/" removed.
    static QString backupArchiveName(const QString& resultsPath, const QDate& date, const QLocale& locale);

    QString Position = "poScreenCenter";
    QString BorderStyle = "bsSizeable";
    QString FormStyle = "fsNormal";

    // Visible content, at design coordinates.
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblWebLink = nullptr;
    QPushButton* btnLibraryContents = nullptr;
    QPushButton* btnReservations = nullptr;
    QPushButton* btnReqForCopies = nullptr;
    QPushButton* btnCheckedOutByTitle = nullptr;
    QPushButton* btnCheckedOutByBorrower = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* ools1 = nullptr;
    QAction* BackUpTables1 = nullptr;
    QAction* RepairTables1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* Whoisloggedin1 = nullptr;
    QMenu* Administration1 = nullptr;
    QAction* UserManager1 = nullptr;
    QAction* ChangePassword1 = nullptr;
    QAction* N3 = nullptr;
    QAction* UpdateDatabaseTables1 = nullptr;
    QMenu* Acknowledgments1 = nullptr;
    QAction* ShowHelpFile1 = nullptr;
    QAction* opicSearch1 = nullptr;
    QAction* N1 = nullptr;
    QAction* AboutTamblor1 = nullptr;

    TElasticForm* ElasticForm1 = nullptr;   // scales the controls with the window and the screen

    // The security component's parts on this window.
    std::unique_ptr<sec::SecurityManager> uilSecurityManager1;
    sec::FormPolicy uilFormPolicy1;

    QString HelpFile;                // AppDir + "Help\TamblorHelp.hlp"
    QString BackupBaseFolder;
    QString BackupFileName;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void btnLibraryContentsClick();
    void btnReservationsClick();
    void btnReqForCopiesClick();
    void btnCheckedOutByTitleClick();
    void btnCheckedOutByBorrowerClick();
    void AboutTamblor1Click();
    void lblWebLinkClick();
    void uilSecurityManager1FailedLogin();
    void uilSecurityManager1DisabledLogin(const QString& userName);
    void uilSecurityManager1SuccessfulLogin();
    void UserManager1Click();
    void ChangePassword1Click();
    void DisplayCurrentUsers();
    void Whoisloggedin1Click();
    void BackUpTables1Click();
    void RepairTables1Click();
    void Preferences1Click();
    void UpdateDatabaseTables1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    void createMenus();
    void createActions();
    void runLogin();
    void afterLogin();
    // Keeps the count and the names in the session; a refused command says who must leave,
    // with `afterCount` after the count.
    bool refusedWhileOthersLoggedIn(const MaintenanceOutcome& outcome, const QString& afterCount);
    bool closed = false;
};

// The one instance, the application's main form.
extern TfrmMain* frmMain;
