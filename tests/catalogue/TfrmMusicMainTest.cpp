#include "catalogue/CatalogueService.h"
#include "catalogue/TfrmMusicMain.h"
#include "common/LibraryFixture.h"
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Transaction.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/SharedActions.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

const QString TitlesQuestion =
    "Are you sure you want to delete ALL RECORDS from SheetMusicMain.dat and SheetMusicDetail.dat?";
const QString UpdateMessage =
    "Please go to the main menu screen and choose the Administration --> Update Database Tables menu option";

// Another workstation in the middle of writing to one table: it holds the table
// until it goes.
struct OtherWorkstationWriting {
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
        writing = std::make_unique<db::Transaction>(library, QStringList{tableName});
        table.edit();
        table.fieldByName(field).setValue(value);
        table.post();
    }

    ~OtherWorkstationWriting()
    {
        writing.reset();
        table.close();
        library.disconnect();
    }
};

// The sample library (a dozen titles with their parts and pick lists) and the
// window over it.
class TfrmMusicMainTest : public ProgramFolderTest {
protected:
    std::unique_ptr<TfrmMusicMain> form;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary(false, true);
        openModule();
    }

    void TearDown() override
    {
        form.reset();
        ProgramFolderTest::TearDown();
    }

    TfrmMusicMain& open()
    {
        form = std::make_unique<TfrmMusicMain>();
        form->show();
        QApplication::processEvents();
        return *form;
    }

    template <typename W>
    W* find(const char* name) const
    {
        return form->findChild<W*>(QString::fromLatin1(name));
    }

    // A table of the library read afresh, apart from the window's components.
    std::unique_ptr<db::Table> fresh(const QString& name)
    {
        auto t = std::make_unique<db::Table>();
        t->setDatabase(dm->dbTamblorMain);
        t->setTableName(name);
        t->open();
        return t;
    }

    int rows(const QString& table) { return fresh(table)->recordCount(); }

    void addTitle(int ref, const QString& composer, const QString& title)
    {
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
    for (QAction* a : form->findChildren<QAction*>())
        EXPECT_TRUE(a->shortcut().isEmpty() || a == shared.EditUndo1 || a == shared.EditCut1 || a == shared.EditCopy1
                    || a == shared.EditPaste1 || a == shared.SearchFind1)
            << a->objectName().toStdString();

    // Commands of later work answer with one box, and the window stays as it was.
    find<QAction>("hisTitle1")->trigger();
    find<QAction>("oExcel1")->trigger();
    EXPECT_EQ(script.messages(), (QStringList{"This command is not available in this version.",
                                              "This command is not available in this version."}));
}

TEST_F(TfrmMusicMainTest, MasterGridColumnsColoursAndGroups)
{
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
    EXPECT_NE(g->cellStyle(1, title).background, g->cellStyle(2, title).background);

    // The two Bach titles come first (by composer): the line falls under the second.
    EXPECT_EQ(g->value(0, "Composer"), "Bach, Johann Sebastian");
    EXPECT_EQ(g->value(1, "Composer"), "Bach, Johann Sebastian");
    EXPECT_FALSE(g->isGroupEnd(0));
    EXPECT_TRUE(g->isGroupEnd(1));
    EXPECT_EQ(g->cornerButton()->objectName(), "wwDBGrid1IButton");
}

TEST_F(TfrmMusicMainTest, TypingEditsATitleOnlyWithAutoEdit)
{
    for (bool autoEdit : {false, true}) {
        SCOPED_TRACE(autoEdit);
        workingSession().AutoEditMode = autoEdit;
        open();
        EXPECT_EQ(dm->dsSheetMusicMain->autoEdit(), autoEdit);
        EXPECT_EQ(dm->dsSheetMusicDetail->autoEdit(), autoEdit);
        focusOn(form->dbedTitle);
        QTest::keyClicks(form->dbedTitle, "X");
        EXPECT_EQ(dm->tbSheetMusicMain->state(), autoEdit ? db::DataSetState::Edit : db::DataSetState::Browse);
        dm->tbSheetMusicMain->cancel();
        form.reset();
    }
}

TEST_F(TfrmMusicMainTest, OpeningAndClosingTheTables)
{
    open();
    EXPECT_EQ(dm->tbSheetMusicDetail->indexName(), "BySection");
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
    form->dbedTitle->end(false);
    QTest::keyClicks(form->dbedTitle, " (parts)");
    form->dbgrdSheetMusicDetail->setFocus();   // the edit writes when it loses the focus
    dm->tbSheetMusicDetail->edit();
    dm->tbSheetMusicDetail->fieldByName("NumOfCopies").setValue(7);
    const QString part = dm->tbSheetMusicDetail->fieldByName("Part").asString();
    form->close();

    auto titles = fresh("SheetMusicMain");
    ASSERT_TRUE(titles->locate("ReferenceNum", ref));
    EXPECT_EQ(titles->fieldByName("Title").asString(), typed);
    auto parts = fresh("SheetMusicDetail");
    ASSERT_TRUE(parts->locate({"ReferenceNum", "Part"}, {ref, part}));
    EXPECT_EQ(parts->fieldByName("NumOfCopies").asInteger(), 7);
}

TEST_F(TfrmMusicMainTest, AFailedSaveOnClosingKeepsTheWindowOpen)
{
    open();
    dm->tbSheetMusicMain->last();
    const int taken = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    dm->tbSheetMusicMain->first();
    dm->tbSheetMusicMain->edit();
    dm->tbSheetMusicMain->fieldByName("ReferenceNum").setValue(taken);   // a key another title holds
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_EQ(dm->tbSheetMusicMain->state(), db::DataSetState::Edit);
    EXPECT_TRUE(dm->tbSheetMusicMain->isActive());

    dm->tbSheetMusicMain->cancel();
    form->close();
    EXPECT_FALSE(form->isVisible());
}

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
        for (int i = 0; i < 2; ++i)
            script.answerDialog([&](QDialog& d) {
                auto& view = dynamic_cast<dbw::RecordViewDialog&>(d);
                EXPECT_EQ(view.panel()->dataSource()->dataSet()->state(), db::DataSetState::Edit);
                shownOn << d.windowTitle() + "|" + view.panel()->dataSource()->dataSet()->fieldByName(c.field).asString();
                return int(QDialog::Rejected);
            });
        find<QAction>(c.item)->trigger();
        find<QAction>(c.item)->trigger();
        EXPECT_EQ(rows(c.table), before + 1);
        const QString expected = QString(c.dialogCaption) + "|" + c.placeholder;
        EXPECT_EQ(shownOn, (QStringList{expected, expected}));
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
    form->dblkcbComposerMain->onDoubleClick();
    EXPECT_EQ(shown, "dlgrvlkComposers");
    EXPECT_EQ(rows("lkComposer"), composers);
}

TEST_F(TfrmMusicMainTest, SortOrderStaysOnTheTitleTableForLaterWindows)
{
    addTitle(901, "Albinoni, Tomaso", "Zephyr");
    open();
    find<QAction>("itle1")->trigger();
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
    find<QAction>("Composer1")->trigger();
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
    for (const char* group : {"administrators", "Clerical", "", "Administrators "}) {
        SCOPED_TRACE(group);
        workingSession().CurrentGroupName = group;
        script.clear();
        find<QAction>("MasterListofMusic1")->trigger();
        EXPECT_EQ(script.messages(), QStringList{"You do not have permission to perform this function"});
        EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    }
    workingSession().CurrentGroupName = "Administrators";
    script.clear();
    script.answerMessage(platform::mbNo);
    find<QAction>("MasterListofMusic1")->trigger();
    EXPECT_EQ(script.messages(), QStringList{TitlesQuestion});
    EXPECT_EQ(rows("SheetMusicMain"), titles);
    EXPECT_EQ(rows("SheetMusicDetail"), parts);

    script.answerMessage(platform::mbYes);
    find<QAction>("MasterListofMusic1")->trigger();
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
    for (const QDate& d : {QDate(2024, 5, 4), QDate(2025, 11, 30), QDate(2023, 1, 2)}) {
        performances->append();
        performances->fieldByName("ReferenceNum").setValue(played);
        performances->fieldByName("PerformanceDate").setValue(d);
        performances->post();
    }
    titles.locate("ReferenceNum", played);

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

TEST_F(TfrmMusicMainTest, ALastDateUpdateThatFailsCanRunAgain)
{
    open();
    CatalogueService service(*dm);
    {
        OtherWorkstationWriting busy(path("Databases"), TablePassword, "SheetMusicMain", "CatalogNum", "X1");
        EXPECT_ANY_THROW(service.updateLastDatePerformed());
    }
    EXPECT_NO_THROW(service.updateLastDatePerformed());
}

TEST_F(TfrmMusicMainTest, MissingTablesShowTheUpdateMessage)
{
    // Without the performance and nationality tables the window works on.
    dm.reset();
    QFile::remove(path("Databases/PerformanceDetail.dat"));
    QFile::remove(path("Databases/lkNationality.dat"));
    openModule();
    open();
    EXPECT_EQ(script.messages(), QStringList{UpdateMessage});
    EXPECT_FALSE(form->dblkcbNationality->isEnabled());
    EXPECT_FALSE(dm->tbPerformanceDetail->isActive());
    EXPECT_TRUE(dm->tbSheetMusicMain->isActive());
    EXPECT_TRUE(dm->tblkComposer->isActive());
    find<QAction>("Nationality1")->trigger();
    EXPECT_EQ(script.messages(), (QStringList{UpdateMessage, UpdateMessage}));
    form.reset();

    // A library of the older layout: the same message, and nothing else to read.
    dm.reset();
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
    for (dbw::NavigatorButton* b : nav->buttons())
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Filter", "Locate", "First", "Prior", "Next", "Last", "New", "Delete", "Edit", "Save",
                                  "Cancel", "Refresh", "View"}));
    EXPECT_EQ(nav->button(dbw::NavButton::Locate)->toolTip(), "Locate a specific record");
    EXPECT_EQ(form->dbNavSheetMusicMain2->toolTip(), "Navigation bar for Titles");
    EXPECT_EQ(form->dbNavSheetMusicDetail->button("nbMultiEntry")->toolTip(), "Enter Multiple Parts");

    // "New" has no action of its own: no row is inserted.
    nav->press(nav->button(dbw::NavButton::Insert));
    EXPECT_EQ(dm->tbSheetMusicMain->state(), db::DataSetState::Browse);
    EXPECT_EQ(script.messages(), QStringList{"not yet implemented"});

    // Insert of the parts navigator inserts a part of the current title.
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    form->dbNavSheetMusicDetail->press(form->dbNavSheetMusicDetail->button(dbw::NavButton::Insert));
    EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Insert);
    EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("ReferenceNum").asInteger(), ref);
    dm->tbSheetMusicDetail->cancel();

    QString caption;
    script.answerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    form->btnNotes->click();
    EXPECT_EQ(caption, "Notes about " + dm->tbSheetMusicMain->fieldByName("Title").asString());
}

} // namespace
