// Unit UnitCheckedOutBB.
#include "lending/TfrmCheckedOutBB.h"

#include "data/TableImport.h"
#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSource.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"
#include "lending/BorrowerService.h"
#include "lending/GridColumns.h"
#include "lending/LoanService.h"
#include "layout/TElasticForm.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"
#include "reports/LoanReportCommands.h"
#include "reports/LoanReports.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>

using dbw::GridColumn;
using dbw::NavButton;
using lending::column;
using lending::viewField;

namespace {

// Shows the library's borrowers on one page and, on a second page, the loans of the current
// borrower together with the composer and title each loan names, all through the shared data
// module's tables. The constructor builds the menus and both pages first, then FormCreate opens
// the tables: borrowers unfiltered, loans as a detail of borrowers by BorrowerNum, and the title
// result as a detail of loans by ReferenceNum. FormShow makes the loans read-only for the Clerical
// group. Closing goes through done, which saves pending edits and then runs FormClose; the closed
// flag keeps FormClose to one run, and the destructor runs it only when done never did. Marking a
// loan lost and stamping loan edits go through LoanService; borrower inserts and emptying the
// register go through BorrowerService.
TdmTamblorMain& dm() { return *dmTamblorMain; }

const QString ZipMask = QStringLiteral("*5{#}[-*4#]");
// The phone fields hold twelve characters: "555-123-4567", or a local "123-4567".
const QString PhoneMask = QStringLiteral("[*3{#}-]*3{#}-*4{#}");

// A column as lending::column builds it, with `mask` set; used for the zip, phone and copy-number
// columns.
GridColumn masked(const char* field, int width, const char* title, const QString& mask)
{
    GridColumn c = column(field, width, title);
    c.mask = mask;
    return c;
}

} // namespace

// The menus and both pages are built before FormCreate, so every widget is bound to its data
// source before the tables open. FormCreate runs through platform::guarded, as the other form
// events here do.
TfrmCheckedOutBB::TfrmCheckedOutBB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckedOutBB"));
    setWindowTitle(QStringLiteral("Tamblor Folvane --- What is checked out? (by Borrower)"));
    const lending::WindowFrame frame =
        lending::windowFrame(this, {{1440, 900}, 120, {800, 600}, {792, 534}, {192, 114}, 12});
    ElasticForm1 = frame.elastic;
    MainMenu1 = frame.menu;
    PageControl1 = frame.pages;
    createMenus();
    createBorrowerPage();
    createDetailPage();
    PageControl1->setCurrentIndex(0);
    platform::guarded([this] { FormCreate(); });
}

// FormClose sets `closed` as it begins, so a window already closed through done does not close its
// tables a second time here.
TfrmCheckedOutBB::~TfrmCheckedOutBB()
{
    if (!closed) platform::guarded([this] { FormClose(); });
}

// A loan still being edited is kept, as the by-title window keeps it; so is a
// borrower still being typed, whichever filter is chosen.
QList<db::DataSet*> TfrmCheckedOutBB::editedTables() const
{
    return {dm().tbSMCheckedOut, dm().tbBorrowers};
}

// The three report actions come back from lending::fileMenu in the order they are listed, so
// file.reports[0] to [2] match that order; reordering the list changes which handler each menu
// item reaches. Every action is connected through dbw::guardedSlot.
void TfrmCheckedOutBB::createMenus()
{
    const lending::FileMenu file = lending::fileMenu(
        MainMenu1, {{"ItemsCheckedOutforthisBorrower1", "Items Checked Out for this Borrower"},
                    {"AllItemsCheckedOut1", "All Items Checked Out"},
                    {"AllItemsOverdue1", "All Items Overdue"}});
    File1 = file.file;
    Print1 = file.print;
    ItemsCheckedOutforthisBorrower1 = file.reports[0];
    AllItemsCheckedOut1 = file.reports[1];
    AllItemsOverdue1 = file.reports[2];
    Exit1 = file.close;
    Edit1 = lending::editMenu(MainMenu1);
    Tools1 = MainMenu1->addMenu(QStringLiteral("Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    QMenu* import = Tools1->addMenu(QStringLiteral("Import"));
    import->setObjectName(QStringLiteral("Import1"));
    BorrowerListfromTextFile1 = import->addAction(QStringLiteral("Borrower List from Text File"));
    BorrowerListfromTextFile1->setObjectName(QStringLiteral("BorrowerListfromTextFile1"));
    Tools1->addSeparator();
    QMenu* empty = Tools1->addMenu(QStringLiteral("Empty"));
    empty->setObjectName(QStringLiteral("Empty1"));
    BorrowerList1 = empty->addAction(QStringLiteral("Borrower List"));
    BorrowerList1->setObjectName(QStringLiteral("BorrowerList1"));
    Help1 = lending::helpMenu(MainMenu1);

    connect(ItemsCheckedOutforthisBorrower1, &QAction::triggered, this,
            dbw::guardedSlot([this] { ItemsCheckedOutforthisBorrower1Click(); }));
    connect(AllItemsCheckedOut1, &QAction::triggered, this, dbw::guardedSlot([this] { AllItemsCheckedOut1Click(); }));
    connect(AllItemsOverdue1, &QAction::triggered, this, dbw::guardedSlot([this] { AllItemsOverdue1Click(); }));
    connect(BorrowerListfromTextFile1, &QAction::triggered, this,
            dbw::guardedSlot([this] { BorrowerListfromTextFile1Click(); }));
    connect(BorrowerList1, &QAction::triggered, this, dbw::guardedSlot([this] { BorrowerList1Click(); }));
    connect(Exit1, &QAction::triggered, this, dbw::guardedSlot([this] { Exit1Click(); }));
}

// Both borrower navigators: the same eleven buttons, insert through AddBorrower and
// edit after the stamp.
dbw::DBNavigator* TfrmCheckedOutBB::borrowerNavigator(QWidget* page, const char* name, const QRect& at, bool captions)
{
    auto* nav = dbw::place<dbw::DBNavigator>(page, name, at);
    nav->setShowCaptions(captions);
    nav->setImageList(sharedActions().ImageList1);
    nav->setDataSource(dm().dsBorrowers);
    nav->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior, NavButton::Next,
                     NavButton::Last});
    // The custom insert button is named after its navigator: dbNavBorrowers gets
    // "dbNavBorrowersInsert", any other gets "wwNavButton7". Either way a press calls
    // dbNavBorrowersInsertClick, so a new borrower is always added by
    // BorrowerService::addBorrower.
    dbw::NavigatorButton* insert =
        nav->addCustomButton(QString::fromLatin1(name) == "dbNavBorrowers" ? "dbNavBorrowersInsert" : "wwNavButton7",
                             QStringLiteral("Insert"), [this](bool&) { dbNavBorrowersInsertClick(); });
    insert->setImageIndex(2);   // a new record, not the filter's funnel
    // The buttons follow the six set above in the order added: Insert, Delete, Edit, Save, Cancel,
    // eleven in all.
    nav->addButton(NavButton::Delete);
    // The edit handler can set doAction false, which keeps an empty register from starting an
    // edit.
    nav->addButton(NavButton::Edit)->onClick = [this](bool& doAction) { dbNavBorrowersEditClick(doAction); };
    nav->addButton(NavButton::Post, QStringLiteral("Save"));
    nav->addButton(NavButton::Cancel);
    return nav;
}

// Builds the borrower list: the active/all filter choice, the first borrower navigator with a
// locate dialog that matches the start of LastName without regard to case, the borrower grid and
// its record view dialog.
void TfrmCheckedOutBB::createBorrowerPage()
{
    tsBorrowers = new QWidget;
    tsBorrowers->setObjectName(QStringLiteral("tsBorrowers"));
    PageControl1->addTab(tsBorrowers, QStringLiteral("Borrowers"));
    db::DataSource* borrowers = dm().dsBorrowers;

    rbgrpFilterBorrowers = dbw::place<QGroupBox>(tsBorrowers, "rbgrpFilterBorrowers", {8, 4, 280, 42});
    rbgrpFilterBorrowers->setTitle(QStringLiteral("Filter borrowers"));
    rbShowOnlyActive = new QRadioButton(QStringLiteral("Show only active"), rbgrpFilterBorrowers);
    rbShowOnlyActive->setObjectName(QStringLiteral("rbShowOnlyActive"));
    rbShowOnlyActive->setGeometry(10, 18, 130, 20);
    rbShowAll = new QRadioButton(QStringLiteral("Show all"), rbgrpFilterBorrowers);
    rbShowAll->setObjectName(QStringLiteral("rbShowAll"));
    rbShowAll->setGeometry(150, 18, 110, 20);
    // "Show all" starts checked, matching FormCreate, which opens the borrowers unfiltered.
    rbShowAll->setChecked(true);

    dbNavBorrowers = borrowerNavigator(tsBorrowers, "dbNavBorrowers", {8, 51, 770, 24}, true);
    locDlgBorrowers = new dbw::LocateDialog(borrowers, this);
    locDlgBorrowers->setObjectName(QStringLiteral("locDlgBorrowers"));
    locDlgBorrowers->setInitialField(QStringLiteral("LastName"));
    locDlgBorrowers->setMatch(dbw::LocateDialog::Match::Start);
    locDlgBorrowers->setCaseSensitive(false);
    locDlgBorrowers->setDefaultButton(dbw::LocateDialog::DefaultButton::FindFirst);
    locDlgBorrowers->setShowMessages(true);
    dbNavBorrowers->setLocateDialog(locDlgBorrowers);

    wwDBGrid3 = dbw::place<dbw::DBGrid>(tsBorrowers, "wwDBGrid3", {8, 81, 770, 397});
    wwDBGrid3->setTitleBold(true);
    wwDBGrid3->setRecordIndicator(true);
    // Active is edited as a check box in the grid, and shown as one in the record view below.
    GridColumn active = column("Active", 5, "Active");
    active.editor = GridColumn::Editor::CheckBox;
    active.editorName = QStringLiteral("dbcbActive");
    wwDBGrid3->setColumns({column("LastName", 25, "Last Name"), column("FirstName", 15, "First Name"),
                           column("EmailAddress", 30, "Email Address"), active, column("Address1", 35, "Address1"),
                           column("Address2", 35, "Address2"), column("City", 25, "City"), column("State", 2, "State"),
                           masked("Zip", 10, "Zip", ZipMask), masked("HomePhone", 12, "Home Phone", PhoneMask),
                           masked("OfficePhone", 12, "Office Phone", PhoneMask),
                           masked("OtherPhone", 12, "Other Phone", PhoneMask),
                           column("IdentificationNumber", 15, "Identification #"),
                           column("BorrowerNum", 10, "BorrowerNum", true)});
    wwDBGrid3->setDataSource(borrowers);
    // The grid's corner button opens the borrower record view dialog.
    wwDBGrid3->onCornerClick = [this] { wwDBGrid3IButtonClick(); };

    dlgrvBorrowers = new dbw::RecordViewDialog(borrowers, this);
    dlgrvBorrowers->setObjectName(QStringLiteral("dlgrvBorrowers"));
    dlgrvBorrowers->setCaption(QStringLiteral("Record View"));
    dbw::RecordViewField activeField = viewField("Active", "Active");
    activeField.checkBox = true;
    dlgrvBorrowers->setFields({viewField("LastName", "Last Name"), viewField("FirstName", "First Name"),
                               viewField("EmailAddress", "Email Address"), activeField,
                               viewField("Address1", "Address1"), viewField("Address2", "Address2"),
                               viewField("City", "City"), viewField("State", "State"), viewField("Zip", "Zip"),
                               viewField("HomePhone", "Home Phone"), viewField("OfficePhone", "Office Phone"),
                               viewField("OtherPhone", "Other Phone"),
                               viewField("IdentificationNumber", "Identification #")});

    // toggled fires both when "Show only active" is checked and when it is unchecked, so moving to
    // either choice refilters. Moving to "Show all" also fires clicked below, running the handler
    // twice; it sets state only from which button is checked, so the result is the same.
    connect(rbShowOnlyActive, &QRadioButton::toggled, this, dbw::guardedSlot([this] { rbgrpFilterBorrowersChange(); }));
    // "Show all" chosen again still clears a filter set through the Filter dialog.
    connect(rbShowAll, &QRadioButton::clicked, this, dbw::guardedSlot([this] { rbgrpFilterBorrowersChange(); }));
}

// Builds the detail page: a panel of the current borrower's fields, a second borrower navigator,
// three hidden read-only edits, the loan navigator, grid and record view, and read-only composer
// and title edits.
void TfrmCheckedOutBB::createDetailPage()
{
    tsBorrowerDetail = new QWidget;
    tsBorrowerDetail->setObjectName(QStringLiteral("tsBorrowerDetail"));
    PageControl1->addTab(tsBorrowerDetail, QStringLiteral("Borrower Detail"));
    db::DataSource* borrowers = dm().dsBorrowers;
    db::DataSource* loans = dm().dsSMCheckedOut;

    wwRecordViewPanel1 = dbw::place<dbw::RecordViewPanel>(tsBorrowerDetail, "wwRecordViewPanel1", {8, 4, 770, 170});
    wwRecordViewPanel1->setLayoutStyle(dbw::RecordViewPanel::Layout::Grid, 4);
    dbw::RecordViewField activeField = viewField("Active", "Active");
    activeField.checkBox = true;
    QList<dbw::RecordViewField> detail = lending::borrowerPanelFields();
    detail << activeField;
    wwRecordViewPanel1->setFields(detail);
    wwRecordViewPanel1->setDataSource(borrowers);
    dbNavBorrowers2 = borrowerNavigator(tsBorrowerDetail, "dbNavBorrowers2", {8, 178, 300, 24}, false);

    // The hidden edits hold the current borrower's first name, last name and number;
    // ItemsCheckedOutforthisBorrower1Click reads their text for the report. They sit at x = 320,
    // 384 and 448.
    int x = 320;
    for (auto [edit, name, field] : {std::tuple{&dbedFirstName, "dbedFirstName", "FirstName"},
                                     std::tuple{&dbedLastName, "dbedLastName", "LastName"},
                                     std::tuple{&dbedBorrowerNum, "dbedBorrowerNum", "BorrowerNum"}}) {
        *edit = dbw::place<dbw::DBEdit>(tsBorrowerDetail, name, {x, 178, 60, 20});
        (*edit)->setDataSource(borrowers);
        (*edit)->setDataField(QString::fromLatin1(field));
        (*edit)->setReadOnly(true);
        (*edit)->hide();
        x += 64;
    }

    lblPartsCheckedOut = dbw::place<QLabel>(tsBorrowerDetail, "lblPartsCheckedOut", {8, 206, 240, 17});
    lblPartsCheckedOut->setText(QStringLiteral("Parts checked out by this borrower:"));
    // The loan navigator keeps its own insert; only Edit and Post are hooked, to the LoanService
    // stamps.
    dbNavSMCheckedOut = dbw::place<dbw::DBNavigator>(tsBorrowerDetail, "dbNavSMCheckedOut", {8, 225, 420, 24});
    dbNavSMCheckedOut->setImageList(sharedActions().ImageList1);
    dbNavSMCheckedOut->setDataSource(loans);
    dbNavSMCheckedOut->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                   NavButton::Next, NavButton::Last, NavButton::Insert, NavButton::Delete,
                                   NavButton::Edit, NavButton::Post, NavButton::Cancel});
    // stampForEdit returns false when no loan shows, and that false cancels the edit.
    dbNavSMCheckedOut->button(NavButton::Edit)->onClick = [this](bool& doAction) { dbNavSMCheckedOutEditClick(doAction); };
    dbNavSMCheckedOut->button(NavButton::Post)->onClick = [this](bool&) { dbNavSMCheckedOutPostClick(); };

    wwDBGrid2 = dbw::place<dbw::DBGrid>(tsBorrowerDetail, "wwDBGrid2", {8, 251, 770, 185});
    wwDBGrid2->setTitleBold(true);
    wwDBGrid2->setRecordIndicator(true);
    // A press on "Lost?" goes to dbcbMissingMouseDown, which confirms and marks the loan lost
    // through LoanService rather than letting the box be toggled as a plain field.
    GridColumn lost = column("Missing", 5, "Lost?");
    lost.editor = GridColumn::Editor::CheckBox;
    lost.editorName = QStringLiteral("dbcbMissing");
    lost.onMousePress = [this] { return dbcbMissingMouseDown(); };
    wwDBGrid2->setColumns(
        {lending::pickList("Part", 25, "Part", dm().dslkParts, "PartName", "dblkcbPart"),
         column("BorrowedDate", 10, "Borrowed Date"), column("DueDate", 10, "Due Date"),
         column("ReturnedDate", 10, "Returned Date"), lost,
         lending::pickList("Publisher", 75, "Publisher", dm().dslkPublisher, "PublisherName", "dblkcbPublisher"),
         masked("CopyNum", 10, "Copy #", QStringLiteral("#[#][#][#][#][#][#][#][#]"))});
    wwDBGrid2->setDataSource(loans);
    wwDBGrid2->onCellStyle = lending::overdueStyle;
    wwDBGrid2->onCornerClick = [this] { wwDBGrid2IButtonClick(); };

    dlgrvSMCheckedOut = new dbw::RecordViewDialog(loans, this);
    dlgrvSMCheckedOut->setObjectName(QStringLiteral("dlgrvSMCheckedOut"));
    dlgrvSMCheckedOut->setCaption(QStringLiteral("Record View"));
    // "Lost?" changes only through the mark-lost command, which also counts the copy.
    dbw::RecordViewField missing = viewField("Missing", "Lost?", true);
    missing.checkBox = true;
    dlgrvSMCheckedOut->setFields({viewField("Part", "Part"), viewField("BorrowedDate", "Borrowed Date"),
                                  viewField("DueDate", "Due Date"), viewField("ReturnedDate", "Returned Date"),
                                  missing, viewField("Publisher", "Publisher"), viewField("CopyNum", "Copy #"),
                                  viewField("BorrowerNum", "Borrower #", true),
                                  viewField("SectionOrdering", "Section Ordering")});

    // Composer and title come from dsSheetMusicMainResult, the title detail FormCreate links to
    // the current loan by ReferenceNum; the title text also goes into the lost confirmation.
    lblComposer = dbw::place<QLabel>(tsBorrowerDetail, "lblComposer", {8, 441, 300, 17});
    lblComposer->setText(QStringLiteral("Composer"));
    DBEdit1 = dbw::place<dbw::DBEdit>(tsBorrowerDetail, "DBEdit1", {8, 460, 300, 21});
    lblTitle = dbw::place<QLabel>(tsBorrowerDetail, "lblTitle", {320, 441, 300, 17});
    lblTitle->setText(QStringLiteral("Title"));
    dbedTitle = dbw::place<dbw::DBEdit>(tsBorrowerDetail, "dbedTitle", {320, 460, 458, 21});
    for (auto [edit, field] : {std::pair{DBEdit1, "Composer"}, std::pair{dbedTitle, "Title"}}) {
        edit->setDataSource(dm().dsSheetMusicMainResult);
        edit->setDataField(QString::fromLatin1(field));
        edit->setReadOnly(true);
    }
}

// The menu bar is stretched to the dialog's new width and keeps its height.
void TfrmCheckedOutBB::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    MainMenu1->resize(event->size().width(), MainMenu1->height());
}

// FormShow runs on the first show only; a window hidden and shown again keeps the settings it made
// then.
void TfrmCheckedOutBB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown) {
        shown = true;
        platform::guarded([this] { FormShow(); });
    }
}

// Opens the tables the window shows. The loan table gets its master source, master field and
// ByDate index before it opens, so the open already reads only the current borrower's loans. The
// part detail and the part and publisher lookup tables feed the grid's pick lists.
void TfrmCheckedOutBB::FormCreate()
{
    TdmTamblorMain& d = dm();
    // Whether typing into a loan starts an edit follows the working session's AutoEditMode.
    d.dsSMCheckedOut->setAutoEdit(workingSession().AutoEditMode);
    d.tbBorrowers->setFiltered(false);
    d.tbBorrowers->open();
    db::Table& loans = *d.tbSMCheckedOut;
    loans.setMasterSource(d.dsBorrowers);
    loans.setMasterFields(QStringLiteral("BorrowerNum"));
    loans.setIndexName(QStringLiteral("ByDate"));
    loans.open();
    BorrowerService(d).refreshMusicResult();
    lending::openDetail(*d.tbSheetMusicMainResult, d.dsSMCheckedOut, "ReferenceNum");
    d.tbSheetMusicDetail->open();
    d.tblkParts->open();
    d.tblkPublisher->open();
}

void TfrmCheckedOutBB::FormShow()
{
    // Clerical staff look loans up but do not change them, by any path of the
    // window: the loans are read-only while it is open.
    clerical = workingSession().CurrentGroupName == QLatin1String("Clerical");
    dm().tbSMCheckedOut->setReadOnly(clerical);
    // The three buttons that change loans are kept disabled for clerical users; Post and Cancel
    // stay, with nothing to act on.
    for (NavButton kind : {NavButton::Edit, NavButton::Insert, NavButton::Delete})
        dbNavSMCheckedOut->button(kind)->setStickyDisabled(clerical);
    wwDBGrid2->setReadOnly(clerical);
    dlgrvSMCheckedOut->setReadOnly(clerical);
}

// The title result is closed first, then the part list and the loans, all before the borrowers.
void TfrmCheckedOutBB::FormClose()
{
    TdmTamblorMain& d = dm();
    closed = true;
    // Details first: closing the borrowers would save a pending loan once more.
    lending::closeDetail(*d.tbSheetMusicMainResult);
    lending::closeList(*d.tbSheetMusicDetail);
    lending::closeDetail(*d.tbSMCheckedOut);
    // The shared loan table is left writable for the next window that opens it.
    d.tbSMCheckedOut->setReadOnly(false);
    d.tbBorrowers->close();
    // Both the radio filter and any Filter-dialog filter are cleared, so the next window starts
    // from the whole register.
    d.tbBorrowers->setFiltered(false);
    d.tbBorrowers->setUserFilter({});
    d.tblkParts->close();
    d.tblkPublisher->close();
}

// When saveForClosing returns false the dialog stays open with its tables as they were; otherwise
// the tables close before the dialog does.
void TfrmCheckedOutBB::done(int result)
{
    if (!closed) {
        if (!dbw::saveForClosing(editedTables())) return;
        platform::guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

// Filtering is switched off first, so each choice starts from the unfiltered table. "Show only
// active" filters on Active = TRUE; "Show all" also clears a user filter.
void TfrmCheckedOutBB::rbgrpFilterBorrowersChange()
{
    db::Table& borrowers = *dm().tbBorrowers;
    borrowers.setFiltered(false);
    if (rbShowOnlyActive->isChecked()) {
        borrowers.setFilter(QStringLiteral("Active = TRUE"));
        borrowers.setFiltered(true);
    } else {
        borrowers.setUserFilter({});
    }
}

void TfrmCheckedOutBB::dbNavBorrowersInsertClick()
{
    BorrowerService(dm()).addBorrower();
}

// TimeStampPost stamps and stores the borrower before the edit begins, as
// LoanService::stampForEdit does for loans; an edit already open is left as it is.
void TfrmCheckedOutBB::dbNavBorrowersEditClick(bool& doAction)
{
    db::Table& borrowers = *dm().tbBorrowers;
    // An empty register has nobody to edit; editing would start a borrower without a number.
    if (!borrowers.isActive() || borrowers.isEmpty()) {
        doAction = false;
        return;
    }
    if (!borrowers.isEditing()) TimeStampPost(borrowers);
}

// doAction takes stampForEdit's answer, false when no loan shows.
void TfrmCheckedOutBB::dbNavSMCheckedOutEditClick(bool& doAction)
{
    doAction = LoanService(dm()).stampForEdit();
}

// Only a loan being edited with unsaved changes gets the maintenance stamp.
void TfrmCheckedOutBB::dbNavSMCheckedOutPostClick()
{
    LoanService(dm()).stampChange();
}

// Does nothing for clerical users, for an empty or closed loan list, or for a loan already shown
// as lost. Otherwise it asks, naming the part, the title in dbedTitle and the borrower.
// AlreadyLost tells the user another workstation marked it; Marked and NoLoan show nothing. Only
// std::exception is caught here. The return is true on every path.
bool TfrmCheckedOutBB::dbcbMissingMouseDown()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    // The loan's Missing value as read decides the early return; markLost reads it again under its
    // lock.
    if (clerical || !loans.isActive() || loans.isEmpty() || loans.fieldByName("Missing").asBoolean()) return true;
    db::Table& borrower = *dm().tbBorrowers;
    const QString question = "You want to mark the " + loans.fieldByName("Part").asString() + " from "
                             + dbedTitle->text() + " that was lent to " + borrower.fieldByName("FirstName").asString()
                             + " " + borrower.fieldByName("LastName").asString() + " as lost. Correct?";
    if (!lending::confirmed(question)) return true;
    try {
        if (LoanService(dm()).markLost() == LostOutcome::AlreadyLost) platform::showMessage(AlreadyLostMessage);
    } catch (const std::exception&) {
        // The loan and its part are stored together or not at all: nothing was changed.
        platform::showMessage(QStringLiteral("Unable to save record."));
    }
    return true;
}

// The borrower grid's corner button.
void TfrmCheckedOutBB::wwDBGrid3IButtonClick()
{
    dlgrvBorrowers->execute();
}

// The loan grid's corner button.
void TfrmCheckedOutBB::wwDBGrid2IButtonClick()
{
    dlgrvSMCheckedOut->execute();
}

// Imports borrower rows from a text file into the borrower table, fields separated by commas.
void TfrmCheckedOutBB::BorrowerListfromTextFile1Click()
{
    ImportTableFromText(*dm().tbBorrowers, QStringLiteral(","));
}

// Empties the register only after the user confirms; a false from emptyBorrowers is reported with
// a message.
void TfrmCheckedOutBB::BorrowerList1Click()
{
    if (!platform::confirm(QStringLiteral("Are you sure you want to empty Borrowers.dat?"))) return;
    if (!BorrowerService(dm()).emptyBorrowers()) platform::showMessage(QStringLiteral("Unable to empty table Borrowers"));
}

// The report takes the borrower number and names from the hidden edits, which follow the current
// borrower, plus the session's library title.
void TfrmCheckedOutBB::ItemsCheckedOutforthisBorrower1Click()
{
    LoanReports reports(dm());
    loan_reports::ItemsCheckedOutforthisBorrower(
        dm(), reports,
        {dbedBorrowerNum->text(), dbedFirstName->text(), dbedLastName->text(), workingSession().LibraryTitle});
}

// Lists all loans, headed with the session's library title.
void TfrmCheckedOutBB::AllItemsCheckedOut1Click()
{
    LoanReports reports(dm());
    loan_reports::AllItemsCheckedOut(dm(), reports, workingSession().LibraryTitle);
}

// Lists the overdue loans, headed with the session's library title.
void TfrmCheckedOutBB::AllItemsOverdue1Click()
{
    LoanReports reports(dm());
    loan_reports::AllItemsOverdue(dm(), reports, workingSession().LibraryTitle);
}

// reject goes through done, so pending edits are saved and the tables closed before the window
// goes.
void TfrmCheckedOutBB::Exit1Click()
{
    reject();
}
