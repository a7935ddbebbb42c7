#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QWidget;
class TElasticForm;

namespace db {
class DataSet;
}

namespace dbw {
class DBEdit;
class DBGrid;
class DBNavigator;
class LocateDialog;
class PageControl;
class RecordViewDialog;
class RecordViewPanel;
} // namespace dbw

// Unit UnitCheckedOutBB: "What is checked out? (by Borrower)". The first page keeps
// the borrower register (filter, add, edit, import, empty); the second shows the
// current borrower with their loans and the title of the current loan, where loans
// are edited and marked lost by the rules of LoanService.
class TfrmCheckedOutBB : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)   // placed centred on the screen when it first shows
public:
    explicit TfrmCheckedOutBB(QWidget* parent = nullptr);
    ~TfrmCheckedOutBB() override;

    QString Position = "poScreenCenter";

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Print1 = nullptr;
    QAction* ItemsCheckedOutforthisBorrower1 = nullptr;
    QAction* AllItemsCheckedOut1 = nullptr;
    QAction* AllItemsOverdue1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* BorrowerListfromTextFile1 = nullptr;
    QAction* BorrowerList1 = nullptr;
    QMenu* Help1 = nullptr;

    TElasticForm* ElasticForm1 = nullptr;   // scales the controls with the window and the screen
    dbw::PageControl* PageControl1 = nullptr;
    QWidget* tsBorrowers = nullptr;
    QWidget* tsBorrowerDetail = nullptr;

    QGroupBox* rbgrpFilterBorrowers = nullptr;
    QRadioButton* rbShowOnlyActive = nullptr;
    QRadioButton* rbShowAll = nullptr;
    dbw::DBNavigator* dbNavBorrowers = nullptr;
    dbw::LocateDialog* locDlgBorrowers = nullptr;
    dbw::DBGrid* wwDBGrid3 = nullptr;
    dbw::RecordViewDialog* dlgrvBorrowers = nullptr;

    dbw::RecordViewPanel* wwRecordViewPanel1 = nullptr;
    dbw::DBNavigator* dbNavBorrowers2 = nullptr;
    // Hidden: the loan reports read the current borrower from them.
    dbw::DBEdit* dbedFirstName = nullptr;
    dbw::DBEdit* dbedLastName = nullptr;
    dbw::DBEdit* dbedBorrowerNum = nullptr;
    QLabel* lblPartsCheckedOut = nullptr;
    dbw::DBNavigator* dbNavSMCheckedOut = nullptr;
    dbw::DBGrid* wwDBGrid2 = nullptr;
    dbw::RecordViewDialog* dlgrvSMCheckedOut = nullptr;
    QLabel* lblComposer = nullptr;
    dbw::DBEdit* DBEdit1 = nullptr;
    QLabel* lblTitle = nullptr;
    dbw::DBEdit* dbedTitle = nullptr;

    void FormCreate();
    void FormShow();
    void rbgrpFilterBorrowersChange();
    void dbNavBorrowersInsertClick();
    void dbNavBorrowersEditClick(bool& doAction);
    // Every Delete of a borrower (both navigators, the grid's Ctrl+Delete, the Record
    // View): asks, then deletes unless parts are out to or requested by the borrower.
    void dbNavSMCheckedOutEditClick(bool& doAction);
    void dbNavSMCheckedOutPostClick();
    // Returns true: the press never toggles the box itself, the command sets the mark.
    bool dbcbMissingMouseDown();
    void wwDBGrid3IButtonClick();
    void wwDBGrid2IButtonClick();
    void BorrowerListfromTextFile1Click();
    void BorrowerList1Click();
    void ItemsCheckedOutforthisBorrower1Click();
    void AllItemsCheckedOut1Click();
    void AllItemsOverdue1Click();
    void Exit1Click();

    // Closing saves a borrower or loan still being edited, then runs the closing
    // steps; when a save fails the user chooses between closing without saving
    // and staying on the row.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    void createBorrowerPage();
    void createDetailPage();
    dbw::DBNavigator* borrowerNavigator(QWidget* page, const char* name, const QRect& at, bool captions);
    QList<db::DataSet*> editedTables() const;
    void FormClose();
    bool clerical = false;
    bool shown = false;
    bool closed = false;
};
