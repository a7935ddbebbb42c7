#include "CatalogueWindowFixture.h"
#include "common/Keyboard.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"

#include <QComboBox>
#include <QTest>
#include <functional>

namespace {

// The master list of the sample library, typed into as a librarian does.
class MasterListTypingTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        open();
    }

    // The titles as stored, read apart from the window.
    std::unique_ptr<db::Table> storedTitles()
    {
        auto t = std::make_unique<db::Table>();
        t->setDatabase(dm->dbTamblorMain);
        t->setTableName("SheetMusicMain");
        t->open();
        return t;
    }

    std::unique_ptr<db::Table> storedTitle(int ref)
    {
        auto t = storedTitles();
        EXPECT_TRUE(t->locate("ReferenceNum", ref)) << ref;
        return t;
    }

    void focusOnGrid()
    {
        form->activateWindow();
        form->PageControl1->setCurrentIndex(0);
        form->dbgrdMusicMain->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

// A title New made is stored at once, but until it is saved the librarian's Cancel or Esc
// drops it: nothing of it stays, also after a pick-list cell took a composer and the
// next cell's editor opened. Once saved, a cancelled edit only drops the edit.
TEST_F(MasterListTypingTest, CancellingANewTitleStoresNothing)
{
    dbw::DBGrid* grid = form->dbgrdMusicMain;
    dbw::DBNavigator* nav = form->dbNavSheetMusicMain;
    db::Table& titles = *dm->tbSheetMusicMain;
    const auto clickCell = [grid](const char* field) {
        const QRect r = grid->visualRect(grid->model()->index(grid->currentRow(), grid->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    const auto clickButton = [nav](dbw::NavButton kind) {
        QTest::mouseClick(nav->button(kind), Qt::LeftButton);
        QApplication::processEvents();
    };
    struct Case {
        const char* how;
        bool savedFirst;
        std::function<void()> cancel;
        int added;
    } cases[] = {
        {"the navigator's Cancel", false, [&] { clickButton(dbw::NavButton::Cancel); }, 0},
        {"Esc in the Title cell", false, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, 0},
        {"Cancel after a Save", true, [&] { clickButton(dbw::NavButton::Cancel); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = storedTitles()->recordCount();
        focusOnGrid();
        clickButton(dbw::NavButton::Insert);
        const int made = titles.fieldByName("ReferenceNum").asInteger();
        if (c.savedFirst) {
            clickButton(dbw::NavButton::Post);
            clickButton(dbw::NavButton::Edit);
        }
        clickCell("Composer");
        typeOnKeyboard(QApplication::focusWidget(), "Sousa");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(titles.fieldByName("Composer").asString(), "Sousa, John Philip");
        ASSERT_NE(grid->cellEditor(), nullptr);
        EXPECT_EQ(grid->cellEditor()->property("dbwColumn").toInt(), grid->columnOf("Title"));
        c.cancel();
        EXPECT_EQ(titles.state(), db::DataSetState::Browse);
        EXPECT_EQ(storedTitles()->recordCount(), before + c.added);
        EXPECT_EQ(storedTitles()->locate("ReferenceNum", made), bool(c.added));
        if (c.added)
            EXPECT_TRUE(storedTitle(made)->fieldByName("Composer").isNull());
        // Leaving the grid commits nothing of the cancelled typing to the title now current.
        form->PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        form->PageControl1->setCurrentIndex(0);
        EXPECT_EQ(titles.state(), db::DataSetState::Browse);
        EXPECT_EQ(storedTitles()->recordCount(), before + c.added);
    }
    EXPECT_EQ(script.messages(), QStringList{});
}

// Typing into a cell entered from the keyboard replaces its value, in a pick-list cell as
// in a text cell: never "Sousa, John PhilipBach".
TEST_F(MasterListTypingTest, TypingIntoACellEnteredByTheKeyboardReplacesItsValue)
{
    dbw::DBGrid* grid = form->dbgrdMusicMain;
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("Composer", "Sousa, John Philip"));
    const int ref = titles.fieldByName("ReferenceNum").asInteger();
    focusOnGrid();
    grid->setCurrentIndex(grid->model()->index(grid->currentRow(), grid->columnOf("Title")));
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Edit));
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(grid->cellEditor(), nullptr);
    ASSERT_EQ(grid->cellEditor()->objectName(), "dblkcbComposer");
    typeOnKeyboard(QApplication::focusWidget(), "Bach");
    EXPECT_EQ(qobject_cast<QComboBox*>(grid->cellEditor())->currentText().toStdString(), "Bach");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeOnKeyboard(QApplication::focusWidget(), "Air");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Post));
    EXPECT_EQ(script.messages(), QStringList{});
    EXPECT_EQ(storedTitle(ref)->fieldByName("Composer").asString(), "Bach, Johann Sebastian");
    EXPECT_EQ(storedTitle(ref)->fieldByName("Title").asString(), "Air");
}
