#include "WidgetFixture.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBGridModel.h"
#include "dbwidgets/DateEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using dbw::DBGrid;
using dbw::GridColumn;

namespace {

GridColumn col(const QString& field, const QString& title, int width)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

class DBGridTest : public WidgetTest {
protected:
    // A window with the grid and one other control to take the focus.
    QWidget window;
    DBGrid* grid = new DBGrid(&window);
    QLineEdit* other = new QLineEdit(&window);

    void SetUp() override
    {
        WidgetTest::SetUp();
        auto* box = new QVBoxLayout(&window);
        box->addWidget(grid);
        box->addWidget(other);
        window.resize(600, 400);
    }

    void bind(bool autoEdit)
    {
        dsTitles->setAutoEdit(autoEdit);
        grid->setDataSource(dsTitles.get());
        grid->setColumns({col("Composer", "Composer", 30), col("Title", "Title", 55), col("Rental", "Rental", 5),
                          col("DueDate", "Due", 10)});
        showAndFocus(window, grid);
    }

    void clickCell(int row, int column)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Types into the current cell's always-shown editor.
    void typeInCell(const QString& text)
    {
        QWidget* editor = grid->cellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
    }
};

} // namespace

TEST_F(DBGridTest, ColumnsComeFromFieldTitleAndWidthInCharacters)
{
    createTitleList({{1, "Bach", "Air"}});
    bind(false);
    ASSERT_EQ(grid->model()->columnCount(), 4);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(grid->columnWidths().at(1), grid->charsToPixels(55));
    EXPECT_EQ(grid->property("DataSource").value<db::DataSource*>(), dsTitles.get());

    grid->setColumnWidths({40, 41});
    grid->setDefaultRowHeight(30);
    titles->refresh();   // re-reading the rows keeps the sizes the form gave
    EXPECT_EQ(grid->columnWidths().mid(0, 2), QList<int>({40, 41}));
    EXPECT_EQ(grid->defaultRowHeight(), 30);

    grid->setColumns({});   // no columns given: one per field, titled by the field
    EXPECT_EQ(grid->model()->columnCount(), titles->fieldCount());
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "ReferenceNum");
}

TEST_F(DBGridTest, CurrentRowIsTheCursorBothWays)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}, {3, "Mozart", "Requiem"}});
    bind(false);
    titles->setRecNo(3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->indicator(2), ">");

    clickCell(1, 1);
    EXPECT_EQ(current("Composer"), "Brahms");
    QTest::keyClick(grid->cellEditor(), Qt::Key_Down);
    EXPECT_EQ(current("Composer"), "Mozart");
    QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(DBGridTest, SavedChangeThatMovesTheRowShowsTheNewOrder)
{
    // More rows than one window, so that the row leaves the window it was read in.
    QList<TitleRow> rows;
    for (int i = 0; i < 70; ++i)
        rows << TitleRow{i + 1, QString("C%1").arg(i, 2, 10, QChar('0')), "T"};
    createTitleList(rows);
    bind(false);
    grid->viewport()->grab();
    titles->edit();
    titles->fieldByName("Composer").setValue("Z");
    grid->viewport()->grab();   // painted while edited: the rows around it are cached
    titles->post();
    EXPECT_EQ(grid->value(0, "Composer").toString(), "C01");
    EXPECT_EQ(grid->value(69, "Composer").toString(), "Z");
    EXPECT_EQ(grid->currentRow(), 69);
}

TEST_F(DBGridTest, ARowSavedOutsideTheFilterLeavesAndTheHighlightFollowsTheCursor)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}, {3, "Chopin", "Nocturne"}, {4, "Dvorak", "Largo"}});
    titles->setFilter("DueDate = NULL");
    titles->setFiltered(true);
    bind(false);
    auto dueNow = [&] {
        titles->edit();
        titles->fieldByName("DueDate").setValue(QDate(2020, 1, 1));
        titles->post();
    };
    auto highlighted = [&] {
        const int row = grid->currentIndex().row();
        return QString("%1/%2 %3").arg(row).arg(grid->model()->rowCount()).arg(grid->value(row, "Composer").toString());
    };

    titles->setRecNo(2);
    dueNow();
    EXPECT_EQ(current("Composer"), "Chopin");
    EXPECT_EQ(highlighted(), "1/3 Chopin");
    EXPECT_EQ(grid->indicator(1), ">");
    titles->last();
    dueNow();
    EXPECT_EQ(current("Composer"), "Chopin");
    EXPECT_EQ(highlighted(), "1/2 Chopin");

    // Clicking another row saves the edited one, which leaves: the click still lands.
    titles->first();
    titles->edit();
    titles->fieldByName("DueDate").setValue(QDate(2020, 1, 1));
    clickCell(1, 1);
    EXPECT_EQ(current("Composer"), "Chopin");
    EXPECT_EQ(highlighted(), "0/1 Chopin");
}

TEST_F(DBGridTest, ClickingAnotherRowLandsOnItWhenTheSavedRowMovesInTheOrder)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}, {3, "Chopin", "Nocturne"}, {4, "Dvorak", "Largo"}},
                    true);
    bind(true);
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
    typeInCell("Zelenka");   // entering a cell selects its text: typing replaces it
    ASSERT_EQ(grid->value(0, "Composer").toString(), "Zelenka");
    clickCell(2, 1);         // saving Bach as Zelenka moves that row to the end
    EXPECT_EQ(current("Composer"), "Chopin");
    EXPECT_EQ(grid->value(grid->currentRow(), "Composer").toString(), "Chopin");
    EXPECT_EQ(grid->value(3, "Composer").toString(), "Zelenka");
}

// Another workstation adds a row before the last one listed. A click on the last row
// listed reads the rows again: the grid lists every row, the cursor on the row clicked,
// and a change typed there is stored on it.
TEST_F(DBGridTest, RowsAnotherWorkstationAddedAreListedAtTheNextMove)
{
    createTitleList({{1, "Bach", "Mass"}, {2, "Mozart", "Requiem"}}, true);
    bind(true);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    db::Database other(session, "dbnOther");
    other.setDirectory(path());
    other.connect();
    other.execSql("INSERT INTO Titles (ReferenceNum, Composer, Title) VALUES (3, 'Elgar', 'Nimrod')");
    other.disconnect();

    clickCell(1, 1);
    EXPECT_EQ(titles->fieldByName("Composer").asString(), "Mozart");
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 2);   // highlighted where the cursor is
    EXPECT_EQ(grid->value(2, "Composer").toString(), "Mozart");
    QTest::keyClick(grid->cellEditor(), Qt::Key_End);   // entering a cell selects its text
    typeInCell(" in D");
    EXPECT_EQ(current("Title"), "Requiem in D");
    titles->post();
    EXPECT_EQ(grid->value(2, "Title").toString(), "Requiem in D");
    EXPECT_EQ(grid->value(1, "Title").toString(), "Nimrod");
}

TEST_F(DBGridTest, TypingEditsABrowsingRowOnlyWithAutoEdit)
{
    createTitleList({{1, "Bach", "Air"}});
    bind(false);
    clickCell(0, 1);
    typeInCell("X");
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(current("Title"), "Air");

    dsTitles->setAutoEdit(true);
    QTest::keyClick(grid->cellEditor(), Qt::Key_End);   // entering a cell selects its text
    typeInCell(" on G");
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    EXPECT_EQ(grid->indicator(0), "I");
    EXPECT_EQ(current("Title"), "Air on G");
    titles->post();
    EXPECT_EQ(titles->fieldByName("Title").asString(), "Air on G");
}

TEST_F(DBGridTest, UnchangedInsertIsDroppedWhenTheFocusLeavesAndAChangedOneIsPosted)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}}, true);
    bind(true);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Insert);
    ASSERT_EQ(titles->state(), db::DataSetState::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->indicator(grid->currentRow()), "*");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 2);

    grid->setFocus();
    QTest::keyClick(grid->cellEditor(), Qt::Key_Insert);
    const int row = grid->currentRow();
    titles->fieldByName("ReferenceNum").setValue(7);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    typeInCell("Chopin");
    EXPECT_EQ(grid->value(row, "Composer").toString(), "Chopin");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(titles->state(), db::DataSetState::Insert);   // changed: kept for the user to save
    grid->setFocus();
    QTest::keyClick(grid->cellEditor(), Qt::Key_Down);     // moving to another row saves it
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(titles->recordCount(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

TEST_F(DBGridTest, InsertedRowShowsAboveTheCursorAndAnAppendedOneAtTheEnd)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}, {3, "Mozart", "Requiem"}});
    bind(false);
    titles->setRecNo(2);
    struct Case {
        bool append;
        int newRow;
        int rowAfterCancel;
    };
    for (const Case c : {Case{false, 1, 1}, Case{true, 3, 2}}) {
        SCOPED_TRACE(c.append ? "append" : "insert");
        c.append ? titles->append() : titles->insert();
        EXPECT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->currentRow(), c.newRow);
        EXPECT_EQ(grid->currentIndex().row(), c.newRow);
        EXPECT_EQ(grid->indicator(c.newRow), "*");
        EXPECT_EQ(grid->value(c.newRow, "Composer").toString(), "");
        EXPECT_EQ(grid->value(2, "Composer").toString(), c.append ? "Mozart" : "Brahms");
        if (c.append)
            QTest::keyClick(grid->cellEditor(), Qt::Key_Escape);
        else
            titles->cancel();
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->currentRow(), c.rowAfterCancel);   // a reset of the rows never moves the cursor
        EXPECT_EQ(grid->value(grid->currentRow(), "Composer").toString(), current("Composer"));
        EXPECT_NE(grid->cellEditor(), nullptr);   // the editor stays shown
    }
}

// A row inserted from within the grid starts in its first column the user may edit,
// whichever column was current; Esc dropping it leaves the editor in that column.
TEST_F(DBGridTest, ANewRowStartsInItsFirstEditableColumn)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(false);
    GridColumn number = col("ReferenceNum", "#", 5);
    number.readOnly = true;
    grid->setColumns({number, col("Composer", "Composer", 30), col("Title", "Title", 55), col("DueDate", "Due", 10)});
    clickCell(1, 2);
    ASSERT_NE(grid->cellEditor(), nullptr);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Insert);
    ASSERT_EQ(titles->state(), db::DataSetState::Insert);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_TRUE(grid->cellEditor()->hasFocus());

    QTest::keyClick(grid->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_EQ(grid->currentIndex().row(), grid->currentRow());
}

TEST_F(DBGridTest, KeyboardDeleteAsksAndCanBeSwitchedOff)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(false);
    dialogs.answerMessage(platform::mbOK);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.lastMessage(), "Delete record?");
    EXPECT_EQ(titles->recordCount(), 1);

    grid->setKeyboardDelete(false);
    grid->setKeyboardInsert(false);
    dialogs.clear();
    QTest::keyClick(grid->cellEditor(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Insert);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(titles->recordCount(), 1);
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
}

TEST_F(DBGridTest, GroupLineAndCellStyleHookGiveValues)
{
    const QDate today = QDate::currentDate();
    createTitleList({{1, "Bach", "Air", today.addDays(-1)},
                  {2, "Bach", "Mass", today},
                  {3, "Brahms", "Lullaby", today.addDays(3)},
                  {4, "Mozart", "Requiem"}});
    bind(false);
    grid->setGroupField("Composer");
    QList<bool> ends;
    for (int r = 0; r < 4; ++r)
        ends << grid->isGroupEnd(r);
    EXPECT_EQ(ends, QList<bool>({false, true, true, true}));
    EXPECT_TRUE(grid->model()->index(1, 0).data(dbw::DBGridModel::GroupEndRole).toBool());

    QList<std::tuple<QString, int, bool>> calls;
    grid->onCellStyle = [&](const QString& field, int row, bool highlighted, const QVariant& value, dbw::CellStyle& s) {
        calls << std::make_tuple(field, row, highlighted);
        if (field == "Composer") {
            s.font.setBold(true);
            s.font.setItalic(true);
        }
        if (field == "DueDate" && value.toDate() < QDate::currentDate()) {
            s.font.setBold(true);
            s.foreground = Qt::red;
        }
    };
    const dbw::CellStyle composer = grid->cellStyle(2, 0);
    EXPECT_TRUE(composer.font.bold() && composer.font.italic());
    EXPECT_EQ(calls.last(), std::make_tuple(QString("Composer"), 2, false));
    EXPECT_FALSE(grid->cellStyle(2, 1).font.bold());

    const dbw::CellStyle overdue = grid->cellStyle(0, 3);
    EXPECT_TRUE(overdue.font.bold());
    EXPECT_EQ(overdue.foreground, QColor(Qt::red));
    EXPECT_EQ(std::get<2>(calls.last()), true);   // row 0 is the current row
    EXPECT_FALSE(grid->cellStyle(1, 3).font.bold());   // due today is not overdue
    EXPECT_EQ(grid->model()->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(DBGridTest, CheckBoxPressHookCanConsumeTheClick)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(true);
    QList<GridColumn> cols = grid->columns();
    bool consume = true;
    int presses = 0;
    cols[2].onMousePress = [&] {
        ++presses;
        return consume;
    };
    grid->setColumns(cols);

    clickCell(1, 2);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(current("Composer"), "Brahms");      // the press still moved the cursor
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(grid->model()->index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    consume = false;
    clickCell(1, 2);
    EXPECT_EQ(grid->model()->index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(titles->fieldByName("Rental").asBoolean());
}

// The box painted in a check column is as high as the text beside it: when a window
// scales the grid's font, its check boxes grow with the text, as its rows do.
TEST_F(DBGridTest, CheckBoxesGrowWithTheCellsFont)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(false);
    grid->setColumnWidths({60, 60, 80, 60});
    auto paintedBox = [&](int pixels) {
        QFont f("Arial");
        f.setPixelSize(pixels);
        grid->setFont(f);
        grid->setDefaultRowHeight(pixels * 3);
        const QImage shown = grid->viewport()->grab().toImage();
        // The cell of the row that is not current, less its grid lines: whatever
        // differs from its background is the box.
        const QRect cell = grid->visualRect(grid->model()->index(1, 2)).adjusted(1, 1, -2, -2);
        const QRgb background = shown.pixel(cell.topRight());
        QRect box;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shown.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect small = paintedBox(12), large = paintedBox(24);
    ASSERT_FALSE(small.isEmpty());
    EXPECT_GE(large.height(), small.height() * 17 / 10);
    EXPECT_EQ(large.height(), large.width());
    EXPECT_EQ(large.height(), grid->checkBoxSize(2));
}

TEST_F(DBGridTest, DoubleClickAndCornerButtonRunTheirHandlers)
{
    createTitleList({{1, "Bach", "Air"}});
    bind(false);
    int doubles = 0;
    int corners = 0;
    grid->onDoubleClick = [&] { ++doubles; };
    grid->onCornerClick = [&] { ++corners; };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
    QTest::mouseClick(grid->cornerButton(), Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(corners, 1);
}

TEST_F(DBGridTest, DetailGridFollowsTheMasterAndNewRowsTakeTheLinkValues)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    createParts({{1, "Flute"}, {1, "Oboe"}, {2, "Violin"}});
    auto parts = std::make_unique<db::Table>();
    parts->setDatabase(database.get());
    parts->setTableName("Parts");
    parts->setIndexName("BySection");
    parts->setMasterSource(dsTitles.get());
    parts->setMasterFields("ReferenceNum");
    parts->open();
    db::DataSource dsParts(parts.get(), true);
    grid->setDataSource(&dsParts);
    grid->setColumns({col("Part", "Part", 25), col("ReferenceNum", "Ref #", 5)});
    showAndFocus(window, grid);

    auto partsShown = [&] {
        QStringList r;
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            r << grid->value(i, "Part").toString();
        return r;
    };
    EXPECT_EQ(partsShown(), QStringList({"Flute", "Oboe"}));
    titles->next();
    EXPECT_EQ(partsShown(), QStringList({"Violin"}));

    QTest::keyClick(grid->cellEditor(), Qt::Key_Insert);
    ASSERT_EQ(parts->state(), db::DataSetState::Insert);
    EXPECT_EQ(grid->value(grid->currentRow(), "ReferenceNum").toInt(), 2);
    EXPECT_FALSE(parts->modified());   // link values are not a change
    typeInCell("Cello");
    parts->post();
    EXPECT_EQ(partsShown(), QStringList({"Cello", "Violin"}));
    titles->first();
    EXPECT_EQ(partsShown(), QStringList({"Flute", "Oboe"}));
    grid->setDataSource(nullptr);
}

class DBGridLargeTest : public DBGridTest {
protected:
    std::unique_ptr<db::Table> big;

    // A table of 100,000 rows numbered from 1.
    void SetUp() override
    {
        DBGridTest::SetUp();
        db::TableDef def;
        def.name = "Big";
        def.encrypted = false;
        def.fields = {{"ReferenceNum", db::FieldType::Integer}, {"Title", db::FieldType::String, 55}};
        def.indexes = {{{}, {"ReferenceNum"}, true}};
        database->createTable(def);
        database->execSql("INSERT INTO Big (ReferenceNum, Title) SELECT 1, 'Title 1'");
        // Doubling 17 times gives 131,072 rows; keep the first 100,000.
        for (int i = 0; i < 17; ++i)
            database->execSql("INSERT INTO Big (ReferenceNum, Title) SELECT ReferenceNum + (SELECT MAX(ReferenceNum) FROM Big),"
                              " 'Title' FROM Big");
        database->execSql("DELETE FROM Big WHERE ReferenceNum > 100000");
        big = openTable("Big");
    }
};

TEST_F(DBGridLargeTest, HundredThousandRowsOpenAndScrollWithoutReadingThemAll)
{
    db::DataSource dsBig(big.get(), false);

    grid->setDataSource(&dsBig);
    showAndFocus(window, grid);
    grid->viewport()->grab();
    EXPECT_EQ(grid->model()->rowCount(), 100000);
    EXPECT_LT(grid->gridModel()->rowsRead(), 200);

    big->last();
    grid->viewport()->grab();
    EXPECT_EQ(grid->currentIndex().row(), 99999);
    EXPECT_EQ(grid->value(99999, "ReferenceNum").toInt(), 100000);
    grid->scrollToTop();
    grid->viewport()->grab();
    EXPECT_LT(grid->gridModel()->rowsRead(), 500);
    grid->setDataSource(nullptr);
}

// Counting a large table costs more than reading its first page: the grid draws the
// rows it has read and counts only after that paint (or when rows past the ones read
// are asked for), then sets the scroll range from the count.
TEST_F(DBGridLargeTest, TheRowsAreCountedAfterTheFirstPaint)
{
    db::DataSource dsBig(big.get(), false);
    grid->setDataSource(&dsBig);
    EXPECT_LT(grid->model()->rowCount(), 100000);   // nothing counted yet
    window.show();
    grid->viewport()->repaint();
    EXPECT_FALSE(grid->gridModel()->countSettled());
    EXPECT_EQ(grid->value(0, "ReferenceNum").toInt(), 1);
    for (int turn = 0; turn < 10 && !grid->gridModel()->countSettled(); ++turn)
        QApplication::processEvents();   // the event loop goes on after the paint
    EXPECT_TRUE(grid->gridModel()->countSettled());
    EXPECT_EQ(grid->model()->rowCount(), 100000);
    const int shown = grid->verticalScrollBar()->pageStep();
    EXPECT_GE(grid->verticalScrollBar()->maximum(), 100000 - shown - 1);
    grid->setDataSource(nullptr);
}

// Before the count is taken, whatever needs the rows past those read takes it first.
TEST_F(DBGridLargeTest, RowsPastThoseReadAreCountedWhenNeeded)
{
    const std::vector<std::pair<const char*, std::function<void(DBGrid&)>>> cases = {
        {"cursor moved to the last row", [&](DBGrid&) { big->last(); }},
        {"row appended", [&](DBGrid&) { big->append(); }},
        {"value read past the rows read", [&](DBGrid& g) { EXPECT_EQ(g.value(99999, "ReferenceNum").toInt(), 100000); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        db::DataSource dsBig(big.get(), false);
        big->first();
        grid->setDataSource(&dsBig);
        ASSERT_FALSE(grid->gridModel()->countSettled());
        action(*grid);
        EXPECT_TRUE(grid->gridModel()->countSettled());
        const int extra = big->state() == db::DataSetState::Insert ? 1 : 0;
        EXPECT_EQ(grid->model()->rowCount(), 100000 + extra);
        EXPECT_EQ(grid->gridModel()->currentRow(), big->state() == db::DataSetState::Browse ? big->recNo() - 1 : 100000);
        big->cancel();
        grid->setDataSource(nullptr);
    }
}

// A table whose rows cannot be read while `broken`, as when its file is unreadable.
class FailingTable : public db::Table {
public:
    bool broken = false;

protected:
    QString relationName() const override { return broken ? QStringLiteral("\"NoSuchTable\"") : db::Table::relationName(); }
};

// A window of rows that cannot be read is reported once the paint is over, and read
// again afterwards: it is never kept as empty rows.
TEST_F(DBGridLargeTest, ARowWindowThatCannotBeReadIsReportedAndReadAgain)
{
    FailingTable failing;
    failing.setDatabase(database.get());
    failing.setTableName("Big");
    failing.open();
    db::DataSource source(&failing, false);
    grid->setDataSource(&source);
    showAndFocus(window, grid);
    grid->gridModel()->settleCount();

    failing.broken = true;
    QString failure;
    try {
        failing.readWindow(500, 1);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(failure.isEmpty());
    EXPECT_FALSE(grid->value(500, "ReferenceNum").isValid());
    EXPECT_FALSE(grid->value(501, "ReferenceNum").isValid());
    EXPECT_TRUE(dialogs.messages().isEmpty());   // not from inside a paint
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages(), QStringList{failure});
    // Still failing: tried again, told once.
    EXPECT_FALSE(grid->value(500, "ReferenceNum").isValid());
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages(), QStringList{failure});

    failing.broken = false;
    EXPECT_EQ(grid->value(500, "ReferenceNum").toInt(), 501);
    grid->setDataSource(nullptr);
}

TEST_F(DBGridTest, CellEnterAndExitEventsGetTheCellsOwnText)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}}, true);
    bind(true);
    QStringList events;
    QList<GridColumn> cols = grid->columns();
    cols[1].editorName = "dbedTitle";
    cols[1].onEnter = [&](const QString& text) { events << "enter " + text; };
    cols[1].onExit = [&](const QString& text) { events << "exit " + text; };
    grid->setColumns(cols);

    clickCell(0, 1);
    ASSERT_EQ(grid->cellEditor()->objectName(), "dbedTitle");
    QTest::keyClick(grid->cellEditor(), Qt::Key_End);
    typeInCell("s");
    clickCell(1, 0);   // another cell of another row: the exit still names the title cell
    EXPECT_EQ(events, QStringList({"enter Air", "exit Airs"}));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    titles->first();
    EXPECT_EQ(current("Title"), "Airs");   // leaving the row saved it

    // Closing the window takes the focus from the cell but is no exit from it: the
    // handler may belong to a window that is already half destroyed.
    clickCell(1, 1);
    window.close();
    EXPECT_EQ(events, QStringList({"enter Air", "exit Airs", "enter Lullaby"}));
}

// An exit handler's question runs an event loop, in which the rows may be read again
// and the cell's control put away and deleted; leaving the cell by Tab or Enter then
// goes on without it.
TEST_F(DBGridTest, ACellLeftWhileItsExitHandlerPutsItsControlAway)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(false);
    QList<GridColumn> cols = grid->columns();
    int exits = 0;
    cols[1].onExit = [&](const QString&) {
        ++exits;
        titles->close();
        titles->open();
        QEventLoop question;
        QTimer::singleShot(0, &question, &QEventLoop::quit);
        question.exec();
    };
    grid->setColumns(cols);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        clickCell(0, 1);
        ASSERT_NE(grid->cellEditor(), nullptr);
        QTest::keyClick(grid->cellEditor(), key);
        QApplication::processEvents();
    }
    EXPECT_GE(exits, 2);
    EXPECT_NE(grid->cellEditor(), nullptr);
}

TEST_F(DBGridTest, InCellEditorsFollowTheColumnKind)
{
    createTitleList({{1, "Bach", "Air"}}, true);
    dsTitles->setAutoEdit(true);
    grid->setDataSource(dsTitles.get());
    GridColumn year = col("CompositionYear", "CompositionYear", 4);
    year.mask = "#[#][#][#]";
    GridColumn grouping = col("Title", "Grouping", 25);
    grouping.editor = GridColumn::Editor::ComboBox;
    grouping.items = {"Strings", "Brass", "Winds"};
    grid->setColumns({year, grouping, col("DueDate", "Due", 10), col("Rental", "Rental", 5)});
    showAndFocus(window, grid);

    grid->setCurrentIndex(grid->model()->index(0, 0));
    typeInCell("19x995");
    EXPECT_EQ(current("CompositionYear"), "1999");

    grid->setCurrentIndex(grid->model()->index(0, 1));
    auto* combo = qobject_cast<QComboBox*>(grid->cellEditor());
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"Brass", "Strings", "Winds"}));
    combo->setEditText("Percussion");   // free text is taken as typed
    EXPECT_EQ(current("Title"), "Percussion");

    grid->setCurrentIndex(grid->model()->index(0, 2));
    auto* date = qobject_cast<dbw::DateEdit*>(grid->cellEditor());
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->isEmpty());
    date->setNullableDate(QDate(2026, 5, 4));
    EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate(2026, 5, 4));

    grid->setCurrentIndex(grid->model()->index(0, 3));
    EXPECT_EQ(grid->cellEditor(), nullptr);   // a check box cell toggles on a click, without an editor
}

// Opening a large table must not count its rows more than once: each reset of the
// grid's rows while the data set is open is one count.
TEST_F(DBGridTest, OpeningTheDataSetResetsTheRowsOnce)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    bind(false);
    titles->close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    QSignalSpy resets(grid->gridModel(), &QAbstractItemModel::modelReset);
    titles->open();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 2);

    // A change of the rows alone still reaches the grid.
    titles->append();
    titles->fieldByName("ReferenceNum").setValue(3);
    titles->fieldByName("Composer").setValue("Corelli");
    titles->post();
    titles->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

// A title wider than its column shows its beginning and an ellipsis; the column keeps its width.
TEST_F(DBGridTest, ANarrowColumnShowsTheBeginningOfItsTitle)
{
    createTitleList({{1, "Bach", "Air"}});
    dsTitles->setAutoEdit(false);
    grid->setDataSource(dsTitles.get());
    grid->setColumns({col("Composer", "Copies Missing", 4), col("Title", "Title", 30)});
    showAndFocus(window, grid);
    EXPECT_EQ(grid->columnWidths().at(0), grid->charsToPixels(4));
    const QString shown = grid->shownTitle(0);
    EXPECT_TRUE(shown.startsWith("C")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(grid->shownTitle(1), "Title");
}
