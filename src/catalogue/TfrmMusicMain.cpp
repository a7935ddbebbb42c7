// Unit UnitMusicMain.
#include "catalogue/TfrmMusicMain.h"

#include "catalogue/CatalogueService.h"
#include "catalogue/TfrmPartsQuickEntry.h"
#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSource.h"
#include "dbengine/Error.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBCheckBox.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/MemoDialog.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"
#include "layout/TElasticForm.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The window's design client area; the resizing component scales from it.
constexpr int DesignClientWidth = 792;
constexpr int DesignClientHeight = 534;
// Height of the menu bar. The page control starts two pixels below it, at 24, and the bar spans
// the design width until resizeEvent widens it.
constexpr int MenuHeight = 22;

// Shown, and the part insert refused, when CatalogueService finds no title for new parts to belong
// to.
const QString NoTitleForPartsMessage =
    QStringLiteral("You cannot enter instrumentation without first entering a musical piece.");
// Asked on leaving the Ordering cell, but only when both the old and the new ordering are known
// and they differ.
const QString RenumberQuestion =
    QStringLiteral("You are changing the number of a section ordering.  Are you sure you want to do this?");
// Shown when the title tables do not open, when the performance table is absent, and when New
// Nationality finds no nationality table.
const QString UpdateTablesMessage =
    QStringLiteral("Please go to the main menu screen and choose the Administration --> Update Database Tables menu option");

// Throws std::runtime_error when the global data module is null. The constructor then fails at its
// initializer list, before any widget exists, and the dm reference is never bound.
TdmTamblorMain& dataModule()
{
    if (!dmTamblorMain)
        throw std::runtime_error("The library's data module is not open");
    return *dmTamblorMain;
}

// Adds an action with an object name and runs its handler through dbw::guardedSlot. Because
// context is passed to connect, the connection ends when context is destroyed. The action is
// returned so a caller can add a tooltip, as Duplicate does.
QAction* item(QMenu* menu, const char* name, const QString& caption, QObject* context, std::function<void()> handler)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, context, dbw::guardedSlot([h = std::move(handler)] { h(); }));
    return a;
}

// Adds a named submenu and returns it, so calls can nest, as the Export and Empty menus do.
QMenu* submenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

} // namespace

// dm is bound through dataModule() first, so every build step below can reach the tables. Widgets
// are created before FormCreate runs at the end.
TfrmMusicMain::TfrmMusicMain(QWidget* parent) : QDialog(parent), dm(dataModule())
{
    setObjectName(QStringLiteral("frmMusicMain"));
    setWindowTitle(QStringLiteral("Tamblor Folvane --- Music Listing"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    setFont(arial);
    // The window starts at the design client size of 792 by 534, and the child geometries below
    // are given in that space.
    resize(DesignClientWidth, DesignClientHeight);
    ElasticForm1 = new TElasticForm(this);
    ElasticForm1->setDesign({{1448, 908}, 120, {800, 600}, {792, 534}, {303, 145}, 12});

    buildDialogs();
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The bar covers the top 22 pixels across the full design width. resizeEvent later keeps its
    // width in step with the window.
    MainMenu1->setGeometry(0, 0, DesignClientWidth, MenuHeight);
    buildMenu();
    // Placed at y = 22 + 2 = 24 and 490 tall, so the pages end at 514, just above the footer at
    // 517.
    PageControl1 = dbw::place<dbw::PageControl>(this, "PageControl1", {0, MenuHeight + 2, DesignClientWidth, 490});
    PageControl1->setTabsAsButtons(true);
    buildMasterList();
    buildDetails();
    buildPerformanceHist();
    buildRentalManagement();
    buildLookupLists();
    buildPartsList();
    buildPublishers();
    // The first page added is the one shown when the window opens.
    PageControl1->setCurrentIndex(0);
    // Entering the page control opens the rental info table on demand. Entering the rental page
    // selects the top dealer row. Leaving the performance page recomputes the last date performed.
    PageControl1->onEnter = [this] { PageControl1Enter(); };
    PageControl1->setPageEnter(tsRentalManagement, [this] { tsRentalManagementEnter(); });
    PageControl1->setPageExit(tsPerformanceHist, [this] { tsPerformanceHistExit(); });

    // At y 517 with height 12, the footer ends at 529, inside the 534-pixel design height.
    lblFooter = dbw::place<QLabel>(this, "lblFooter", {6, 517, 780, 12});
    QFont small = font();
    small.setPixelSize(10);
    small.setItalic(true);
    lblFooter->setFont(small);
    lblFooter->setText(QStringLiteral("Double-click a Composer, Genre, Style or Nationality pick list, or a part's "
                                      "Publisher, to add a new value to its list."));

    // FormCreate runs last because it disables dblkcbNationality and reads its state, so the
    // widgets must exist first. It runs under platform::guarded.
    platform::guarded([this] { FormCreate(); });
}

// FormClose runs here only when done() has not already run it. formClosed keeps the tables from
// being cancelled and closed twice.
TfrmMusicMain::~TfrmMusicMain()
{
    if (!formClosed)
        platform::guarded([this] { FormClose(); });
}

void TfrmMusicMain::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then only the menu bar's width is changed and its current
    // height is kept.
    QDialog::resizeEvent(event);
    // The resizing component scales the menu's height with the rest; it only follows the width here.
    MainMenu1->resize(width(), MainMenu1->height());
}

void TfrmMusicMain::buildMenu()
{
    // The Edit and Help menus reuse actions from the shared set instead of creating their own.
    const SharedActions& shared = sharedActions();
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QMenu* fileNew = submenu(file, "New1", "New");
    item(fileNew, "Composer2", "Composer", this, [this] { Composer2Click(); });
    item(fileNew, "Genre1", "Genre", this, [this] { Genre1Click(); });
    item(fileNew, "Nationality1", "Nationality", this, [this] { Nationality1Click(); });
    item(fileNew, "Publisher1", "Publisher", this, [this] { Publisher1Click(); });
    item(fileNew, "Style1", "Style", this, [this] { Style1Click(); });
    file->addSeparator();

    // Takes a member-function pointer so each print, label, import and export command becomes one
    // line. The lambda captures this and the pointer, and calls the member when triggered.
    auto command = [this](QMenu* menu, const char* name, const char* caption, void (TfrmMusicMain::*handler)()) {
        item(menu, name, caption, this, [this, handler] { (this->*handler)(); });
    };
    QMenu* print = submenu(file, "Print1", "&Print");
    QMenu* abbreviated = submenu(print, "AbbreviatedListing1", "Abbreviated Listing");
    command(abbreviated, "BothOwnedandRentedAbbrev", "Both Owned and Rented", &TfrmMusicMain::BothOwnedandRentedAbbrevClick);
    command(abbreviated, "OwnedMusic2", "Owned Music", &TfrmMusicMain::OwnedMusic2Click);
    command(abbreviated, "RentedMusic2", "Rented Music", &TfrmMusicMain::RentedMusic2Click);
    QMenu* complete = submenu(print, "CompleteListingof1", "Complete Listing of");
    command(complete, "BothOwnedandRented1", "Both Owned and Rented", &TfrmMusicMain::BothOwnedandRented1Click);
    command(complete, "OwnedMusic1", "Owned Music", &TfrmMusicMain::OwnedMusic1Click);
    command(complete, "RentedMusic1", "Rented Music", &TfrmMusicMain::RentedMusic1Click);
    command(print, "CustomizedListing1", "Customized Listing", &TfrmMusicMain::CustomizedListing1Click);
    QMenu* labels = submenu(print, "Labels1", "Labels");
    command(labels, "AllMusic1", "All Music (Titles Only)", &TfrmMusicMain::AllMusic1Click);
    command(labels, "hisTitleAllParts1", "This Title, All Parts", &TfrmMusicMain::hisTitleAllParts1Click);
    command(labels, "AllMusicTitlesOnly1column1", "All Music (Titles Only), as Data File",
            &TfrmMusicMain::AllMusicTitlesOnly1column1Click);
    command(labels, "hisTitleAllPartsUnformatted1", "This Title, All Parts, as Data File",
            &TfrmMusicMain::hisTitleAllPartsUnformatted1Click);
    command(print, "MissingPartsListing1", "Missing Parts Listing", &TfrmMusicMain::MissingPartsListing1Click);
    command(print, "hisTitle1", "This Title", &TfrmMusicMain::hisTitle1Click);
    file->addSeparator();
    item(file, "Exit1", "Close", this, [this] { Exit1Click(); });

    QMenu* edit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setToolTipsVisible(true);
    dbw::addSharedActions(edit, {shared.EditUndo1, nullptr, shared.EditCut1, shared.EditCopy1, shared.EditPaste1, nullptr});
    // The returned action gets a tooltip, which is also copied into the status tip.
    QAction* duplicate = item(edit, "DuplicateTitleandParts1", "Duplicate Title and Parts", this,
                              [this] { DuplicateTitleandParts1Click(); });
    duplicate->setToolTip(QStringLiteral("Make a new title and parts entry based on a existing entry."));
    duplicate->setStatusTip(duplicate->toolTip());
    dbw::addSharedActions(edit, {nullptr, shared.SearchFind1, shared.SearchReplace1, nullptr});

    QMenu* tools = MainMenu1->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    QMenu* sort = submenu(tools, "SortMasterListby1", "Sort Master List by");
    item(sort, "Composer1", "Composer", this, [this] { Composer1Click(); });
    item(sort, "itle1", "Title", this, [this] { itle1Click(); });
    QMenu* import = submenu(tools, "Import1", "Import");
    command(import, "ComposersandTitlesfromTextFile1", "List of Titles from Text File",
            &TfrmMusicMain::ComposersandTitlesfromTextFile1Click);
    command(import, "ListofComposers1", "List of Composers from Text File", &TfrmMusicMain::ListofComposers1Click);
    command(import, "ListofPartsfromTextFile1", "List of Parts from Text File",
            &TfrmMusicMain::ListofPartsfromTextFile1Click);
    command(import, "ListofPublishersfromTextFile1", "List of Publishers from Text File",
            &TfrmMusicMain::ListofPublishersfromTextFile1Click);
    // The Export submenu is created inline and holds only the Master List submenu with its two
    // targets.
    QMenu* masterList = submenu(submenu(tools, "Export1", "Export"), "MasterList1", "Master List");
    command(masterList, "oText1", "To Text", &TfrmMusicMain::oText1Click);
    command(masterList, "oExcel1", "To Excel", &TfrmMusicMain::oExcel1Click);
    tools->addSeparator();
    // Empty has one item, and that item's handler checks permission and asks for confirmation
    // before anything is deleted.
    item(submenu(tools, "Empty1", "Empty"), "MasterListofMusic1", "Master List of Music", this,
         [this] { MasterListofMusic1Click(); });

    QMenu* help = MainMenu1->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    dbw::addSharedActions(help, {shared.HelpContents1, shared.HelpTopicSearch1});
}

// ---------------------------------------------------------------- opening and closing

void TfrmMusicMain::FormCreate()
{
    // Read before the try so the catch can tell an older library, which lacks the performance
    // table, from a real open failure.
    const bool performances = dm.tbPerformanceDetail->exists();
    // The title New made is stored before the librarian fills it in: cancelling it
    // (Cancel, Esc) drops it again, once saved it stays.
    dm.tbSheetMusicMain->afterPost = [this](db::DataSet&) { unsavedTitle = 0; };
    // std::exchange reads and clears unsavedTitle in one step, so a title is dropped once at most.
    // A value of 0 means there is nothing to drop.
    dm.tbSheetMusicMain->afterCancel = [this](db::DataSet&) {
        if (const int made = std::exchange(unsavedTitle, 0))
            CatalogueService(dm).dropUnsavedTitle(made);
    };
    // A missing nationality table disables its pick list. The check at the end then skips opening
    // that table.
    if (!dm.tblkNationality->exists())
        dblkcbNationality->setEnabled(false);
    try {
        // Auto-edit follows the session setting. The master table opens before its parts, and the
        // BySection index is set before the parts table opens.
        dm.dsSheetMusicMain->setAutoEdit(workingSession().AutoEditMode);
        dm.tbSheetMusicMain->open();
        dm.dsSheetMusicDetail->setAutoEdit(workingSession().AutoEditMode);
        dm.tbSheetMusicDetail->setIndexName(QStringLiteral("BySection"));
        dm.tbSheetMusicDetail->open();
        for (db::Table* list : {dm.tblkStyle, dm.tblkComposer, dm.tblkParts, dm.tblkPublisher, dm.tblkGenre,
                                dm.tblkGroupType, dm.tblkRentalMusicDealers})
            list->open();
    } catch (const db::Error&) {
        // A library of the older layout also lacks title fields, so its tables do not
        // open at all: the way out is the upgrade, not the engine's word on a field.
        if (performances)
            throw;
        // After the message the method returns, leaving the performance and nationality tables
        // unopened.
        platform::showMessage(UpdateTablesMessage);
        return;
    }
    if (performances)
        dm.tbPerformanceDetail->open();
    else
        platform::showMessage(UpdateTablesMessage);
    // The enabled state set above now decides whether the nationality list is opened.
    if (dblkcbNationality->isEnabled())
        dm.tblkNationality->open();
}

// Parts before their title, then the lists the pick lists draw on.
QList<db::DataSet*> TfrmMusicMain::editedTables() const
{
    // Serves both done(), which saves these rows, and FormClose(), which cancels them, so both
    // handle parts before the title.
    return {dm.tbSheetMusicDetail, dm.tbPerformanceDetail, dm.tbSheetMusicRentalInfo, dm.tbSheetMusicMain,
            dm.tblkStyle,          dm.tblkComposer,        dm.tblkParts,             dm.tblkPublisher,
            dm.tblkGenre,          dm.tblkGroupType,       dm.tblkRentalMusicDealers, dm.tblkNationality};
}

void TfrmMusicMain::done(int result)
{
    // When a save fails and the user chooses to stay, saveForClosing returns false and the dialog
    // stays open with its rows still in edit.
    if (!formClosed) {
        if (!dbw::saveForClosing(editedTables()))
            return;
        platform::guarded([this] { FormClose(); });
    }
    // Reached both after a successful close and when FormClose already ran, so the dialog always
    // finishes once it gets past the save.
    QDialog::done(result);
}

void TfrmMusicMain::FormClose()
{
    // Set first, so the destructor and any later done() skip FormClose even if a step below
    // throws.
    formClosed = true;
    // The hooks are cleared before the cancel loop, so cancelling the master here does not call
    // dropUnsavedTitle.
    dm.tbSheetMusicMain->afterPost = nullptr;
    dm.tbSheetMusicMain->afterCancel = nullptr;
    // What is still pending was not saved: dropped here, so closing a master
    // never tries to save its details once more on the way out.
    for (db::DataSet* ds : editedTables())
        if (ds->isActive() && ds->isEditing())
            ds->cancel();
    for (db::Table* t : {dm.tbSheetMusicMain, dm.tbSheetMusicDetail, dm.tblkStyle, dm.tblkComposer, dm.tblkParts,
                         dm.tblkPublisher, dm.tblkGenre, dm.tblkGroupType, dm.tblkRentalMusicDealers,
                         dm.tbSheetMusicRentalInfo}) {
        // Each table is closed before its user filter is cleared.
        t->close();
        // A narrowing through the Filter dialog is this window's: the lending and
        // request windows that open these tables next show every title again.
        t->setUserFilter({});
    }
}

// close() reaches done() through QDialog's reject, so the save-on-close path runs for this menu
// item too.
void TfrmMusicMain::Exit1Click() { close(); }

// ---------------------------------------------------------------- focus events

void TfrmMusicMain::PageControl1Enter()
{
    // The rental info table is opened on the first entry into the pages rather than in FormCreate,
    // and it stays open until FormClose.
    if (!dm.tbSheetMusicRentalInfo->isActive())
        dm.tbSheetMusicRentalInfo->open();
}

void TfrmMusicMain::tsRentalManagementEnter()
{
    // rowAt(0) is the row at the top of the visible area, or -1 when the grid has no rows. In that
    // case the selection is left alone.
    const int top = dbgrdlkRentalMusicDealers->rowAt(0);
    if (top >= 0)
        dbgrdlkRentalMusicDealers->setCurrentIndex(dbgrdlkRentalMusicDealers->model()->index(top, 0));
}

void TfrmMusicMain::tsPerformanceHistExit()
{
    // The last dates are recomputed first, then the master navigator's Refresh is pressed so the
    // master list shows the new values.
    CatalogueService(dm).updateLastDatePerformed();
    dbNavSheetMusicMain->press(dbNavSheetMusicMain->button(dbw::NavButton::Refresh));
}

// ---------------------------------------------------------------- grids and notes

void TfrmMusicMain::dbgrdMusicMainCalcCellColors(const QString& field, int, bool, const QVariant&, dbw::CellStyle& style)
{
    // Only the Composer column is styled, and every other cell keeps its default style.
    if (field == QLatin1String("Composer")) {
        style.font.setBold(true);
        style.font.setItalic(true);
    }
}

void TfrmMusicMain::wwDBGrid1IButtonClick()
{
    // Both fonts come from the resizing component, so the record view matches the window's scaled
    // text. The parts dialog below gets no font.
    rvdlgSheetMusicMain->setControlFont(ElasticForm1->font());
    rvdlgSheetMusicMain->setLabelFont(ElasticForm1->font());
    rvdlgSheetMusicMain->execute();
}

void TfrmMusicMain::dbgrdSheetMusicDetailIButtonClick() { rvdlgSheetMusicDetail->execute(); }

void TfrmMusicMain::wwDBGrid4IButtonClick()
{
    rvdlglkRentalMusicDealers->setControlFont(ElasticForm1->font());
    rvdlglkRentalMusicDealers->setLabelFont(ElasticForm1->font());
    rvdlglkRentalMusicDealers->execute();
}

void TfrmMusicMain::btnNotesClick()
{
    // The dialog title is taken from the title edit's current text when the button is pressed.
    dlgMemNotes->setWindowTitle(QStringLiteral("Notes about ") + dbedTitle->text());
    dlgMemNotes->execute();
}

// ---------------------------------------------------------------- lookup lists

void TfrmMusicMain::newLookupValue(db::Table* list, const QString& field, const QString& placeholder,
                                   dbw::RecordViewDialog* dialog)
{
    // Moves the list to its placeholder row through the service, then puts that row into edit.
    CatalogueService(dm).goToPlaceholder(*list, field, placeholder);
    // The lists edit only after Edit; the user came to type the new value over the
    // placeholder, so the row is ready for it. Cancel leaves the placeholder as it was.
    list->edit();
    // qobject_cast yields null when the field's control is not a QLineEdit. The dialog then opens
    // without moving focus.
    if (auto* value = qobject_cast<QLineEdit*>(dialog->panel()->control(field))) {
        value->setFocus();
        value->selectAll();
    }
    dialog->execute();
}

void TfrmMusicMain::Composer2Click()
{
    newLookupValue(dm.tblkComposer, "Composer", " Add new composer here", dlgrvlkComposers);
}

void TfrmMusicMain::Genre1Click() { newLookupValue(dm.tblkGenre, "Genre", " Add new genre here", dlgrvlkGenre); }

void TfrmMusicMain::Nationality1Click()
{
    // Without the list's table there is nothing to add to; the upgrade creates it.
    if (!dm.tblkNationality->exists()) {
        platform::showMessage(UpdateTablesMessage);
        return;
    }
    newLookupValue(dm.tblkNationality, "Nationality", " Add new nationality here", dlgrvlkNationality);
}

void TfrmMusicMain::Publisher1Click()
{
    newLookupValue(dm.tblkPublisher, "PublisherName", " Add new publisher here", dlgrvlkPublisher);
}

void TfrmMusicMain::Style1Click() { newLookupValue(dm.tblkStyle, "Style", " Add new style here", dlgrvlkStyle); }

// ---------------------------------------------------------------- Tools

void TfrmMusicMain::Composer1Click() { CatalogueService(dm).sortMasterList(CatalogueService::SortOrder::ByComposer); }

void TfrmMusicMain::itle1Click() { CatalogueService(dm).sortMasterList(CatalogueService::SortOrder::ByTitle); }

void TfrmMusicMain::MasterListofMusic1Click()
{
    // Permission depends on the session's current group name and is checked before the
    // confirmation, so a user without it is never asked.
    if (!CatalogueService::mayEmptyMasterList(workingSession().CurrentGroupName)) {
        platform::showError(QStringLiteral("You do not have permission to perform this function"));
        return;
    }
    if (!platform::confirm(QStringLiteral(
            "Are you sure you want to delete ALL RECORDS from SheetMusicMain.dat and SheetMusicDetail.dat?")))
        return;
    // Each failure names the table that could not be emptied. Emptied shows nothing.
    switch (CatalogueService(dm).emptyMasterList()) {
    case CatalogueService::EmptyOutcome::TitlesFailed:
        platform::showMessage(QStringLiteral("Unable to empty table SheetMusicMain"));
        break;
    case CatalogueService::EmptyOutcome::PartsFailed:
        platform::showMessage(QStringLiteral("Unable to empty table SheetMusicDetail"));
        break;
    case CatalogueService::EmptyOutcome::Emptied:
        break;
    }
}

// ---------------------------------------------------------------- hooks of the title, part and rental commands

void TfrmMusicMain::dbNavSheetMusicMainInsertClick() { unsavedTitle = CatalogueService(dm).newTitle(); }
void TfrmMusicMain::wwNavButton67Click() { CatalogueService(dm).newRentalTitle(); }
bool TfrmMusicMain::dbNavSheetMusicDetailInsertClick()
{
    // With no title, the error is shown and false is returned, so the navigator skips its own
    // insert.
    const std::optional<int> ref = CatalogueService(dm).titleForParts();
    if (!ref) {
        platform::showError(NoTitleForPartsMessage);
        return false;
    }
    // Enter Multiple Parts goes through this same step, so quick entry is opened only after a
    // title number has been stored in the session.
    workingSession().CurrentReferenceNum = *ref;
    return true;
}

void TfrmMusicMain::dbNavSheetMusicDetailPostClick() { CatalogueService(dm).defaultMissingCopies(); }
void TfrmMusicMain::dbNavSheetMusicDetailMultiEntryClick()
{
    if (!dbNavSheetMusicDetailInsertClick())
        return;
    std::unique_ptr<TfrmPartsQuickEntry> entry;
    {
        // The hourglass lasts only while the quick-entry form is built. Its scope ends before
        // execDialog, so the normal cursor shows while the dialog runs.
        platform::HourglassGuard busy;
        entry = std::make_unique<TfrmPartsQuickEntry>(this);
    }
    platform::dialogs().execDialog(*entry);
}
void TfrmMusicMain::dblkcbPartExit(const QString& text) { CatalogueService(dm).copySectionOrdering(text); }
void TfrmMusicMain::dbedSectionOrderingEnter(const QString& text)
{
    // Text that does not parse leaves OldSectionOrdering at -1, which makes the exit handler skip
    // renumbering.
    OldSectionOrdering = CatalogueService::parseOrdering(text, -1).value_or(-1);
}

void TfrmMusicMain::dbedSectionOrderingExit(const QString& text)
{
    CatalogueService service(dm);
    // zeroMissingOrdering runs before the typed text is checked, so it also runs when the text is
    // rejected.
    service.zeroMissingOrdering();
    const std::optional<int> typed = CatalogueService::parseOrdering(text, 0);
    if (!typed) {
        platform::showError(QStringLiteral("'%1' is not a whole number: the section ordering was not changed.").arg(text));
        return;
    }
    NewSectionOrdering = *typed;
    // For example, entering at 3 and leaving at 3, or entering on unreadable text (-1), does
    // nothing. Entering at 3 and leaving at 5 asks before renumbering 3 to 5.
    if (OldSectionOrdering == -1 || OldSectionOrdering == NewSectionOrdering)
        return;
    // Any answer other than Yes leaves the other orderings as they are.
    if (platform::messageDlg(RenumberQuestion, platform::MsgType::Information, platform::mbYes | platform::mbNo)
        != platform::mbYes)
        return;
    // Edit is pressed only when its button is enabled, so the parts list is in edit before
    // renumbering when that is possible.
    if (dbw::NavigatorButton* edit = dbNavlkParts->button(dbw::NavButton::Edit); edit->isEnabled())
        dbNavlkParts->press(edit);
    service.renumberSectionOrdering(OldSectionOrdering, NewSectionOrdering);
}
void TfrmMusicMain::dbNavSheetMusicMain2EditClick() { unsavedTitle = CatalogueService(dm).startTitleEdit(); }
// Like the master Edit hook, this keeps whatever number startTitleEdit returns in unsavedTitle.
void TfrmMusicMain::wwNavButton69Click() { unsavedTitle = CatalogueService(dm).startTitleEdit(); }
// Empty, so the parts navigator's own Edit runs unchanged.
void TfrmMusicMain::dbNavlkPartsEditClick() {}
void TfrmMusicMain::btnAddRentalDealerClick()
{
    // Checks, in order, that the rental box is ticked, that a dealer is selected and that no
    // dealer is set yet, and only then asks for confirmation.
    if (!dbchkbRental->isChecked()) {
        platform::showError(QStringLiteral("This piece is not listed as a rental."));
        return;
    }
    CatalogueService service(dm);
    const std::optional<CatalogueService::Dealer> dealer = service.currentDealer();
    if (!dealer) {
        platform::showError(QStringLiteral("You must enter the name of at least one music rental company."));
        return;
    }
    // A title names one dealer at a time; Remove Rented from... clears it.
    if (service.titleHasDealer())
        return;
    if (!platform::confirm(QStringLiteral("You have rented ") + dbedTitleRented->text() + QStringLiteral(" from ")
                           + dealer->name + QStringLiteral(". Correct?")))
        return;
    service.addRentalDealer(*dealer);
}

void TfrmMusicMain::btnRemoveRentedFromClick()
{
    CatalogueService service(dm);
    if (!service.titleHasDealer())
        return;
    // Confirmation is asked only when a rental row exists. Without one, the dealer is removed
    // without asking.
    if (service.hasRentalRow()
        && !platform::confirm(QStringLiteral("You are about to remove the name of the dealer from which this music was "
                                             "rented.  Are you sure you want to do this?")))
        return;
    service.removeRentalDealer();
}
void TfrmMusicMain::DuplicateTitleandParts1Click()
{
    // Only a plain No stops: closing the box in any other way goes on with the copy.
    if (platform::messageDlg(
            QStringLiteral("You are about to make a complete copy of this title and its parts.  Continue?"),
            platform::MsgType::Confirmation, platform::mbYes | platform::mbNo)
        == platform::mbNo)
        return;
    // A false result from duplicateTitle means the copy could not be saved, and the message is
    // shown.
    if (!CatalogueService(dm).duplicateTitle())
        platform::showMessage(QStringLiteral("Unable to save record."));
}
