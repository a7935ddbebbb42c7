// links: dbwidgets dbengine platform Qt6::Widgets
//
// A grid over 100,000 titles: opening it and jumping through it must not depend
// on the table's size, since the grid reads only the windows it shows.
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBGridModel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Rows = 100000;

struct Library {
    QTemporaryDir dir;
    db::Session session{"BenchSession"};
    std::unique_ptr<db::Database> database;

    Library()
    {
        session.open();
        database = std::make_unique<db::Database>(session, "dbnBench");
        database->setDirectory(dir.path());
        database->connect();
        db::TableDef def;
        def.name = "Titles";
        def.encrypted = false;
        def.fields = {{"ReferenceNum", db::FieldType::Integer},
                      {"Composer", db::FieldType::String, 30},
                      {"Title", db::FieldType::String, 55}};
        def.indexes = {{{}, {"ReferenceNum"}, true}};
        database->createTable(def);
        database->execSql("INSERT INTO Titles (ReferenceNum, Composer, Title) SELECT 1, 'Composer', 'Title'");
        for (int n = 1; n < Rows; n *= 2)
            database->execSql("INSERT INTO Titles (ReferenceNum, Composer, Title)"
                              " SELECT ReferenceNum + (SELECT MAX(ReferenceNum) FROM Titles), Composer, Title FROM Titles");
        database->execSql(QString("DELETE FROM Titles WHERE ReferenceNum > %1").arg(Rows));
    }

    std::unique_ptr<db::Table> open() const
    {
        auto t = std::make_unique<db::Table>();
        t->setDatabase(database.get());
        t->setTableName("Titles");
        t->open();
        return t;
    }
};

Library& library()
{
    static Library lib;
    return lib;
}

// The titles open in a shown grid, as a window has them.
struct GridWindow {
    std::unique_ptr<db::Table> titles = library().open();
    db::DataSource source{titles.get(), false};
    dbw::DBGrid grid;

    GridWindow()
    {
        grid.resize(800, 600);
        grid.setDataSource(&source);
        grid.show();
        grid.viewport()->grab();
    }
    ~GridWindow() { grid.setDataSource(nullptr); }
};

void OpenGridOver100kTitles(benchmark::State& state)
{
    library();
    for (auto _ : state) {
        GridWindow w;
        benchmark::DoNotOptimize(w.grid.gridModel()->rowsRead());
    }
}
BENCHMARK(OpenGridOver100kTitles)->Unit(benchmark::kMillisecond);

void JumpThroughGridOver100kTitles(benchmark::State& state)
{
    GridWindow w;
    int n = 1;
    for (auto _ : state) {
        n = (n * 7919) % Rows + 1;
        w.titles->setRecNo(n);
        w.grid.viewport()->grab();
    }
    state.counters["rowsRead"] = double(w.grid.gridModel()->rowsRead());
}
BENCHMARK(JumpThroughGridOver100kTitles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
