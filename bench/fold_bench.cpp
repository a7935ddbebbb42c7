// links: dbengine
//
// Case folding for all of Unicode beside SQLite's own ASCII folding, on the same
// 1,000,000 names (one in eight accented): building a case-insensitive index
// (the NOCASE collation) and a full scan comparing folded text (the ignore-case
// filter's casefold() beside SQLite's lower()).
#include "dbengine/TextFold.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 1000000;

sqlite3* openNames(bool unicode)
{
    sqlite3* conn = nullptr;
    sqlite3_open(":memory:", &conn);
    if (unicode)
        db::registerTextFunctions(conn);
    sqlite3_exec(conn,
                 "CREATE TABLE Names (Name TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                 " INSERT INTO Names SELECT CASE WHEN i % 8 = 0 THEN 'Éd' ELSE 'Ed' END || 'ouard Composer '"
                 " || ((i * 7919) % 1000000) FROM n",
                 nullptr, nullptr, nullptr);
    return conn;
}

void buildIndex(benchmark::State& state, bool unicode)
{
    sqlite3* conn = openNames(unicode);
    for (auto _ : state) {
        sqlite3_exec(conn, "CREATE INDEX ByName ON Names (Name COLLATE NOCASE)", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(conn, "DROP INDEX ByName", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(conn);
    state.SetItemsProcessed(state.iterations() * Rows);
}

void scanFolded(benchmark::State& state, bool unicode)
{
    sqlite3* conn = openNames(unicode);
    const char* sql = unicode ? "SELECT count(*) FROM Names WHERE casefold(Name) = casefold('ÉDOUARD COMPOSER 17')"
                              : "SELECT count(*) FROM Names WHERE lower(Name) = lower('EDOUARD COMPOSER 17')";
    for (auto _ : state)
        sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_IndexSqliteNoCase(benchmark::State& state) { buildIndex(state, false); }
void BM_IndexUnicodeNoCase(benchmark::State& state) { buildIndex(state, true); }
void BM_ScanSqliteLower(benchmark::State& state) { scanFolded(state, false); }
void BM_ScanUnicodeCaseFold(benchmark::State& state) { scanFolded(state, true); }

BENCHMARK(BM_IndexSqliteNoCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexUnicodeNoCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanSqliteLower)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanUnicodeCaseFold)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
