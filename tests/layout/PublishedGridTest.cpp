#include "dbengine/DataSource.h"
#include "dbengine/EngineFixture.h"
#include "dbwidgets/DBGrid.h"
#include "layout/ControlAccess.h"
#include "layout/FormFixture.h"

#include <QAbstractItemModel>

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

} // namespace
