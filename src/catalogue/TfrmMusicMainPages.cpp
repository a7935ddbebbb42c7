// The Library Contents window's pages and dialogs: every control at its design
// place (the form-resizing component scales them), bound to the data module.
#include "catalogue/TfrmMusicMain.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/DataSource.h"
#include "dbwidgets/DBCheckBox.h"
#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/MemoDialog.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

using dbw::GridColumn;
using dbw::NavButton;

namespace {

// The system's inactive-caption gradient colour: every other row of the lists.
const QColor AlternateRowColour(215, 228, 242);
// Mask shared by the copy-count columns of the instrumentation grid, the parts list's ordering
// column and the matching fields of the instrumentation record view, so the same entry rule holds
// in every place these numbers can be typed.
const QString NumberMask = QStringLiteral("#*#");
// Mask for CompositionYear, used in three places: the master grid column, the Comp. Year edit on
// the Instrumentation page and the title record view. Changing it here changes all three together.
const QString YearMask = QStringLiteral("#[#][#][#]");

// The pages were drawn for a 1016 by 640 page control; the window's design client
// area is 792 wide and leaves the page control 490 of its height. Every rectangle
// and column width is converted once, here, so the resizing component scales
// from coordinates that fit its design client size.
int designX(double x) { return static_cast<int>(std::lrint(x * 792.0 / 1016.0)); }
// Each axis is scaled by its own ratio and rounded to nearest with lrint. For example, designY(36)
// = 36 * 490 / 640 = 27.5625, which becomes 28, and designX(680) = 680 * 792 / 1016 ≈ 530.08,
// which becomes 530.
int designY(double y) { return static_cast<int>(std::lrint(y * 490.0 / 640.0)); }
// Position and size are scaled separately, so a control's right or bottom edge is designX(x) +
// designX(w) rather than designX(x + w). The two can differ by a rounding pixel.
QRect designed(const QRect& r) { return {designX(r.x()), designY(r.y()), designX(r.width()), designY(r.height())}; }

// Design grid of the single-record pages: three columns of labelled controls.
constexpr int Col1 = 8;
// The columns are 336 apart: a 320-wide control plus a 16 gap. Col3 + ColWidth = 1000 stays inside
// the 1016 design width, and a 2 * ColWidth + 16 = 656 control from Col1 ends at 664, exactly
// where a Col2 control ends.
constexpr int Col2 = 344;
constexpr int Col3 = 680;
constexpr int ColWidth = 320;
// Control height in page-design units. After scaling it becomes designY(22) ≈ 16.84, rounded to
// 17.
constexpr int FieldHeight = 22;
// A label's text needs 14 pixels of the design client area; what it labels starts below that.
constexpr int LabelHeight = 18;
// Offset from a label's top to the control under it. For a row at y = 36, the label spans
// designY(36) = 28 with height 14, ending at 42, and the control starts at designY(55) ≈ 42.1,
// which is 42. That is why text and control touch without overlapping.
constexpr int LabelGap = 19;

// Every label has the fixed LabelHeight and is 200 wide unless told otherwise. The rectangle is
// given in page-design units and scaled here.
QLabel* label(QWidget* page, const char* name, const QString& text, int x, int y, int w = 200)
{
    auto* l = dbw::place<QLabel>(page, name, designed({x, y, w, LabelHeight}));
    l->setText(text);
    return l;
}

// The width is in the same page-design units as rectangles and goes through designX. A 50 becomes
// 50 * 792 / 1016 ≈ 38.98, which is 39.
GridColumn column(const QString& field, const QString& title, int width)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = designX(width);
    return c;
}

// Takes the column by value and returns the changed copy, so it wraps a column() call inline. The
// cell then edits through a list of listField values from `list`, and the editor widget gets
// editorName as its name.
GridColumn pickColumn(GridColumn c, db::DataSource* list, const QString& listField, const QString& editorName)
{
    c.editor = GridColumn::Editor::LookupList;
    c.lookupSource = list;
    c.lookupField = listField;
    c.editorName = editorName;
    return c;
}

// Like pickColumn, it returns a changed copy. It sets a masked text editor, replacing any editor
// chosen before.
GridColumn masked(GridColumn c, const QString& mask)
{
    c.editor = GridColumn::Editor::Text;
    c.mask = mask;
    return c;
}

// Rows come and go through the keyboard only in the grids that keep it.
enum class Keys { NavigatorOnly, Keyboard };
// Alternating rows use AlternateRowColour; Plain rows keep the style's own background.
enum class Rows { Plain, Alternating };

// Every grid shows the record indicator, and `keys` switches keyboard insert and delete together,
// never one without the other.
dbw::DBGrid* grid(QWidget* page, const char* name, const QRect& r, db::DataSource* source,
                  const QList<GridColumn>& columns, Keys keys, Rows rows)
{
    auto* g = dbw::place<dbw::DBGrid>(page, name, designed(r));
    g->setDataSource(source);
    g->setColumns(columns);
    g->setRecordIndicator(true);
    g->setKeyboardInsert(keys == Keys::Keyboard);
    g->setKeyboardDelete(keys == Keys::Keyboard);
    if (rows == Rows::Alternating) {
        g->setAlternatingRowColors(true);
        // palette() hands back a copy, so the colour is set on it and the copy assigned back;
        // otherwise the alternate colour would not reach the grid.
        QPalette p = g->palette();
        p.setColor(QPalette::AlternateBase, AlternateRowColour);
        g->setPalette(p);
    }
    return g;
}

// One button of a navigator: its kind, a caption where the navigator shows
// captions, and the window's handler run before the button's own action (or
// instead of it for the buttons that have none).
struct Button {
    // Which navigator button this entry builds. NavButton::Custom takes the custom-button path in
    // navigator().
    NavButton kind;
    // Ignored for standard buttons on a navigator built with captions off. A Custom button always
    // receives it.
    QString caption = {};
    // Runs before the button's own action. Only used for a standard button when `guard` is empty,
    // and for a Custom button it is the whole action.
    std::function<void()> handler = {};
    // When true, the handler's run clears the action flag, so the navigator's own action never
    // follows. Custom buttons do not consult it.
    bool handlerOnly = false;
    // Becomes the button's tooltip; left empty, no tooltip is set.
    QString hint = {};
    // Run instead of `handler`: the button's own action follows only when it answers true.
    std::function<bool()> guard = {};
};

using Buttons = QList<Button>;

// The button of `kind` in a navigator's list, wherever the list places it.
Button& buttonOf(Buttons& buttons, NavButton kind)
{
    // Linear search that returns the first entry of that kind by reference. Assigning to the
    // result therefore replaces that entry in place and keeps its position in the row of buttons.
    for (Button& b : buttons)
        if (b.kind == kind)
            return b;
    // Raised while the window is being built, when wiring code names a kind the list does not
    // contain.
    throw std::logic_error("a navigator's list lacks a button it wires");
}

// One entry per kind in the given order, each with no caption, handler, guard or hint.
Buttons standardButtons(const QList<NavButton>& kinds)
{
    Buttons b;
    for (NavButton k : kinds)
        b << Button{k};
    return b;
}

// The eleven-button set shared by the rental, dealer, lookup, parts and publisher navigators.
// buildMasterList and buildDetails spell out their own lists instead.
const QList<NavButton> ListButtons{NavButton::Filter, NavButton::Locate, NavButton::First,  NavButton::Prior,
                                   NavButton::Next,   NavButton::Last,   NavButton::Insert, NavButton::Delete,
                                   NavButton::Edit,   NavButton::Post,   NavButton::Cancel};

// Buttons are added in list order. `locate`, read at call time, is handed to the navigator
// unchanged, so a null pointer reaches it when the dialog has not been built yet.
dbw::DBNavigator* navigator(QWidget* page, const char* name, const QRect& r, db::DataSource* source, bool captions,
                            const Buttons& buttons, dbw::LocateDialog* locate = nullptr)
{
    auto* nav = dbw::place<dbw::DBNavigator>(page, name, designed(r));
    nav->setDataSource(source);
    nav->setImageList(sharedActions().ImageList1);
    nav->setLocateDialog(locate);
    for (const Button& want : buttons) {
        dbw::NavigatorButton* b = nullptr;
        // Every custom button gets the object name nbMultiEntry and its caption regardless of
        // `captions`. The navigator's action flag is ignored and only the handler runs.
        if (want.kind == NavButton::Custom) {
            b = nav->addCustomButton(QStringLiteral("nbMultiEntry"), want.caption,
                                     [h = want.handler](bool&) { h(); });
        } else {
            // Without captions the button is added with an empty caption string, so
            // Button::caption matters only when `captions` is true.
            b = nav->addButton(want.kind, captions ? want.caption : QString());
            // A guard wins over a handler: when both are set, the handler is never installed.
            if (want.guard)
                b->onClick = [g = want.guard](bool& doAction) { doAction = g(); };
            else if (want.handler)
                b->onClick = [h = want.handler, only = want.handlerOnly](bool& doAction) {
                    h();
                    if (only)
                        doAction = false;
                };
        }
        // Filter and Locate take the first two images of the shared ImageList1; other kinds keep
        // whatever image the navigator gives them.
        if (want.kind == NavButton::Filter)
            b->setImageIndex(0);
        if (want.kind == NavButton::Locate)
            b->setImageIndex(1);
        if (!want.hint.isEmpty())
            b->setToolTip(want.hint);
    }
    // Set once every button exists, so the flag covers the full row.
    nav->setShowCaptions(captions);
    return nav;
}

// The captions of a navigator that shows them: each kind's own, "Save" for Post.
Buttons captioned(const QList<NavButton>& kinds)
{
    // Post is captioned Save; every other kind keeps its default caption. Callers may still
    // replace an entry afterwards, as the Insert to New swaps do.
    Buttons b = standardButtons(kinds);
    for (Button& one : b)
        one.caption = one.kind == NavButton::Post ? QStringLiteral("Save") : dbw::NavigatorButton::defaultCaption(one.kind);
    return b;
}

// The mask is applied only when non-empty, so a plain edit keeps the widget's own default.
dbw::DBEdit* edit(QWidget* page, const char* name, const QRect& r, db::DataSource* source, const QString& field,
                  const QString& mask = {})
{
    auto* e = dbw::place<dbw::DBEdit>(page, name, designed(r));
    e->setDataSource(source);
    e->setDataField(field);
    if (!mask.isEmpty())
        e->setMask(mask);
    return e;
}

// The combo writes into `field` of `source` and offers the listField values of `list`.
dbw::DBLookupComboBox* pick(QWidget* page, const char* name, const QRect& r, db::DataSource* source,
                            const QString& field, db::DataSource* list, const QString& listField)
{
    auto* c = dbw::place<dbw::DBLookupComboBox>(page, name, designed(r));
    c->setDataSource(source);
    c->setDataField(field);
    c->setLookupSource(list, listField);
    return c;
}

// Plain date edit bound to one field, with no mask or lookup.
dbw::DBDateEdit* date(QWidget* page, const char* name, const QRect& r, db::DataSource* source, const QString& field)
{
    auto* d = dbw::place<dbw::DBDateEdit>(page, name, designed(r));
    d->setDataSource(source);
    d->setDataField(field);
    return d;
}

// The box stores the strings True and False into the field, not a boolean, so the Rental field's
// data must use those words.
dbw::DBCheckBox* check(QWidget* page, const char* name, const QRect& r, const QString& text, db::DataSource* source,
                       const QString& field)
{
    auto* c = dbw::place<dbw::DBCheckBox>(page, name, designed(r));
    c->setText(text);
    c->setDataSource(source);
    c->setDataField(field);
    c->setValues(QStringLiteral("True"), QStringLiteral("False"));
    return c;
}

// A labelled control at one cell of the three-column design grid.
QRect below(int x, int y, int w = ColWidth) { return {x, y + LabelGap, w, FieldHeight}; }

// Tabs appear in the order the build methods call this, and the object name is set from the
// Latin-1 name.
QWidget* page(dbw::PageControl* pages, const char* name, const QString& caption)
{
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    pages->addTab(p, caption);
    return p;
}

// Every locate dialog matches from the start of the field, ignores case and shows its messages.
// Only the initial field and the default button vary.
dbw::LocateDialog* locateDialog(QWidget* owner, const char* name, db::DataSource* source, const QString& field,
                                dbw::LocateDialog::DefaultButton defaultButton)
{
    auto* d = new dbw::LocateDialog(source, owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setInitialField(field);
    d->setMatch(dbw::LocateDialog::Match::Start);
    d->setCaseSensitive(false);
    d->setDefaultButton(defaultButton);
    d->setShowMessages(true);
    return d;
}

// The dialog's own navigator gets `locate`, so its Locate button opens the same dialog as the page
// navigator built with that pointer.
dbw::RecordViewDialog* recordView(QWidget* owner, const char* name, db::DataSource* source, const QString& caption,
                                  const QList<dbw::RecordViewField>& fields, const QList<NavButton>& buttons,
                                  dbw::LocateDialog* locate)
{
    auto* d = new dbw::RecordViewDialog(source, owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setCaption(caption);
    d->setFields(fields);
    d->setNavigatorButtons(buttons);
    d->navigator()->setLocateDialog(locate);
    return d;
}

// An empty mask means an unmasked field, following the default argument.
dbw::RecordViewField viewField(const QString& field, const QString& label, const QString& mask = {})
{
    dbw::RecordViewField f;
    f.field = field;
    f.label = label;
    f.mask = mask;
    return f;
}

// Adds the lookup list to a plain view field, so the field is edited by picking a listField value
// from `list`.
dbw::RecordViewField viewPick(const QString& field, const QString& label, db::DataSource* list, const QString& listField)
{
    dbw::RecordViewField f = viewField(field, label);
    f.lookupSource = list;
    f.lookupField = listField;
    return f;
}

} // namespace

// Reads locdlgSheetMusicMain and rvdlgSheetMusicMain when it runs, so buildDialogs has to run
// first. Otherwise the navigator keeps whatever those fields held at the time.
void TfrmMusicMain::buildMasterList()
{
    tsMasterList = page(PageControl1, "tsMasterList", QStringLiteral("Master List of Music"));
    // The eleven ListButtons kinds plus Refresh and View, all captioned.
    Buttons b = captioned({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior, NavButton::Next,
                           NavButton::Last, NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                           NavButton::Cancel, NavButton::Refresh, NavButton::View});
    buttonOf(b, NavButton::Locate).hint = QStringLiteral("Locate a specific record");
    // The whole entry is replaced: caption New, the window's handler, and handlerOnly true. The
    // navigator's own insert never runs from this button.
    buttonOf(b, NavButton::Insert) =
        Button{NavButton::Insert, QStringLiteral("New"), [this] { dbNavSheetMusicMainInsertClick(); }, true};
    // Only the handler changes here, so the Save-for-Post caption pattern stays intact and the
    // navigator's edit still runs after the window's handler.
    buttonOf(b, NavButton::Edit).handler = [this] { dbNavSheetMusicMain2EditClick(); };
    dbNavSheetMusicMain = navigator(tsMasterList, "dbNavSheetMusicMain", {4, 4, 780, 26}, dm.dsSheetMusicMain, true, b,
                                    locdlgSheetMusicMain);
    // The View button on this navigator has the title record view built in buildDialogs to use.
    dbNavSheetMusicMain->setRecordViewDialog(rvdlgSheetMusicMain);

    db::DataSource* titles = dm.dsSheetMusicMain;
    // Rental edits through a check box, Notes through a memo editor, and Reference # is read-only
    // so the number cannot be typed over in the grid.
    GridColumn rental = column("Rental", "Rental", 5);
    rental.editor = GridColumn::Editor::CheckBox;
    GridColumn notes = column("Notes", "Notes", 25);
    notes.editor = GridColumn::Editor::Memo;
    GridColumn reference = column("ReferenceNum", "Reference #", 10);
    reference.readOnly = true;
    dbgrdMusicMain = grid(tsMasterList, "dbgrdMusicMain", {4, 34, 1000, 570}, titles,
                          {rental, pickColumn(column("Composer", "Composer", 30), dm.dslkComposer, "Composer", "dblkcbComposer"),
                           column("Title", "Title", 55),
                           pickColumn(column("Style", "Style", 35), dm.dslkStyle, "Style", "dblkcbStyle"),
                           column("ArrangedBy", "Arranged By", 50),
                           pickColumn(column("GroupType", "Group Type", 50), dm.dslkGroupType, "GroupType", "dblkcbGroupType"),
                           notes, column("CatalogNum", "Catalog #", 15),
                           column("LastDatePerformed", "Last Date Performed", 10),
                           column("GeneralInstrumentation", "General Instrumentation", 50),
                           pickColumn(column("Genre", "Genre", 35), dm.dslkGenre, "Genre", "dblkcbGenre"),
                           masked(column("CompositionYear", "CompositionYear", 4), YearMask),
                           column("TranscribedBy", "Transcribed By", 50), column("EditedBy", "Edited by", 50),
                           column("OrchestratedBy", "Orchestrated by", 50), column("RevisedBy", "Revised by", 50),
                           column("ReturnedDate", "ReturnedDate", 10), reference},
                          Keys::NavigatorOnly, Rows::Alternating);
    // Grouping is by the same Composer field the title locate dialog starts on.
    dbgrdMusicMain->setGroupField("Composer");
    // Cell colouring comes from the window's member function, passed as a member pointer rather
    // than a lambda.
    dbgrdMusicMain->onCellStyle = &TfrmMusicMain::dbgrdMusicMainCalcCellColors;
    // The corner button gets a fixed object name so it can be found by that name.
    dbgrdMusicMain->cornerButton()->setObjectName("wwDBGrid1IButton");
    dbgrdMusicMain->onCornerClick = [this] { wwDBGrid1IButtonClick(); };
}

// Needs locdlgSheetMusicMain and locdlgSheetMusicDetail from buildDialogs. The command file's
// listings press this page's navigator Save and read this page's reference edit, so those commands
// rely on this method having run.
void TfrmMusicMain::buildDetails()
{
    tsDetails = page(PageControl1, "tsDetails", QStringLiteral("Instrumentation"));
    QWidget* p = tsDetails;
    db::DataSource* titles = dm.dsSheetMusicMain;
    Buttons b = captioned({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior, NavButton::Next,
                           NavButton::Last, NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                           NavButton::Cancel});
    // Same New replacement as on the master list, so inserting a title runs the same handler from
    // either page.
    buttonOf(b, NavButton::Insert) =
        Button{NavButton::Insert, QStringLiteral("New"), [this] { dbNavSheetMusicMainInsertClick(); }, true};
    buttonOf(b, NavButton::Edit).handler = [this] { dbNavSheetMusicMain2EditClick(); };
    // The printing commands press this navigator's Post, captioned Save, before a listing runs
    // while a title is being edited.
    dbNavSheetMusicMain2 = navigator(p, "dbNavSheetMusicMain2", {4, 4, 660, 26}, titles, true, b, locdlgSheetMusicMain);
    dbNavSheetMusicMain2->setToolTip(QStringLiteral("Navigation bar for Titles"));

    // Rows sit 44 design units apart (36, 80, 124, 168, 212): a 19 label gap, a 22 field and 3 to
    // spare.
    label(p, "lblComposerMain", "Composer", Col1, 36);
    dblkcbComposerMain = pick(p, "dblkcbComposerMain", below(Col1, 36), titles, "Composer", dm.dslkComposer, "Composer");
    dblkcbComposerMain->setToolTip(QStringLiteral("Double click to add a new composer."));
    dblkcbComposerMain->onDoubleClick = [this] { Composer2Click(); };
    label(p, "lblTitle", "Title", Col2, 36);
    // The title spans the Col2 and Col3 cells, 656 wide, ending at 1000 like every Col3 control.
    dbedTitle = edit(p, "dbedTitle", below(Col2, 36, 2 * ColWidth + 16), titles, "Title");

    label(p, "lblArrangedBy", "Arranged by", Col1, 80);
    wwDBEdit5 = edit(p, "wwDBEdit5", below(Col1, 80), titles, "ArrangedBy");
    label(p, "lblTranscribedBy", "Transcribed by", Col2, 80);
    wwDBEdit6 = edit(p, "wwDBEdit6", below(Col2, 80), titles, "TranscribedBy");
    label(p, "lblGenre", "Genre", Col3, 80);
    wwDBLookupCombo3 = pick(p, "wwDBLookupCombo3", below(Col3, 80), titles, "Genre", dm.dslkGenre, "Genre");
    wwDBLookupCombo3->setToolTip(QStringLiteral("Double click to add a new genre."));
    wwDBLookupCombo3->onDoubleClick = [this] { Genre1Click(); };

    label(p, "lblOrchestratedBy", "Orchestrated by", Col1, 124);
    wwDBEdit3 = edit(p, "wwDBEdit3", below(Col1, 124), titles, "OrchestratedBy");
    label(p, "lblStyle", "Style", Col2, 124);
    wwDBLookupCombo2 = pick(p, "wwDBLookupCombo2", below(Col2, 124), titles, "Style", dm.dslkStyle, "Style");
    wwDBLookupCombo2->onDoubleClick = [this] { Style1Click(); };
    // Comp. Year takes the first 80 of the Col3 cell. Nationality starts 100 in and is ColWidth -
    // 100 = 220 wide, so it still ends at 1000.
    label(p, "lblCompYear", "Comp. Year", Col3, 124, 80);
    wwDBEdit1 = edit(p, "wwDBEdit1", below(Col3, 124, 80), titles, "CompositionYear", YearMask);
    label(p, "lblNationality", "Nationality", Col3 + 100, 124);
    dblkcbNationality = pick(p, "dblkcbNationality", below(Col3 + 100, 124, ColWidth - 100), titles, "Nationality",
                             dm.dslkNationality, "Nationality");
    dblkcbNationality->setToolTip(QStringLiteral("Double click to add a new nationality."));
    dblkcbNationality->onDoubleClick = [this] { Nationality1Click(); };

    label(p, "lblEditedBy", "Edited by", Col1, 168);
    wwDBEdit4 = edit(p, "wwDBEdit4", below(Col1, 168), titles, "EditedBy");
    label(p, "lblRevisedBy", "Revised by", Col2, 168);
    wwDBEdit7 = edit(p, "wwDBEdit7", below(Col2, 168), titles, "RevisedBy");
    label(p, "lblGroupType", "Group Type", Col3, 168);
    wwDBLookupCombo1 = pick(p, "wwDBLookupCombo1", below(Col3, 168), titles, "GroupType", dm.dslkGroupType, "GroupType");

    label(p, "lblGeneralInstrumentation", "General Instrumentation", Col1, 212);
    wwDBEdit2 = edit(p, "wwDBEdit2", below(Col1, 212, 2 * ColWidth + 16), titles, "GeneralInstrumentation");
    label(p, "lblCatalogNum", "Catalog #", Col3, 212, 150);
    wwDBEdit8 = edit(p, "wwDBEdit8", below(Col3, 212, 150), titles, "CatalogNum");
    // At Col3 + 170 with width 150 it also ends at 1000, beside the 150-wide catalogue number.
    label(p, "lblLastPerformed", "Last performed:", Col3 + 170, 212, 150);
    wwDBDateTimePicker2 = date(p, "wwDBDateTimePicker2", below(Col3 + 170, 212, 150), titles, "LastDatePerformed");

    // The check box is placed directly rather than through below(), because it carries its own
    // text and has no label row above it.
    dbcbRental = check(p, "dbcbRental", {Col1, 262, 150, FieldHeight}, "Rental?", titles, "Rental");
    btnNotes = dbw::place<QPushButton>(p, "btnNotes", designed({Col2, 260, 120, 26}));
    btnNotes->setText(QStringLiteral("Add Notes"));
    // The click reaches btnNotesClick through dbw::guardedSlot rather than as a bare lambda.
    connect(btnNotes, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnNotesClick(); }));
    // Other commands read the current title's number from this control.
    dbedReferenceNum = edit(p, "dbedReferenceNum", {900, 4, 80, FieldHeight}, titles, "ReferenceNum");
    // Hidden, unfocusable and read-only. shownValue reads the bound field's value, not the edit's
    // text, so the hidden widget only supplies its data source and field name.
    dbedReferenceNum->setVisible(false);
    dbedReferenceNum->setFocusPolicy(Qt::NoFocus);
    dbedReferenceNum->setReadOnly(true);

    // Entries below are wired by index, not with buttonOf: 6 is Insert, 7 Custom, 10 Post.
    // Reordering this list changes which buttons get those handlers.
    Buttons parts = standardButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                     NavButton::Next, NavButton::Last, NavButton::Insert, NavButton::Custom,
                                     NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel});
    // The navigator's own insert follows only when the window's handler answers true.
    parts[6].guard = [this] { return dbNavSheetMusicDetailInsertClick(); };
    // Replaces the whole Custom entry. Its hint becomes the tooltip; its caption shows even though
    // this navigator has captions off.
    parts[7] = Button{NavButton::Custom, QStringLiteral("Enter Multiple Parts"),
                      [this] { dbNavSheetMusicDetailMultiEntryClick(); }, true, QStringLiteral("Enter Multiple Parts")};
    // Runs before the navigator posts the part row.
    parts[10].handler = [this] { dbNavSheetMusicDetailPostClick(); };
    dbNavSheetMusicDetail = navigator(p, "dbNavSheetMusicDetail", {4, 300, 700, 26}, dm.dsSheetMusicDetail, false,
                                      parts, locdlgSheetMusicDetail);
    dbNavSheetMusicDetail->setToolTip(QStringLiteral("Navigation bar for Instrumentation"));

    // Part cells store a PartName value chosen from the parts list.
    GridColumn part = pickColumn(column("Part", "Detailed Instrumentation", 25), dm.dslkParts, "PartName", "dblkcbPart");
    part.onExit = [this](const QString& text) { dblkcbPartExit(text); };
    // However the part's name reaches the row, its ordering comes with it, as on leaving the cell.
    part.onChange = part.onExit;
    // Publisher cells pick from the publisher list, and double-clicking one runs the window's
    // publisher handler.
    GridColumn publisher = pickColumn(column("Publisher", "Publisher", 50), dm.dslkPublisher, "PublisherName",
                                      "dblkcbPublisher");
    publisher.onDoubleClick = [this] { Publisher1Click(); };
    dbgrdSheetMusicDetail = grid(p, "dbgrdSheetMusicDetail", {4, 330, 1000, 274}, dm.dsSheetMusicDetail,
                                 {part, masked(column("NumOfCopies", "#  of Copies", 10), NumberMask),
                                  masked(column("NumOfCopiesMissing", "Copies Missing", 4), NumberMask), publisher},
                                 Keys::NavigatorOnly, Rows::Alternating);
    // Rows are grouped by the same Part field the instrumentation locate dialog starts on.
    dbgrdSheetMusicDetail->setGroupField("Part");
    dbgrdSheetMusicDetail->cornerButton()->setObjectName("dbgrdSheetMusicDetailIButton");
    dbgrdSheetMusicDetail->onCornerClick = [this] { dbgrdSheetMusicDetailIButtonClick(); };
}

// The title navigator has no Insert, Edit or Post, and the three title controls are read-only. On
// this page only performance rows change.
void TfrmMusicMain::buildPerformanceHist()
{
    tsPerformanceHist = page(PageControl1, "tsPerformanceHist", QStringLiteral("Performance History"));
    QWidget* p = tsPerformanceHist;
    db::DataSource* titles = dm.dsSheetMusicMain;
    wwDBNavigator4 = navigator(p, "wwDBNavigator4", {4, 4, 200, 26}, titles, false,
                               standardButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                                NavButton::Next, NavButton::Last, NavButton::Cancel}),
                               locdlgSheetMusicMain);
    label(p, "lblPerfCatalogNum", "Catalog #", Col1, 36, 150);
    wwDBEdit10 = edit(p, "wwDBEdit10", below(Col1, 36, 150), titles, "CatalogNum");
    wwDBEdit10->setReadOnly(true);
    label(p, "lblPerfTitle", "Title", 170, 36);
    wwDBEdit11 = edit(p, "wwDBEdit11", below(170, 36, 500), titles, "Title");
    wwDBEdit11->setReadOnly(true);
    label(p, "lblPerfComposer", "Composer", Col3, 36);
    wwDBLookupCombo6 = pick(p, "wwDBLookupCombo6", below(Col3, 36), titles, "Composer", dm.dslkComposer, "Composer");
    wwDBLookupCombo6->setReadOnly(true);

    // No locate dialog is given, so this navigator's locate pointer stays null by the default
    // argument.
    dbnavPerformanceDetail =
        navigator(p, "dbnavPerformanceDetail", {4, 84, 260, 26}, dm.dsPerformanceDetail, false,
                  standardButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
                                   NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel,
                                   NavButton::Refresh}));
    // Performance rows use plain colouring and no keyboard insert or delete.
    dbgrdPerformanceDetail = grid(p, "dbgrdPerformanceDetail", {4, 114, 1000, 490}, dm.dsPerformanceDetail,
                                  {column("PerformanceDate", "Performance Date", 10),
                                   column("PerformanceLoc", "Location", 35), column("PerformanceNotes", "Notes", 50)},
                                  Keys::NavigatorOnly, Rows::Plain);
}

// Needs locdlgSheetMusicMain and locdlgRentalMusicDealers from buildDialogs.
void TfrmMusicMain::buildRentalManagement()
{
    tsRentalManagement = page(PageControl1, "tsRentalManagement", QStringLiteral("Rental Management"));
    QWidget* p = tsRentalManagement;
    db::DataSource* titles = dm.dsSheetMusicMain;
    Buttons b = standardButtons(ListButtons);
    // New-style replacement without a caption, since this navigator hides captions. handlerOnly
    // again keeps the navigator's own insert from running.
    buttonOf(b, NavButton::Insert) = Button{NavButton::Insert, {}, [this] { wwNavButton67Click(); }, true};
    buttonOf(b, NavButton::Edit).handler = [this] { wwNavButton69Click(); };
    dbNavSMMainRental = navigator(p, "dbNavSMMainRental", {4, 4, 290, 26}, titles, false, b, locdlgSheetMusicMain);

    label(p, "lblRentComposer", "Composer", Col1, 36);
    wwDBLookupCombo4 = pick(p, "wwDBLookupCombo4", below(Col1, 36), titles, "Composer", dm.dslkComposer, "Composer");
    label(p, "lblRentCatalogNum", "Catalog #", Col2, 36, 150);
    wwDBEdit9 = edit(p, "wwDBEdit9", below(Col2, 36, 150), titles, "CatalogNum");
    // Title starts at 504 and is 500 wide, ending at 1004, just past the Col3 controls' 1000.
    label(p, "lblRentTitle", "Title", 504, 36);
    dbedTitleRented = edit(p, "dbedTitleRented", below(504, 36, 500), titles, "Title");
    label(p, "lblRentGenre", "Genre", Col1, 80);
    wwDBLookupCombo5 = pick(p, "wwDBLookupCombo5", below(Col1, 80), titles, "Genre", dm.dslkGenre, "Genre");
    // The check box goes in a labelled cell through below(), so it lines up with the edits of the
    // same row.
    dbchkbRental = check(p, "dbchkbRental", below(Col2, 80, 240), "Is this music a rental?", titles, "Rental");
    label(p, "lblReturnedDate", "Returned Date", Col3, 80, 150);
    wwDBDateTimePicker1 = date(p, "wwDBDateTimePicker1", below(Col3, 80, 150), titles, "ReturnedDate");

    label(p, "lblRentedFrom", "Rented from:", Col1, 128);
    // The panel starts LabelGap under its label, like any other control, and shows the rental info
    // source rather than the title source.
    wwRecordViewPanel1 = dbw::place<dbw::RecordViewPanel>(p, "wwRecordViewPanel1", designed({Col1, 128 + LabelGap, 996, 147}));
    wwRecordViewPanel1->setLayoutStyle(dbw::RecordViewPanel::Layout::Grid, 5);
    wwRecordViewPanel1->setFields({viewField("DueDate", "Due Date"), viewField("RentalDate", "Rental Date"),
                                   viewField("RentalMusicDealer", "Rental Music Dealer"), viewField("Address", "Address"),
                                   viewField("City", "City"), viewField("State", "State"), viewField("Zip", "Zip"),
                                   viewField("Phone", "Phone"), viewField("Email", "Email")});
    // The fields are set first, then the source that supplies their values.
    wwRecordViewPanel1->setDataSource(dm.dsSheetMusicRentalInfo);
    btnAddRentalDealer = dbw::place<QPushButton>(p, "btnAddRentalDealer", designed({Col1, 300, 160, 26}));
    btnAddRentalDealer->setText(QStringLiteral("Add Rented from..."));
    connect(btnAddRentalDealer, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnAddRentalDealerClick(); }));
    btnRemoveRentedFrom = dbw::place<QPushButton>(p, "btnRemoveRentedFrom", designed({Col1 + 170, 300, 160, 26}));
    btnRemoveRentedFrom->setText(QStringLiteral("Remove Rented from..."));
    connect(btnRemoveRentedFrom, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnRemoveRentedFromClick(); }));

    label(p, "lblRentalMusicDealers", "Music Rental Dealers:", Col1, 336);
    // The dealer list is edited here as well as in its record view dialog; both share
    // locdlgRentalMusicDealers.
    dbNavlkRentalMusicDealers = navigator(p, "dbNavlkRentalMusicDealers", {4, 336 + LabelGap, 290, 26}, dm.dslkRentalMusicDealers,
                                          false, standardButtons(ListButtons), locdlgRentalMusicDealers);
    dbgrdlkRentalMusicDealers =
        grid(p, "dbgrdlkRentalMusicDealers", {4, 382, 1000, 222}, dm.dslkRentalMusicDealers,
             {column("RentalMusicDealer", "Rental Music Dealer", 35), column("Address", "Address", 25),
              column("City", "City", 15), column("State", "State", 2), column("Zip", "Zip", 10),
              column("Phone", "Phone", 12), column("Email", "Email", 35)},
             Keys::NavigatorOnly, Rows::Plain);
    dbgrdlkRentalMusicDealers->cornerButton()->setObjectName("wwDBGrid4IButton");
    dbgrdlkRentalMusicDealers->onCornerClick = [this] { wwDBGrid4IButtonClick(); };
}

// One label, navigator and grid per lookup list, built from a table. Only the composer list gets a
// locate dialog, which comes from buildDialogs.
void TfrmMusicMain::buildLookupLists()
{
    tblkMaintenance = page(PageControl1, "tblkMaintenance", QStringLiteral("Composers and Styles"));
    QWidget* p = tblkMaintenance;
    // nav and grid point at the window's own fields, so the loop stores each built widget where
    // the rest of the window expects it.
    struct List {
        const char* labelName;
        const char* caption;
        const char* navName;
        const char* gridName;
        db::DataSource* source;
        const char* field;
        const char* title;
        int width;
        dbw::LocateDialog* locate;
        dbw::DBNavigator** nav;
        dbw::DBGrid** grid;
    };
    const List lists[] = {
        {"lblComposers", "Composers", "dbNavlkComposers", "wwDBGrid2", dm.dslkComposer, "Composer", "Composer", 50,
         dlgLocComposers, &dbNavlkComposers, &wwDBGrid2},
        {"lblStyles", "Styles", "dbNavlkStyles", "wwDBGrid3", dm.dslkStyle, "Style", "Style", 35, nullptr,
         &dbNavlkStyles, &wwDBGrid3},
        {"lblGenres", "Genres", "wwDBNavigator2", "wwDBGrid7", dm.dslkGenre, "Genre", "Genre", 50, nullptr,
         &wwDBNavigator2, &wwDBGrid7},
        {"lblGroupTypes", "Group Type", "wwDBNavigator3", "wwDBGrid8", dm.dslkGroupType, "GroupType", "Group Type", 50,
         nullptr, &wwDBNavigator3, &wwDBGrid8},
    };
    // Strips are 252 apart, each 246 wide: x = 4, 256, 508, 760, so the last ends at 1006.
    int x = 4;
    for (const List& l : lists) {
        label(p, l.labelName, l.caption, x + 4, 4);
        *l.nav = navigator(p, l.navName, {x, 4 + LabelGap, 246, 26}, l.source, false, standardButtons(ListButtons), l.locate);
        *l.grid = grid(p, l.gridName, {x, 50, 246, 554}, l.source, {column(l.field, l.title, l.width)}, Keys::Keyboard,
                       Rows::Alternating);
        x += 252;
    }
}

// No locate dialog is passed, so the parts navigator's locate pointer is null.
void TfrmMusicMain::buildPartsList()
{
    tsParts = page(PageControl1, "tsParts", QStringLiteral("Parts"));
    label(tsParts, "lblParts", "Parts", Col1, 4);
    Buttons b = captioned(ListButtons);
    buttonOf(b, NavButton::Edit).handler = [this] { dbNavlkPartsEditClick(); };
    dbNavlkParts = navigator(tsParts, "dbNavlkParts", {4, 4 + LabelGap, 660, 26}, dm.dslkParts, true, b);
    // The Edit button is given an object name so it can be found by that name.
    dbNavlkParts->button(NavButton::Edit)->setObjectName("dbNavlkPartsEdit");

    // Ordering is masked like the copy counts and has enter and exit handlers, so the window sees
    // each edit of this cell begin and end.
    GridColumn ordering = masked(column("SectionOrdering", "Ordering", 9), NumberMask);
    ordering.editorName = "dbedSectionOrdering";
    ordering.onEnter = [this](const QString& text) { dbedSectionOrderingEnter(text); };
    ordering.onExit = [this](const QString& text) { dbedSectionOrderingExit(text); };
    GridColumn grouping = column("Grouping", "Grouping", 25);
    // Grouping edits through a combo box named dbcbGrouping.
    grouping.editor = GridColumn::Editor::ComboBox;
    grouping.editorName = "dbcbGrouping";
    dbgrdLKParts = grid(tsParts, "dbgrdLKParts", {4, 50, 1000, 554}, dm.dslkParts,
                        {ordering, column("Section", "Section", 25), column("PartName", "Part Name", 35), grouping},
                        Keys::NavigatorOnly, Rows::Alternating);
}

// Needs dlgLoclkPublisher from buildDialogs before it runs.
void TfrmMusicMain::buildPublishers()
{
    tsPublishers = page(PageControl1, "tsPublishers", QStringLiteral("Publishers"));
    QWidget* p = tsPublishers;
    label(p, "lblPublishers", "Publishers", Col1, 4);
    dbNavlkPublishers = navigator(p, "dbNavlkPublishers", {4, 4 + LabelGap, 660, 26}, dm.dslkPublisher, true,
                                  captioned(ListButtons), dlgLoclkPublisher);
    wwDBGrid6 = grid(p, "wwDBGrid6", {4, 50, 1000, 250}, dm.dslkPublisher,
                     {column("PublisherName", "Publisher Name", 100)}, Keys::Keyboard, Rows::Plain);
    label(p, "lblNationalities", "Nationalities", Col1, 306);
    // Its Locate opens a locate dialog on the nationality list of its own.
    wwDBNavigator1 = navigator(p, "wwDBNavigator1", {4, 306 + LabelGap, 660, 26}, dm.dslkNationality, true, captioned(ListButtons));
    wwDBGrid4 = grid(p, "wwDBGrid4", {4, 352, 1000, 252}, dm.dslkNationality, {}, Keys::Keyboard, Rows::Plain);
}

// Builds every locate dialog, record view and the notes memo. The page builders read these fields
// when they run, so this method must be called before them.
void TfrmMusicMain::buildDialogs()
{
    using DB = dbw::LocateDialog::DefaultButton;
    // Each locate dialog defaults to Find Next, except the composer one at 726, which defaults to
    // Find First.
    locdlgSheetMusicMain = locateDialog(this, "locdlgSheetMusicMain", dm.dsSheetMusicMain, "Composer", DB::FindNext);
    locdlgSheetMusicDetail = locateDialog(this, "locdlgSheetMusicDetail", dm.dsSheetMusicDetail, "Part", DB::FindNext);
    locdlgRentalMusicDealers = locateDialog(this, "locdlgRentalMusicDealers", dm.dslkRentalMusicDealers,
                                            "RentalMusicDealer", DB::FindNext);
    dlgLoclkPublisher = locateDialog(this, "dlgLoclkPublisher", dm.dslkPublisher, "PublisherName", DB::FindNext);
    dlgLocComposers = locateDialog(this, "dlgLocComposers", dm.dslkComposer, "Composer", DB::FindFirst);

    using NB = NavButton;
    // Rental shows as a check box in the title view, matching its grid column.
    dbw::RecordViewField rental = viewField("Rental", "Rental");
    rental.checkBox = true;
    // Has no Insert button, so new titles come only from the New buttons and their handler.
    rvdlgSheetMusicMain = recordView(
        this, "rvdlgSheetMusicMain", dm.dsSheetMusicMain, "Title Listing",
        {rental, viewPick("Composer", "Composer", dm.dslkComposer, "Composer"), viewField("Title", "Title"),
         viewPick("Style", "Style", dm.dslkStyle, "Style"), viewField("ArrangedBy", "Arranged by"),
         viewPick("GroupType", "Group Type", dm.dslkGroupType, "GroupType"), viewField("Notes", "Notes"),
         viewField("CatalogNum", "Catalog #"), viewField("LastDatePerformed", "LastDatePerformed"),
         viewPick("Genre", "Genre", dm.dslkGenre, "Genre"), viewField("GeneralInstrumentation", "General Instrumentation"),
         viewField("CompositionYear", "Composition Year", YearMask), viewField("TranscribedBy", "Transcribed by"),
         viewField("OrchestratedBy", "Orchestrated by"), viewField("EditedBy", "Edited by"),
         viewField("RevisedBy", "Revised by"), viewField("ReturnedDate", "Returned Date")},
        {NB::First, NB::Prior, NB::Next, NB::Last, NB::Delete, NB::Edit, NB::Post, NB::Cancel, NB::Refresh, NB::Locate},
        locdlgSheetMusicMain);

    // Section ordering is shown in the instrumentation view but cannot be edited there.
    dbw::RecordViewField ordering = viewField("SectionOrdering", "Section Ordering", NumberMask);
    ordering.readOnly = true;
    rvdlgSheetMusicDetail = recordView(
        this, "rvdlgSheetMusicDetail", dm.dsSheetMusicDetail, "Instrumentation Listing",
        {viewPick("Part", "Detailed Instrumentation", dm.dslkParts, "PartName"),
         viewPick("Publisher", "Publisher", dm.dslkPublisher, "PublisherName"),
         viewField("NumOfCopies", "# of Copies", NumberMask), viewField("NumOfCopiesMissing", "# of Copies Missing", NumberMask),
         ordering},
        {NB::First, NB::Prior, NB::Next, NB::Last, NB::Insert, NB::Delete, NB::Edit, NB::Post, NB::Cancel, NB::Refresh,
         NB::PriorPage, NB::RestoreBookmark, NB::Locate},
        locdlgSheetMusicDetail);

    // Zip and Phone carry their own masks here; the dealer grid on the Rental page has none.
    rvdlglkRentalMusicDealers = recordView(
        this, "rvdlglkRentalMusicDealers", dm.dslkRentalMusicDealers, "List of Rental Music Dealers",
        {viewField("RentalMusicDealer", "Rental Music Dealer"), viewField("Address", "Address"), viewField("City", "City"),
         viewField("State", "State"), viewField("Zip", "Zip", "*5{#}[-*4#]"),
         viewField("Phone", "Phone", "{(*3{#}) ,*3{#}-, }*3{#}-*4{#}[ x#[#][#][#]]"), viewField("Email", "Email")},
        {NB::First, NB::Prior, NB::Next, NB::Last, NB::Insert, NB::Delete, NB::Edit, NB::Post, NB::Cancel, NB::Refresh,
         NB::Locate},
        locdlgRentalMusicDealers);

    // A local button list separate from the file-level ListButtons. It adds Refresh, the page
    // buttons and Locate, and drops Filter.
    const QList<NavButton> listButtons{NB::First, NB::Prior, NB::Next,  NB::Last,     NB::Insert,   NB::Delete, NB::Edit,
                                       NB::Post,  NB::Cancel, NB::Refresh, NB::PriorPage, NB::NextPage, NB::Locate};
    // An empty field list is passed to each lookup dialog. Composers and publishers share their
    // page's locate dialogs; the other three get none.
    dlgrvlkComposers = recordView(this, "dlgrvlkComposers", dm.dslkComposer, "List of Composers (click + to add)", {},
                                  listButtons, dlgLocComposers);
    dlgrvlkGenre = recordView(this, "dlgrvlkGenre", dm.dslkGenre, "List of Genre (click + to add)", {}, listButtons,
                              nullptr);
    dlgrvlkNationality = recordView(this, "dlgrvlkNationality", dm.dslkNationality,
                                    "List of Nationalities (click + to add)", {}, listButtons, nullptr);
    dlgrvlkPublisher = recordView(this, "dlgrvlkPublisher", dm.dslkPublisher, "List of Publishers (click + to add)", {},
                                  listButtons, dlgLoclkPublisher);
    dlgrvlkStyle = recordView(this, "dlgrvlkStyle", dm.dslkStyle, "List of Styles (click + to add)", {}, listButtons,
                              nullptr);

    // Edits the Notes field of the current title, the same field the master grid's memo column
    // shows.
    dlgMemNotes = new dbw::MemoDialog(this);
    dlgMemNotes->setObjectName("dlgMemNotes");
    dlgMemNotes->setDataSource(dm.dsSheetMusicMain);
    dlgMemNotes->setDataField("Notes");
}
