/*
 * Tests the catalogue window over the sample library: its pages, menus and master grid, opening
 * and closing its tables, how New, Edit, Duplicate and Quick Entry number and stamp titles and
 * parts, section-ordering renumbering, rental dealers, lookup placeholders, sorting, emptying and
 * filtering. Checks read stored rows through fresh Table objects opened apart from the window, and
 * OtherWorkstationWriting holds a table inside a second session's transaction to make the window's
 * saves fail. Dialogs and message boxes take answers from the script's queue in the order they
 * appear, so each answer is set up before the action that shows it.
 */
#include "CatalogueWindowFixture.h"
#include "common/FilterAnswers.h"
#include "common/Keyboard.h"
#include "catalogue/CatalogueService.h"
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Transaction.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "data/UnitUtilsTamblor.h"
#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/SharedActions.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <functional>
#include <latch>
#include <thread>

namespace {

// These texts are compared exactly with what the window shows, so a change in the window's wording
// has to be matched here.
const QString TitlesQuestion =
    "Are you sure you want to delete ALL RECORDS from SheetMusicMain.dat and SheetMusicDetail.dat?";
const QString NoTitleMessage = "You cannot enter instrumentation without first entering a musical piece.";
const QString RenumberQuestion =
    "You are changing the number of a section ordering.  Are you sure you want to do this?";
const QString UpdateMessage =
    "Please go to the main menu screen and choose the Administration --> Update Database Tables menu option";

// Another workstation in the middle of writing to one table: it holds the table
// until it goes.
struct OtherWorkstationWriting {
    // A session and database object of its own, so its transaction and posted change are held
    // apart from the window's session.
    db::Session session{"OtherWorkstation"};
    db::Database library{session, "dbnOther"};
    db::Table table;
    std::unique_ptr<db::Transaction> writing;

    OtherWorkstationWriting(const QString& folder, const char* key, const QString& tableName, const QString& field,
                            const QVariant& value)
    {
        session.open();
        session.addPassword(key);
        library.setDirectory(folder);
        library.connect();
        table.setDatabase(&library);
        table.setTableName(tableName);
        table.open();
        // The transaction begins before the edit, so the posted change stays uncommitted and the
        // table stays held for as long as the object lives.
        writing = std::make_unique<db::Transaction>(library, QStringList{tableName});
        table.edit();
        table.fieldByName(field).setValue(value);
        table.post();
    }

    ~OtherWorkstationWriting()
    {
        // The transaction is ended first, releasing the held table before the table closes and the
        // connection goes; the members are then destroyed in reverse order, the session last.
        writing.reset();
        table.close();
        library.disconnect();
    }
};

// The sample library (a dozen titles with their parts and pick lists) and the
// window over it.
class TfrmMusicMainTest : public CatalogueWindowTest {
protected:
    // Every test gets the sample library opened here, but each test calls open() itself, after any
    // rows it adds, so the window reads them.
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
    }

    template <typename W>
    W* find(const char* name) const
    {
        // Looks a child of the window up by object name and type; findChild gives null when none
        // matches.
        return form->findChild<W*>(QString::fromLatin1(name));
    }

    // A table of the library read afresh, apart from the window's components.
    std::unique_ptr<db::Table> fresh(const QString& name)
    {
        // Uses the library database the window uses, but as a new Table object, so reads show what
        // is stored rather than what the window's table holds.
        auto t = std::make_unique<db::Table>();
        t->setDatabase(dm->dbTamblorMain);
        t->setTableName(name);
        t->open();
        return t;
    }

    // Opens a fresh table for each count, so a count taken right after a save reflects what is
    // stored.
    int rows(const QString& table) { return fresh(table)->recordCount(); }

    // The counter of title numbers holding one row per value (a null value: a row
    // with an empty number).
    void setCounter(const QVariantList& values)
    {
        // The counter is emptied first, so an empty list leaves it with no row at all, while one
        // null value leaves a single row with no number.
        auto t = fresh("SheetMusicNum");
        t->emptyTable();
        for (const QVariant& v : values) {
            t->append();
            // A null value appends and posts a row without setting ReferenceNum.
            if (!v.isNull())
                t->fieldByName("ReferenceNum").setValue(v);
            t->post();
        }
    }

    // A dealer with a name, an address but no zip code, current in the dealer list.
    int addDealer()
    {
        // Works on the window's own dealer table, so the new dealer becomes its current row; the
        // tests call it only after open().
        db::Table& dealers = *dm->tblkRentalMusicDealers;
        dealers.append();
        dealers.fieldByName("RentalMusicDealer").setValue("Hire Music Ltd");
        dealers.fieldByName("Address").setValue("1 High St");
        dealers.fieldByName("City").setValue("Leeds");
        dealers.fieldByName("Phone").setValue("555-0101");
        dealers.post();
        return dealers.fieldByName("DealerNum").asInteger();
    }

    // The window's current title becomes a rental.
    void markRental()
    {
        // Edits and posts through the window's title table, so the window's current row is changed
        // and saved, not a copy.
        db::Table& titles = *dm->tbSheetMusicMain;
        titles.edit();
        titles.fieldByName("Rental").setValue(true);
        titles.post();
    }

    // The part rows of every title with section ordering `ordering`.
    int partsWithOrdering(int ordering)
    {
        int n = 0;
        auto t = fresh("SheetMusicDetail");
        // Each row adds the result of the comparison, one for a match and nothing otherwise.
        for (t->first(); !t->eof(); t->next()) n += t->fieldByName("SectionOrdering").asInteger() == ordering;
        return n;
    }

    // The title numbered `ref`, read afresh.
    std::unique_ptr<db::Table> title(int ref)
    {
        auto t = fresh("SheetMusicMain");
        // A missing title is reported as a failure, yet the table is still returned, so the reads
        // that follow go on without ending the test.
        EXPECT_TRUE(t->locate("ReferenceNum", ref)) << ref;
        return t;
    }

    void addTitle(int ref, const QString& composer, const QString& title)
    {
        // Written through a fresh table, so the title is stored before open() and the window lists
        // it with the others.
        auto t = fresh("SheetMusicMain");
        t->append();
        t->fieldByName("ReferenceNum").setValue(ref);
        t->fieldByName("Composer").setValue(composer);
        t->fieldByName("Title").setValue(title);
        t->post();
    }

    void focusOn(QWidget* w)
    {
        form->activateWindow();
        // The page that holds w is made current before w takes the focus, since a widget on a
        // hidden page cannot take it; processEvents lets the focus change and its handlers run.
        for (int i = 0; i < form->PageControl1->count(); ++i)
            if (form->PageControl1->widget(i)->isAncestorOf(w))
                form->PageControl1->setCurrentIndex(i);
        w->setFocus();
        QApplication::processEvents();
    }

    static QStringList captions(const QList<QAction*>& actions)
    {
        QStringList out;
        for (QAction* a : actions)
            out << (a->isSeparator() ? QString("-") : a->text());
        return out;
    }
};

TEST_F(TfrmMusicMainTest, PagesCaptionsAndMenus)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Tamblor Folvane --- Music Listing");
    const QList<std::pair<QString, QString>> pages{
        {"tsMasterList", "Master List of Music"},   {"tsDetails", "Instrumentation"},
        {"tsPerformanceHist", "Performance History"}, {"tsRentalManagement", "Rental Management"},
        {"tblkMaintenance", "Composers and Styles"}, {"tsParts", "Parts"},
        {"tsPublishers", "Publishers"}};
    // Seven pages in this order, each with its object name and tab text; the window opens on the
    // first.
    ASSERT_EQ(form->PageControl1->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(form->PageControl1->widget(i)->objectName(), pages[i].first);
        EXPECT_EQ(form->PageControl1->tabText(i), pages[i].second);
    }
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    // No Qt layout in the client area: the resizing component places the controls.
    EXPECT_EQ(form->layout(), nullptr);
    EXPECT_EQ(form->tsDetails->layout(), nullptr);

    const QList<QAction*> top = form->MainMenu1->actions();
    EXPECT_EQ(captions(top), (QStringList{"&File", "&Edit", "Tools", "Help"}));
    QMenu* file = top[0]->menu();
    EXPECT_EQ(captions(file->actions()), (QStringList{"New", "-", "&Print", "-", "Close"}));
    EXPECT_EQ(captions(file->actions()[0]->menu()->actions()),
              (QStringList{"Composer", "Genre", "Nationality", "Publisher", "Style"}));
    EXPECT_EQ(captions(file->actions()[2]->menu()->actions()),
              (QStringList{"Abbreviated Listing", "Complete Listing of", "Customized Listing", "Labels",
                           "Missing Parts Listing", "This Title"}));
    EXPECT_EQ(captions(find<QMenu>("Labels1")->actions()),
              (QStringList{"All Music (Titles Only)", "This Title, All Parts", "All Music (Titles Only), as Data File",
                           "This Title, All Parts, as Data File"}));
    const SharedActions& shared = sharedActions();
    // The Edit menu is compared as QAction pointers: the shared actions must be the very objects
    // sharedActions() holds, while the separators are matched against themselves by index.
    EXPECT_EQ(top[1]->menu()->actions(),
              (QList<QAction*>{shared.EditUndo1, top[1]->menu()->actions()[1], shared.EditCut1, shared.EditCopy1,
                               shared.EditPaste1, top[1]->menu()->actions()[5], find<QAction>("DuplicateTitleandParts1"),
                               top[1]->menu()->actions()[7], shared.SearchFind1, shared.SearchReplace1,
                               top[1]->menu()->actions()[10]}));
    EXPECT_EQ(captions(top[2]->menu()->actions()), (QStringList{"Sort Master List by", "Import", "Export", "-", "Empty"}));
    EXPECT_EQ(captions(find<QMenu>("Import1")->actions()),
              (QStringList{"List of Titles from Text File", "List of Composers from Text File",
                           "List of Parts from Text File", "List of Publishers from Text File"}));
    EXPECT_EQ(captions(find<QMenu>("MasterList1")->actions()), (QStringList{"To Text", "To Excel"}));
    // Only the shared Undo, Cut, Copy, Paste and Find actions may carry a shortcut; every other
    // action of the window must have none.
    for (QAction* a : form->findChildren<QAction*>())
        EXPECT_TRUE(a->shortcut().isEmpty() || a == shared.EditUndo1 || a == shared.EditCut1 || a == shared.EditCopy1
                    || a == shared.EditPaste1 || a == shared.SearchFind1)
            << a->objectName().toStdString();

}

TEST_F(TfrmMusicMainTest, MasterGridColumnsColoursAndGroups)
{
    // A second Bach title makes the two first rows, sorted by composer, share a composer, which
    // the group-line check needs.
    addTitle(901, "Bach, Johann Sebastian", "Air on the G String");
    open();
    dbw::DBGrid* g = form->dbgrdMusicMain;
    QStringList fields, titles;
    QList<int> widths;
    for (const dbw::GridColumn& c : g->columns()) {
        fields << c.field;
        titles << c.title;
        widths << c.width;
    }
    EXPECT_EQ(fields, (QStringList{"Rental", "Composer", "Title", "Style", "ArrangedBy", "GroupType", "Notes",
                                   "CatalogNum", "LastDatePerformed", "GeneralInstrumentation", "Genre",
                                   "CompositionYear", "TranscribedBy", "EditedBy", "OrchestratedBy", "RevisedBy",
                                   "ReturnedDate", "ReferenceNum"}));
    // The CompositionYear column keeps its field name as title and takes a mask of one required
    // and three optional digits; the Reference # column is read-only.
    EXPECT_EQ(titles[11], "CompositionYear");
    EXPECT_EQ(titles[17], "Reference #");
    EXPECT_EQ(widths, (QList<int>{4, 23, 43, 27, 39, 39, 19, 12, 8, 39, 27, 3, 39, 39, 39, 39, 8, 8}));
    EXPECT_EQ(g->columns()[11].mask, "#[#][#][#]");
    EXPECT_TRUE(g->columns()[17].readOnly);

    // Composer cells are bold italic, every other cell keeps the grid's font.
    const int composer = g->columnOf("Composer");
    const int title = g->columnOf("Title");
    for (int row : {0, 1}) {
        EXPECT_TRUE(g->cellStyle(row, composer).font.bold());
        EXPECT_TRUE(g->cellStyle(row, composer).font.italic());
        EXPECT_FALSE(g->cellStyle(row, title).font.bold());
    }
    // Rows 1 and 2 differ in background, so neighbouring rows are shaded apart.
    EXPECT_NE(g->cellStyle(1, title).background, g->cellStyle(2, title).background);

    // The two Bach titles come first (by composer): the line falls under the second.
    EXPECT_EQ(g->value(0, "Composer"), "Bach, Johann Sebastian");
    EXPECT_EQ(g->value(1, "Composer"), "Bach, Johann Sebastian");
    // isGroupEnd marks the last row of a run of equal composers: row 0 is followed by another Bach
    // and is not the end, row 1 is.
    EXPECT_FALSE(g->isGroupEnd(0));
    EXPECT_TRUE(g->isGroupEnd(1));
    EXPECT_EQ(g->cornerButton()->objectName(), "wwDBGrid1IButton");
}

TEST_F(TfrmMusicMainTest, TypingEditsATitleOnlyWithAutoEdit)
{
    // Each pass sets AutoEditMode before open(), after which both data sources must carry the same
    // autoEdit; the form is destroyed at the end of the pass so the next builds a fresh window.
    for (bool autoEdit : {false, true}) {
        SCOPED_TRACE(autoEdit);
        workingSession().AutoEditMode = autoEdit;
        open();
        EXPECT_EQ(dm->dsSheetMusicMain->autoEdit(), autoEdit);
        EXPECT_EQ(dm->dsSheetMusicDetail->autoEdit(), autoEdit);
        focusOn(form->dbedTitle);
        QTest::keyClicks(form->dbedTitle, "X");
        EXPECT_EQ(dm->tbSheetMusicMain->state(), autoEdit ? db::DataSetState::Edit : db::DataSetState::Browse);
        // Cancelling drops the typed X in the edit pass, so the next pass starts from the stored
        // title.
        dm->tbSheetMusicMain->cancel();
        form.reset();
    }
}

// With automatic editing, typing into an empty title list begins a title without
// New: saved, it takes the next number of the counter like every other title.
TEST_F(TfrmMusicMainTest, ATitleBegunByTypingIntoAnEmptyListIsNumbered)
{
    // With the list empty and AutoEditMode on, typing starts an insert rather than an edit.
    fresh("SheetMusicMain")->emptyTable();
    // libraryRows gives one string per row and the counter has one row, so joining reads its
    // single value: a counter of 41 makes next 42.
    const int next = libraryRows("select * from SheetMusicNum", {"ReferenceNum"}).join("").toInt() + 1;
    workingSession().AutoEditMode = true;
    open();
    focusOn(form->dbedTitle);
    QTest::keyClicks(form->dbedTitle, "Typed piece");
    ASSERT_EQ(dm->tbSheetMusicMain->state(), db::DataSetState::Insert);
    form->dbNavSheetMusicMain2->press(form->dbNavSheetMusicMain2->button(dbw::NavButton::Post));
    EXPECT_EQ(libraryRows("select * from SheetMusicMain", {"ReferenceNum", "Title"}),
              QStringList{QString::number(next) + "|Typed piece"});
    // The counter ends as a single row holding the number just handed out.
    EXPECT_EQ(libraryRows("select * from SheetMusicNum", {"ReferenceNum"}), QStringList{QString::number(next)});
}

TEST_F(TfrmMusicMainTest, OpeningAndClosingTheTables)
{
    open();
    EXPECT_EQ(dm->tbSheetMusicDetail->indexName(), "BySection");
    // The tables the window opens; PerformanceDetail and lkNationality are among them, and they
    // stay open after the close below while the others are closed.
    for (db::Table* t : {dm->tbSheetMusicMain, dm->tbSheetMusicDetail, dm->tblkComposer, dm->tblkRentalMusicDealers,
                         dm->tbPerformanceDetail, dm->tblkNationality})
        EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();
    EXPECT_TRUE(form->dblkcbNationality->isEnabled());
    EXPECT_TRUE(script.messages().isEmpty());
    // The rental row opens with the first focus inside the pages.
    EXPECT_TRUE(dm->tbSheetMusicRentalInfo->isActive());

    form->close();
    EXPECT_FALSE(form->isVisible());
    for (db::Table* t : {dm->tbSheetMusicMain, dm->tbSheetMusicDetail, dm->tblkStyle, dm->tblkComposer, dm->tblkParts,
                         dm->tblkPublisher, dm->tblkGenre, dm->tblkGroupType, dm->tblkRentalMusicDealers,
                         dm->tbSheetMusicRentalInfo})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    EXPECT_TRUE(dm->tbPerformanceDetail->isActive());
    EXPECT_TRUE(dm->tblkNationality->isActive());
}

TEST_F(TfrmMusicMainTest, ClosingWithAPendingEditSavesIt)
{
    workingSession().AutoEditMode = true;
    open();
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    focusOn(form->dbedTitle);
    const QString typed = form->dbedTitle->text() + " (parts)";
    // end(false) moves the cursor to the end without selecting, so the typed text is added after
    // the stored title rather than replacing it.
    form->dbedTitle->end(false);
    QTest::keyClicks(form->dbedTitle, " (parts)");
    form->dbgrdSheetMusicDetail->setFocus();   // the edit writes when it loses the focus
    // The part is left in edit with a changed count and not posted, so the close has to post it as
    // well as the title.
    dm->tbSheetMusicDetail->edit();
    dm->tbSheetMusicDetail->fieldByName("NumOfCopies").setValue(7);
    // The part name pins the one detail row to find again, since ReferenceNum alone matches every
    // part of the title.
    const QString part = dm->tbSheetMusicDetail->fieldByName("Part").asString();
    form->close();

    auto titles = fresh("SheetMusicMain");
    ASSERT_TRUE(titles->locate("ReferenceNum", ref));
    EXPECT_EQ(titles->fieldByName("Title").asString(), typed);
    auto parts = fresh("SheetMusicDetail");
    ASSERT_TRUE(parts->locate({"ReferenceNum", "Part"}, {ref, part}));
    EXPECT_EQ(parts->fieldByName("NumOfCopies").asInteger(), 7);
}

// A save that fails as the window closes shows its error and asks whether to close
// without saving: Enter (its default, No) stays on the row, Yes closes and stores none of it.
TEST_F(TfrmMusicMainTest, AFailedSaveOnClosingAsksWhetherToCloseWithoutSaving)
{
    const QString question = "The changes could not be saved. Close without saving them?";
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    // last() then first() read two different titles' numbers, so setting the first title's number
    // to the last one's makes its post fail on a duplicate key.
    titles.last();
    const int taken = titles.fieldByName("ReferenceNum").asInteger();
    titles.first();
    const int ref = titles.fieldByName("ReferenceNum").asInteger();
    const QString stored = titles.fieldByName("Title").asString();
    titles.edit();
    titles.fieldByName("Title").setValue("Changed");
    titles.fieldByName("ReferenceNum").setValue(taken);   // a key another title holds
    script.answerMessage(platform::mbOK);   // the engine's error; the question is left to Enter
    form->close();
    // The refused close leaves the window shown with two boxes, the engine's error then the
    // question, and the title still in Edit.
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_EQ(script.shown()[1].text, question);
    EXPECT_EQ(titles.state(), db::DataSetState::Edit);

    // The second close answers OK to the error and Yes to the question: the window closes, the
    // title table closes, and the stored title keeps its old text.
    script.clear();
    script.answerMessage(platform::mbOK);
    script.answerMessage(platform::mbYes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(script.messages().last(), question);
    EXPECT_FALSE(titles.isActive());
    EXPECT_EQ(title(ref)->fieldByName("Title").asString(), stored);
}

// Closing leaves the control being typed into: a text it refuses (a date that names no
// day, a pick-list text that begins no entry) is refused as leaving the control would
// refuse it, and the window stays open on it; nothing of the row is stored meanwhile.
TEST_F(TfrmMusicMainTest, ClosingMeetsTheRefusalOfATypedTextAndStaysOnIt)
{
    workingSession().AutoEditMode = true;
    open();
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    // Each case names the control typed into, the text typed, the field whose stored value must
    // not change, and the start of the refusal message.
    struct Case {
        QWidget* control;
        QString typed;
        QString field;
        QString refusal;
    } cases[] = {
        {form->wwDBDateTimePicker2, "31 Apr 2024", "LastDatePerformed", "\"31 Apr 2024\" is not a valid date."},
        {form->dblkcbComposerMain, "Zzz", "Composer", "\"Zzz\" is not in the Composer list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const QString stored = title(ref)->fieldByName(c.field).asString();
        focusOn(c.control);
        // The keys go to whatever widget holds the focus, and after the refused close the focus
        // must still be on that same widget.
        QWidget* typedInto = QApplication::focusWidget();
        // Ctrl+A selects the control's current text so the typed text replaces it.
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        typeOnKeyboard(typedInto, c.typed);
        script.clear();
        form->close();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_TRUE(script.messages()[0].startsWith(c.refusal)) << script.messages()[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), typedInto);
        EXPECT_EQ(c.control->findChild<QLineEdit*>()->text(), c.typed);
        EXPECT_EQ(title(ref)->fieldByName(c.field).asString(), stored);
        // Escape, then a cancel if the title is still editing, drop the refused text so the next
        // case and the final close start clean.
        QTest::keyClick(typedInto, Qt::Key_Escape);
        if (dm->tbSheetMusicMain->isEditing())
            dm->tbSheetMusicMain->cancel();
    }
    script.clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(script.messages().isEmpty());
}

// A new rental title holds only what the program set until the user types into
// it: closing then drops it, while a typed one is stored.
TEST_F(TfrmMusicMainTest, ClosingDropsARentalTitleNobodyTypedInto)
{
    // The first pass types nothing and expects no row; the second types a title and expects it
    // stored with Rental set.
    for (const QString typed : {QString(), QString("Hired Overture")}) {
        SCOPED_TRACE(typed.toStdString());
        const int before = rows("SheetMusicMain");
        open();
        dbw::DBNavigator* nav = form->dbNavSMMainRental;
        nav->press(nav->button(dbw::NavButton::Insert));
        // The number is read while the row is still an unsaved insert; in the typed pass the
        // stored title is found by it.
        const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
        if (!typed.isEmpty()) {
            focusOn(form->dbedTitleRented);
            QTest::keyClicks(form->dbedTitleRented, typed);
        }
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
        EXPECT_EQ(rows("SheetMusicMain"), before + (typed.isEmpty() ? 0 : 1));
        if (!typed.isEmpty()) {
            auto added = title(ref);
            EXPECT_EQ(added->fieldByName("Title").asString(), typed);
            EXPECT_TRUE(added->fieldByName("Rental").asBoolean());
        }
        form.reset();
    }
}

// One per File > New item: the action name, the lookup table, its field, the placeholder text the
// command adds, with its leading blank, and the caption of the dialog it shows.
struct NewValueCase {
    const char* item;
    const char* table;
    const char* field;
    const char* placeholder;
    const char* dialogCaption;
};

TEST_F(TfrmMusicMainTest, NewLookupValueAddsThePlaceholderOnceAndReusesIt)
{
    const NewValueCase cases[] = {
        {"Composer2", "lkComposer", "Composer", " Add new composer here", "List of Composers (click + to add)"},
        {"Genre1", "lkGenre", "Genre", " Add new genre here", "List of Genre (click + to add)"},
        {"Nationality1", "lkNationality", "Nationality", " Add new nationality here",
         "List of Nationalities (click + to add)"},
        {"Publisher1", "lkPublisher", "PublisherName", " Add new publisher here", "List of Publishers (click + to add)"},
        {"Style1", "lkStyle", "Style", " Add new style here", "List of Styles (click + to add)"},
    };
    open();
    for (const NewValueCase& c : cases) {
        SCOPED_TRACE(c.item);
        const int before = rows(c.table);
        QStringList shownOn;
        // Two answers are queued because the item is triggered twice; each checks the shown row is
        // in Edit, records the caption and the field's value, and rejects the dialog.
        for (int i = 0; i < 2; ++i)
            script.answerDialog([&](QDialog& d) {
                auto& view = dynamic_cast<dbw::RecordViewDialog&>(d);
                EXPECT_EQ(view.panel()->dataSource()->dataSet()->state(), db::DataSetState::Edit);
                shownOn << d.windowTitle() + "|" + view.panel()->dataSource()->dataSet()->fieldByName(c.field).asString();
                return int(QDialog::Rejected);
            });
        trigger(c.item);
        trigger(c.item);
        // Two triggers add one row: the second finds the placeholder the first added and shows
        // that row again, with the same caption and value.
        EXPECT_EQ(rows(c.table), before + 1);
        const QString expected = QString(c.dialogCaption) + "|" + c.placeholder;
        EXPECT_EQ(shownOn, (QStringList{expected, expected}));
        // Rejecting the dialog leaves the lookup table browsing, not in the Edit it was shown in.
        EXPECT_EQ(dm->findChild<db::Table*>(QString("tb") + c.table)->state(), db::DataSetState::Browse);
        // Another case or without the blank is another value.
        auto list = fresh(c.table);
        EXPECT_TRUE(list->locate(c.field, QString(c.placeholder), db::LocateExact));
    }
    EXPECT_TRUE(script.messages().isEmpty());

    // Double-clicking the composer pick list runs the same command.
    const int composers = rows("lkComposer");
    QString shown;
    script.answerDialog([&](QDialog& d) {
        shown = d.objectName();
        return int(QDialog::Rejected);
    });
    // onDoubleClick is called directly; the dialog's object name shows which command ran, and
    // since the placeholder already exists no composer row is added.
    form->dblkcbComposerMain->onDoubleClick();
    EXPECT_EQ(shown, "dlgrvlkComposers");
    EXPECT_EQ(rows("lkComposer"), composers);
}

TEST_F(TfrmMusicMainTest, SortOrderStaysOnTheTitleTableForLaterWindows)
{
    // Albinoni sorts first by composer but Zephyr sorts last by title, so the first and last rows
    // show which order is active.
    addTitle(901, "Albinoni, Tomaso", "Zephyr");
    open();
    trigger("itle1");
    EXPECT_EQ(dm->tbSheetMusicMain->indexName(), "ByTitle");
    dm->tbSheetMusicMain->first();
    EXPECT_NE(dm->tbSheetMusicMain->fieldByName("Title").asString(), "Zephyr");
    form->close();

    // A later window opening the shared table lists by title.
    dm->tbSheetMusicMain->open();
    dm->tbSheetMusicMain->last();
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("Title").asString(), "Zephyr");
    dm->tbSheetMusicMain->close();

    open();
    // The Composer1 item switches back to ByComposer, after which Zephyr's composer brings it to
    // the first row.
    trigger("Composer1");
    EXPECT_EQ(dm->tbSheetMusicMain->indexName(), "ByComposer");
    dm->tbSheetMusicMain->first();
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("Title").asString(), "Zephyr");
}

TEST_F(TfrmMusicMainTest, EmptyMasterListOnlyForAdministrators)
{
    const int titles = rows("SheetMusicMain");
    const int parts = rows("SheetMusicDetail");
    ASSERT_GT(parts, 0);
    open();
    // Near misses are refused, each with the permission error: a lower-case name, another group,
    // an empty name and a trailing blank; only Administrators exactly is let through.
    for (const char* group : {"administrators", "Clerical", "", "Administrators "}) {
        SCOPED_TRACE(group);
        workingSession().CurrentGroupName = group;
        script.clear();
        trigger("MasterListofMusic1");
        EXPECT_EQ(script.messages(), QStringList{"You do not have permission to perform this function"});
        EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    }
    workingSession().CurrentGroupName = "Administrators";
    script.clear();
    // No to the question leaves both tables as they were; the later Yes empties both and leaves
    // the window's title and part tables closed.
    script.answerMessage(platform::mbNo);
    trigger("MasterListofMusic1");
    EXPECT_EQ(script.messages(), QStringList{TitlesQuestion});
    EXPECT_EQ(rows("SheetMusicMain"), titles);
    EXPECT_EQ(rows("SheetMusicDetail"), parts);

    script.answerMessage(platform::mbYes);
    trigger("MasterListofMusic1");
    EXPECT_EQ(rows("SheetMusicMain"), 0);
    EXPECT_EQ(rows("SheetMusicDetail"), 0);
    EXPECT_FALSE(dm->tbSheetMusicMain->isActive());
    EXPECT_FALSE(dm->tbSheetMusicDetail->isActive());
    EXPECT_GT(rows("SheetMusicNum"), 0);   // numbering goes on after the last number handed out
}

TEST_F(TfrmMusicMainTest, EmptyingThatFailsForThePartsKeepsTheTitles)
{
    const int titles = rows("SheetMusicMain");
    const int parts = rows("SheetMusicDetail");
    open();
    {
        // Holding the parts table in another session makes emptying the parts fail; the service
        // reports PartsFailed and both tables keep their row counts, the titles included.
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicDetail", "NumOfCopies", 3);
        EXPECT_EQ(CatalogueService(*dm).emptyMasterList(), CatalogueService::EmptyOutcome::PartsFailed);
    }
    EXPECT_EQ(rows("SheetMusicMain"), titles);
    EXPECT_EQ(rows("SheetMusicDetail"), parts);
}

TEST_F(TfrmMusicMainTest, LeavingPerformanceHistoryUpdatesTheLastDatePerformed)
{
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    titles.first();
    const int played = titles.fieldByName("ReferenceNum").asInteger();
    titles.next();
    const int notPlayed = titles.fieldByName("ReferenceNum").asInteger();
    // A date typed by hand: the update overwrites it for a title with performances only.
    for (int ref : {played, notPlayed}) {
        ASSERT_TRUE(titles.locate("ReferenceNum", ref));
        titles.edit();
        titles.fieldByName("LastDatePerformed").setValue(QDate(2001, 1, 1));
        titles.post();
    }
    auto performances = fresh("PerformanceDetail");
    // The three performances are appended out of date order, so the update has to take the latest,
    // 30 Nov 2025, not the last one appended.
    for (const QDate& d : {QDate(2024, 5, 4), QDate(2025, 11, 30), QDate(2023, 1, 2)}) {
        performances->append();
        performances->fieldByName("ReferenceNum").setValue(played);
        performances->fieldByName("PerformanceDate").setValue(d);
        performances->post();
    }
    titles.locate("ReferenceNum", played);

    // Focusing the performance grid and then the master grid leaves the Performance History page,
    // which is what runs the update.
    focusOn(form->dbgrdPerformanceDetail);
    focusOn(form->dbgrdMusicMain);
    EXPECT_TRUE(script.messages().isEmpty()) << script.lastMessage().toStdString();
    // The title navigator's Refresh shows the new date at once.
    EXPECT_EQ(titles.fieldByName("LastDatePerformed").asDate(), QDate(2025, 11, 30));
    ASSERT_TRUE(titles.locate("ReferenceNum", notPlayed));
    EXPECT_EQ(titles.fieldByName("LastDatePerformed").asDate(), QDate(2001, 1, 1));

    // Again with nothing changed: the in-memory table of the last run is gone.
    focusOn(form->dbgrdPerformanceDetail);
    focusOn(form->dbgrdMusicMain);
    EXPECT_TRUE(script.messages().isEmpty()) << script.lastMessage().toStdString();
}

TEST_F(TfrmMusicMainTest, APerformanceTypedOnTheKeyboardIsStoredAsTyped)
{
    open();
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    auto* grid = find<dbw::DBGrid>("dbgrdPerformanceDetail");
    auto* nav = find<dbw::DBNavigator>("dbnavPerformanceDetail");
    focusOn(grid);
    nav->press(nav->button(dbw::NavButton::Insert));
    QApplication::processEvents();
    // The new row opens in its date cell; Shift comes before each capital, as a keyboard sends it.
    typeOnKeyboard(QApplication::focusWidget(), "15 Mar 2025");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeOnKeyboard(QApplication::focusWidget(), "Town Hall");
    nav->press(nav->button(dbw::NavButton::Post));

    auto performances = fresh("PerformanceDetail");
    // The row is found by title number and date, so the typed "15 Mar 2025" has to be stored as 15
    // March 2025 with the typed place beside it.
    ASSERT_TRUE(performances->locate(QStringList{"ReferenceNum", "PerformanceDate"},
                                     QVariantList{ref, QDate(2025, 3, 15)}));
    EXPECT_EQ(performances->fieldByName("PerformanceLoc").asString(), "Town Hall");
}

TEST_F(TfrmMusicMainTest, ALastDateUpdateThatFailsCanRunAgain)
{
    open();
    CatalogueService service(*dm);
    {
        // While the title table is held elsewhere the update throws; once the holder goes, a
        // second run must not throw, so the failed run leaves nothing behind that blocks the next.
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicMain", "CatalogNum", "X1");
        EXPECT_ANY_THROW(service.updateLastDatePerformed());
    }
    EXPECT_NO_THROW(service.updateLastDatePerformed());
}

TEST_F(TfrmMusicMainTest, MissingTablesShowTheUpdateMessage)
{
    // Without the performance and nationality tables the window works on.
    dm.reset();
    // Only PerformanceDetail and lkNationality are removed before the module is rebuilt, so the
    // titles and composers still open.
    QFile::remove(path("Databases/PerformanceDetail.dat"));
    QFile::remove(path("Databases/lkNationality.dat"));
    openModule();
    open();
    EXPECT_EQ(script.messages(), QStringList{UpdateMessage});
    EXPECT_FALSE(form->dblkcbNationality->isEnabled());
    EXPECT_FALSE(dm->tbPerformanceDetail->isActive());
    EXPECT_TRUE(dm->tbSheetMusicMain->isActive());
    EXPECT_TRUE(dm->tblkComposer->isActive());
    // Triggering the Nationality item shows the same update message again, a second entry in the
    // list.
    trigger("Nationality1");
    EXPECT_EQ(script.messages(), (QStringList{UpdateMessage, UpdateMessage}));
    form.reset();

    // A library of the older layout: the same message, and nothing else to read.
    dm.reset();
    // The library folder is removed and recreated empty, the mapped c:\temp folder is created, and
    // the older-layout library is built in it before the module opens.
    QDir(path()).removeRecursively();
    QDir().mkpath(path());
    QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
    makeLibrary(true);
    openModule();
    script.clear();
    open();
    EXPECT_EQ(script.messages(), QStringList{UpdateMessage});
    EXPECT_FALSE(form->dblkcbNationality->isEnabled());
    EXPECT_FALSE(dm->tbSheetMusicMain->isActive());
}

TEST_F(TfrmMusicMainTest, EnteringRentalManagementMakesTheFirstShownDealerCurrent)
{
    {
        auto dealers = fresh("lkRentalMusicDealers");
        for (const char* name : {"Allegro Rentals", "Brass Hire", "Concert Library"}) {
            dealers->append();
            dealers->fieldByName("RentalMusicDealer").setValue(QString(name));
            dealers->post();
        }
    }
    open();
    // The last dealer is made current first, so finding the first dealer current afterwards shows
    // that entering the page moved it.
    dm->tblkRentalMusicDealers->last();
    focusOn(form->wwDBEdit9);
    EXPECT_EQ(dm->tblkRentalMusicDealers->recNo(), 1);
    EXPECT_EQ(dm->tblkRentalMusicDealers->fieldByName("RentalMusicDealer").asString(), "Allegro Rentals");
}

TEST_F(TfrmMusicMainTest, NavigatorsAndNotes)
{
    open();
    dbw::DBNavigator* nav = form->dbNavSheetMusicMain;
    QStringList texts;
    // The thirteen button captions in their order on the master navigator.
    for (dbw::NavigatorButton* b : nav->buttons())
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Filter", "Locate", "First", "Prior", "Next", "Last", "New", "Delete", "Edit", "Save",
                                  "Cancel", "Refresh", "View"}));
    EXPECT_EQ(nav->button(dbw::NavButton::Locate)->toolTip(), "Locate a specific record");
    EXPECT_EQ(form->dbNavSheetMusicMain2->toolTip(), "Navigation bar for Titles");
    EXPECT_EQ(form->dbNavSheetMusicDetail->button("nbMultiEntry")->toolTip(), "Enter Multiple Parts");

    // Insert of the parts navigator inserts a part of the current title.
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button(dbw::NavButton::Insert));
    EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Insert);
    EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("ReferenceNum").asInteger(), ref);
    dm->tbSheetMusicDetail->cancel();

    // Notes opens a dialog whose caption names the current title; rejecting it leaves everything
    // as it was.
    QString caption;
    script.answerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    form->btnNotes->click();
    EXPECT_EQ(caption, "Notes about " + dm->tbSheetMusicMain->fieldByName("Title").asString());
}

TEST_F(TfrmMusicMainTest, NewTitleIsNumberedPostedAndLeftInEdit)
{
    workingSession().CurrentUserName = "Clerk";
    struct Case {
        const char* name;
        QVariantList stored;
        int expected;
    } cases[] = {{"empty counter", {}, 2}, {"empty value", {QVariant()}, 2}, {"counter 41", {41}, 42}};
    open();
    // A different navigator's Insert starts each case, the first navigator used twice, so each is
    // shown to make the same numbered title.
    dbw::DBNavigator* navs[] = {form->dbNavSheetMusicMain, form->dbNavSheetMusicMain2, form->dbNavSheetMusicMain};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCounter(c.stored);
        fresh("SheetMusicMain")->emptyTable();   // numbers are handed out from the counter alone
        // refresh makes the window's table see the file emptied through the fresh table.
        dm->tbSheetMusicMain->refresh();
        const int before = rows("SheetMusicMain");
        dbw::DBNavigator* nav = navs[i++];
        nav->press(nav->button(dbw::NavButton::Insert));
        db::Table& titles = *dm->tbSheetMusicMain;
        EXPECT_EQ(titles.state(), db::DataSetState::Edit);
        EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), c.expected);
        EXPECT_EQ(rows("SheetMusicMain"), before + 1);   // already saved, while it is edited
        auto t = title(c.expected);
        // The catalogue number starts as the reference number in text, "42" for 42, while MtceDate
        // and MtceBy take today and the current user.
        EXPECT_EQ(t->fieldByName("CatalogNum").asString(), QString::number(c.expected));
        EXPECT_FALSE(t->fieldByName("Rental").asBoolean());
        EXPECT_EQ(t->fieldByName("MtceDate").asDate(), QDate::currentDate());
        EXPECT_EQ(t->fieldByName("MtceBy").asString(), "Clerk");
        EXPECT_TRUE(t->fieldByName("Title").isNull());
        auto counter = fresh("SheetMusicNum");
        // In each case the counter ends as one row holding the number just handed out, whatever it
        // held before.
        EXPECT_EQ(counter->recordCount(), 1);
        EXPECT_EQ(counter->fieldByName("ReferenceNum").asInteger(), c.expected);
        titles.post();
    }
    EXPECT_EQ(script.messages(), QStringList{});
    // After the loop the window's counter table is closed, not left open between numberings.
    EXPECT_FALSE(dm->tbSheetMusicNum->isActive());
}

// Under a filter that the new, empty title does not pass, New still leaves the new
// title in edit: what the user types goes into it, never into the title shown before.
TEST_F(TfrmMusicMainTest, NewTitleUnderAFilterEditsTheNewTitle)
{
    setCounter({41});
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    // The filter keeps titles whose Title contains Symphony; the new title has no Title, so it
    // does not pass.
    db::UserFilterCondition symphonies{"Title", db::UserFilterCondition::Match::Contains, "Symphony", true};
    titles.setUserFilter({symphonies});
    titles.first();
    const int shown = titles.fieldByName("ReferenceNum").asInteger();
    const QString shownTitle = titles.fieldByName("Title").asString();
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Insert));
    EXPECT_EQ(titles.state(), db::DataSetState::Edit);
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    focusOn(form->dbedTitle);
    QTest::keyClicks(form->dbedTitle, "Walk Overture");
    form->close();
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
    // The title shown before New keeps its stored Title; the typed text lands only in title 42,
    // saved by the close.
    EXPECT_EQ(title(shown)->fieldByName("Title").asString(), shownTitle);
    EXPECT_EQ(title(42)->fieldByName("Title").asString(), "Walk Overture");
}

// The titles and parts narrowed through their Filter dialogs are whole again once
// the window closes: the lending windows opening them next show every title.
TEST_F(TfrmMusicMainTest, FiltersSetInTheWindowEndWithIt)
{
    const int all = rows("SheetMusicMain");
    open();
    // answerFilterContains queues the Filter dialog's answer, so it comes before the press that
    // shows that dialog.
    answerFilterContains(script, "Title", "Symphony");
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Filter));
    answerFilterContains(script, "Part", "Violin");
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button(dbw::NavButton::Filter));
    EXPECT_EQ(form->dbgrdMusicMain->model()->rowCount(), 2);
    form->close();
    EXPECT_TRUE(dm->tbSheetMusicMain->userFilter().isEmpty());
    EXPECT_TRUE(dm->tbSheetMusicDetail->userFilter().isEmpty());
    // Reopened by hand after the close, the shared title table counts every stored title again.
    dm->tbSheetMusicMain->open();
    EXPECT_EQ(dm->tbSheetMusicMain->recordCount(), all);
    dm->tbSheetMusicMain->close();
}

TEST_F(TfrmMusicMainTest, NewRentalTitleWaitsForItsSaveAndUsesItsNumberUp)
{
    setCounter({41});
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    titles.first();
    const int previous = titles.fieldByName("ReferenceNum").asInteger();
    const QVariant previousStamp = title(previous)->fieldByName("MtceDate").value();
    const int before = rows("SheetMusicMain");
    dbw::DBNavigator* nav = form->dbNavSMMainRental;
    nav->press(nav->button(dbw::NavButton::Insert));
    // A rental New stays in Insert with Rental set and no catalogue number, and stores nothing
    // until it is saved.
    EXPECT_EQ(titles.state(), db::DataSetState::Insert);
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    EXPECT_TRUE(titles.fieldByName("Rental").asBoolean());
    EXPECT_TRUE(titles.fieldByName("CatalogNum").isNull() || titles.fieldByName("CatalogNum").asString().isEmpty());
    EXPECT_EQ(rows("SheetMusicMain"), before);   // nothing saved until the user saves it
    titles.cancel();
    // Cancelling the insert leaves the previous title's MtceDate as stored: nothing stamped it.
    EXPECT_EQ(title(previous)->fieldByName("MtceDate").value(), previousStamp);

    // The cancelled rental title used its number up.
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Insert));
    // With the counter at 41 the rental insert took 42, so the next New gets 43 although 42 was
    // never saved.
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 43);
    titles.cancel();
}

TEST_F(TfrmMusicMainTest, NewTitleWhileAnotherWorkstationHoldsTheCounterAddsNothing)
{
    setCounter({41});
    open();
    const int before = rows("SheetMusicMain");
    {
        // With the counter held in another session, New fails with one message naming
        // SheetMusicNum and no title is added.
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicNum", "ReferenceNum", 50);
        form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Insert));
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_TRUE(script.messages()[0].contains("SheetMusicNum")) << script.messages()[0].toStdString();
    }
    EXPECT_EQ(dm->tbSheetMusicMain->state(), db::DataSetState::Browse);
    EXPECT_EQ(rows("SheetMusicMain"), before);
    // Once the other session goes, New hands out 42, the number the failed attempt did not use up.
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Insert));
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger(), 42);
    dm->tbSheetMusicMain->cancel();
}

TEST_F(TfrmMusicMainTest, PartsNeedATitle)
{
    fresh("SheetMusicMain")->emptyTable();
    fresh("SheetMusicDetail")->emptyTable();
    open();
    dbw::DBNavigator* nav = form->dbNavSheetMusicDetail;
    // With no title at all, Insert on the parts navigator shows the error, stays browsing, and
    // adds no part and no title.
    nav->press(nav->button(dbw::NavButton::Insert));
    EXPECT_EQ(script.messages(), QStringList{NoTitleMessage});
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Browse);
    EXPECT_EQ(rows("SheetMusicDetail"), 0);
    EXPECT_EQ(rows("SheetMusicMain"), 0);
}

TEST_F(TfrmMusicMainTest, NewPartHangsOnItsTitleTakesItsOrderingAndCountsNoneMissing)
{
    workingSession().CurrentUserName = "Clerk";
    addTitle(901, "Bach, Johann Sebastian", "Air on the G String");
    setCounter({41});
    {
        auto t = title(901);   // a title brought in without a number
        t->edit();
        // Clearing ReferenceNum leaves title 901 without a number, so inserting a part has to give
        // the title one first.
        t->fieldByName("ReferenceNum").clear();
        t->post();
    }
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("Title", "Air on the G String"));
    db::Table& parts = *dm->tbSheetMusicDetail;
    dbw::DBNavigator* nav = form->dbNavSheetMusicDetail;

    // The part insert numbers the title from the counter, 41 becoming 42, and copies that number
    // to the session's CurrentReferenceNum and to the new part.
    nav->press(nav->button(dbw::NavButton::Insert));
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    EXPECT_EQ(workingSession().CurrentReferenceNum, 42);
    ASSERT_EQ(parts.state(), db::DataSetState::Insert);
    EXPECT_EQ(parts.fieldByName("ReferenceNum").asInteger(), 42);

    // Leaving the Part cell copies the ordering of the part named exactly so.
    struct Case {
        const char* text;
        int ordering;
    } cases[] = {{"Oboe", 20}, {"oboe", 0}, {"Kazoo", 0}, {"Viola", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parts.fieldByName("Part").setValue(c.text);
        // dblkcbPartExit is called with the typed text, as leaving the Part cell calls it.
        form->dblkcbPartExit(c.text);
        EXPECT_EQ(parts.fieldByName("SectionOrdering").asInteger(), c.ordering);
    }
    parts.fieldByName("NumOfCopies").setValue(3);
    nav->press(nav->button(dbw::NavButton::Post));
    EXPECT_EQ(parts.state(), db::DataSetState::Browse);
    auto stored = fresh("SheetMusicDetail");
    ASSERT_TRUE(stored->locate(QStringList{"ReferenceNum", "Part"}, QVariantList{42, "Viola"}));
    EXPECT_EQ(stored->fieldByName("SectionOrdering").asInteger(), 150);
    EXPECT_EQ(stored->fieldByName("NumOfCopies").asInteger(), 3);
    // NumOfCopiesMissing is stored as 0, not left null.
    EXPECT_FALSE(stored->fieldByName("NumOfCopiesMissing").isNull());
    EXPECT_EQ(stored->fieldByName("NumOfCopiesMissing").asInteger(), 0);

    // An unchanged row keeps its ordering whatever the cell says.
    form->dblkcbPartExit("Oboe");
    EXPECT_EQ(parts.fieldByName("SectionOrdering").asInteger(), 150);

    // A numbered title is only put into edit mode, which stamps it.
    titles.cancel();
    nav->press(nav->button(dbw::NavButton::Insert));
    EXPECT_EQ(titles.state(), db::DataSetState::Edit);
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    // The counter still holds 42: a title that already has a number takes no new one.
    EXPECT_EQ(fresh("SheetMusicNum")->fieldByName("ReferenceNum").asInteger(), 42);
    parts.cancel();
    titles.cancel();
}

TEST_F(TfrmMusicMainTest, ChangingASectionOrderingRenumbersEveryTitlesPartsOnlyOnYes)
{
    // Parts with ordering 10 across every title; more than one is needed to show that parts of
    // other titles are renumbered too, not only the current title's.
    const int flutes = partsWithOrdering(10);
    ASSERT_GT(flutes, 1);
    open();
    // The current title has a flute part.
    int fluteTitle = 0;
    {
        auto all = fresh("SheetMusicDetail");
        ASSERT_TRUE(all->locate("SectionOrdering", 10));
        fluteTitle = all->fieldByName("ReferenceNum").asInteger();
    }
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", fluteTitle));
    // The orderings of the rows the Instrumentation grid shows.
    const auto shownOrderings = [&] {
        dbw::DBGrid* grid = form->dbgrdSheetMusicDetail;
        QList<int> r;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            r << grid->value(row, "SectionOrdering").toInt();
        return r;
    };
    ASSERT_TRUE(shownOrderings().contains(10));
    db::Table& list = *dm->tblkParts;
    ASSERT_TRUE(list.locate("PartName", "Flute"));
    // change does what the Ordering cell does: Enter records the old text, the list row takes the
    // new value, and Exit with the typed text decides whether to ask and renumber.
    auto change = [&](const QString& before, const QVariant& after, const QString& typed) {
        form->dbedSectionOrderingEnter(before);
        list.edit();
        list.fieldByName("SectionOrdering").setValue(after);
        form->dbedSectionOrderingExit(typed);
    };

    script.answerMessage(platform::mbNo);
    change("10", 12, "12");
    EXPECT_EQ(script.messages(), QStringList{RenumberQuestion});
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Information);
    EXPECT_EQ(partsWithOrdering(10), flutes);
    EXPECT_EQ(partsWithOrdering(12), 0);

    // A text that is no whole number is refused before anything is asked or run.
    for (const char* typed : {"1x", "99999999999"}) {
        SCOPED_TRACE(typed);
        script.clear();
        change("10", QVariant(), typed);
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
        EXPECT_TRUE(script.messages()[0].contains(typed));
        EXPECT_EQ(partsWithOrdering(10), flutes);
    }

    script.clear();
    script.answerMessage(platform::mbYes);
    change("10", 12, "12");
    EXPECT_EQ(script.messages(), QStringList{RenumberQuestion});
    EXPECT_EQ(partsWithOrdering(10), 0);
    EXPECT_EQ(partsWithOrdering(12), flutes);
    // The current title's parts show the new ordering at once.
    EXPECT_FALSE(shownOrderings().contains(10));
    EXPECT_TRUE(shownOrderings().contains(12));
    // The list row is still in Edit after the renumbering; posting it stores 12 for Flute.
    list.post();
    ASSERT_TRUE(list.locate("PartName", "Flute"));
    EXPECT_EQ(list.fieldByName("SectionOrdering").asInteger(), 12);

    // Clearing an ordering makes it 0, and on Yes the parts that had it follow.
    const int zeros = partsWithOrdering(0);
    script.clear();
    script.answerMessage(platform::mbYes);
    // An empty text with a null value clears the ordering, which then reads back as 0.
    change("12", QVariant(), "");
    EXPECT_EQ(script.messages(), QStringList{RenumberQuestion});
    EXPECT_EQ(list.fieldByName("SectionOrdering").asInteger(), 0);
    EXPECT_EQ(partsWithOrdering(12), 0);
    EXPECT_EQ(partsWithOrdering(0), zeros + flutes);

    // Leaving an empty cell that was empty gives the part 0 and asks nothing.
    script.clear();
    ASSERT_TRUE(list.locate("PartName", "Oboe"));
    change("", QVariant(), "");
    EXPECT_TRUE(script.messages().isEmpty());
    // Unlike the asked cases above, this leaves the list browsing and holds 0 rather than null.
    EXPECT_EQ(list.state(), db::DataSetState::Browse);
    EXPECT_EQ(list.fieldByName("SectionOrdering").asInteger(), 0);
    EXPECT_FALSE(list.fieldByName("SectionOrdering").isNull());
}

TEST_F(TfrmMusicMainTest, RentedFromRecordsAndRemovesTheDealer)
{
    addTitle(901, "Bach, Johann Sebastian", "Air on the G String");
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("ReferenceNum", 901));
    auto rentalRows = [&] { return rows("SheetMusicRentalInfo"); };

    // Refusals change nothing: not a rental, then no dealer to name.
    form->btnAddRentalDealer->click();
    markRental();
    form->btnAddRentalDealer->click();
    EXPECT_EQ(script.messages(), (QStringList{"This piece is not listed as a rental.",
                                              "You must enter the name of at least one music rental company."}));
    for (const auto& m : script.shown()) EXPECT_EQ(m.type, platform::MsgType::Error);
    EXPECT_EQ(rentalRows(), 0);

    const int dealer = addDealer();
    const QString question = "You have rented Air on the G String from Hire Music Ltd. Correct?";

    script.clear();
    script.answerMessage(platform::mbNo);
    form->btnAddRentalDealer->click();
    EXPECT_EQ(script.messages(), QStringList{question});
    // No leaves DealerNum null and adds no rental row.
    EXPECT_TRUE(title(901)->fieldByName("DealerNum").isNull());
    EXPECT_EQ(rentalRows(), 0);

    script.clear();
    script.answerMessage(platform::mbYes);
    form->btnAddRentalDealer->click();
    EXPECT_EQ(script.messages(), QStringList{question});
    EXPECT_EQ(title(901)->fieldByName("DealerNum").asInteger(), dealer);
    db::Table& rental = *dm->tbSheetMusicRentalInfo;
    // Yes stores the dealer and the rental row and leaves that row in Edit; cancel drops only the
    // pending edit.
    EXPECT_EQ(rental.state(), db::DataSetState::Edit);
    rental.cancel();
    {
        auto r = fresh("SheetMusicRentalInfo");
        ASSERT_EQ(r->recordCount(), 1);
        EXPECT_EQ(r->fieldByName("ReferenceNum").asInteger(), 901);
        EXPECT_EQ(r->fieldByName("DealerNum").asInteger(), dealer);
        EXPECT_EQ(r->fieldByName("RentalMusicDealer").asString(), "Hire Music Ltd");
        EXPECT_EQ(r->fieldByName("City").asString(), "Leeds");
        EXPECT_EQ(r->fieldByName("Phone").asString(), "555-0101");
        // The dealer was added with no zip code, so Zip stays null in the copied row; RentalDate
        // is today.
        EXPECT_TRUE(r->fieldByName("Zip").isNull());
        EXPECT_EQ(r->fieldByName("RentalDate").asDate(), QDate::currentDate());
    }

    // A title names one dealer at a time: a second add says and does nothing.
    script.clear();
    form->btnAddRentalDealer->click();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(rentalRows(), 1);

    const QString removeQuestion =
        "You are about to remove the name of the dealer from which this music was rented.  Are you sure you want to do this?";
    script.answerMessage(platform::mbNo);
    form->btnRemoveRentedFrom->click();
    EXPECT_EQ(script.messages(), QStringList{removeQuestion});
    EXPECT_EQ(title(901)->fieldByName("DealerNum").asInteger(), dealer);
    EXPECT_EQ(rentalRows(), 1);

    script.clear();
    script.answerMessage(platform::mbYes);
    form->btnRemoveRentedFrom->click();
    EXPECT_EQ(script.messages(), QStringList{removeQuestion});
    EXPECT_TRUE(title(901)->fieldByName("DealerNum").isNull());
    EXPECT_EQ(rentalRows(), 0);

    // Nothing left to remove: no question.
    script.clear();
    form->btnRemoveRentedFrom->click();
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(TfrmMusicMainTest, EditStampsTheTitleAtOnceAndOnAnEmptyListMakesOne)
{
    workingSession().CurrentUserName = "Clerk";
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    for (dbw::DBNavigator* nav : {form->dbNavSheetMusicMain, form->dbNavSheetMusicMain2, form->dbNavSMMainRental}) {
        SCOPED_TRACE(nav->objectName().toStdString());
        titles.first();
        const int ref = titles.fieldByName("ReferenceNum").asInteger();
        {
            auto t = title(ref);
            t->edit();
            t->fieldByName("MtceBy").setValue("Someone");
            t->fieldByName("MtceDate").setValue(QDate(2001, 2, 3));
            t->post();
        }
        titles.refresh();
        // Edit writes the stamp straight away: after cancelling, Clerk and today are still stored.
        nav->press(nav->button(dbw::NavButton::Edit));
        EXPECT_EQ(titles.state(), db::DataSetState::Edit);
        titles.cancel();
        auto t = title(ref);
        EXPECT_EQ(t->fieldByName("MtceBy").asString(), "Clerk");
        EXPECT_EQ(t->fieldByName("MtceDate").asDate(), QDate::currentDate());
    }
    form.reset();
    fresh("SheetMusicMain")->emptyTable();
    setCounter({41});
    open();
    // Edit on an empty list makes and stores a title numbered from the counter, 41 giving 42, and
    // leaves it in Edit.
    form->dbNavSheetMusicMain2->press(form->dbNavSheetMusicMain2->button(dbw::NavButton::Edit));
    EXPECT_EQ(rows("SheetMusicMain"), 1);
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    EXPECT_EQ(titles.state(), db::DataSetState::Edit);
    titles.cancel();
}

// Every field of every row of `table` for title `ref`, but the number, in key order.
QList<QVariantList> rowsOf(db::Table& table, int ref)
{
    QList<QVariantList> out;
    // Walks the whole table from the first row and keeps only rows of ref; leaving out
    // ReferenceNum lets rows of two titles compare equal field for field.
    for (table.first(); !table.eof(); table.next()) {
        if (table.fieldByName("ReferenceNum").asInteger() != ref)
            continue;
        QVariantList row;
        for (int i = 0; i < table.fieldCount(); ++i)
            if (table.field(i).name() != "ReferenceNum")
                row << table.field(i).value();
        out << row;
    }
    return out;
}

TEST_F(TfrmMusicMainTest, DuplicateCopiesTheTitleAndEveryPartUnderANewNumber)
{
    setCounter({41});
    {
        // Title 1 is given a catalogue number, notes and a maintainer so the copy can be checked
        // field for field.
        auto t = title(1);
        t->edit();
        t->fieldByName("CatalogNum").setValue("CAT-7");
        t->fieldByName("Notes").setValue("Bowings marked");
        t->fieldByName("MtceBy").setValue("Someone");
        t->post();
    }
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("ReferenceNum", 1));
    const QList<QVariantList> sourceParts = rowsOf(*fresh("SheetMusicDetail"), 1);
    ASSERT_GT(sourceParts.size(), 1);
    const int parts = rows("SheetMusicDetail");
    const int before = rows("SheetMusicMain");
    const QString question = "You are about to make a complete copy of this title and its parts.  Continue?";

    script.answerMessage(platform::mbNo);
    trigger("DuplicateTitleandParts1");
    EXPECT_EQ(script.messages(), QStringList{question});
    EXPECT_EQ(rows("SheetMusicMain"), before);

    // Closing the question any other way goes on.
    script.clear();
    script.answerMessage(platform::mbCancel);
    trigger("DuplicateTitleandParts1");
    EXPECT_EQ(script.messages(), QStringList{question});
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    EXPECT_EQ(rows("SheetMusicMain"), before + 1);
    // Every field but the number matches, the catalogue number and maintenance stamps included,
    // and the source title keeps its parts.
    EXPECT_EQ(rowsOf(*fresh("SheetMusicMain"), 42), rowsOf(*fresh("SheetMusicMain"), 1));
    EXPECT_EQ(rowsOf(*fresh("SheetMusicDetail"), 42), sourceParts);
    EXPECT_EQ(rowsOf(*fresh("SheetMusicDetail"), 1), sourceParts);
    EXPECT_EQ(rows("SheetMusicDetail"), parts + sourceParts.size());
    // The window's parts table shows only the copy's parts, the new title being current.
    EXPECT_EQ(dm->tbSheetMusicDetail->recordCount(), sourceParts.size());

    // A copy that cannot be saved leaves no part of it behind; its number stays used.
    ASSERT_TRUE(titles.locate("ReferenceNum", 1));
    script.clear();
    script.answerMessage(platform::mbYes);
    {
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicMain", "Notes", "busy");
        trigger("DuplicateTitleandParts1");
    }
    EXPECT_EQ(script.messages(), (QStringList{question, "Unable to save record."}));
    EXPECT_EQ(rows("SheetMusicMain"), before + 1);
    EXPECT_EQ(rows("SheetMusicDetail"), parts + sourceParts.size());
    // The failed copy, which took 43, leaves no parts under it and the window back on title 1,
    // browsing.
    EXPECT_TRUE(rowsOf(*fresh("SheetMusicDetail"), 43).isEmpty());
    EXPECT_EQ(titles.state(), db::DataSetState::Browse);
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 1);
    EXPECT_EQ(fresh("SheetMusicNum")->fieldByName("ReferenceNum").asInteger(), 43);
}

// What was stored after the window read its title counts (written here apart from the
// window's tables, as another workstation writes): Rented from... names no second
// dealer, and Duplicate copies the title as stored.
TEST_F(TfrmMusicMainTest, RentedFromAndDuplicateActOnTheTitleAsStored)
{
    setCounter({41});
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("ReferenceNum", 1));
    markRental();
    const int dealer = addDealer();
    // storeApart writes the notes and dealer through a separate table, so the window's title row
    // still holds what it read before.
    auto storeApart = [&](const QString& notes, const QVariant& dealerNum) {
        auto t = title(1);
        t->edit();
        t->fieldByName("Notes").setValue(notes);
        t->fieldByName("DealerNum").setValue(dealerNum);
        t->post();
    };

    storeApart("Bowings marked", dealer);
    ASSERT_TRUE(titles.fieldByName("DealerNum").isNull());   // as the window read it
    script.answerMessage(platform::mbYes);
    form->btnAddRentalDealer->click();
    // Two messages, the confirmation answered Yes and then the refusal; the window's row now shows
    // the stored dealer and is browsing.
    EXPECT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().last(), "This title already names the dealer it was rented from.");
    EXPECT_EQ(rows("SheetMusicRentalInfo"), 0);
    EXPECT_EQ(titles.fieldByName("DealerNum").asInteger(), dealer);
    EXPECT_EQ(titles.state(), db::DataSetState::Browse);

    storeApart("Bowings marked twice", dealer);
    script.clear();
    script.answerMessage(platform::mbYes);
    trigger("DuplicateTitleandParts1");
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 42);
    EXPECT_EQ(rowsOf(*fresh("SheetMusicMain"), 42), rowsOf(*fresh("SheetMusicMain"), 1));
    // The copy carries the notes stored apart, not the ones the window read earlier.
    EXPECT_EQ(titles.fieldByName("Notes").asString(), "Bowings marked twice");
}

TEST_F(TfrmMusicMainTest, QuickEntryAddsOneRowPerSelectedPartInSelectionOrder)
{
    addTitle(901, "Bach, Johann Sebastian", "Air on the G String");
    {
        auto list = fresh("lkParts");   // a part without a name is passed over
        list->append();
        list->fieldByName("SectionOrdering").setValue(5);
        list->post();
    }
    open();
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 901));
    QStringList publishers, offered;
    {
        auto t = fresh("lkPublisher");
        for (t->first(); !t->eof(); t->next()) publishers << t->fieldByName("PublisherName").asString();
        publishers.sort();   // the list's own order
    }
    script.answerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Instrumentation Quick Entry");
        auto* combo = d.findChild<QComboBox*>("cbPublishers");
        EXPECT_EQ(combo->currentText(), "");   // a publisher only when one is picked or typed
        for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
        auto* tree = d.findChild<QTreeWidget*>("dbtvlkParts");
        // The empty name finds the nameless part added above; four items are selected in this
        // order, but only the three named parts are posted.
        for (const QString& name : {"Viola", "", "Flute", "Trumpet in Bb"}) {
            const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << name.toStdString();
            if (!found.isEmpty())
                found[0]->setSelected(true);
        }
        combo->setEditText("Typed Editions");
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    });
    db::Table& parts = *dm->tbSheetMusicDetail;
    QStringList posted;
    // beforePost is wrapped to record each part name as it is posted, then the earlier handler is
    // put back so later posts run only that one.
    const db::DataSet::Event before = parts.beforePost;
    parts.beforePost = [&](db::DataSet& ds) {
        posted << ds.fieldByName("Part").asString();
        if (before)
            before(ds);
    };
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button("nbMultiEntry"));
    parts.beforePost = before;
    EXPECT_EQ(posted, (QStringList{"Viola", "Flute", "Trumpet in Bb"}));
    EXPECT_EQ(offered, publishers);
    EXPECT_EQ(workingSession().CurrentReferenceNum, 901);
    EXPECT_EQ(dm->tbSheetMusicMain->state(), db::DataSetState::Edit);   // stamped, left for the user
    dm->tbSheetMusicMain->cancel();
    // Each stored row has the publisher typed into the combo and ends with the part's own
    // ordering, Viola 150, Flute 10, Trumpet in Bb 70.
    EXPECT_EQ(rowsOf(*fresh("SheetMusicDetail"), 901),
              (QList<QVariantList>{{"Viola", "Typed Editions", 1, 0, 150},
                                   {"Flute", "Typed Editions", 1, 0, 10},
                                   {"Trumpet in Bb", "Typed Editions", 1, 0, 70}}));
    EXPECT_EQ(dm->tbSheetMusicDetail->recordCount(), 3);

    // Cancel adds nothing; neither does a title list with no title.
    script.answerDialog([&](QDialog& d) {
        d.findChild<QTreeWidget*>("dbtvlkParts")->topLevelItem(0)->setSelected(true);
        d.findChild<QPushButton*>("btnCancel")->click();
        return d.result();
    });
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button("nbMultiEntry"));
    dm->tbSheetMusicMain->cancel();
    EXPECT_EQ(rowsOf(*fresh("SheetMusicDetail"), 901).size(), 3);
    // The window is rebuilt over an emptied title list, where Quick Entry shows the no-title
    // error.
    form.reset();
    fresh("SheetMusicMain")->emptyTable();
    open();
    script.clear();
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button("nbMultiEntry"));
    EXPECT_EQ(script.messages(), QStringList{NoTitleMessage});
}

// However the Ordering cell is left, the change of a part's ordering asks, and Yes
// renumbers the title parts that had the old one.
TEST_F(TfrmMusicMainTest, OrderingTypedIntoThePartsListGridAsksAndRenumbersHoweverTheCellIsLeft)
{
    const int flutes = partsWithOrdering(10);
    open();
    dbw::DBGrid* grid = form->dbgrdLKParts;
    focusOn(grid);
    const int column = grid->columnOf("SectionOrdering");
    auto clickCell = [&](int row, int col) {
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    // Six ways to leave the cell, run in order; closing the window has to stay last, since nothing
    // can follow it.
    const QList<std::pair<const char*, std::function<void()>>> leaving{
        {"click on another row", [&] { clickCell(1, column); }},
        {"Tab", [&] { QTest::keyClick(grid->cellEditor(), Qt::Key_Tab); }},
        {"Shift+Tab", [&] { QTest::keyClick(grid->cellEditor(), Qt::Key_Tab, Qt::ShiftModifier); }},
        {"Enter", [&] { QTest::keyClick(grid->cellEditor(), Qt::Key_Return); }},
        {"Save", [&] { form->dbNavlkParts->press(form->dbNavlkParts->button(dbw::NavButton::Post)); }},
        {"closing the window", [&] { form->close(); }},
    };
    // Each pass moves Flute's ordering up by one, 10 to 11, then 11 to 12, ending at 16 after the
    // sixth.
    int before = 10;
    for (const auto& [how, leave] : leaving) {
        SCOPED_TRACE(how);
        const int after = before + 1;
        ASSERT_EQ(partsWithOrdering(after), 0);
        // Clicking another row's Section cell first, then Flute's Ordering cell, opens the editor
        // afresh so it records the old ordering.
        clickCell(1, grid->columnOf("Section"));
        clickCell(0, column);   // Flute, first in order
        ASSERT_NE(grid->cellEditor(), nullptr);
        EXPECT_EQ(grid->cellEditor()->objectName(), "dbedSectionOrdering");
        EXPECT_EQ(form->OldSectionOrdering, before);
        form->dbNavlkParts->press(form->dbNavlkParts->button(dbw::NavButton::Edit));
        // Ctrl+A then the digits replace the old ordering in the cell.
        QTest::keyClick(grid->cellEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(grid->cellEditor(), QString::number(after));
        script.clear();
        script.answerMessage(platform::mbYes);
        leave();
        QApplication::processEvents();
        EXPECT_EQ(script.messages(), QStringList{RenumberQuestion});
        EXPECT_EQ(form->NewSectionOrdering, after);
        EXPECT_EQ(partsWithOrdering(before), 0);
        EXPECT_EQ(partsWithOrdering(after), flutes);
        // Some ways of leaving keep the list row in Edit; it is posted so the next pass starts
        // browsing, unless the table is closed or no longer editing.
        if (dm->tblkParts->isActive() && dm->tblkParts->isEditing())
            dm->tblkParts->post();
        before = after;
    }
    EXPECT_FALSE(form->isVisible());
    auto list = fresh("lkParts");
    ASSERT_TRUE(list->locate("PartName", "Flute"));
    EXPECT_EQ(list->fieldByName("SectionOrdering").asInteger(), before);
}

TEST_F(TfrmMusicMainTest, TitleNumbersTakenOnTwoWorkstationsAtOnceNeverRepeat)
{
    // Sixty numbers a side from a counter of 41: all 120 must differ, and with the smallest 42 and
    // the largest 161 they cover 42 to 161 without a gap.
    constexpr int PerSide = 60;
    setCounter({41});
    QList<int> mine, theirs;
    std::string failure;
    // The latch starts both sides together; if the other thread fails before arriving, it counts
    // down so the main thread is not left waiting.
    std::latch ready(2);
    std::thread other([&] {
        bool arrived = false;
        try {
            db::Session session("OtherWorkstation");
            session.open();
            session.addPassword(TablePassword);
            db::Database library(session, "dbnOther");
            library.setDirectory(path("Databases"));
            library.connect();
            arrived = true;
            ready.arrive_and_wait();
            // NextCounterValue draws from the same counter through the other session, as a second
            // workstation would.
            for (int i = 0; i < PerSide; ++i) theirs << NextCounterValue(library, "SheetMusicNum", "ReferenceNum");
            library.disconnect();
        } catch (const std::exception& e) {
            failure = e.what();
            if (!arrived)
                ready.count_down();
        }
    });
    ready.arrive_and_wait();
    CatalogueService service(*dm);
    for (int i = 0; i < PerSide; ++i) mine << service.nextReferenceNum();
    other.join();
    // A failure caught in the other thread is only stored there, so it is checked here after join.
    EXPECT_EQ(failure, "");
    QSet<int> all;
    for (int n : mine + theirs) all.insert(n);
    EXPECT_EQ(all.size(), 2 * PerSide);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 42);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 41 + 2 * PerSide);
}

TEST_F(TfrmMusicMainTest, RentedFromChangesThatCannotBeSavedChangeNothing)
{
    addTitle(901, "Bach, Johann Sebastian", "Air on the G String");
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("ReferenceNum", 901));
    markRental();
    addDealer();
    script.answerMessage(platform::mbYes);
    {
        // With the rental table held, the add fails after Yes: the second message names
        // SheetMusicRentalInfo and the title has no dealer, neither in the window nor as stored.
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicRentalInfo", "DealerNum", 99);
        form->btnAddRentalDealer->click();
    }
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_TRUE(script.messages()[1].contains("SheetMusicRentalInfo")) << script.messages()[1].toStdString();
    EXPECT_EQ(titles.state(), db::DataSetState::Browse);
    EXPECT_TRUE(titles.fieldByName("DealerNum").isNull());
    EXPECT_TRUE(title(901)->fieldByName("DealerNum").isNull());
    EXPECT_EQ(rows("SheetMusicRentalInfo"), 0);

    // Recorded, then a removal that cannot be saved keeps both the dealer and the row.
    script.clear();
    script.answerMessage(platform::mbYes);
    form->btnAddRentalDealer->click();
    // The new rental row is left in Edit; cancel drops that edit, while the row and dealer are
    // already stored.
    dm->tbSheetMusicRentalInfo->cancel();
    const int dealer = title(901)->fieldByName("DealerNum").asInteger();
    ASSERT_NE(dealer, 0);
    script.clear();
    script.answerMessage(platform::mbYes);
    {
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicRentalInfo", "DealerNum", 99);
        // The removal fails while the rental table is held, so both the title's dealer and the
        // rental row stay.
        form->btnRemoveRentedFrom->click();
    }
    EXPECT_EQ(script.messages().size(), 2);
    EXPECT_EQ(titles.fieldByName("DealerNum").asInteger(), dealer);
    EXPECT_EQ(title(901)->fieldByName("DealerNum").asInteger(), dealer);
    EXPECT_EQ(rows("SheetMusicRentalInfo"), 1);
}

} // namespace
