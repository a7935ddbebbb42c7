#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QWidget;
class RequestedPartsReport;
class TElasticForm;

namespace dbw {
class DBEdit;
class DBGrid;
class DBNavigator;
class LocateDialog;
class PageControl;
class RecordViewPanel;
} // namespace dbw

// Unit UnitReqParts: "Requests for Parts". The user walks the titles, requests one part
// or every part of the current title for a borrower picked in the borrower chooser,
// and on the third page sees the title's requests and delivers them as loans.
class TfrmPartsRequested : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPartsRequested(QWidget* parent = nullptr);
    ~TfrmPartsRequested() override;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Print1 = nullptr;
    QAction* ItemsCheckedOutforthisTitle1 = nullptr;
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
    QPushButton* btnRequestAllParts = nullptr;

    dbw::DBGrid* wwDBGrid5 = nullptr;
    dbw::DBNavigator* dbNavSheetMusicDetail = nullptr;
    dbw::LocateDialog* locdlgSheetMusicDetail = nullptr;
    QPushButton* btnCheckOutTo = nullptr;

    QLabel* lblComposerMain = nullptr;
    dbw::DBEdit* dbedComposerMain = nullptr;
    QLabel* lblTitle = nullptr;
    dbw::DBEdit* dbedTitle = nullptr;
    dbw::DBEdit* dbedReferenceNum = nullptr;   // hidden: the requested-parts report reads it
    dbw::DBGrid* wwDBGrid2 = nullptr;
    dbw::DBNavigator* dbNavSMCheckedOut = nullptr;
    QPushButton* btnCheckPartIn = nullptr;
    QLabel* lblRequestedBy = nullptr;
    dbw::RecordViewPanel* wwRecordViewPanel1 = nullptr;

    void FormCreate();
    void btnRequestAllPartsClick();
    void btnCheckOutToClick();
    void btnCheckPartInClick();
    void ItemsCheckedOutforthisTitle1Click();
    void Exit1Click();

    // Closing saves a request still being typed, then runs the closing steps; when
    // the save fails the user chooses between closing without it and staying.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    void createListPages();
    void createRequestPage();
    void FormClose();
    bool closed = false;
    // The requested-parts report, made on the first print and kept while the window lives.
    std::unique_ptr<RequestedPartsReport> rvprjCheckedOut;
};
