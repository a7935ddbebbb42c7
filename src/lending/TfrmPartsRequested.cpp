// Unit UnitReqParts.
#include "lending/TfrmPartsRequested.h"

#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSource.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"
#include "lending/GridColumns.h"
#include "lending/LoanService.h"
#include "lending/TfrmChooseBorrower.h"
#include "layout/TElasticForm.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"
#include "reports/RequestedPartsReport.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>

using dbw::GridColumn;
using dbw::NavButton;
using lending::column;

namespace {

// The one message both request commands show whenever they stop without requesting: no current
// title, no stored borrower chosen, or the user answering no to the confirmation.
const QString Cancelled = QStringLiteral("Action cancelled.");

TdmTamblorMain& dm() { return *dmTamblorMain; }

// Joins the session's chosen borrower as first name, a space, then last name, so a borrower stored
// as first "Ann" and last "Lee" reads "Ann Lee" in the confirmation text.
QString chosenName()
{
    const WorkingSession& s = workingSession();
    return s.ChosenBorrowerFirstName + " " + s.ChosenBorrowerLastName;
}

// True only when the title table is open and holds a row; both request commands check this before
// opening the chooser, so they never read Title or ReferenceNum from a closed or empty table.
bool haveTitle()
{
    db::Table& titles = *dm().tbSheetMusicMain;
    return titles.isActive() && !titles.isEmpty();
}

} // namespace

TfrmPartsRequested::TfrmPartsRequested(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPartsRequested"));
    setWindowTitle(QStringLiteral("Tamblor Folvane --- Requests for Parts"));
    // The green is the window's own colour, not a style sheet's: under a style sheet
    // Qt stops handing a control's font on to its parts, and the navigators' captions
    // would keep the system's font whatever size the window scales its controls to.
    setAutoFillBackground(true);
    // Only the Window role changes; every other role keeps the palette the dialog already has.
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor(0xc0, 0xdc, 0xc0));
    setPalette(green);
    // The frame helper builds the scaler, the menu bar and the page control that the three members
    // below take over; the menu and page builders that follow need them, so it must run first.
    const lending::WindowFrame frame =
        lending::windowFrame(this, {{1448, 908}, 120, {800, 600}, {792, 534}, {428, 132}, 12});
    ElasticForm1 = frame.elastic;
    MainMenu1 = frame.menu;
    PageControl1 = frame.pages;
    createMenus();
    createListPages();
    createRequestPage();
    // The first tab is shown only after all three pages are added, so the window always opens on
    // the title list.
    PageControl1->setCurrentIndex(0);
    // The tables are opened last, after every grid, edit and navigator is already bound to its
    // data source.
    platform::guarded([this] { FormCreate(); });
}

TfrmPartsRequested::~TfrmPartsRequested()
{
    // The flag set in FormClose keeps the closing steps from running twice when done has already
    // run them.
    if (!closed) platform::guarded([this] { FormClose(); });
}

void TfrmPartsRequested::createMenus()
{
    // One report entry is asked for, so reports[0] is it; its action keeps the checked-out object
    // name while its caption speaks of requests.
    const lending::FileMenu file =
        lending::fileMenu(MainMenu1, {{"ItemsCheckedOutforthisTitle1", "Items Requested for this Title"}});
    File1 = file.file;
    Print1 = file.print;
    ItemsCheckedOutforthisTitle1 = file.reports[0];
    Exit1 = file.close;
    Edit1 = lending::editMenu(MainMenu1);
    Help1 = lending::helpMenu(MainMenu1);

    connect(ItemsCheckedOutforthisTitle1, &QAction::triggered, this,
            dbw::guardedSlot([this] { ItemsCheckedOutforthisTitle1Click(); }));
    connect(Exit1, &QAction::triggered, this, dbw::guardedSlot([this] { Exit1Click(); }));
}

void TfrmPartsRequested::createListPages()
{
    tsMusicList = new QWidget;
    tsMusicList->setObjectName(QStringLiteral("tsMusicList"));
    PageControl1->addTab(tsMusicList, QStringLiteral("Master List of Music"));
    const lending::ListPage titles =
        lending::listPage(this, tsMusicList, dm().dsSheetMusicMain,
                          {"wwDBNavigator1", "locdlgSheetMusicMain", "Composer", "btnRequestAllParts",
                           "Request all parts for..", "wwDBGrid1", true});
    wwDBNavigator1 = titles.navigator;
    locdlgSheetMusicMain = titles.locate;
    btnRequestAllParts = titles.button;
    wwDBGrid1 = titles.grid;
    // The title grid is grouped by composer before its columns are set.
    wwDBGrid1->setGroupField(QStringLiteral("Composer"));
    wwDBGrid1->setColumns(lending::titleColumns());

    tsCheckOutPart = new QWidget;
    tsCheckOutPart->setObjectName(QStringLiteral("tsCheckOutPart"));
    PageControl1->addTab(tsCheckOutPart, QStringLiteral("Request part for..."));
    const lending::ListPage parts =
        lending::listPage(this, tsCheckOutPart, dm().dsSheetMusicDetail,
                          {"dbNavSheetMusicDetail", "locdlgSheetMusicDetail", "Part", "btnCheckOutTo",
                           "Request this part for...", "wwDBGrid5", true});
    dbNavSheetMusicDetail = parts.navigator;
    locdlgSheetMusicDetail = parts.locate;
    btnCheckOutTo = parts.button;
    wwDBGrid5 = parts.grid;
    wwDBGrid5->setColumns(lending::partColumns());

    connect(btnRequestAllParts, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnRequestAllPartsClick(); }));
    connect(btnCheckOutTo, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckOutToClick(); }));
}

void TfrmPartsRequested::createRequestPage()
{
    tsCheckedOut = new QWidget;
    tsCheckedOut->setObjectName(QStringLiteral("tsCheckedOut"));
    PageControl1->addTab(tsCheckedOut, QStringLiteral("Requested List"));
    db::DataSource* titles = dm().dsSheetMusicMain;
    db::DataSource* requests = dm().dsSMPartsRequested;

    lblComposerMain = dbw::place<QLabel>(tsCheckedOut, "lblComposerMain", {8, 4, 300, 17});
    lblComposerMain->setText(QStringLiteral("<b>Composer</b>"));
    dbedComposerMain = dbw::place<dbw::DBEdit>(tsCheckedOut, "dbedComposerMain", {8, 23, 300, 21});
    lblTitle = dbw::place<QLabel>(tsCheckedOut, "lblTitle", {320, 4, 300, 17});
    lblTitle->setText(QStringLiteral("Title"));
    dbedTitle = dbw::place<dbw::DBEdit>(tsCheckedOut, "dbedTitle", {320, 23, 458, 21});
    // Placed at the page's top left but hidden at once; its text is only read when the report is
    // printed.
    dbedReferenceNum = dbw::place<dbw::DBEdit>(tsCheckedOut, "dbedReferenceNum", {8, 8, 60, 20});
    // The three edits show the current title read-only, so the request grid below always has its
    // title named above it.
    for (auto [edit, field] : {std::pair{dbedComposerMain, "Composer"}, std::pair{dbedTitle, "Title"},
                               std::pair{dbedReferenceNum, "ReferenceNum"}}) {
        edit->setDataSource(titles);
        edit->setDataField(QString::fromLatin1(field));
        edit->setReadOnly(true);
    }
    QFont bold = dbedComposerMain->font();
    bold.setBold(true);
    dbedComposerMain->setFont(bold);
    dbedReferenceNum->hide();

    dbNavSMCheckedOut = dbw::place<dbw::DBNavigator>(tsCheckedOut, "dbNavSMCheckedOut", {8, 49, 420, 24});
    dbNavSMCheckedOut->setImageList(sharedActions().ImageList1);
    dbNavSMCheckedOut->setDataSource(requests);
    dbNavSMCheckedOut->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                   NavButton::Next, NavButton::Last, NavButton::Insert, NavButton::Delete,
                                   NavButton::Edit, NavButton::Post, NavButton::Refresh, NavButton::Cancel});
    btnCheckPartIn = dbw::place<QPushButton>(tsCheckedOut, "btnCheckPartIn", {440, 49, 120, 24});
    btnCheckPartIn->setText(QStringLiteral("Part Delivered"));

    wwDBGrid2 = dbw::place<dbw::DBGrid>(tsCheckedOut, "wwDBGrid2", {8, 79, 770, 236});
    wwDBGrid2->setTitleBold(true);
    // Part and Publisher are picked from the lookup sources whose tables FormCreate opens, showing
    // the part name and publisher name.
    wwDBGrid2->setColumns({lending::pickList("Part", 25, "Part", dm().dslkParts, "PartName", "dblkcbPart"),
                           column("RequestedDate", 10, "RequestedDate"), column("DeliveredDate", 10, "DeliveredDate"),
                           column("CopyNum", 10, "Copy #"),
                           lending::pickList("Publisher", 50, "Publisher", dm().dslkPublisher, "PublisherName",
                                             "dblkcbPublisher")});
    wwDBGrid2->setDataSource(requests);

    lblRequestedBy = dbw::place<QLabel>(tsCheckedOut, "lblRequestedBy", {8, 323, 200, 17});
    lblRequestedBy->setText(QStringLiteral("Requested by:"));
    // The panel shows the borrower of the current request, through the borrower copy that
    // FormCreate ties to the requests by BorrowerNum.
    wwRecordViewPanel1 = lending::borrowerPanel(tsCheckedOut, QRect{8, 342, 770, 132});

    connect(btnCheckPartIn, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckPartInClick(); }));
}

void TfrmPartsRequested::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the menu bar as wide as the window after each resize.
    MainMenu1->resize(event->size().width(), MainMenu1->height());
}

void TfrmPartsRequested::FormCreate()
{
    TdmTamblorMain& d = dm();
    d.tbSheetMusicMain->open();
    d.tbSheetMusicDetail->setIndexName(QStringLiteral("BySection"));
    d.tbSheetMusicDetail->open();
    // The session setting decides whether typing into the request grid starts an edit on its own.
    d.dsSMPartsRequested->setAutoEdit(workingSession().AutoEditMode);
    db::Table& requests = *d.tbSMPartsRequested;
    // Requests are tied to the current title by ReferenceNum, so the third page lists only that
    // title's requests; the index is set before open so they come in section order.
    requests.setMasterSource(d.dsSheetMusicMain);
    requests.setMasterFields(QStringLiteral("ReferenceNum"));
    requests.setIndexName(QStringLiteral("BySection"));
    requests.open();
    // The borrower copy is built before it is opened as a detail of the requests; chooseStored
    // rebuilds it while it is open, after the chooser may have added or renamed borrowers.
    BuildBorrowersResult();
    lending::openDetail(*d.tbBorrowersResult, d.dsSMPartsRequested, "BorrowerNum");
    d.tblkParts->open();
    d.tblkPublisher->open();
}

void TfrmPartsRequested::FormClose()
{
    TdmTamblorMain& d = dm();
    // Set before any table closes, so both done and the destructor skip the closing steps from
    // here on.
    closed = true;
    lending::closeList(*d.tbSheetMusicMain);
    lending::closeList(*d.tbSheetMusicDetail);
    lending::closeDetail(*d.tbSMPartsRequested);
    lending::closeDetail(*d.tbBorrowersResult);
    d.tblkParts->close();
    d.tblkPublisher->close();
}

void TfrmPartsRequested::done(int result)
{
    if (!closed) {
        // A request still being typed is kept, not dropped with the tables.
        if (!dbw::saveForClosing({dm().tbSMPartsRequested})) return;
        platform::guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

// The chooser opens before the confirmation, and the part is read after it closes; for example it
// asks "You are requesting the Flute part from Bolero to Ann Lee. Correct?", and the request is
// made only if the chosen number names a stored borrower and the answer is yes.
void TfrmPartsRequested::btnCheckOutToClick()
{
    if (!haveTitle()) {
        platform::showMessage(Cancelled);
        return;
    }
    const bool borrowerStored = TfrmChooseBorrower::chooseStored(this);
    db::Table& titles = *dm().tbSheetMusicMain;
    const LoanPart part = LoanService(dm()).currentPart();
    const QString title = titles.fieldByName("Title").asString();
    if (!borrowerStored
        || !lending::confirmed("You are requesting the " + part.part + " part from " + title + " to " + chosenName()
                               + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    // How the request row is built and numbered is left to LoanService.
    LoanService(dm()).requestPart(part, workingSession().ChosenBorrowerNum);
}

void TfrmPartsRequested::btnRequestAllPartsClick()
{
    if (!haveTitle()) {
        platform::showMessage(Cancelled);
        return;
    }
    const bool borrowerStored = TfrmChooseBorrower::chooseStored(this);
    db::Table& titles = *dm().tbSheetMusicMain;
    const QString title = titles.fieldByName("Title").asString();
    // The whole-title request is keyed by the title's ReferenceNum, read from the current title
    // row once the chooser has closed.
    const int referenceNum = titles.fieldByName("ReferenceNum").asInteger();
    if (!borrowerStored
        || !lending::confirmed("You are requesting ALL PARTS from " + title + " for " + chosenName() + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    LoanService(dm()).requestAllParts(referenceNum, workingSession().ChosenBorrowerNum);
}

void TfrmPartsRequested::btnCheckPartInClick()
{
    // Works on the current request row; of the outcomes, only AlreadyDelivered is reported here,
    // with its date formatted as a Date field value.
    const DeliveryOutcome outcome = LoanService(dm()).deliverRequest();
    if (outcome.kind == DeliveryOutcome::Kind::AlreadyDelivered)
        platform::showMessage("This part was already delivered on "
                              + dbw::fieldText(db::FieldType::Date, outcome.deliveredOn) + ".");
}

void TfrmPartsRequested::ItemsCheckedOutforthisTitle1Click()
{
    // Made on the first print and kept for the life of the window, so later prints reuse it.
    if (!rvprjCheckedOut)
        rvprjCheckedOut = std::make_unique<RequestedPartsReport>(dm());
    // The report takes the title, composer and reference number as the three edits on the third
    // page show them for the current title.
    rvprjCheckedOut->ItemsRequestedForTitle(dbedTitle->text(), dbedComposerMain->text(), dbedReferenceNum->text());
}

void TfrmPartsRequested::Exit1Click()
{
    // Leaving through reject goes through done, so a request still being typed is saved before the
    // tables close.
    reject();
}
