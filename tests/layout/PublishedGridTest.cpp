#include "dbengine/DataSource.h"
#include "dbengine/EngineFixture.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "layout/ControlAccess.h"
#include "layout/FormFixture.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCompleter>

namespace {

using dbw::DBGrid;
using dbw::GridColumn;

// The program's own data grid and data sets, as the resizing component sees them:
// only through their published properties.
class PublishedGridTest : public EngineTest {
protected:
    platform::ScopedScreenMetrics screen{{QSize(1448, 908), QSize(1448, 908), 96}};
    db::Table titles;
    std::unique_ptr<db::DataSource> source;

    void SetUp() override
    {
        EngineTest::SetUp();
        createTitles({{1, "Holst", "Mars"}, {2, "Elgar", "Nimrod"}});
        titles.setDatabase(database.get());
        titles.setTableName("Titles");
        titles.open();
        source = std::make_unique<db::DataSource>(&titles, false);
    }

    static DBGrid* gridOn(QWidget* form, db::DataSource* ds)
    {
        auto* grid = place(new DBGrid(form), "dbgrdTitles", {10, 100, 400, 200});
        grid->setFont(pixels(12));
        grid->setDataSource(ds);
        GridColumn composer, title;
        composer.field = "Composer";
        composer.width = 10;
        title.field = "Title";
        title.width = 12;
        grid->setColumns({composer, title});
        return grid;
    }

    static TElasticForm* componentOn(QWidget* form)
    {
        auto* c = new TElasticForm(form);
        for (const auto& [name, value] : {std::pair{"DesignScreenWidth", 1448}, {"DesignScreenHeight", 908},
                                          {"DesignFormWidth", 800}, {"DesignFormHeight", 600},
                                          {"DesignFormClientWidth", 792}, {"DesignFormClientHeight", 534}})
            c->setProperty(name, value);
        return c;
    }
};

TEST_F(PublishedGridTest, DataSetAndColumnsAreSeenThroughProperties)
{
    EXPECT_EQ(layout::objectProperty(source.get(), "DataSet"), &titles);
    EXPECT_TRUE(layout::boolProperty(&titles, "Active"));
    titles.close();
    EXPECT_FALSE(layout::boolProperty(&titles, "Active"));
    titles.open();

    QWidget form;
    DBGrid* grid = gridOn(&form, source.get());
    const QList<QObject*> columns = layout::readProperty(grid, "Columns").value<QList<QObject*>>();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(layout::fontSizeOf(columns[1], "Font"), 12);   // the grid's until set
    layout::setFontSizeOf(columns[1], "Font", 10);
    EXPECT_EQ(grid->columnFont(1).pixelSize(), 10);
    EXPECT_EQ(grid->columnFont(0).pixelSize(), 12);
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::FontRole).value<QFont>().pixelSize(), 10);
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::FontRole).isValid());
}

TEST_F(PublishedGridTest, ColumnsScaleOnlyOverOpenDataAndKeepTheirOwnFonts)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "data open" : "data closed");
        open ? titles.open() : titles.close();
        FixtureForm form;
        form.setFont(pixels(12));
        form.resize(792, 534);
        DBGrid* grid = gridOn(&form, source.get());
        layout::setFontSizeOf(grid->columnObjects()[1], "Font", 10);
        const QList<int> designed = {grid->columnWidth(0), grid->columnWidth(1)};
        TElasticForm* c = componentOn(&form);
        c->ResizeControls();
        form.resize(1188, 801);
        c->ResizeControls();
        ASSERT_EQ(grid->geometry(), QRect(15, 150, 600, 300));
        for (int i = 0; i < 2; ++i) {
            if (open)
                EXPECT_GT(grid->columnWidth(i), designed[i] * 1.4) << i;
            else
                EXPECT_EQ(grid->columnWidth(i), designed[i]) << i;
        }
        if (open) {
            EXPECT_EQ(grid->font().pixelSize(), 18);
            EXPECT_EQ(grid->columnFont(1).pixelSize(), 15);
        }
    }
}

// What a maximised window shows of its grid: the fonts, the fonts its cells are
// painted in, and its row heights.
struct GridShown {
    int font = 0;
    QList<int> cellFonts;
    int rowHeight = 0;
    int titleRow = 0;
    bool operator==(const GridShown&) const = default;
};

void PrintTo(const GridShown& g, std::ostream* os)
{
    *os << "font " << g.font << ", cells";
    for (int f : g.cellFonts) *os << ' ' << f;
    *os << ", rows " << g.rowHeight << ", title row " << g.titleRow;
}

GridShown shownBy(DBGrid* grid)
{
    GridShown g;
    g.font = grid->font().pixelSize();
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        const QVariant own = grid->model()->index(0, i).data(Qt::FontRole);
        g.cellFonts << (own.isValid() ? own.value<QFont>() : grid->font()).pixelSize();
    }
    g.rowHeight = grid->defaultRowHeight();
    g.titleRow = grid->titleRowHeight();
    return g;
}

// Under a window manager the window is placed after the first pass has run at the
// size the window was built at; without one (and offscreen) the placement comes
// first. Either way a maximised window paints its cells in the grid's scaled font.
TEST_F(PublishedGridTest, CellsFollowTheGridWhateverSizeTheFirstPassFinds)
{
    platform::ScopedScreenMetrics large{{QSize(1920, 1050), QSize(1920, 1080), 96}};
    QList<GridShown> maximised;
    for (const QSize firstPass : {QSize(792, 534), QSize(1053, 617), QSize(1920, 1050)}) {
        SCOPED_TRACE(QString("first pass at %1x%2").arg(firstPass.width()).arg(firstPass.height()).toStdString());
        FixtureForm form;
        form.setFont(pixels(12));
        form.resize(firstPass);
        DBGrid* grid = gridOn(&form, source.get());
        TElasticForm* c = componentOn(&form);
        c->ResizeControls();
        form.resize(1920, 1050);
        c->ResizeControls();
        const GridShown shown = shownBy(grid);
        EXPECT_GT(shown.font, 18);
        EXPECT_EQ(shown.cellFonts, QList<int>(2, shown.font));
        maximised << shown;
    }
    EXPECT_EQ(maximised[1], maximised[0]);
    EXPECT_EQ(maximised[2], maximised[0]);
}

// Maximised on a larger screen than the design one, the rows grow as the text in
// them does; on the design screen they are what the window was designed with.
TEST_F(PublishedGridTest, RowsFollowTheScreenAsTheirTextDoes)
{
    QList<GridShown> maximised;
    for (const QSize screenSize : {QSize(1448, 908), QSize(1920, 1050)}) {
        SCOPED_TRACE(QString("screen %1x%2").arg(screenSize.width()).arg(screenSize.height()).toStdString());
        platform::ScopedScreenMetrics screen{{screenSize, screenSize, 96}};
        FixtureForm form;
        form.setFont(pixels(12));
        form.resize(792, 534);
        DBGrid* grid = gridOn(&form, source.get());
        const int designedRow = grid->defaultRowHeight();
        TElasticForm* c = componentOn(&form);
        c->ResizeControls();
        if (screenSize == QSize(1448, 908)) EXPECT_EQ(grid->defaultRowHeight(), designedRow);
        form.resize(screenSize);
        c->ResizeControls();
        maximised << shownBy(grid);
    }
    const double fontRatio = double(maximised[1].font) / maximised[0].font;
    ASSERT_GT(fontRatio, 1.05);
    EXPECT_NEAR(double(maximised[1].rowHeight) / maximised[0].rowHeight, fontRatio, 0.05);
    EXPECT_NEAR(double(maximised[1].titleRow) / maximised[0].titleRow, fontRatio, 0.1);
}

// The current row's cell editor stays open while the window is maximised and
// restored: it shows its text in its column's font at each size, never in the
// font of the size before.
TEST_F(PublishedGridTest, TheOpenCellEditorFollowsItsColumnsFontThroughMaximiseAndRestore)
{
    FixtureForm form;
    form.setFont(pixels(12));
    form.resize(792, 534);
    DBGrid* grid = gridOn(&form, source.get());
    TElasticForm* c = componentOn(&form);
    c->ResizeControls();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->edit(grid->currentIndex());
    QWidget* editor = grid->cellEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->font().pixelSize(), 12);
    for (const auto& [size, font] : {std::pair{QSize(1188, 801), 18}, {QSize(792, 534), 12}}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        form.resize(size);
        c->ResizeControls();
        ASSERT_EQ(grid->cellEditor(), editor);
        ASSERT_EQ(grid->columnFont(1).pixelSize(), font);
        EXPECT_EQ(editor->font().pixelSize(), font);
    }
}

// A pick list's matches open in a list of their own, a window apart from the form:
// it shows them at the size the pick list's text has at each size of the window.
TEST_F(PublishedGridTest, APickListsMatchesShowInItsScaledFont)
{
    FixtureForm form;
    form.setFont(pixels(12));
    form.resize(792, 534);
    auto* pick = place(new dbw::DBLookupComboBox(&form), "dblkcbComposer", {10, 20, 200, 22});
    pick->setLookupSource(source.get(), "Composer");
    TElasticForm* c = componentOn(&form);
    QList<int> shown;
    for (const QSize size : {QSize(792, 534), QSize(1188, 801), QSize(792, 534)}) {
        form.resize(size);
        c->ResizeControls();
        EXPECT_EQ(pick->completer()->popup()->font().pixelSize(), pick->font().pixelSize());
        shown << pick->completer()->popup()->font().pixelSize();
    }
    EXPECT_EQ(shown, QList<int>({12, 18, 12}));
}

} // namespace
