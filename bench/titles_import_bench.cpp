// links: data setup platform Qt6::Widgets
//
// The catalogue's "List of Titles from Text File" as the user runs it:
// ImportTableFromText on the data module's title table of a library (encrypted
// with the library's key, four indexes), its file dialog and question answered
// by a script, its progress window shown offscreen. Beside it, in the same run
// and on the same file (TAMBLOR_BENCH_TITLES rows, default 100,000, already in
// the operating system's cache), the sqlite3 shell's .import into a plain
// table: an unencrypted file of the same columns and indexes, the same page
// cache, the shell timed from its start to its exit. Every field of the title
// layout is written, with quoted values, dates and Booleans as exports write
// them. Target (printed, not asserted): at most 2 times the shell.
// Run: build/bench/titles_import_bench

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "data/LibrarySchema.h"
#include "data/TableImport.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbengine/TextFile.h"
#include "platform/Folders.h"
#include "platform/ScriptedDialogs.h"
#include "setup/NewLibrary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace {

constexpr const char* TablePassword = "benchkey";

struct Library {
    QTemporaryDir dir;
    int titles = bench::titleCount();
    QString file;
    std::unique_ptr<TdmTamblorMain> dm;
    std::unique_ptr<bench::PlainDatabase> plainTables;   // unencrypted tables for the shell
    db::Database* plain = nullptr;

    Library()
    {
        bench::createProgramFolder(dir, TablePassword);
        dm = std::make_unique<TdmTamblorMain>();
        plainTables = std::make_unique<bench::PlainDatabase>(dir.filePath("plain"));
        plain = plainTables->database.get();
        writeFile();
    }

    void writeFile()
    {
        file = dir.filePath("SheetMusicMain.txt");
        bench::writeTitlesFile(file, titles);
    }

    static Library& get()
    {
        static Library lib;
        return lib;
    }
};

void warm(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    while (!f.read(1 << 20).isEmpty()) {
    }
}

// The shell's .import into a fresh plain copy of the title layout; nanoseconds, or -1 on failure.
qint64 shellImport(Library& lib, int run)
{
    const QString name = QString("Plain%1").arg(run);
    db::TableDef def = schema::libraryTable("SheetMusicMain");
    def.name = name;
    def.encrypted = false;
    lib.plain->createTable(def);
    const QString shellDb = lib.dir.filePath(QString("shell%1.db").arg(run));
    QFile::copy(lib.dir.filePath("plain/" + name + ".dat"), shellDb);
    warm(lib.file);
    const bench::ShellRun shell = bench::shellCsvImport(shellDb, lib.file, name, db::ImportCacheKiB);
    lib.plain->dropTable(name);
    QFile::remove(shellDb);
    if (!shell.ok || shell.out.toInt() != lib.titles) {
        std::cerr << "sqlite3 shell: " << shell.errors.constData() << std::endl;
        return -1;
    }
    return shell.ns;
}

void BM_TitlesImportAgainstShell(benchmark::State& state)
{
    Library& lib = Library::get();
    db::Table& titles = *lib.dm->tbSheetMusicMain;
    qint64 shellTotal = 0, programTotal = 0;
    int run = 0;
    for (auto _ : state) {
        const qint64 shellNs = shellImport(lib, ++run);
        if (shellNs < 0) {
            state.SkipWithError("the sqlite3 shell failed (is it installed?)");
            break;
        }
        titles.open();
        titles.emptyTable();
        warm(lib.file);
        platform::ScriptedDialogs script;
        script.answerFile(true, lib.file);
        script.answerMessage(platform::mbNo);
        QElapsedTimer timer;
        timer.start();
        ImportTableFromText(titles, ",");
        const qint64 programNs = timer.nsecsElapsed();
        if (script.messages().size() != 2 || titles.recordCount() != lib.titles) {
            state.SkipWithError(("the import failed: " + script.messages().join(" / ")).toUtf8().constData());
            break;
        }
        state.SetIterationTime(double(programNs) / 1e9);
        shellTotal += shellNs;
        programTotal += programNs;
    }
    if (shellTotal == 0)
        return;
    const double runs = double(state.iterations());
    state.counters["rows"] = lib.titles;
    state.counters["file_mb"] = double(QFile(lib.file).size()) / 1e6;
    state.counters["shell_ms"] = double(shellTotal) / runs / 1e6;
    state.counters["program_ms"] = double(programTotal) / runs / 1e6;
    state.counters["ratio"] = double(programTotal) / double(shellTotal);
    std::cerr << "ImportTableFromText / sqlite3 .import = " << double(programTotal) / double(shellTotal)
              << " (target at most 2)" << std::endl;
}
BENCHMARK(BM_TitlesImportAgainstShell)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
