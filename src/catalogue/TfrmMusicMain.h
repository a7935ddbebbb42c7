#pragma once

#include "dbwidgets/GridColumn.h"

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class TdmTamblorMain;
class TElasticForm;

namespace db {
class DataSet;
class DataSource;
class Table;
}

namespace dbw {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBNavigator;
class LocateDialog;
class MemoDialog;
class PageControl;
class RecordViewDialog;
class RecordViewPanel;
struct CellStyle;
} // namespace dbw

// The Library Contents window (unit UnitMusicMain): the master list of titles,
// each title's instrumentation, performances and rental, and the lookup lists,
// on seven pages over the main data module's tables. It owns no table: it opens
// the tables it needs when created and closes them when it closes.
class TfrmMusicMain : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)   // placed centred on the screen when it first shows
public:
    explicit TfrmMusicMain(QWidget* parent = nullptr);
    ~TfrmMusicMain() override;

    QString Position = "poScreenCenter";

    // Closing saves a title, part or list row still being edited (a row inserted and
    // left untouched is dropped); when a save fails the message is shown and the
    // user chooses between closing without saving and staying on the rows.
    void done(int result) override;

    // The master grid's cell-colour hook: Composer cells bold italic.
    static void dbgrdMusicMainCalcCellColors(const QString& field, int row, bool highlighted, const QVariant& value,
                                             dbw::CellStyle& style);

    // ---- components (objectName = the field's name)
    QMenuBar* MainMenu1 = nullptr;
    dbw::PageControl* PageControl1 = nullptr;
    QWidget* tsMasterList = nullptr;
    QWidget* tsDetails = nullptr;
    QWidget* tsPerformanceHist = nullptr;
    QWidget* tsRentalManagement = nullptr;
    QWidget* tblkMaintenance = nullptr;
    QWidget* tsParts = nullptr;
    QWidget* tsPublishers = nullptr;
    QLabel* lblFooter = nullptr;
    TElasticForm* ElasticForm1 = nullptr;   // scales the controls with the window and the screen

    dbw::DBGrid* dbgrdMusicMain = nullptr;
    dbw::DBGrid* dbgrdSheetMusicDetail = nullptr;
    dbw::DBGrid* dbgrdPerformanceDetail = nullptr;
    dbw::DBGrid* dbgrdlkRentalMusicDealers = nullptr;
    dbw::DBGrid* wwDBGrid2 = nullptr;   // composers
    dbw::DBGrid* wwDBGrid3 = nullptr;   // styles
    dbw::DBGrid* wwDBGrid7 = nullptr;   // genres
    dbw::DBGrid* wwDBGrid8 = nullptr;   // group types
    dbw::DBGrid* dbgrdLKParts = nullptr;
    dbw::DBGrid* wwDBGrid6 = nullptr;   // publishers
    dbw::DBGrid* wwDBGrid4 = nullptr;   // nationalities

    dbw::DBNavigator* dbNavSheetMusicMain = nullptr;
    dbw::DBNavigator* dbNavSheetMusicMain2 = nullptr;
    dbw::DBNavigator* dbNavSheetMusicDetail = nullptr;
    dbw::DBNavigator* dbnavPerformanceDetail = nullptr;
    dbw::DBNavigator* wwDBNavigator4 = nullptr;
    dbw::DBNavigator* dbNavSMMainRental = nullptr;
    dbw::DBNavigator* dbNavlkRentalMusicDealers = nullptr;
    dbw::DBNavigator* dbNavlkComposers = nullptr;
    dbw::DBNavigator* dbNavlkStyles = nullptr;
    dbw::DBNavigator* wwDBNavigator2 = nullptr;   // genres
    dbw::DBNavigator* wwDBNavigator3 = nullptr;   // group types
    dbw::DBNavigator* dbNavlkParts = nullptr;
    dbw::DBNavigator* dbNavlkPublishers = nullptr;
    dbw::DBNavigator* wwDBNavigator1 = nullptr;   // nationalities

    // Instrumentation
    dbw::DBLookupComboBox* dblkcbComposerMain = nullptr;
    dbw::DBEdit* dbedTitle = nullptr;
    dbw::DBEdit* wwDBEdit5 = nullptr;
    dbw::DBEdit* wwDBEdit6 = nullptr;
    dbw::DBLookupComboBox* wwDBLookupCombo3 = nullptr;
    dbw::DBEdit* wwDBEdit3 = nullptr;
    dbw::DBLookupComboBox* wwDBLookupCombo2 = nullptr;
    dbw::DBEdit* wwDBEdit1 = nullptr;
    dbw::DBEdit* wwDBEdit4 = nullptr;
    dbw::DBEdit* wwDBEdit7 = nullptr;
    dbw::DBEdit* wwDBEdit2 = nullptr;
    dbw::DBEdit* wwDBEdit8 = nullptr;
    dbw::DBLookupComboBox* wwDBLookupCombo1 = nullptr;
    dbw::DBCheckBox* dbcbRental = nullptr;
    dbw::DBLookupComboBox* dblkcbNationality = nullptr;
    dbw::DBDateEdit* wwDBDateTimePicker2 = nullptr;
    dbw::DBEdit* dbedReferenceNum = nullptr;
    QPushButton* btnNotes = nullptr;
    // Performance History
    dbw::DBEdit* wwDBEdit10 = nullptr;
    dbw::DBEdit* wwDBEdit11 = nullptr;
    dbw::DBLookupComboBox* wwDBLookupCombo6 = nullptr;
    // Rental Management
    dbw::DBLookupComboBox* wwDBLookupCombo4 = nullptr;
    dbw::DBEdit* wwDBEdit9 = nullptr;
    dbw::DBEdit* dbedTitleRented = nullptr;
    dbw::DBLookupComboBox* wwDBLookupCombo5 = nullptr;
    dbw::DBCheckBox* dbchkbRental = nullptr;
    dbw::DBDateEdit* wwDBDateTimePicker1 = nullptr;
    dbw::RecordViewPanel* wwRecordViewPanel1 = nullptr;
    QPushButton* btnAddRentalDealer = nullptr;
    QPushButton* btnRemoveRentedFrom = nullptr;

    // Dialogs
    dbw::LocateDialog* locdlgSheetMusicMain = nullptr;
    dbw::LocateDialog* locdlgSheetMusicDetail = nullptr;
    dbw::LocateDialog* locdlgRentalMusicDealers = nullptr;
    dbw::LocateDialog* dlgLoclkPublisher = nullptr;
    dbw::LocateDialog* dlgLocComposers = nullptr;
    dbw::RecordViewDialog* rvdlgSheetMusicMain = nullptr;
    dbw::RecordViewDialog* rvdlgSheetMusicDetail = nullptr;
    dbw::RecordViewDialog* rvdlglkRentalMusicDealers = nullptr;
    dbw::RecordViewDialog* dlgrvlkComposers = nullptr;
    dbw::RecordViewDialog* dlgrvlkGenre = nullptr;
    dbw::RecordViewDialog* dlgrvlkNationality = nullptr;
    dbw::RecordViewDialog* dlgrvlkPublisher = nullptr;
    dbw::RecordViewDialog* dlgrvlkStyle = nullptr;
    dbw::MemoDialog* dlgMemNotes = nullptr;

    // ---- handlers
    void FormCreate();
    void FormClose();
    void PageControl1Enter();
    void tsRentalManagementEnter();
    void tsPerformanceHistExit();
    void wwDBGrid1IButtonClick();
    void dbgrdSheetMusicDetailIButtonClick();
    void wwDBGrid4IButtonClick();
    void btnNotesClick();
    void Composer2Click();
    void Genre1Click();
    void Nationality1Click();
    void Publisher1Click();
    void Style1Click();
    void Composer1Click();
    void itle1Click();
    void MasterListofMusic1Click();
    void Exit1Click();

    // Titles, parts, section ordering, rental and duplication. The navigator
    // hooks run before the button's own action; New, the rental page's Insert
    // and Enter Multiple Parts have none of their own.
    void dbNavSheetMusicMainInsertClick();
    void wwNavButton67Click();
    // False when the navigator's own insert must not follow.
    bool dbNavSheetMusicDetailInsertClick();
    void dbNavSheetMusicDetailPostClick();
    void dbNavSheetMusicDetailMultiEntryClick();
    void dblkcbPartExit(const QString& text);
    void dbedSectionOrderingEnter(const QString& text);
    void dbedSectionOrderingExit(const QString& text);
    void dbNavSheetMusicMain2EditClick();
    // Every Delete of a title (the three title navigators, the Title Listing): asks,
    // then deletes the title alone unless parts of it are out or requested.
    void wwNavButton69Click();
    void dbNavlkPartsEditClick();
    void btnAddRentalDealerClick();
    void btnRemoveRentedFromClick();
    void DuplicateTitleandParts1Click();

    // Print, label, import and export commands (TfrmMusicMainCommands.cpp).
    void hisTitle1Click();
    void BothOwnedandRented1Click();
    void OwnedMusic1Click();
    void RentedMusic1Click();
    void CustomizedListing1Click();
    void BothOwnedandRentedAbbrevClick();
    void OwnedMusic2Click();
    void RentedMusic2Click();
    void MissingPartsListing1Click();
    void AllMusic1Click();
    void hisTitleAllParts1Click();
    void AllMusicTitlesOnly1column1Click();
    void hisTitleAllPartsUnformatted1Click();
    void ComposersandTitlesfromTextFile1Click();
    void ListofComposers1Click();
    void ListofPartsfromTextFile1Click();
    void ListofPublishersfromTextFile1Click();
    void oText1Click();
    void oExcel1Click();

    // The section ordering seen when the Ordering cell was entered and left.
    int OldSectionOrdering = -1;
    int NewSectionOrdering = -1;
    // The title New made, until it is saved; 0 when there is none.
    int unsavedTitle = 0;

private:
    void buildMasterList();
    void buildDetails();
    void buildPerformanceHist();
    void buildRentalManagement();
    void buildLookupLists();
    void buildPartsList();
    void buildPublishers();
    void buildDialogs();
    void buildMenu();
    void newLookupValue(db::Table* list, const QString& field, const QString& placeholder,
                        dbw::RecordViewDialog* dialog);
    QList<db::DataSet*> editedTables() const;
    void resizeEvent(QResizeEvent* event) override;

    TdmTamblorMain& dm;
    bool formClosed = false;
};
