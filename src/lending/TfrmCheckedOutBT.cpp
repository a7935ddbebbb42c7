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

namespace {

const QString Cancelled = QStringLiteral("Action cancelled.");

TdmTamblorMain& dm() { return *dmTamblorMain; }

GridColumn pickList(const char* field, int width, const char* title, db::DataSource* list, const char* listField,
                    const char* editorName)
{
    GridColumn c = column(field, width, title);
    c.editor = GridColumn::Editor::LookupList;
    c.lookupSource = list;
    c.lookupField = QString::fromLatin1(listField);
    c.editorName = QString::fromLatin1(editorName);
    return c;
}

dbw::RecordViewField viewField(const char* field, const char* label, bool readOnly = false)
{
    dbw::RecordViewField f;
    f.field = QString::fromLatin1(field);
    f.label = QString::fromLatin1(label);
    f.readOnly = readOnly;
    return f;
}

// The names of the components of a list page.
struct ListPageNames {
    const char* navigator;
    const char* locate;
    const char* locateField;
    const char* button;
    const char* caption;
    const char* grid;
};

struct ListPage {
    dbw::DBNavigator* navigator;
    dbw::LocateDialog* locate;
    QPushButton* button;
    dbw::DBGrid* grid;
};

// The first two pages alike: a navigator with text buttons and its locate dialog, a
// lend button, and a read-only grid over `source`.
ListPage listPage(QWidget* owner, QWidget* page, db::DataSource* source, const ListPageNames& names)
{
    ListPage p;
    p.navigator = dbw::place<dbw::DBNavigator>(page, names.navigator, {8, 8, 420, 24});
    p.navigator->setShowCaptions(true);
    p.navigator->setDataSource(source);
    p.navigator->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                             NavButton::Next, NavButton::Last});
    p.locate = new dbw::LocateDialog(source, owner);
    p.locate->setObjectName(QString::fromLatin1(names.locate));
    p.locate->setInitialField(QString::fromLatin1(names.locateField));
    p.navigator->setLocateDialog(p.locate);
    p.button = dbw::place<QPushButton>(page, names.button, {560, 8, 210, 24});
    p.button->setText(QString::fromLatin1(names.caption));
    p.grid = dbw::place<dbw::DBGrid>(page, names.grid, {8, 38, 770, 434});
    p.grid->setReadOnly(true);
    p.grid->setTitleBold(true);
    p.grid->setDataSource(source);
    return p;
}

bool confirmed(const QString& question)
{
    return platform::messageDlg(question, platform::MsgType::Information, platform::mbYes | platform::mbNo)
           == platform::mbYes;
}

QString chosenName()
{
    const WorkingSession& s = workingSession();
    return s.ChosenBorrowerFirstName + " " + s.ChosenBorrowerLastName;
}

} // namespace

TfrmCheckedOutBT::TfrmCheckedOutBT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckedOutBT"));
    setWindowTitle(QStringLiteral("Tamblor Folvane --- What is checked out? (by Title)"));
    // The design client area, from which the resizing component scales.
    resize(792, 534);
    ElasticForm1 = new TElasticForm(this);
    for (const auto& [name, value] : {std::pair{"DesignScreenWidth", 1448}, {"DesignScreenHeight", 908},
                                      {"DesignPixelsPerInch", 120}, {"DesignFormWidth", 800}, {"DesignFormHeight", 600},
                                      {"DesignFormClientWidth", 792}, {"DesignFormClientHeight", 534},
                                      {"DesignFormLeft", 205}, {"DesignFormTop", 159}})
        ElasticForm1->setProperty(name, value);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    ElasticForm1->setFont(arial);
    createMenus();
    PageControl1 = dbw::place<dbw::PageControl>(this, "PageControl1", {0, 24, 792, 510});
    PageControl1->setTabsAsButtons(true);
    createTitlePage();
    createPartPage();
    createLoanPage();
    PageControl1->setCurrentIndex(0);
    platform::guarded([this] { FormCreate(); });
}

TfrmCheckedOutBT::~TfrmCheckedOutBT()
{
    if (!closed) platform::guarded([this] { FormClose(); });
}

void TfrmCheckedOutBT::createMenus()
{
    const SharedActions& shared = sharedActions();
    MainMenu1 = dbw::place<QMenuBar>(this, "MainMenu1", {0, 0, 792, 22});
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Print1 = File1->addMenu(QStringLiteral("&Print"));
    Print1->setObjectName(QStringLiteral("Print1"));
    ItemsCheckedOutforthisTitle1 = Print1->addAction(QStringLiteral("Items Checked Out for this Title"));
    ItemsCheckedOutforthisTitle1->setObjectName(QStringLiteral("ItemsCheckedOutforthisTitle1"));
    ItemsOverdueforthisTitle1 = Print1->addAction(QStringLiteral("Items Overdue for this Title"));
    ItemsOverdueforthisTitle1->setObjectName(QStringLiteral("ItemsOverdueforthisTitle1"));
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("Close"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    dbw::addSharedActions(Edit1, {shared.EditUndo1, nullptr, shared.EditCut1, shared.EditCopy1, shared.EditPaste1,
                                  nullptr, shared.SearchFind1, shared.SearchReplace1});
    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    dbw::addSharedActions(Help1, {shared.HelpContents1, shared.HelpTopicSearch1});

    for (QAction* print : {ItemsCheckedOutforthisTitle1, ItemsOverdueforthisTitle1})
        connect(print, &QAction::triggered, this, dbw::guardedSlot([this] { PrintLoanReportClick(); }));
    connect(Exit1, &QAction::triggered, this, dbw::guardedSlot([this] { Exit1Click(); }));
}

void TfrmCheckedOutBT::createTitlePage()
{
    tsMusicList = new QWidget;
    tsMusicList->setObjectName(QStringLiteral("tsMusicList"));
    PageControl1->addTab(tsMusicList, QStringLiteral("Master List of Music"));
    const ListPage page = listPage(this, tsMusicList, dm().dsSheetMusicMain,
                                   {"wwDBNavigator1", "locdlgSheetMusicMain", "Composer", "btnCheckOutAllPartsTo",
                                    "Check out all parts to..", "wwDBGrid1"});
    wwDBNavigator1 = page.navigator;
    locdlgSheetMusicMain = page.locate;
    btnCheckOutAllPartsTo = page.button;
    wwDBGrid1 = page.grid;
    wwDBGrid1->setGroupField(QStringLiteral("Composer"));
    wwDBGrid1->setColumns({column("Composer", 35, "Composer"), column("Title", 75, "Title"),
                           column("Genre", 35, "Genre"), column("Style", 35, "Style"),
                           column("CompositionYear", 4, "CompositionYear"), column("ArrangedBy", 50, "Arranged By"),
                           column("TranscribedBy", 50, "Transcribed By"), column("ReferenceNum", 5, "Ref #")});
    // Keeps the current title's number at hand for the lend commands, out of sight.
    dbedReferenceNum = dbw::place<dbw::DBEdit>(tsMusicList, "dbedReferenceNum", {8, 8, 60, 20});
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
    const ListPage page = listPage(this, tsCheckOutPart, dm().dsSheetMusicDetail,
                                   {"dbNavSheetMusicDetail", "locdlgSheetMusicDetail", "Part", "btnCheckOutTo",
                                    "Check out this part to...", "wwDBGrid5"});
    dbNavSheetMusicDetail = page.navigator;
    locdlgSheetMusicDetail = page.locate;
    btnCheckOutTo = page.button;
    wwDBGrid5 = page.grid;
    wwDBGrid5->setColumns({column("Part", 25, "Instrumentation"), column("NumOfCopies", 10, "#  of Copies"),
                           column("NumOfCopiesMissing", 4, "Copies Missing"), column("Publisher", 50, "Publisher"),
                           column("ReferenceNum", 5, "Ref #")});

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
    rbCurrent->setChecked(true);
    btnCheckPartIn = dbw::place<QPushButton>(tsCheckedOut, "btnCheckPartIn", {200, 45, 120, 24});
    btnCheckPartIn->setText(QStringLiteral("Check part in"));

    dbNavSMCheckedOut = dbw::place<dbw::DBNavigator>(tsCheckedOut, "dbNavSMCheckedOut", {330, 45, 448, 24});
    dbNavSMCheckedOut->setImageList(sharedActions().ImageList1);
    dbNavSMCheckedOut->setDataSource(loans);
    dbNavSMCheckedOut->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                   NavButton::Next, NavButton::Last, NavButton::Insert, NavButton::Delete,
                                   NavButton::Edit, NavButton::Post, NavButton::Cancel});
    dbNavSMCheckedOut->button(NavButton::Edit)->onClick = [this](bool& doAction) { dbNavSMCheckedOutEditClick(doAction); };
    dbNavSMCheckedOut->button(NavButton::Post)->onClick = [this](bool&) { dbNavSMCheckedOutPostClick(); };

    dbgrdSMCheckedOut = dbw::place<dbw::DBGrid>(tsCheckedOut, "dbgrdSMCheckedOut", {8, 81, 770, 236});
    dbgrdSMCheckedOut->setTitleBold(true);
    dbgrdSMCheckedOut->setRecordIndicator(true);
    GridColumn copy = column("CopyNum", 10, "Copy #");
    copy.mask = QStringLiteral("#[#][#][#][#][#][#][#][#]");
    GridColumn lost = column("Missing", 5, "Lost?");
    lost.editor = GridColumn::Editor::CheckBox;
    lost.editorName = QStringLiteral("dbcbMissing");
    lost.onMousePress = [this] { return dbcbMissingMouseDown(); };
    dbgrdSMCheckedOut->setColumns(
        {pickList("Part", 25, "Part", dm().dslkParts, "PartName", "dblkcbPart"), column("BorrowedDate", 10, "Borrowed Date"),
         copy, column("DueDate", 10, "Due Date"), column("ReturnedDate", 10, "Returned Date"), lost,
         pickList("Publisher", 75, "Publisher", dm().dslkPublisher, "PublisherName", "dblkcbPublisher"),
         column("ReferenceNum", 10, "Ref #", true), column("BorrowerNum", 10, "BorrowerNum", true)});
    dbgrdSMCheckedOut->setDataSource(loans);
    dbgrdSMCheckedOut->onCellStyle = [](const QString& field, int, bool, const QVariant& value, dbw::CellStyle& style) {
        // dbgrdSMCheckedOutCalcCellColors: an overdue date stands out, returned loans included.
        if (field == QLatin1String("DueDate") && LoanService::isOverdue(value)) {
            style.font.setBold(true);
            style.foreground = Qt::red;
        }
    };
    dbgrdSMCheckedOut->onCornerClick = [this] { dbgrdSMCheckedOutIButtonClick(); };

    rvdlgSMCheckedOut = new dbw::RecordViewDialog(loans, this);
    rvdlgSMCheckedOut->setObjectName(QStringLiteral("rvdlgSMCheckedOut"));
    rvdlgSMCheckedOut->setCaption(QStringLiteral("Record View"));
    // "Lost?" changes only through the mark-lost command, which also counts the copy.
    dbw::RecordViewField missing = viewField("Missing", "Lost?", true);
    missing.checkBox = true;
    rvdlgSMCheckedOut->setFields({viewField("Part", "Part"), viewField("BorrowedDate", "Borrowed Date"),
                                  viewField("CopyNum", "Copy #"), viewField("DueDate", "Due Date"),
                                  viewField("ReturnedDate", "Returned Date"), missing, viewField("Publisher", "Publisher"),
                                  viewField("ReferenceNum", "Reference #", true),
                                  viewField("BorrowerNum", "Borrower #", true),
                                  viewField("SectionOrdering", "Section Ordering")});

    lblCheckedOutTo = dbw::place<QLabel>(tsCheckedOut, "lblCheckedOutTo", {8, 323, 200, 17});
    lblCheckedOutTo->setText(QStringLiteral("Checked out to:"));
    wwRecordViewPanel1 = dbw::place<dbw::RecordViewPanel>(tsCheckedOut, "wwRecordViewPanel1", {8, 342, 770, 138});
    wwRecordViewPanel1->setLayoutStyle(dbw::RecordViewPanel::Layout::Grid, 4);
    wwRecordViewPanel1->setReadOnly(true);
    wwRecordViewPanel1->setFields({viewField("LastName", "Last Name"), viewField("FirstName", "First Name"),
                                   viewField("Address1", "Address1"), viewField("Address2", "Address2"),
                                   viewField("City", "City"), viewField("State", "State"), viewField("Zip", "Zip"),
                                   viewField("HomePhone", "Home Phone"), viewField("OfficePhone", "OfficePhone"),
                                   viewField("OtherPhone", "Other Phone"), viewField("EmailAddress", "Email Address"),
                                   viewField("IdentificationNumber", "Identification #")});
    wwRecordViewPanel1->setDataSource(dm().dsBorrowersResult);

    connect(rbCurrent, &QRadioButton::toggled, this, dbw::guardedSlot([this] { rgCheckedOutFilterChange(); }));
    connect(btnCheckPartIn, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCheckPartInClick(); }));
}

void TfrmCheckedOutBT::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    MainMenu1->resize(event->size().width(), MainMenu1->height());
}

void TfrmCheckedOutBT::FormCreate()
{
    TdmTamblorMain& d = dm();
    d.tbSheetMusicMain->open();
    d.tbSheetMusicDetail->setIndexName(QStringLiteral("BySection"));
    d.tbSheetMusicDetail->open();
    d.dsSMCheckedOut->setAutoEdit(workingSession().AutoEditMode);
    db::Table& loans = *d.tbSMCheckedOut;
    loans.setMasterSource(d.dsSheetMusicMain);
    loans.setMasterFields(QStringLiteral("ReferenceNum"));
    loans.setIndexName(QStringLiteral("BySection"));
    loans.setFilter(QStringLiteral("ReturnedDate = NULL"));
    loans.setFiltered(true);
    loans.open();
    BuildBorrowersResult();
    d.tbBorrowersResult->setMasterSource(d.dsSMCheckedOut);
    d.tbBorrowersResult->setMasterFields(QStringLiteral("BorrowerNum"));
    d.tbBorrowersResult->open();
    d.tblkParts->open();
    d.tblkPublisher->open();
}

void TfrmCheckedOutBT::FormClose()
{
    TdmTamblorMain& d = dm();
    // Whatever is still being typed is kept, not dropped with the tables.
    for (db::Table* t : {d.tbSMCheckedOut, d.tbSheetMusicDetail, d.tbSheetMusicMain})
        if (t->isEditing()) t->post();
    d.tbSheetMusicMain->close();
    d.tbSheetMusicDetail->close();
    d.tbSMCheckedOut->close();
    d.tbSMCheckedOut->setMasterSource(nullptr);
    d.tbSMCheckedOut->setMasterFields(QString());
    d.tbBorrowersResult->close();
    d.tbBorrowersResult->setMasterSource(nullptr);
    d.tbBorrowersResult->setMasterFields(QString());
    d.tblkParts->close();
    d.tblkPublisher->close();
    closed = true;
}

void TfrmCheckedOutBT::done(int result)
{
    if (!closed && !platform::guarded([this] { FormClose(); })) return;
    QDialog::done(result);
}

bool TfrmCheckedOutBT::chooseBorrower()
{
    TfrmChooseBorrower::choose(this);
    // The chooser may have added or renamed borrowers since the window made its
    // copy of them; read it again so that "Checked out to:" names the borrower.
    TdmTamblorMain& d = dm();
    d.tbBorrowersResult->close();
    BuildBorrowersResult();
    d.tbBorrowersResult->open();
    // No loan may name a borrower who is not stored: none chosen yet in this run, or
    // one removed since it was chosen.
    return LoanService(dm()).borrowerExists(workingSession().ChosenBorrowerNum);
}

void TfrmCheckedOutBT::btnCheckOutToClick()
{
    db::Table& titles = *dm().tbSheetMusicMain;
    if (!titles.isActive() || titles.isEmpty()) {
        platform::showMessage(Cancelled);
        return;
    }
    const bool borrowerStored = chooseBorrower();
    db::Table& parts = *dm().tbSheetMusicDetail;
    LoanPart part;
    part.referenceNum = titles.fieldByName("ReferenceNum").asInteger();
    if (parts.isActive() && !parts.isEmpty()) {
        part.part = parts.fieldByName("Part").asString();
        part.publisher = parts.fieldByName("Publisher").asString();
        const db::Field& ordering = parts.fieldByName("SectionOrdering");
        part.sectionOrdering = ordering.isNull() ? 1 : ordering.asInteger();
    }
    const QString title = titles.fieldByName("Title").asString();
    if (!borrowerStored
        || !confirmed("You are lending the " + part.part + " part from " + title + " to " + chosenName() + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    bool ok = false;
    int copyNum = LoanService::parseCopyNum(platform::inputBox("Which copy number", "Copy Number: ", "1"), &ok);
    if (!ok) {
        platform::showMessage(QStringLiteral("Invalid number"));
        copyNum = 0;
    }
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
    const bool borrowerStored = chooseBorrower();
    const QString title = titles.fieldByName("Title").asString();
    const int referenceNum = titles.fieldByName("ReferenceNum").asInteger();
    if (!borrowerStored || !confirmed("You are lending ALL PARTS from " + title + " to " + chosenName() + ". Correct?")) {
        platform::showMessage(Cancelled);
        return;
    }
    LoanService(dm()).lendAllParts(referenceNum, workingSession().ChosenBorrowerNum);
}

void TfrmCheckedOutBT::btnCheckPartInClick()
{
    LoanService(dm()).returnLoan();
}

bool TfrmCheckedOutBT::dbcbMissingMouseDown()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    if (!loans.isActive() || loans.isEmpty() || loans.fieldByName("Missing").asBoolean()) return true;
    db::Table& borrower = *dm().tbBorrowersResult;
    QString first, last;
    if (borrower.isActive() && !borrower.isEmpty()) {
        first = borrower.fieldByName("FirstName").asString();
        last = borrower.fieldByName("LastName").asString();
    }
    const QString question = "You want to mark the " + loans.fieldByName("Part").asString() + " from "
                             + dbedTitle->text() + " that was lent to " + first + " " + last + " as lost. Correct?";
    if (confirmed(question)) LoanService(dm()).markLost();
    return true;
}

void TfrmCheckedOutBT::dbNavSMCheckedOutEditClick(bool& doAction)
{
    db::Table& loans = *dm().tbSMCheckedOut;
    // Editing an empty list would start a loan of nobody; there is nothing to edit.
    if (!loans.isActive() || loans.isEmpty()) {
        doAction = false;
        return;
    }
    if (!loans.isEditing()) TimeStampPost(loans);
}

void TfrmCheckedOutBT::dbNavSMCheckedOutPostClick()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    if (loans.isEditing() && loans.modified()) StampMaintenance(loans);
}

void TfrmCheckedOutBT::rgCheckedOutFilterChange()
{
    db::Table& loans = *dm().tbSMCheckedOut;
    loans.setFiltered(false);
    if (rbCurrent->isChecked()) {
        loans.setFilter(QStringLiteral("ReturnedDate = NULL"));
        loans.setFiltered(true);
    }
}

void TfrmCheckedOutBT::dbgrdSMCheckedOutIButtonClick()
{
    rvdlgSMCheckedOut->execute();
}

void TfrmCheckedOutBT::PrintLoanReportClick()
{
    platform::showMessage(QStringLiteral("Printing the loan reports is not available in this version."));
}

void TfrmCheckedOutBT::Exit1Click()
{
    reject();
}
