// Unit UnitCheckedOutBT.
#include "lending/TfrmCheckedOutBT.h"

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
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"
#include "lending/GridColumns.h"
#include "lending/LoanService.h"
#include "lending/TfrmChooseBorrower.h"
#include "layout/TElasticForm.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"
#include "reports/LoanReportCommands.h"
#include "reports/LoanReports.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

using dbw::GridColumn;
using dbw::NavButton;
using lending::column;
using lending::confirmed;
using lending::pickList;
using lending::viewField;

namespace {

// Shown by both lend commands when there is no current title, when no borrower was stored, or when
// the user declines the confirmation.
const QString Cancelled = QStringLiteral("Action cancelled.");

// Dereferences the global data module without a check, so every method here assumes dmTamblorMain
// already exists.
TdmTamblorMain& dm() { return *dmTamblorMain; }

// Joins the names that the borrower chooser stores in the working session with one space between
// them, so two empty names give a single space.
QString chosenName()
{
    const WorkingSession& s = workingSession();
    return s.ChosenBorrowerFirstName + " " + s.ChosenBorrowerLastName;
}

} // namespace

// The pages are created in tab order (master list, part page, loan list) before FormCreate runs.
// FormCreate's tables are then bound to widgets that already exist, and it runs inside
// platform::guarded rather than directly in the constructor.
TfrmCheckedOutBT::TfrmCheckedOutBT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckedOutBT"));
    setWindowTitle(QStringLiteral("Tamblor Folvane --- What is checked out? (by Title)"));
    const lending::WindowFrame frame =
        lending::windowFrame(this, {{1448, 908}, 120, {800, 600}, {792, 534}, {205, 159}, 12});
    ElasticForm1 = frame.elastic;
    MainMenu1 = frame.menu;
    PageControl1 = frame.pages;
    createMenus();
    createTitlePage();
    createPartPage();
    createLoanPage();
    // The form always opens on the master list of titles, whatever page was added last.
    PageControl1->setCurrentIndex(0);
    platform::guarded([this] { FormCreate(); });
}

// The closed flag is set by FormClose, so tables already closed by done() are not closed a second
// time when the dialog is destroyed.
TfrmCheckedOutBT::~TfrmCheckedOutBT()
{
    if (!closed) platform::guarded([this] { FormClose(); });
}

void TfrmCheckedOutBT::createMenus()
{
    // fileMenu returns the report actions in the order they are listed, so reports[0] is the
    // checked-out report and reports[1] is the overdue report.
    const lending::FileMenu file = lending::fileMenu(
        MainMenu1, {{"ItemsCheckedOutforthisTitle1", "Items Checked Out for this Title"},
                    {"ItemsOverdueforthisTitle1", "Items Overdue for this Title"}});
    File1 = file.file;
    Print1 = file.print;
    ItemsCheckedOutforthisTitle1 = file.reports[0];
    ItemsOverdueforthisTitle1 = file.reports[1];
    Exit1 = file.close;
    Edit1 = lending::editMenu(MainMenu1);
    Help1 = lending::helpMenu(MainMenu1);

    // Each menu handler goes through dbw::guardedSlot, as every button handler on this form does.
    connect(ItemsCheckedOutforthisTitle1, &QAction::triggered, this,
            dbw::guardedSlot([this] { ItemsCheckedOutforthisTitle1Click(); }));
    connect(ItemsOverdueforthisTitle1, &QAction::triggered, this,
            dbw::guardedSlot([this] { ItemsOverdueforthisTitle1Click(); }));
    connect(Exit1, &QAction::triggered, this, dbw::guardedSlot([this] { Exit1Click(); }));
}

void TfrmCheckedOutBT::createTitlePage()
{
    tsMusicList = new QWidget;
    tsMusicList->setObjectName(QStringLiteral("tsMusicList"));
    PageControl1->addTab(tsMusicList, QStringLiteral("Master List of Music"));
    // One shared builder creates the navigator, locate dialog, action button and grid of the title
    // page, all bound to dsSheetMusicMain and named by the strings in this list.
    const lending::ListPage page = lending::listPage(this, tsMusicList, dm().dsSheetMusicMain,
                                   {"wwDBNavigator1", "locdlgSheetMusicMain", "Composer", "btnCheckOutAllPartsTo",
                                    "Check out all parts to..", "wwDBGrid1"});
    wwDBNavigator1 = page.navigator;
    locdlgSheetMusicMain = page.locate;
    btnCheckOutAllPartsTo = page.button;
    wwDBGrid1 = page.grid;
    // Rows of the master list are grouped under their composer.
    wwDBGrid1->setGroupField(QStringLiteral("Composer"));
    wwDBGrid1->setColumns(lending::titleColumns());
    // Keeps the current title's number at hand for the lend commands, out of sight.
    dbedReferenceNum = dbw::place<dbw::DBEdit>(tsMusicList, "dbedReferenceNum", {8, 8, 60, 20});
    // Read-only and hidden, the edit still follows the current title, and titleOnLoan reads the
    // reference number from its text.
    dbedReferenceNum->setDataSource(dm().dsSheetMusicMain);
    dbedReferenceNum->setDataField(QStringLiteral("ReferenceNum"));
    dbedReferenceNum->setReadOnly(true);
    dbedReferenceNum->hide();

    connect(btnCheckOutAllPartsTo, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckOutAllPartsToClick(); }));
}

void TfrmCheckedOutBT::createPartPage()
{
    tsCheckOutPart = new QWidget;
    tsCheckOutPart->setObjectName(QStringLiteral("tsCheckOutPart"));
    PageControl1->addTab(tsCheckOutPart, QStringLiteral("Check Out Part to..."));
    // The part page uses the same builder as the title page, but over dsSheetMusicDetail, which
    // FormCreate orders by the BySection index.
    const lending::ListPage page = lending::listPage(this, tsCheckOutPart, dm().dsSheetMusicDetail,
                                   {"dbNavSheetMusicDetail", "locdlgSheetMusicDetail", "Part", "btnCheckOutTo",
                                    "Check out this part to...", "wwDBGrid5"});
    dbNavSheetMusicDetail = page.navigator;
    locdlgSheetMusicDetail = page.locate;
    btnCheckOutTo = page.button;
    wwDBGrid5 = page.grid;
    wwDBGrid5->setColumns(lending::partColumns());

    connect(btnCheckOutTo, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckOutToClick(); }));
}

void TfrmCheckedOutBT::createLoanPage()
{
    tsCheckedOut = new QWidget;
    tsCheckedOut->setObjectName(QStringLiteral("tsCheckedOut"));
    PageControl1->addTab(tsCheckedOut, QStringLiteral("Checked Out List"));
    db::DataSource* titles = dm().dsSheetMusicMain;
    db::DataSource* loans = dm().dsSMCheckedOut;

    lblComposerMain = dbw::place<QLabel>(tsCheckedOut, "lblComposerMain", {8, 9, 60, 19});
    lblComposerMain->setText(QStringLiteral("Composer"));
    dbedComposerMain = dbw::place<dbw::DBEdit>(tsCheckedOut, "dbedComposerMain", {70, 8, 300, 21});
    lblTitle = dbw::place<QLabel>(tsCheckedOut, "lblTitle", {384, 9, 36, 19});
    lblTitle->setText(QStringLiteral("Title"));
    dbedTitle = dbw::place<dbw::DBEdit>(tsCheckedOut, "dbedTitle", {420, 8, 358, 21});
    // Both header edits follow the current title on the master source and are read-only, so the
    // loan page shows which title its loans belong to.
    for (auto [edit, field] : {std::pair{dbedComposerMain, "Composer"}, std::pair{dbedTitle, "Title"}}) {
        edit->setDataSource(titles);
        edit->setDataField(QString::fromLatin1(field));
        edit->setReadOnly(true);
    }

    rgCheckedOutFilter = dbw::place<QGroupBox>(tsCheckedOut, "rgCheckedOutFilter", {8, 34, 180, 42});
    rbCurrent = new QRadioButton(QStringLiteral("Current"), rgCheckedOutFilter);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));   // named, so the resizing component places it
    rbCurrent->setGeometry(10, 18, 80, 20);
    rbAll = new QRadioButton(QStringLiteral("All"), rgCheckedOutFilter);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setGeometry(96, 18, 70, 20);
    // Starting on "Current" matches the ReturnedDate = NULL filter that FormCreate sets before it
    // opens the loans table.
    rbCurrent->setChecked(true);
    btnCheckPartIn = dbw::place<QPushButton>(tsCheckedOut, "btnCheckPartIn", {200, 45, 120, 24});
    btnCheckPartIn->setText(QStringLiteral("Check part in"));

    dbNavSMCheckedOut = dbw::place<dbw::DBNavigator>(tsCheckedOut, "dbNavSMCheckedOut", {330, 45, 448, 24});
    dbNavSMCheckedOut->setImageList(sharedActions().ImageList1);
    dbNavSMCheckedOut->setDataSource(loans);
    dbNavSMCheckedOut->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                   NavButton::Next, NavButton::Last, NavButton::Insert, NavButton::Delete,
                                   NavButton::Edit, NavButton::Post, NavButton::Cancel});
    // The Edit button can refuse the edit: stampForEdit's result becomes doAction, and false
    // leaves the row unedited.
    dbNavSMCheckedOut->button(NavButton::Edit)->onClick = [this](bool& doAction) { dbNavSMCheckedOutEditClick(doAction); };
    // The Post button ignores its flag; stampChange runs and the post goes ahead.
    dbNavSMCheckedOut->button(NavButton::Post)->onClick = [this](bool&) { dbNavSMCheckedOutPostClick(); };

    dbgrdSMCheckedOut = dbw::place<dbw::DBGrid>(tsCheckedOut, "dbgrdSMCheckedOut", {8, 81, 770, 236});
    dbgrdSMCheckedOut->setTitleBold(true);
    dbgrdSMCheckedOut->setRecordIndicator(true);
    GridColumn copy = column("CopyNum", 10, "Copy #");
    // The picture mask takes one required digit followed by up to eight optional ones.
    copy.mask = QStringLiteral("#[#][#][#][#][#][#][#][#]");
    GridColumn lost = column("Missing", 5, "Lost?");
    lost.editor = GridColumn::Editor::CheckBox;
    lost.editorName = QStringLiteral("dbcbMissing");
    // The press handler always returns true, so clicking the cell never flips the box; only a
    // confirmed markLost sets the mark.
    lost.onMousePress = [this] { return dbcbMissingMouseDown(); };
    dbgrdSMCheckedOut->setColumns(
        {pickList("Part", 25, "Part", dm().dslkParts, "PartName", "dblkcbPart"), column("BorrowedDate", 10, "Borrowed Date"),
         copy, column("DueDate", 10, "Due Date"), column("ReturnedDate", 10, "Returned Date"), lost,
         pickList("Publisher", 75, "Publisher", dm().dslkPublisher, "PublisherName", "dblkcbPublisher"),
         column("ReferenceNum", 10, "Ref #", true), column("BorrowerNum", 10, "BorrowerNum", true)});
    // Columns are set before the data source is attached, so the grid binds to the loans with its
    // final layout.
    dbgrdSMCheckedOut->setDataSource(loans);
    // An overdue date stands out, returned loans included.
    dbgrdSMCheckedOut->onCellStyle = lending::overdueStyle;
    // Clicking the grid's corner opens the record view of the current loan.
    dbgrdSMCheckedOut->onCornerClick = [this] { dbgrdSMCheckedOutIButtonClick(); };

    rvdlgSMCheckedOut = new dbw::RecordViewDialog(loans, this);
    rvdlgSMCheckedOut->setObjectName(QStringLiteral("rvdlgSMCheckedOut"));
    rvdlgSMCheckedOut->setCaption(QStringLiteral("Record View"));
    // "Lost?" changes only through the mark-lost command, which also counts the copy.
    dbw::RecordViewField missing = viewField("Missing", "Lost?", true);
    // The Lost? field is shown as a check box and passed true, like the other fields the user must
    // not type into.
    missing.checkBox = true;
    rvdlgSMCheckedOut->setFields({viewField("Part", "Part"), viewField("BorrowedDate", "Borrowed Date"),
                                  viewField("CopyNum", "Copy #"), viewField("DueDate", "Due Date"),
                                  viewField("ReturnedDate", "Returned Date"), missing, viewField("Publisher", "Publisher"),
                                  viewField("ReferenceNum", "Reference #", true),
                                  viewField("BorrowerNum", "Borrower #", true),
                                  viewField("SectionOrdering", "Section Ordering")});

    lblCheckedOutTo = dbw::place<QLabel>(tsCheckedOut, "lblCheckedOutTo", {8, 323, 200, 17});
    lblCheckedOutTo->setText(QStringLiteral("Checked out to:"));
    // The panel shows the borrower of the current loan, because FormCreate links tbBorrowersResult
    // to the loans by BorrowerNum.
    wwRecordViewPanel1 = lending::borrowerPanel(tsCheckedOut, QRect{8, 342, 770, 138});

    // The two radio buttons share a parent and exclude each other, so rbCurrent's toggled signal
    // fires on every switch, and one connection covers both choices.
    connect(rbCurrent, &QRadioButton::toggled, this, dbw::guardedSlot([this] { rgCheckedOutFilterChange(); }));
    connect(btnCheckPartIn, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckPartInClick(); }));
}

// Only the width of the menu bar follows the window; its height stays as it was.
void TfrmCheckedOutBT::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    MainMenu1->resize(event->size().width(), MainMenu1->height());
}

// The order matters. The title table opens first because the loans use it as their master. The
// filter is set before open, so the first rows shown are loans not yet returned.
// BuildBorrowersResult must run before the borrower table is opened as a detail of the loans.
void TfrmCheckedOutBT::FormCreate()
{
    TdmTamblorMain& d = dm();
    d.tbSheetMusicMain->open();
    d.tbSheetMusicDetail->setIndexName(QStringLiteral("BySection"));
    d.tbSheetMusicDetail->open();
    // Whether the loan grid enters edit mode on typing comes from the working session, not from
    // this form.
    d.dsSMCheckedOut->setAutoEdit(workingSession().AutoEditMode);
    db::Table& loans = *d.tbSMCheckedOut;
    loans.setMasterSource(d.dsSheetMusicMain);
    loans.setMasterFields(QStringLiteral("ReferenceNum"));
    loans.setIndexName(QStringLiteral("BySection"));
    loans.setFilter(QStringLiteral("ReturnedDate = NULL"));
    loans.setFiltered(true);
    loans.open();
    BuildBorrowersResult();
    lending::openDetail(*d.tbBorrowersResult, d.dsSMCheckedOut, "BorrowerNum");
    // The lookup tables feed the Part and Publisher pick lists in the loan grid.
    d.tblkParts->open();
    d.tblkPublisher->open();
}

void TfrmCheckedOutBT::FormClose()
{
    TdmTamblorMain& d = dm();
    // The flag is set before any table is closed, so a failing close step is not tried again by
    // the destructor.
    closed = true;
    lending::closeList(*d.tbSheetMusicMain);
    lending::closeList(*d.tbSheetMusicDetail);
    lending::closeDetail(*d.tbSMCheckedOut);
    lending::closeDetail(*d.tbBorrowersResult);
    d.tblkParts->close();
    d.tblkPublisher->close();
}

// Both Exit1 (through reject) and the window's own close arrive here. When saveForClosing returns
// false, the method returns before QDialog::done, and the dialog stays open on its row.
void TfrmCheckedOutBT::done(int result)
{
    if (!closed) {
        // Whatever is still being typed is kept, not dropped with the tables.
        if (!dbw::saveForClosing({dm().tbSMCheckedOut, dm().tbSheetMusicDetail, dm().tbSheetMusicMain})) return;
        platform::guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

void TfrmCheckedOutBT::btnCheckOutToClick()
{
    db::Table& titles = *dm().tbSheetMusicMain;
    // With no open title table or no rows, nothing can be lent, and the user is only told the
    // action was cancelled.
    if (!titles.isActive() || titles.isEmpty()) {
        platform::showMessage(Cancelled);
        return;
    }
    // The borrower is chosen before the confirmation, so the question can name them. The part is
    // read first as well, so the question and the loan both use the same part record.
    const bool borrowerStored = TfrmChooseBorrower::chooseStored(this);
    const LoanPart part = LoanService(dm()).currentPart();
    const QString title = titles.fieldByName("Title").asString();
    if (!borrowerStored
        || !confirmed("You are lending the " + part.part + " part from " + title + " to " + chosenName() + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    bool ok = false;
    // The copy number defaults to "1". Unparsable input, such as "x1", is reported and then lent
    // as copy 0 rather than cancelling the loan.
    int copyNum = LoanService::parseCopyNum(platform::inputBox("Which copy number", "Copy Number: ", "1"), &ok);
    if (!ok) {
        platform::showMessage(QStringLiteral("Invalid number"));
        copyNum = 0;
    }
    // A bad day count never stops the loan. For example, "abc" shows the message and the part
    // falls due in 30 days.
    int days = LoanService::parseDays(platform::inputBox("Number of days", "Number of days until due: ", "30"), &ok);
    if (!ok) {
        platform::showMessage(QStringLiteral("Invalid number of days. Defaulting to 30."));
        days = 30;
    }
    LoanService(dm()).lendPart(part, workingSession().ChosenBorrowerNum, copyNum, days);
}

void TfrmCheckedOutBT::btnCheckOutAllPartsToClick()
{
    db::Table& titles = *dm().tbSheetMusicMain;
    if (!titles.isActive() || titles.isEmpty()) {
        platform::showMessage(Cancelled);
        return;
    }
    const bool borrowerStored = TfrmChooseBorrower::chooseStored(this);
    const QString title = titles.fieldByName("Title").asString();
    // The reference number is read before the confirmation dialog, so the loans use the title that
    // was current when the question was asked.
    const int referenceNum = titles.fieldByName("ReferenceNum").asInteger();
    if (!borrowerStored || !confirmed("You are lending ALL PARTS from " + title + " to " + chosenName() + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    LoanService(dm()).lendAllParts(referenceNum, workingSession().ChosenBorrowerNum);
}

void TfrmCheckedOutBT::btnCheckPartInClick()
{
    // A successful return gives no message. Only a loan that already has a return date reports
    // that date, formatted as a date.
    const ReturnOutcome outcome = LoanService(dm()).returnLoan();
    if (outcome.kind == ReturnOutcome::Kind::AlreadyReturned)
        platform::showMessage("This part was already checked in on "
                              + dbw::fieldText(db::FieldType::Date, outcome.returnedOn) + ".");
}

bool TfrmCheckedOutBT::dbcbMissingMouseDown()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    // Does nothing when there is no loan row or the loan is already marked lost. True is still
    // returned, so the box stays as it is.
    if (!loans.isActive() || loans.isEmpty() || loans.fieldByName("Missing").asBoolean()) return true;
    db::Table& borrower = *dm().tbBorrowersResult;
    QString first, last;
    // With no borrower row the names stay empty, and the question still runs with blanks where the
    // borrower's name would be.
    if (borrower.isActive() && !borrower.isEmpty()) {
        first = borrower.fieldByName("FirstName").asString();
        last = borrower.fieldByName("LastName").asString();
    }
    const QString question = "You want to mark the " + loans.fieldByName("Part").asString() + " from "
                             + dbedTitle->text() + " that was lent to " + first + " " + last + " as lost. Correct?";
    // markLost is called only after a yes. When it answers AlreadyLost, the shared message
    // explains why no further change is made.
    if (confirmed(question) && LoanService(dm()).markLost() == LostOutcome::AlreadyLost)
        platform::showMessage(AlreadyLostMessage);
    return true;
}

void TfrmCheckedOutBT::dbNavSMCheckedOutEditClick(bool& doAction)
{
    // LoanService decides whether the current loan may be edited; its answer lets or stops the
    // navigator's edit.
    doAction = LoanService(dm()).stampForEdit();
}

void TfrmCheckedOutBT::dbNavSMCheckedOutPostClick()
{
    // Called when Post is clicked, so the change stamp is applied to the row that is about to be
    // posted.
    LoanService(dm()).stampChange();
}

void TfrmCheckedOutBT::rgCheckedOutFilterChange()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    // Filtering is switched off first, so choosing "All" leaves every loan of the title visible,
    // returned ones included.
    loans.setFiltered(false);
    if (rbCurrent->isChecked()) {
        // "Current" puts back the same filter FormCreate starts with.
        loans.setFilter(QStringLiteral("ReturnedDate = NULL"));
        loans.setFiltered(true);
    }
}

void TfrmCheckedOutBT::dbgrdSMCheckedOutIButtonClick()
{
    rvdlgSMCheckedOut->execute();
}

TitleOnLoan TfrmCheckedOutBT::titleOnLoan() const
{
    // Report data comes from what the edits show, the hidden reference number and the title and
    // composer header, together with the shared banner title.
    return {dbedReferenceNum->text(), dbedTitle->text(), dbedComposerMain->text(), sharedActions().bannerTitle()};
}

void TfrmCheckedOutBT::ItemsCheckedOutforthisTitle1Click()
{
    LoanReports reports(dm());
    // The report reads the title taken from the edits at the moment the menu item is chosen.
    loan_reports::ItemsCheckedOutforthisTitle(dm(), reports, titleOnLoan());
}

void TfrmCheckedOutBT::ItemsOverdueforthisTitle1Click()
{
    LoanReports reports(dm());
    loan_reports::ItemsOverdueforthisTitle(dm(), reports, titleOnLoan());
}

void TfrmCheckedOutBT::Exit1Click()
{
    // reject() reaches done(), so closing from the menu saves pending edits the same way the
    // window's own close does.
    reject();
}
