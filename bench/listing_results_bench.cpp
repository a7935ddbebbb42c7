// links: reports setup Qt6::Widgets
//
// The complete listing's result tables ("Both Owned and Rented") over a library
// of N titles (environment TAMBLOR_BENCH_TITLES, default 100000) with ten parts
// each: the program's result builder, from its statements to the two table files
// in the results folder, beside the sqlite3 shell building the same two tables
// with CREATE TABLE ... AS SELECT from plain copies of the same source tables
// (same layout, same indexes), the shell timed from start to exit.
// Target (printed, not asserted): the builder within 1.5x of the shell.
#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Sqlite.h"
#include "dbengine/Table.h"
#include "reports/ListingResults.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace {

constexpr const char* TablePassword = "benchkey";
const QStringList SourceTables{"SheetMusicMain", "SheetMusicRentalInfo", "SheetMusicDetail"};

// The builder's two statements as SQLite runs them.
const char* const ShellScript =
    "ATTACH 'titles.db' AS titles;\n"
    "CREATE TABLE titles.SheetMusicMainResult AS SELECT sheetmusicmain.*, SheetMusicRentalInfo.DueDate,"
    " SheetMusicRentalInfo.RentalDate, 'Complete Listing' AS RptTitle"
    " FROM sheetmusicmain LEFT OUTER JOIN SheetMusicRentalInfo"
    " ON sheetmusicmain.ReferenceNum = SheetMusicRentalInfo.ReferenceNum"
    " WHERE sheetmusicmain.ReturnedDate IS NULL ORDER BY sheetmusicmain.Composer, sheetmusicmain.Title;\n"
    "ATTACH 'parts.db' AS parts;\n"
    "CREATE TABLE parts.SheetMusicDetailResult AS SELECT * FROM SheetMusicDetail"
    " WHERE NOT (SectionOrdering IS NULL) ORDER BY ReferenceNum, Publisher, SectionOrdering;\n";

struct Library {
    QTemporaryDir dir;
    int titles = bench::titleCount();
    std::unique_ptr<TdmTamblorMain> dm;

    Library()
    {
        bench::createProgramFolder(dir, TablePassword, [this](db::Database& library) {
            writeRows();
            for (const auto& [table, file] : {std::pair{"SheetMusicMain", "titles.txt"},
                                              std::pair{"SheetMusicRentalInfo", "rentals.txt"},
                                              std::pair{"SheetMusicDetail", "parts.txt"}}) {
                db::Table t;
                t.setDatabase(&library);
                t.setTableName(table);
                t.importText(dir.filePath(file), db::TextFormat());
            }
            copyForTheShell(library);
        });
        dm = std::make_unique<TdmTamblorMain>();
    }

    void writeRows()
    {
        QFile tf(dir.filePath("titles.txt")), rf(dir.filePath("rentals.txt")), pf(dir.filePath("parts.txt"));
        tf.open(QIODevice::WriteOnly);
        rf.open(QIODevice::WriteOnly);
        pf.open(QIODevice::WriteOnly);
        QTextStream t(&tf), r(&rf), p(&pf);
        for (int i = 1; i <= titles; ++i) {
            const bool rental = i % 9 == 0;
            // Every field of the title layout, in order; one title in five has notes.
            t << i << ',' << bench::Composers[i % bench::Composers.size()] << ",Suite No. " << titles - i
              << ",Full orchestra,Classical," << 1700 + i % 300 << ",Arranger " << i % 40
              << ",,Concert,2024-01-15,admin,,Editor,,C-" << i << ",Orchestra," << (rental ? "True" : "False")
              << ",,,German," << (i % 5 ? QString() : QString("Some notes ").repeated(i % 17 + 1)) << ",\n";
            if (rental)
                r << i << ",1,2024-01-10,2024-06-30,Dealer,Street 1,Town,ST,12345,555-0100,dealer@example.org\n";
            for (int k = 0; k < bench::Parts.size(); ++k)
                p << i << ',' << bench::Parts[k] << ",Boosey," << 1 + k % 3 << ',' << (k == 4 ? 1 : 0) << ','
                  << k * 10 << '\n';
        }
    }

    // Plain copies of the source tables, with their indexes, in one file the shell opens.
    void copyForTheShell(db::Database& library)
    {
        sqlite3* conn = library.handle();
        db::Database::attachFile(conn, dir.filePath("shell.db"), "shellsrc", {}, true);
        for (const QString& table : SourceTables) {
            const QString schema = library.ensureAttached(table);
            db::sq::Stmt objects(conn, QString("SELECT type, sql FROM \"%1\".sqlite_master WHERE sql IS NOT NULL"
                                               " ORDER BY type = 'index'")
                                           .arg(schema));
            while (objects.step()) {
                QString sql = objects.raw(1).toString();
                if (objects.raw(0).toString() == "table") {
                    sql.replace(QRegularExpression("^CREATE TABLE \\S+"), "CREATE TABLE shellsrc." + table);
                } else {
                    sql.replace(QRegularExpression("^CREATE (UNIQUE )?INDEX (\\S+\\.)?\"?(\\w+)\"?"),
                                "CREATE \\1INDEX shellsrc." + table + "_\\3");
                }
                db::sq::exec(conn, sql);
            }
            db::sq::exec(conn, QString("INSERT INTO shellsrc.%1 SELECT * FROM \"%2\".\"%2\"").arg(table, schema));
        }
        db::sq::exec(conn, "DETACH DATABASE shellsrc");
    }

    static Library& get()
    {
        static Library lib;
        return lib;
    }
};

void BM_ListingResultTables(benchmark::State& state)
{
    Library& lib = Library::get();
    for (auto _ : state)
        BuildCompleteListingResults(*lib.dm, ListingSelection::OwnedAndRented, "Complete Listing");
    state.counters["titles"] = lib.titles;
}
BENCHMARK(BM_ListingResultTables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShellCreateTableAsSelect(benchmark::State& state)
{
    Library& lib = Library::get();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(lib.dir.filePath("titles.db"));
        QFile::remove(lib.dir.filePath("parts.db"));
        state.ResumeTiming();
        if (!bench::runShell("shell.db", ShellScript, lib.dir.path()).ok) {
            state.SkipWithError("the sqlite3 shell failed (is it installed?)");
            return;
        }
    }
}
BENCHMARK(BM_ShellCreateTableAsSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
