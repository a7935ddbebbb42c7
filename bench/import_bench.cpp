// links: data dbengine Qt6::Core
//
// The engine's text import beside the sqlite3 shell's .import, like for like,
// for the library's title table (wide rows, four indexes) and its part table
// (narrow rows): the same file (TAMBLOR_BENCH_IMPORT_ROWS rows, default
// 1,000,000, already in the operating system's cache), the same empty table
// file (the shell imports into a copy of the engine's plain table, so columns,
// indexes and page size are the same), the same page cache, and the shell timed
// from its start to its exit. The engine imports into a plain table (the figure
// compared) and into an encrypted one. Target (printed, not asserted): at most
// 1.2 times the shell. The memory benchmark gives the peak growth of resident
// memory for files of different sizes: it must not follow the file's size.
// Run: build/bench/import_bench [--benchmark_filter=...]

#include "BenchSupport.h"
#include "data/LibrarySchema.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbengine/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>

using namespace db;

namespace {

const char* const Composers[] = {"Bach", "Mozart", "Beethoven", "Brahms", "Elgar", "Holst", "Sousa", "Grainger",
                                 "Copland", "Ravel", "Dvorak", "Verdi", "Handel", "Haydn", "Schubert", "Sibelius"};

int shellRows()
{
    const int n = qEnvironmentVariableIntValue("TAMBLOR_BENCH_IMPORT_ROWS");
    return n > 0 ? n : 1000000;
}

long statusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// Returns freed memory to the system and starts a new peak of resident memory
// at the present size (Linux 4.0 and later); the present size in KiB.
long settledResidentKb()
{
    malloc_trim(0);
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusKb("VmRSS:");
}

const char* const Parts[] = {"Flute",         "Oboe",     "Clarinet in Bb", "Bassoon", "Horn in F",
                             "Trumpet in Bb", "Trombone", "Tuba",           "Timpani", "Violin I"};

// Row i of `rows` of a library table as the library holds most of them: the
// fields named below filled, the others empty. Titles are wide rows with four
// indexes; parts are narrow rows, ten to a title.
QByteArray value(const QString& table, const QString& field, int i, int rows)
{
    if (table == "SheetMusicDetail") {
        const int k = i % 10;
        if (field == "ReferenceNum")
            return QByteArray::number(i / 10 + 1);
        if (field == "Part")
            return Parts[k];
        if (field == "Publisher")
            return "Boosey";
        if (field == "NumOfCopies")
            return QByteArray::number(1 + k % 3);
        if (field == "NumOfCopiesMissing")
            return k == 4 ? "1" : "0";
        if (field == "SectionOrdering")
            return QByteArray::number(k * 10);
        return {};
    }
    if (field == "ReferenceNum")
        return QByteArray::number(i);
    if (field == "Composer")
        return Composers[i % 16];
    if (field == "Title")
        return "Suite No. " + QByteArray::number(rows - i).rightJustified(7, '0');
    if (field == "GeneralInstrumentation")
        return "Full orchestra";
    if (field == "Style")
        return "Classical";
    if (field == "CompositionYear")
        return QByteArray::number(1700 + i % 300);
    if (field == "Genre")
        return "Concert";
    if (field == "MtceDate")
        return "2024-01-15";
    if (field == "MtceBy")
        return "admin";
    if (field == "Rental")
        return "False";
    return {};
}

struct Bench {
    QTemporaryDir dir;
    Session session{"ImportBench"};
    std::unique_ptr<Database> database;
    std::map<std::pair<QString, int>, QString> files;
    int tables = 0;

    Bench()
    {
        session.addPassword("abcdef");
        QDir().mkpath(dir.filePath("db"));
        database = std::make_unique<Database>(session, "dbnImportBench");
        database->setDirectory(dir.filePath("db"));
        database->connect();
    }

    static Bench& get()
    {
        static Bench b;
        return b;
    }

    // A file of `rows` lines for the library table, written once.
    QString file(const QString& table, int rows)
    {
        auto it = files.find({table, rows});
        if (it != files.end())
            return it->second;
        const QString name = dir.filePath(QString("%1%2.txt").arg(table).arg(rows));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        const QStringList fields = schema::fieldNames(schema::libraryFields(table));
        QByteArray buf;
        for (int i = 1; i <= rows; ++i) {
            for (int k = 0; k < fields.size(); ++k)
                buf += (k ? "," : "") + value(table, fields[k], i, rows);
            buf += '\n';
            if (buf.size() > (1 << 20)) {
                f.write(buf);
                buf.clear();
            }
        }
        f.write(buf);
        f.close();
        files[{table, rows}] = name;
        return name;
    }

    QString newTable(const QString& table, bool encrypted)
    {
        const QString name = QString("Target%1").arg(++tables);
        TableDef def = schema::libraryTable(table);
        def.name = name;
        def.encrypted = encrypted;
        database->createTable(def);
        return name;
    }

    QString tableFile(const QString& name) const { return dir.filePath("db/" + name + ".dat"); }

    // Imports into the table; nanoseconds taken.
    qint64 import(const QString& table, const QString& file)
    {
        Table t;
        t.setDatabase(database.get());
        t.setTableName(table);
        QElapsedTimer timer;
        timer.start();
        t.importText(file, TextFormat());
        return timer.nsecsElapsed();
    }
};

// Reads the file so that both sides find it in the operating system's cache.
void warm(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    while (!f.read(1 << 20).isEmpty()) {
    }
}

void BM_ImportAgainstShell(benchmark::State& state, const char* table)
{
    Bench& b = Bench::get();
    const QString file = b.file(table, shellRows());
    qint64 shellTotal = 0, plainTotal = 0, encryptedTotal = 0;
    for (auto _ : state) {
        const QString plain = b.newTable(table, false);
        const QString encrypted = b.newTable(table, true);
        // The shell's table: a copy of the engine's empty plain table file.
        const QString shellDb = b.dir.filePath(QString("shell%1.db").arg(b.tables));
        QFile::copy(b.tableFile(plain), shellDb);

        warm(file);
        const bench::ShellRun shell = bench::shellCsvImport(shellDb, file, plain, ImportCacheKiB);
        const qint64 shellNs = shell.ns;
        if (!shell.ok || shell.out.toInt() != shellRows()) {
            state.SkipWithError("the sqlite3 shell failed (is it installed?)");
            break;
        }
        warm(file);
        const qint64 plainNs = b.import(plain, file);
        warm(file);
        const qint64 encryptedNs = b.import(encrypted, file);

        state.SetIterationTime(double(plainNs) / 1e9);
        shellTotal += shellNs;
        plainTotal += plainNs;
        encryptedTotal += encryptedNs;
        for (const QString& t : {plain, encrypted})
            b.database->dropTable(t);
        QFile::remove(shellDb);
    }
    if (shellTotal == 0)
        return;
    const double runs = double(state.iterations());
    state.counters["rows"] = shellRows();
    state.counters["shell_ms"] = double(shellTotal) / runs / 1e6;
    state.counters["plain_ms"] = double(plainTotal) / runs / 1e6;
    state.counters["encrypted_ms"] = double(encryptedTotal) / runs / 1e6;
    state.counters["plain_ratio"] = double(plainTotal) / double(shellTotal);
    state.counters["encrypted_ratio"] = double(encryptedTotal) / double(shellTotal);
}
BENCHMARK_CAPTURE(BM_ImportAgainstShell, titles, "SheetMusicMain")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportAgainstShell, parts, "SheetMusicDetail")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Peak resident growth while reading a file of 10,000 to 3,000,000 titles
// (the reader alone), and over its import, whose page cache is capped at
// ImportCacheKiB. Neither may follow the file's size.
void BM_ImportMemory(benchmark::State& state)
{
    Bench& b = Bench::get();
    const int rows = int(state.range(0));
    const QString file = b.file("SheetMusicMain", rows);
    for (auto _ : state) {
        warm(file);
        long before = settledResidentKb();
        {
            TextReader reader(file, TextFormat(), "SheetMusicMain");
            qsizetype bytes = 0;
            while (reader.next())
                for (std::string_view v : reader.values())
                    bytes += qsizetype(v.size());
            benchmark::DoNotOptimize(bytes);
        }
        state.counters["reader_peak_growth_mb"] = double(statusKb("VmHWM:") - before) / 1024.0;

        const QString table = b.newTable("SheetMusicMain", false);
        before = settledResidentKb();
        const qint64 ns = b.import(table, file);
        state.SetIterationTime(double(ns) / 1e9);
        state.counters["import_peak_growth_mb"] = double(statusKb("VmHWM:") - before) / 1024.0;
        state.counters["file_mb"] = double(QFile(file).size()) / 1e6;
        b.database->dropTable(table);
    }
}
BENCHMARK(BM_ImportMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(3000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
