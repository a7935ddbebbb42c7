/*
 * Tests a small two-page form built from the widget layer and bound to one titles data source,
 * with the composer list used both as a pick-list source and as a tree. The fixture loads two
 * titles and three composers, builds the form, and shows it with the focus in a plain line edit
 * outside the pages. Each test drives the controls by keys, clicks or direct signal calls, then
 * checks the dataset state, the stored fields and any refusal dialog. The looping tests cancel or
 * repost the row at the end of each pass, so the next pass starts in browse mode on the first row.
 */
#include "WidgetFixture.h"
#include "common/Keyboard.h"

#include "dbwidgets/DBCheckBox.h"
#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/DBTreeView.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewPanel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWindow>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace dbw;

namespace {

// A small working window built only from the widget layer: a grid page and a
// single-record page over the titles, with the composer list as pick list.
class DemoForm : public QWidget {
public:
    // The data sources are only handed to the controls; the fixture owns them and destroys the
    // form before its own teardown.
    DemoForm(db::DataSource* titles, db::DataSource* composers)
    {
        auto* box = new QVBoxLayout(this);
        pages = new PageControl(this);
        pages->setObjectName("PageControl1");
        pages->setTabsAsButtons(true);
        box->addWidget(pages);
        outside = new QLineEdit(this);
        outside->setObjectName("edOutside");
        box->addWidget(outside);

        auto* list = new QWidget;
        list->setObjectName("tsMasterList");
        auto* listBox = new QVBoxLayout(list);
        nav = new DBNavigator(list);
        nav->setObjectName("dbNavSheetMusicMain");
        nav->setDataSource(titles);
        nav->setShowCaptions(true);
        nav->setButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Edit,
                         NavButton::Post, NavButton::Cancel});
        // The caption set here is what the button's text shows; the first test expects "Save".
        nav->button("nbPost")->setCaption("Save");
        grid = new DBGrid(list);
        grid->setObjectName("dbgrdMusicMain");
        grid->setDataSource(titles);
        GridColumn composer;
        composer.field = "Composer";
        composer.width = 30;
        // The composer column edits through a lookup list over the composers' Name field; the name
        // given here is how the test finds the cell editor.
        composer.editor = GridColumn::Editor::LookupList;
        composer.lookupSource = composers;
        composer.lookupField = "Name";
        composer.editorName = "dblkcbComposer";
        // Each exit from the composer cell appends the text it left with, so the test can check
        // both the count and the order of exits.
        composer.onExit = [this](const QString& text) { exits << text; };
        GridColumn title;
        title.field = "Title";
        title.width = 55;
        GridColumn rental;
        rental.field = "Rental";
        rental.width = 5;
        grid->setColumns({composer, title, rental});
        grid->setTitleBold(true);
        listBox->addWidget(nav);
        listBox->addWidget(grid);
        pages->addTab(list, "Master List of Music");

        auto* details = new QWidget;
        details->setObjectName("tsDetails");
        auto* detailBox = new QVBoxLayout(details);
        edTitle = new DBEdit(details);
        edTitle->setObjectName("dbedTitle");
        edTitle->setDataSource(titles);
        edTitle->setDataField("Title");
        edYear = new DBEdit(details);
        edYear->setObjectName("dbedCompositionYear");
        edYear->setDataSource(titles);
        edYear->setDataField("CompositionYear");
        // With this mask, typing "17x50" stores 1750: the letter is not kept.
        edYear->setMask("#[#][#][#]");
        cbComposer = new DBLookupComboBox(details);
        cbComposer->setObjectName("dblkcbComposerMain");
        cbComposer->setDataSource(titles);
        cbComposer->setDataField("Composer");
        cbComposer->setLookupSource(composers, "Name");
        cbComposer->setToolTip("Double click to add a new composer.");
        chkRental = new DBCheckBox("Rental?", details);
        chkRental->setObjectName("dbcbRental");
        chkRental->setDataSource(titles);
        chkRental->setDataField("Rental");
        dtDue = new DBDateEdit(details);
        dtDue->setObjectName("dtpDueDate");
        dtDue->setDataSource(titles);
        dtDue->setDataField("DueDate");
        panel = new RecordViewPanel(details);
        panel->setObjectName("rvpTitle");
        panel->setLayoutStyle(RecordViewPanel::Layout::Grid, 2);
        panel->setReadOnly(true);
        RecordViewField ref;
        ref.field = "ReferenceNum";
        ref.label = "Reference #";
        RecordViewField due;
        due.field = "DueDate";
        due.label = "Due Date";
        panel->setFields({ref, due});
        panel->setDataSource(titles);
        tree = new DBTreeView(details);
        tree->setObjectName("dbtvlkComposers");
        tree->setDataSource(composers);
        tree->setDisplayField("Name");
        // Controls are laid out in the order of this list.
        for (QWidget* w : std::initializer_list<QWidget*>{edTitle, edYear, cbComposer, chkRental, dtDue, panel, tree})
            detailBox->addWidget(w);
        pages->addTab(details, "Instrumentation");
        resize(800, 600);
    }

    PageControl* pages;
    QLineEdit* outside;
    DBNavigator* nav;
    DBGrid* grid;
    DBEdit* edTitle;
    DBEdit* edYear;
    DBLookupComboBox* cbComposer;
    DBCheckBox* chkRental;
    DBDateEdit* dtDue;
    RecordViewPanel* panel;
    DBTreeView* tree;
    // Texts reported by the grid's composer editor on exit, oldest first.
    QStringList exits;
};

class DemoFormTest : public WidgetTest {
protected:
    std::unique_ptr<db::Table> composers;
    std::unique_ptr<db::DataSource> dsComposers;
    // The form is declared last, so it is destroyed before the composer list and its data source.
    std::unique_ptr<DemoForm> form;

    void SetUp() override
    {
        WidgetTest::SetUp();
        // The second row has no due date and a composer missing from the list; the first test
        // relies on both.
        createTitleList({{1, "Bach", "Air", QDate(2026, 3, 1)}, {2, "Zelenka", "Missa"}}, true);
        composers = createList("Composers", {"Bach", "Brahms", "Mozart"});
        dsComposers = std::make_unique<db::DataSource>(composers.get(), false);
        form = std::make_unique<DemoForm>(dsTitles.get(), dsComposers.get());
        // The focus starts outside the pages, so entering any control produces a real focus-in.
        showAndFocus(*form, form->outside);
    }

    void TearDown() override
    {
        // The form is destroyed before the base teardown runs, so no bound control is left when
        // that teardown runs.
        form.reset();
        WidgetTest::TearDown();
    }

    // On the box itself: a check box takes clicks only over its box and caption.
    static void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    // The details page is made current first because a widget on a hidden page cannot take the
    // focus; processEvents then delivers the focus events.
    void focusDetails(QWidget* w)
    {
        form->pages->setCurrentIndex(1);
        w->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DemoFormTest, EveryControlShowsTheCurrentRow)
{
    EXPECT_EQ(form->edTitle->text(), "Air");
    EXPECT_EQ(form->cbComposer->value(), "Bach");
    EXPECT_EQ(form->dtDue->nullableDate(), QDate(2026, 3, 1));
    // The read-only panel shows ReferenceNum in a line edit, here "1" for the first row.
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->panel->control("ReferenceNum"))->text(), "1");
    EXPECT_EQ(form->panel->label("DueDate")->text(), "Due Date");
    EXPECT_EQ(form->edTitle->maxLength(), 55);
    EXPECT_EQ(form->cbComposer->listValues(), QStringList({"Bach", "Brahms", "Mozart"}));
    EXPECT_EQ(form->tree->topLevelItemCount(), 3);
    EXPECT_EQ(form->nav->button("nbPost")->text(), "Save");

    int doubleClicks = 0;
    // The hook only counts calls, so exactly one double click must reach it.
    form->cbComposer->onDoubleClick = [&] { ++doubleClicks; };
    QTest::mouseDClick(form->cbComposer->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);

    // Next moves the shared cursor, and the grid and every detail control follow it to row 1.
    QTest::mouseClick(form->nav->button("nbNext"), Qt::LeftButton);
    EXPECT_EQ(form->grid->currentRow(), 1);
    EXPECT_EQ(form->edTitle->text(), "Missa");
    EXPECT_EQ(form->cbComposer->value(), "Zelenka");   // shown although the list lacks it
    EXPECT_TRUE(form->dtDue->isEmpty());
    EXPECT_FALSE(form->chkRental->isChecked());
}

TEST_F(DemoFormTest, BoundControlsEditThroughTheDataSetWithAutoEdit)
{
    focusDetails(form->edYear);
    // The first accepted key puts the row into edit mode because auto-edit is on by default; the
    // grid's row indicator then shows "I".
    QTest::keyClicks(form->edYear, "17x50");
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    EXPECT_EQ(form->grid->indicator(0), "I");
    clickBox(form->chkRental);
    form->cbComposer->setEditText("mozart");   // typed in other case: the listed spelling is taken
    // The signal is emitted directly to stand for leaving the text, which is when the typed value
    // is matched against the list.
    form->cbComposer->lineEdit()->editingFinished();
    EXPECT_EQ(current("Composer"), "Mozart");
    // Indexes follow the list order Bach, Brahms, Mozart: 1 picks Brahms, and 2 below picks
    // Mozart, the value checked after Post.
    form->cbComposer->activated(1);            // picked from the drop-down
    EXPECT_EQ(current("Composer"), "Brahms");
    form->cbComposer->activated(2);
    // Setting an invalid date through the nullable setter clears the field, so DueDate is null
    // after the save.
    form->dtDue->setNullableDate(QDate());
    QTest::mouseClick(form->nav->button("nbPost"), Qt::LeftButton);

    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    // The values are checked after a refresh, so they show what Post stored.
    titles->refresh();
    EXPECT_EQ(current("CompositionYear"), "1750");
    EXPECT_EQ(current("Composer"), "Mozart");
    EXPECT_TRUE(titles->fieldByName("Rental").asBoolean());
    EXPECT_TRUE(titles->fieldByName("DueDate").isNull());
    EXPECT_EQ(composers->recNo(), 1);   // the pick list never moves its list's cursor
}

TEST_F(DemoFormTest, WithoutAutoEditControlsRefuseChangesOfABrowsingRow)
{
    // With auto-edit off, typing, clicking the box and finishing the combo text must all leave the
    // row in browse mode with its old values.
    dsTitles->setAutoEdit(false);
    focusDetails(form->edTitle);
    QTest::keyClicks(form->edTitle, "X");
    clickBox(form->chkRental);
    form->cbComposer->setEditText("Brahms");
    form->cbComposer->lineEdit()->editingFinished();
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(form->edTitle->text(), "Air");
    EXPECT_FALSE(form->chkRental->isChecked());
    EXPECT_EQ(form->cbComposer->value(), "Bach");

    // A listed value is taken once the row is in edit mode; an unlisted one never.
    QTest::mouseClick(form->nav->button("nbEdit"), Qt::LeftButton);
    form->cbComposer->setEditText("Beethoven");
    form->cbComposer->lineEdit()->editingFinished();
    EXPECT_EQ(current("Composer"), "Bach");
    EXPECT_EQ(dialogs.lastMessage(), "\"Beethoven\" is not in the Name list. Type the beginning of an entry of the list, "
                                     "or choose one from it.");
}

TEST_F(DemoFormTest, PickListsAndTreeShowASavedChangeOfTheirList)
{
    // A new lookup value is typed over a placeholder row that was added before:
    // the lists must offer what was saved, not the placeholder.
    composers->locate("Name", "Brahms");
    composers->edit();
    composers->fieldByName("Name").setValue("Bruckner");
    composers->post();
    // Bruckner takes Brahms's place at index 1 in the pick list and in the tree, not a new entry
    // at the end.
    EXPECT_EQ(form->cbComposer->listValues(), QStringList({"Bach", "Bruckner", "Mozart"}));
    EXPECT_EQ(form->tree->topLevelItem(1)->text(0), "Bruckner");
}

TEST_F(DemoFormTest, CheckBoxPressHookCanConsumeTheClick)
{
    bool consume = true;
    // While the hook returns true the click is swallowed: the box stays unchecked and the row
    // stays in browse mode.
    form->chkRental->onMousePress = [&] { return consume; };
    focusDetails(form->chkRental);
    clickBox(form->chkRental);
    EXPECT_FALSE(form->chkRental->isChecked());
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    consume = false;
    clickBox(form->chkRental);
    EXPECT_TRUE(titles->fieldByName("Rental").asBoolean());
}

TEST_F(DemoFormTest, GridPickListTakesListedValuesAndReportsItsExit)
{
    form->pages->setCurrentIndex(0);
    form->grid->setFocus();
    // Making column 0 current opens the composer lookup editor in that cell.
    form->grid->setCurrentIndex(form->grid->model()->index(0, 0));
    QApplication::processEvents();
    auto* pick = qobject_cast<DBLookupComboBox*>(form->grid->cellEditor());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->objectName(), "dblkcbComposer");
    pick->setEditText("Brahms");
    pick->lineEdit()->editingFinished();
    EXPECT_EQ(current("Composer"), "Brahms");
    // Moving the focus out of the grid ends the cell edit, which reports its text once through
    // onExit.
    form->outside->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->exits, QStringList({"Brahms"}));
}

TEST_F(DemoFormTest, TreeViewGivesTheSelectionInTheOrderMade)
{
    focusDetails(form->tree);
    // Items are clicked in the order Mozart, Bach, Brahms; selectionInOrder gives them back in
    // that order rather than by row, and rowOf returns the clicked rows 2, 0, 1.
    for (int i : {2, 0, 1}) {
        const QRect r = form->tree->visualItemRect(form->tree->topLevelItem(i));
        QTest::mouseClick(form->tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList names;
    QList<int> rows;
    for (QTreeWidgetItem* item : form->tree->selectionInOrder()) {
        names << item->text(0);
        rows << form->tree->rowOf(item);
    }
    EXPECT_EQ(names, QStringList({"Mozart", "Bach", "Brahms"}));
    EXPECT_EQ(rows, QList<int>({2, 0, 1}));
    // gotoItem moves the composer list's cursor to the item's row, here Mozart.
    form->tree->gotoItem(form->tree->selectionInOrder().first());
    EXPECT_EQ(composers->fieldByName("Name").asString(), "Mozart");
}

TEST_F(DemoFormTest, PageControlReportsFirstFocusInAndLastFocusOut)
{
    QStringList events;
    form->pages->onEnter = [&] { events << "enter"; };
    form->pages->onExit = [&] { events << "exit"; };
    QWidget* details = form->pages->widget(1);
    form->pages->setPageEnter(details, [&] { events << "enter details"; });
    form->pages->setPageExit(details, [&] { events << "exit details"; });

    focusDetails(form->edTitle);
    form->edYear->setFocus();          // within the page: no event
    QApplication::processEvents();
    form->outside->setFocus();
    QApplication::processEvents();
    // The order shows nesting: the control's enter comes before the page's, and the page's exit
    // before the control's.
    EXPECT_EQ(events, QStringList({"enter", "enter details", "exit details", "exit"}));
}

TEST_F(DemoFormTest, APickListTakesTheFirstEntryBeginningWithTheTypedTextAndRefusesOneBeginningNone)
{
    struct Typed {
        QString typed;
        QString taken;   // empty: refused
    };
    // Matching ignores case and takes the first entry in list order that begins with the text: "b"
    // gives Bach, not Brahms, and "MOZART" is stored in its listed spelling.
    const QList<Typed> cases{{"Br", "Brahms"}, {"b", "Bach"}, {"MOZART", "Mozart"}, {"Sch", ""}};
    for (const QString& kind : {"bound pick list", "grid cell"}) {
        for (const Typed& c : cases) {
            SCOPED_TRACE(QString("%1 in the %2").arg(c.typed, kind).toStdString());
            titles->first();
            DBLookupComboBox* pick = form->cbComposer;
            if (kind == "grid cell") {
                form->pages->setCurrentIndex(0);
                form->grid->setFocus(Qt::TabFocusReason);
                form->grid->setCurrentIndex(form->grid->model()->index(0, 0));
                pick = qobject_cast<DBLookupComboBox*>(form->grid->cellEditor());
                ASSERT_NE(pick, nullptr);
            } else {
                form->pages->setCurrentIndex(1);
            }
            pick->setFocus(Qt::TabFocusReason);
            // Ctrl+A selects the shown composer so the typed text replaces it instead of being
            // inserted into it.
            QTest::keyClick(pick, Qt::Key_A, Qt::ControlModifier);
            typeOnKeyboard(pick, c.typed);
            dialogs.clear();
            QTest::keyClick(pick, Qt::Key_Tab);
            // A typed text that is taken passes without a dialog; a refused one keeps the focus
            // and the typed text, leaves the field at Bach, and Escape brings Bach back into the
            // box.
            if (!c.taken.isEmpty()) {
                EXPECT_TRUE(dialogs.messages().isEmpty());
                EXPECT_EQ(current("Composer"), c.taken);
            } else {
                EXPECT_EQ(dialogs.messages(),
                          QStringList{"\"Sch\" is not in the Name list. Type the beginning of an entry of the list, "
                                      "or choose one from it."});
                EXPECT_EQ(QApplication::focusWidget(), pick);
                EXPECT_EQ(pick->currentText(), c.typed);
                EXPECT_EQ(current("Composer"), "Bach");
                QTest::keyClick(pick, Qt::Key_Escape);
                EXPECT_EQ(pick->currentText(), "Bach");
            }
            // Cancelling and moving the focus out resets the row and the control before the next
            // case.
            if (titles->isEditing())
                titles->cancel();
            form->outside->setFocus();
        }
    }
}

TEST_F(DemoFormTest, TheFirstClickWhileAPickListsListIsOpenDoesWhatItSaysAfterTheCellTakesItsValue)
{
    struct Click {
        const char* what;
        std::function<QWidget*(QPoint&)> target;   // the widget clicked and the point in it
        std::function<void()> check;
    };
    // Each case gives the widget to click, sets the point inside it, and checks that the click did
    // its own job after "Br" had become Brahms.
    const QList<Click> clicks{
        {"Save posts",
         [&](QPoint& at) {
             QWidget* b = form->nav->button("nbPost");
             at = b->rect().center();
             return b;
         },
         [&] {
             EXPECT_EQ(titles->state(), db::DataSetState::Browse);
             titles->refresh();
             EXPECT_EQ(current("Composer"), "Brahms");
         }},
        {"a tab turns the page",
         [&](QPoint& at) {
             // The point is the centre of the second tab, so the click should turn the page to the
             // details.
             at = form->pages->tabBar()->tabRect(1).center();
             return form->pages->tabBar();
         },
         [&] {
             EXPECT_EQ(form->pages->currentIndex(), 1);
             EXPECT_EQ(current("Composer"), "Brahms");
         }},
        {"another row is selected",
         [&](QPoint& at) {
             // Row 1, column 1 is the Title cell of the second row, away from the composer column
             // being edited.
             at = form->grid->visualRect(form->grid->model()->index(1, 1)).center();
             return form->grid->viewport();
         },
         [&] {
             EXPECT_EQ(form->grid->currentRow(), 1);
             EXPECT_EQ(form->grid->value(0, "Composer").toString(), "Brahms");
         }},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.what);
        form->pages->setCurrentIndex(0);
        titles->first();
        form->grid->setFocus(Qt::TabFocusReason);
        form->grid->setCurrentIndex(form->grid->model()->index(0, 0));
        auto* pick = qobject_cast<DBLookupComboBox*>(form->grid->cellEditor());
        ASSERT_NE(pick, nullptr);
        QTest::keyClick(pick, Qt::Key_A, Qt::ControlModifier);
        typeOnKeyboard(pick, "Br");
        QApplication::processEvents();
        // Typing "Br" opens the completer pop-up; the click below is tested while it is still
        // visible.
        ASSERT_TRUE(pick->completer()->popup()->isVisible());
        // Typing chooses the first entry it begins.
        EXPECT_EQ(pick->completer()->popup()->currentIndex().data().toString(), "Brahms");
        // The box keeps the text as typed until it is left; only the pop-up's current entry is
        // Brahms.
        EXPECT_EQ(pick->currentText(), "Br");
        // Through the window, as the platform delivers a click while a pop-up is open.
        QPoint at;
        QWidget* target = c.target(at);
        // The point is mapped into the form's coordinates because the click is sent to the form's
        // window, whose events use window coordinates.
        const QPoint inWindow = target->mapTo(form.get(), at);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
        QApplication::processEvents();
        c.check();
        if (titles->isEditing())
            titles->cancel();
        // The composer is set back to Bach and posted, because the Save case and the row change
        // can both store Brahms.
        titles->edit();
        titles->fieldByName("Composer").setValue("Bach");
        titles->post();
    }
}
