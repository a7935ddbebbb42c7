// links: dbwidgets dbengine platform Qt6::Widgets
//
// A grid over 1,000,000 parts (ReferenceNum, Part: the parts' order; environment
// TAMBLOR_BENCH_ROWS for another count). Opening it
// costs one count; a jump reads only the rows it shows, by key from the nearest
// row whose position is known (the first, the last, the cursor, a window read
// before), so a jump to the last row costs about what a jump to the first does.
// Target (printed, not asserted): jump to the last row within 2x of the first.
#include "BenchSupport.h"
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

// TAMBLOR_BENCH_ROWS parts, 1,000,000 unless set.
const int Rows = [] {
    const int n = qEnvironmentVariableIntValue("TAMBLOR_BENCH_ROWS");
    return n > 0 ? n : 1000000;
}();
constexpr int PartsPerTitle = 8;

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
        def.name = "Parts";
        def.encrypted = false;
        def.fields = {{"ReferenceNum", db::FieldType::Integer},
                      {"Part", db::FieldType::String, 50},
                      {"NumOfCopies", db::FieldType::Integer}};
        def.indexes = {{{}, {"ReferenceNum", "Part"}, true}};
        database->createTable(def);
        for (const char* part : {"Flute", "Oboe", "Clarinet in Bb", "Bassoon", "Horn in F", "Trumpet in Bb",
                                 "Trombone", "Violin I"})
            database->execSql(QString("INSERT INTO Parts (ReferenceNum, Part, NumOfCopies) VALUES (1, '%1', 2)").arg(part));
        for (int n = PartsPerTitle; n < Rows; n *= 2)
            database->execSql("INSERT INTO Parts (ReferenceNum, Part, NumOfCopies)"
                              " SELECT ReferenceNum + (SELECT MAX(ReferenceNum) FROM Parts), Part, NumOfCopies FROM Parts");
        database->execSql(QString("DELETE FROM Parts WHERE ReferenceNum > %1").arg(Rows / PartsPerTitle));
    }

    std::unique_ptr<db::Table> open() const
    {
        auto t = std::make_unique<db::Table>();
        t->setDatabase(database.get());
        t->setTableName("Parts");
        t->open();
        return t;
    }
};

Library& library()
{
    static Library lib;
    return lib;
}

// The parts open in a shown grid, as a window has them.
struct GridWindow {
    std::unique_ptr<db::Table> parts = library().open();
    db::DataSource source{parts.get(), false};
    dbw::DBGrid grid;

    GridWindow()
    {
        grid.resize(800, 600);
        grid.setDataSource(&source);
        grid.show();
        grid.viewport()->grab();
    }
    ~GridWindow() { grid.setDataSource(nullptr); }

    void jump(int n)
    {
        parts->setRecNo(n);
        grid.viewport()->grab();
    }
};

void OpenGridOver1MParts(benchmark::State& state)
{
    library();
    for (auto _ : state) {
        GridWindow w;
        benchmark::DoNotOptimize(w.grid.gridModel()->rowsRead());
    }
}
BENCHMARK(OpenGridOver1MParts)->Unit(benchmark::kMillisecond);

void JumpThroughGridOver1MParts(benchmark::State& state)
{
    GridWindow w;
    int n = 1;
    for (auto _ : state) {
        n = int((qint64(n) * 7919) % Rows) + 1;
        w.jump(n);
    }
    state.counters["rowsRead"] = double(w.grid.gridModel()->rowsRead());
}
BENCHMARK(JumpThroughGridOver1MParts)->Unit(benchmark::kMillisecond);

// From the middle to row n (1 or 1,000,000) and back: only the jump to n is timed.
void JumpFromTheMiddle(benchmark::State& state, int n)
{
    GridWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.jump(Rows / 2);
        state.ResumeTiming();
        w.jump(n);
    }
}
BENCHMARK_CAPTURE(JumpFromTheMiddle, ToTheFirstRow, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(JumpFromTheMiddle, ToTheLastRow, Rows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
