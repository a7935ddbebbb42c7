#pragma once

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QWidget;
class TElasticForm;
struct TitleOnLoan;

namespace dbw {
class DBEdit;
class DBGrid;
class DBNavigator;
class LocateDialog;
class PageControl;
class RecordViewDialog;
class RecordViewPanel;
} // namespace dbw

// Unit UnitCheckedOutBT: "What is checked out? (by Title)". The user walks the titles,
// lends one part or every part of the current title to a borrower picked in the
// borrower chooser, and on the third page returns loans and marks them lost. The
// loan rules themselves live in LoanService, which the other lending windows share.
class TfrmCheckedOutBT : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckedOutBT(QWidget* parent = nullptr);
    ~TfrmCheckedOutBT() override;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Print1 = nullptr;
    QAction* ItemsCheckedOutforthisTitle1 = nullptr;
    QAction* ItemsOverdueforthisTitle1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Help1 = nullptr;

    TElasticForm* ElasticForm1 = nullptr;   // scales the controls with the window and the screen
    dbw::PageControl* PageControl1 = nullptr;
    QWidget* tsMusicList = nullptr;
    QWidget* tsCheckOutPart = nullptr;
    QWidget* tsCheckedOut = nullptr;

    dbw::DBGrid* wwDBGrid1 = nullptr;
    dbw::DBNavigator* wwDBNavigator1 = nullptr;
    dbw::LocateDialog* locdlgSheetMusicMain = nullptr;
    QPushButton* btnCheckOutAllPartsTo = nullptr;
    dbw::DBEdit* dbedReferenceNum = nullptr;

    dbw::DBGrid* wwDBGrid5 = nullptr;
    dbw::DBNavigator* dbNavSheetMusicDetail = nullptr;
    dbw::LocateDialog* locdlgSheetMusicDetail = nullptr;
    QPushButton* btnCheckOutTo = nullptr;

    QLabel* lblComposerMain = nullptr;
    dbw::DBEdit* dbedComposerMain = nullptr;
    QLabel* lblTitle = nullptr;
    dbw::DBEdit* dbedTitle = nullptr;
    QGroupBox* rgCheckedOutFilter = nullptr;
    QRadioButton* rbCurrent = nullptr;
    QRadioButton* rbAll = nullptr;
    QPushButton* btnCheckPartIn = nullptr;
    dbw::DBNavigator* dbNavSMCheckedOut = nullptr;
    dbw::DBGrid* dbgrdSMCheckedOut = nullptr;
    dbw::RecordViewDialog* rvdlgSMCheckedOut = nullptr;
    QLabel* lblCheckedOutTo = nullptr;
    dbw::RecordViewPanel* wwRecordViewPanel1 = nullptr;

    void FormCreate();
    void btnCheckOutToClick();
    void btnCheckOutAllPartsToClick();
    void btnCheckPartInClick();
    // Returns true: the press never toggles the box itself, the command sets the mark.
    bool dbcbMissingMouseDown();
    void dbNavSMCheckedOutEditClick(bool& doAction);
    void dbNavSMCheckedOutPostClick();
    void rgCheckedOutFilterChange();
    void dbgrdSMCheckedOutIButtonClick();
    void ItemsCheckedOutforthisTitle1Click();
    void ItemsOverdueforthisTitle1Click();
    void Exit1Click();

    // Closing (the menu, the close box, Esc) saves a loan, part or title still being
    // edited, then runs the closing steps; when a save fails the user chooses
    // between closing without saving and staying on the row.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    // The current title as the loan reports take it.
    TitleOnLoan titleOnLoan() const;
    void createTitlePage();
    void createPartPage();
    void createLoanPage();
    void FormClose();
    bool closed = false;
};
