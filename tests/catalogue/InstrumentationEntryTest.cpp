#include "CatalogueWindowFixture.h"
#include "common/Keyboard.h"

#include "catalogue/TfrmPartsQuickEntry.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/PageControl.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>
#include <QWindow>
#include <functional>

namespace {

// Console warnings while the object lives.
class WarningLog {
public:
    WarningLog()
    {
        lines().clear();
        previous = qInstallMessageHandler(&WarningLog::record);
    }
    ~WarningLog() { qInstallMessageHandler(previous); }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            lines() << text;
    }
    QtMessageHandler previous;
};

// The Instrumentation page of the sample library, on a title without parts.
class InstrumentationEntryTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        {
            db::Table titles;
            titles.setDatabase(dm->dbTamblorMain);
            titles.setTableName("SheetMusicMain");
            titles.open();
            titles.append();
            titles.fieldByName("ReferenceNum").setValue(Reference);
            titles.fieldByName("Composer").setValue("Bach, Johann Sebastian");
            titles.fieldByName("Title").setValue("Air on the G String");
            titles.post();
        }
        open();
        ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Reference));
    }

    dbw::DBNavigator* nav() const { return form->dbNavSheetMusicDetail; }
    dbw::DBGrid* grid() const { return form->dbgrdSheetMusicDetail; }

    void press(dbw::NavButton kind) { nav()->press(nav()->button(kind)); }

    // A new part row, with the focus in its Part cell.
    dbw::DBLookupComboBox* insertPart()
    {
        QApplication::setActiveWindow(form.get());
        for (int i = 0; i < form->PageControl1->count(); ++i)
            if (form->PageControl1->widget(i)->isAncestorOf(grid()))
                form->PageControl1->setCurrentIndex(i);
        grid()->setFocus();
        QApplication::processEvents();
        press(dbw::NavButton::Insert);
        grid()->setCurrentIndex(grid()->model()->index(grid()->currentRow(), grid()->columnOf("Part")));
        QApplication::processEvents();
        auto* cell = qobject_cast<dbw::DBLookupComboBox*>(grid()->cellEditor());
        EXPECT_NE(cell, nullptr);
        if (cell)
            EXPECT_EQ(cell->objectName(), "dblkcbPart");
        return cell;
    }

    // The stored ordering of the current title's part `part` ("none" when no such row).
    QString storedOrdering(const QString& part)
    {
        db::Table t;
        t.setDatabase(dm->dbTamblorMain);
        t.setTableName("SheetMusicDetail");
        t.open();
        if (!t.locate(QStringList{"ReferenceNum", "Part"}, QVariantList{Reference, part}))
            return "none";
        return t.fieldByName("SectionOrdering").asString();
    }

    static constexpr int Reference = 901;
};

} // namespace

TEST_F(InstrumentationEntryTest, APartTakesItsOrderingWhicheverWayItsNameReachesTheRow)
{
    struct Path {
        const char* how;
        const char* part;
        const char* ordering;
        std::function<void(dbw::DBLookupComboBox*)> enter;
    };
    const auto clickCell = [this](const char* field, int rowsAway = 0) {
        const int row = (grid()->currentRow() + rowsAway) % grid()->model()->rowCount();
        const QRect r = grid()->visualRect(grid()->model()->index(row, grid()->columnOf(field)));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    };
    const QList<Path> paths{
        {"typed, then Tab", "Flute", "10", [](dbw::DBLookupComboBox* cell) {
             QTest::keyClicks(cell, "Flute");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
        {"typed, then Post from the cell", "Percussion", "110", [](dbw::DBLookupComboBox* cell) {
             QTest::keyClicks(cell, "Percussion");
         }},
        {"completer, then Tab", "Cello", "160", [](dbw::DBLookupComboBox* cell) {
             QTest::keyClicks(cell, "Cel");
             QAbstractItemView* popup = cell->completer()->popup();
             ASSERT_TRUE(popup->isVisible());
             QTest::keyClick(popup, Qt::Key_Down);
             QTest::keyClick(popup, Qt::Key_Return);
             QApplication::processEvents();   // the grid closes the cell's control after its Enter
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
        {"drop-down, then Post", "Viola", "150", [](dbw::DBLookupComboBox* cell) {
             QTest::keyClick(cell, Qt::Key_Down, Qt::AltModifier);
             QAbstractItemView* list = cell->view();
             ASSERT_TRUE(list->isVisible());
             list->setCurrentIndex(list->model()->index(cell->findText("Viola"), 0));
             QTest::keyClick(list, Qt::Key_Return);
         }},
        {"typed, then a click on another cell", "Oboe", "20", [&](dbw::DBLookupComboBox* cell) {
             QTest::keyClicks(cell, "Oboe");
             clickCell("NumOfCopies");
         }},
        {"typed, then a click on another row", "Bassoon", "40", [&](dbw::DBLookupComboBox* cell) {
             QTest::keyClicks(cell, "Bassoon");
             clickCell("NumOfCopies", 1);
         }},
    };
    WarningLog warnings;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.how);
        dbw::DBLookupComboBox* cell = insertPart();
        ASSERT_NE(cell, nullptr);
        p.enter(cell);
        press(dbw::NavButton::Post);
        EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Browse);
        EXPECT_EQ(storedOrdering(p.part), p.ordering);
    }
    EXPECT_TRUE(WarningLog::lines().filter("commitData").isEmpty()) << WarningLog::lines().join('\n').toStdString();
}

TEST_F(InstrumentationEntryTest, OneClickOnPostWhileThePartsListIsOpenPostsTheTypedPart)
{
    dbw::DBLookupComboBox* cell = insertPart();
    ASSERT_NE(cell, nullptr);
    typeOnKeyboard(cell, "Percussion");
    ASSERT_TRUE(cell->completer()->popup()->isVisible());
    // Through the window, as the platform delivers a click while a pop-up is open.
    QWidget* post = nav()->button(dbw::NavButton::Post);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, post->mapTo(form.get(), post->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Browse);
    EXPECT_EQ(storedOrdering("Percussion"), "110");
}

TEST_F(InstrumentationEntryTest, APartRowWithoutAPartNameIsRefusedOnEveryPathThatSavesItAndCancelDropsIt)
{
    const QString refusal = "This part row has no part name. Choose the part under \"Detailed Instrumentation\", "
                            "or press Cancel to drop the row.";
    const auto typeCopies = [this] {
        grid()->setCurrentIndex(grid()->model()->index(grid()->currentRow(), grid()->columnOf("NumOfCopies")));
        QApplication::processEvents();
        typeOnKeyboard(grid()->cellEditor(), "2");
    };
    struct Path {
        const char* how;
        std::function<void()> save;
    };
    const QList<Path> paths{
        {"Post at once", [this] { press(dbw::NavButton::Post); }},
        {"copies typed, then Post", [&] {
             typeCopies();
             press(dbw::NavButton::Post);
         }},
        {"copies typed, then another Insert", [&] {
             typeCopies();
             press(dbw::NavButton::Insert);
         }},
        {"copies typed, then the next title", [&] {
             typeCopies();
             form->dbNavSheetMusicMain2->press(form->dbNavSheetMusicMain2->button(dbw::NavButton::Next));
         }},
    };
    const auto partsOfTitle = [this] {
        db::Table t;
        t.setDatabase(dm->dbTamblorMain);
        t.setTableName("SheetMusicDetail");
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            n += t.fieldByName("ReferenceNum").asInteger() == Reference;
        return n;
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.how);
        ASSERT_NE(insertPart(), nullptr);
        script.clear();
        p.save();
        EXPECT_EQ(script.messages(), QStringList{refusal});
        EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Insert);
        EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger(), Reference);
        press(dbw::NavButton::Cancel);
        EXPECT_EQ(dm->tbSheetMusicDetail->state(), db::DataSetState::Browse);
        EXPECT_EQ(partsOfTitle(), 0);
    }
}

// A window manager cuts a caption its title bar has no room for ("Instrumenta... Quick Entry").
TEST_F(InstrumentationEntryTest, QuickEntryIsWideEnoughForItsWholeCaption)
{
    TfrmPartsQuickEntry quickEntry;
    quickEntry.show();
    QApplication::processEvents();
    EXPECT_GE(quickEntry.width(), platform::captionRoom("Instrumentation Quick Entry"));
}
