// links: reports setup Qt6::Widgets
//
// The master list export's query (Tools > Export > Master List) over a library of
// TAMBLOR_BENCH_TITLES titles (default 100,000) with ten parts each, four of them
// with copies missing: the parts result rebuilt, then the one statement that
// lists every title with its MissingParts. Beside it, in the same run, the same
// statement as the engine hands it to SQLite, alone in the sqlite3 shell over
// plain (unencrypted) copies of the same two tables with the same indexes,
// materialised into a temporary table as the engine does, the shell timed from
// its start to its exit. Targets (printed, not asserted): 100,000 titles in
// under 3 s, the statement within 3 times the shell.
// Run: TAMBLOR_BENCH_TITLES=1000000 build/bench/masterlist_bench

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "data/LibrarySchema.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Query.h"
#include "dbengine/Session.h"
#include "dbengine/SqlDialect.h"
#include "dbengine/Table.h"
#include "dbengine/TextFile.h"
#include "platform/Folders.h"
#include "reports/MasterListExport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace {

constexpr const char* TablePassword = "benchkey";
constexpr int PartsPerTitle = 10;

struct Library {
    QTemporaryDir dir;
    int titles = bench::titleCount();
    std::unique_ptr<TdmTamblorMain> dm;

    Library()
    {
        bench::createProgramFolder(dir, TablePassword);
        dm = std::make_unique<TdmTamblorMain>();
        bench::PlainDatabase plainTables(dir.filePath("plain"));   // copies for the shell
        db::Database* plain = plainTables.database.get();
        const QString titlesFile = dir.filePath("titles.txt"), partsFile = dir.filePath("parts.txt");
        bench::writeTitlesFile(titlesFile, titles);
        writeParts(partsFile);
        for (const auto& [table, file] : {std::pair{QStringLiteral("SheetMusicMain"), titlesFile},
                                          std::pair{QStringLiteral("SheetMusicDetail"), partsFile}}) {
            db::TableDef def = schema::libraryTable(table);
            def.encrypted = false;
            plain->createTable(def);
            db::Table copy;
            copy.setDatabase(plain);
            copy.setTableName(table);
            copy.importText(file, db::TextFormat());
            copy.close();
        }
        dm->tbSheetMusicMain->importText(titlesFile, db::TextFormat());
        dm->tbSheetMusicDetail->importText(partsFile, db::TextFormat());
        dm->tbSheetMusicMain->close();
        dm->tbSheetMusicDetail->close();
        plain->disconnect();
    }

    // Ten parts a title; the first, fourth, seventh and tenth miss copies.
    void writeParts(const QString& file) const
    {
        const QList<db::FieldDef> fields = schema::libraryFields("SheetMusicDetail");
        db::TextWriter out(file, db::TextFormat());
        for (int i = 1; i <= titles; ++i)
            for (int p = 0; p < PartsPerTitle; ++p) {
                QVariantList v;
                for (const db::FieldDef& f : fields) {
                    const QString n = f.name;
                    v << (n == "ReferenceNum"         ? QVariant(i)
                          : n == "Part"               ? QVariant(bench::Parts[p])
                          : n == "Publisher"          ? QVariant("Boosey")
                          : n == "NumOfCopies"        ? QVariant(4)
                          : n == "NumOfCopiesMissing" ? QVariant(p % 3 == 0 ? 1 : 0)
                          : n == "SectionOrdering"    ? QVariant(p * 10)
                                                      : QVariant());
                }
                out.writeRow(fields, v);
            }
        out.finish();
    }

    static Library& get()
    {
        static Library lib;
        return lib;
    }
};

// The export statement as the engine hands it to SQLite.
QString sqliteStatement()
{
    return db::translateSql(masterListStatement().join('\n')).sqlite;
}

// The same statement in the sqlite3 shell over the plain tables; nanoseconds, or
// -1 on failure.
qint64 shellRun(Library& lib)
{
    const QString plain = lib.dir.filePath("plain");
    const QByteArray script = QString("ATTACH '%1/SheetMusicMain.dat' AS SheetMusicMain;\n"
                                      "ATTACH '%1/SheetMusicDetail.dat' AS SheetMusicDetail;\n"
                                      "CREATE TEMP TABLE result AS %2;\n"
                                      "SELECT count(*) FROM result;\n")
                                  .arg(plain, sqliteStatement())
                                  .toUtf8();
    const bench::ShellRun shell = bench::runShell(":memory:", script);
    if (!shell.ok || shell.out.trimmed().toInt() != lib.titles) {
        std::cerr << "sqlite3 shell: " << shell.errors.constData() << std::endl;
        return -1;
    }
    return shell.ns;
}

void BM_MasterListExportQuery(benchmark::State& state)
{
    Library& lib = Library::get();
    db::Query& titles = *lib.dm->qrySheetMusicMain;
    qint64 shellTotal = 0, queryTotal = 0, statementTotal = 0;
    for (auto _ : state) {
        const qint64 shellNs = shellRun(lib);
        if (shellNs < 0) {
            state.SkipWithError("the sqlite3 shell failed (is it installed?)");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        qint64 wholeNs = 0;
        {
            MasterListQuery list(*lib.dm);
            wholeNs = timer.nsecsElapsed();
            if (list.titleCount() != lib.titles) {
                state.SkipWithError("the export query lost titles");
                break;
            }
        }
        queryTotal += wholeNs;
        // The statement alone, as the query runs it after the parts result.
        titles.setSql(masterListStatement());
        timer.restart();
        titles.execute();
        statementTotal += timer.nsecsElapsed();
        titles.close();
        titles.unprepare();
        state.SetIterationTime(double(wholeNs) / 1e9);
        shellTotal += shellNs;
    }
    if (shellTotal == 0)
        return;
    const double runs = double(state.iterations());
    state.counters["titles"] = lib.titles;
    state.counters["export_query_ms"] = double(queryTotal) / runs / 1e6;
    state.counters["statement_ms"] = double(statementTotal) / runs / 1e6;
    state.counters["shell_ms"] = double(shellTotal) / runs / 1e6;
    state.counters["ratio"] = double(statementTotal) / double(shellTotal);
    std::cerr << "export query " << double(queryTotal) / runs / 1e6 << " ms (target under 3 s at 100,000 titles); "
              << "statement / sqlite3 shell = " << double(statementTotal) / double(shellTotal)
              << " (target at most 3)" << std::endl;
}
BENCHMARK(BM_MasterListExportQuery)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
