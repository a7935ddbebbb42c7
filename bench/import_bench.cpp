// links: data dbengine Qt6::Core
//
// The engine's text import beside the sqlite3 shell's .import, like for like:
// the same file (TAMBLOR_BENCH_IMPORT_ROWS rows, default 1,000,000, already in
// the operating system's cache) for the library's title table, the same empty table file (the shell imports
// into a copy of the engine's plain table, so columns, indexes and page size
// are the same), the same page cache, and the shell timed from its start to its
// exit. The engine imports into a plain table (the figure compared) and into an
// encrypted one. Target (printed, not asserted): at most 1.2 times the shell.
// The memory benchmark gives the peak growth of resident memory during an
// import for files of different sizes: it must not follow the file's size.
// Run: build/bench/import_bench [--benchmark_filter=...]

#include "data/LibrarySchema.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbengine/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

// Starts a new peak of resident memory at the present size (Linux 4.0 and later).
void resetPeakResident()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A title as the library holds most of them: the fields below filled, the others empty.
QByteArray titleValue(const QString& field, int i, int rows)
{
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
    std::map<int, QString> files;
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

    // A title file of `rows` lines, written once.
    QString file(int rows)
    {
        auto it = files.find(rows);
        if (it != files.end())
            return it->second;
        const QString name = dir.filePath(QString("titles%1.txt").arg(rows));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        const QStringList fields = schema::fieldNames(schema::libraryFields("SheetMusicMain"));
        QByteArray buf;
        for (int i = 1; i <= rows; ++i) {
            for (int k = 0; k < fields.size(); ++k)
                buf += (k ? "," : "") + titleValue(fields[k], i, rows);
            buf += '\n';
            if (buf.size() > (1 << 20)) {
                f.write(buf);
                buf.clear();
            }
        }
        f.write(buf);
        f.close();
        files[rows] = name;
        return name;
    }

    QString newTable(bool encrypted)
    {
        const QString name = QString("Target%1").arg(++tables);
        TableDef def = schema::libraryTable("SheetMusicMain");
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

void BM_ImportAgainstShell(benchmark::State& state)
{
    Bench& b = Bench::get();
    const QString file = b.file(shellRows());
    for (auto _ : state) {
        const QString plain = b.newTable(false);
        const QString encrypted = b.newTable(true);
        // The shell's table: a copy of the engine's empty plain table file.
        const QString shellDb = b.dir.filePath(QString("shell%1.db").arg(b.tables));
        QFile::copy(b.tableFile(plain), shellDb);

        warm(file);
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start("sqlite3", {shellDb});
        shell.write(QString("PRAGMA cache_size = -%1;\n.mode csv\n.import '%2' %3\n")
                        .arg(ImportCacheKiB)
                        .arg(file, plain)
                        .toUtf8());
        shell.closeWriteChannel();
        const bool ran = shell.waitForFinished(-1) && shell.exitCode() == 0;
        const qint64 shellNs = timer.nsecsElapsed();
        if (!ran || !shell.readAllStandardError().isEmpty()) {
            state.SkipWithError("the sqlite3 shell failed (is it installed?)");
            break;
        }
        warm(file);
        const qint64 plainNs = b.import(plain, file);
        warm(file);
        const qint64 encryptedNs = b.import(encrypted, file);

        state.SetIterationTime(double(plainNs) / 1e9);
        state.counters["rows"] = shellRows();
        state.counters["shell_ms"] = double(shellNs) / 1e6;
        state.counters["plain_ms"] = double(plainNs) / 1e6;
        state.counters["encrypted_ms"] = double(encryptedNs) / 1e6;
        state.counters["plain_ratio"] = double(plainNs) / double(shellNs);
        state.counters["encrypted_ratio"] = double(encryptedNs) / double(shellNs);
        for (const QString& t : {plain, encrypted})
            b.database->dropTable(t);
        QFile::remove(shellDb);
    }
}
BENCHMARK(BM_ImportAgainstShell)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Peak resident growth over the import of files of 10,000 to 3,000,000 rows.
void BM_ImportMemory(benchmark::State& state)
{
    Bench& b = Bench::get();
    const int rows = int(state.range(0));
    const QString file = b.file(rows);
    for (auto _ : state) {
        const QString table = b.newTable(false);
        warm(file);
        const long before = statusKb("VmRSS:");
        resetPeakResident();
        const qint64 ns = b.import(table, file);
        state.SetIterationTime(double(ns) / 1e9);
        state.counters["file_mb"] = double(QFile(file).size()) / 1e6;
        state.counters["peak_growth_mb"] = double(statusKb("VmHWM:") - before) / 1024.0;
        b.database->dropTable(table);
    }
}
BENCHMARK(BM_ImportMemory)
    ->Arg(10000)
    ->Arg(300000)
    ->Arg(3000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
