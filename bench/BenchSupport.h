#pragma once

// What the benchmarks share: the names they fill a library with, the library's
// size from the environment, the resident memory, and the main that runs them.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace bench {

inline const QStringList Composers = {"Bach", "Mozart", "Beethoven", "Brahms", "Elgar", "Holst", "Sousa", "Grainger",
                                      "Copland", "Ravel", "Dvorak", "Verdi", "Handel", "Haydn", "Schubert", "Sibelius"};
inline const QStringList Parts = {"Flute", "Oboe", "Clarinet in Bb", "Bassoon", "Horn in F",
                                  "Trumpet in Bb", "Trombone", "Tuba", "Timpani", "Violin I"};

// Titles of the benchmark library: TAMBLOR_BENCH_TITLES, 100,000 unless set.
inline int titleCount()
{
    const int n = qEnvironmentVariableIntValue("TAMBLOR_BENCH_TITLES");
    return n > 0 ? n : 100000;
}

// A memory figure of this process in kB, by its name in /proc/self/status ("VmRSS").
inline long procStatusKb(const QByteArray& name)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = name + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return 0;
}

// Resident memory of this process in kB.
inline long residentKb()
{
    return procStatusKb("VmRSS");
}

// One run of the sqlite3 shell, the plain tool the engine's work is measured against.
struct ShellRun {
    bool ok = false;   // it ran, ended with 0 and wrote no error
    qint64 ns = 0;     // from its start to its end
    QByteArray out;
    QByteArray errors;
};

// Runs `script` in the sqlite3 shell on `database` (a path, or relative to `folder`).
inline ShellRun runShell(const QString& database, const QByteArray& script, const QString& folder = {})
{
    QProcess shell;
    if (!folder.isEmpty())
        shell.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    shell.start("sqlite3", {database});
    shell.write(script);
    shell.closeWriteChannel();
    const bool finished = shell.waitForFinished(-1);
    ShellRun run;
    run.ns = timer.nsecsElapsed();
    run.out = shell.readAllStandardOutput();
    run.errors = shell.readAllStandardError();
    run.ok = finished && shell.exitCode() == 0 && run.errors.isEmpty();
    return run;
}

// The shell's own import of the CSV `file` into `table` of `database`, with the
// page cache the engine's import takes; then the rows the table holds (-1 when
// either run failed).
inline ShellRun shellCsvImport(const QString& database, const QString& file, const QString& table, int cacheKiB)
{
    ShellRun run = runShell(database, QString("PRAGMA cache_size = -%1;\n.mode csv\n.import '%2' %3\n")
                                          .arg(cacheKiB)
                                          .arg(file, table)
                                          .toUtf8());
    if (run.ok)
        run.out = runShell(database, ("SELECT count(*) FROM " + table + ";\n").toUtf8()).out.trimmed();
    return run;
}

// Runs the benchmarks the command line names under an application object of type
// App (a QApplication for widgets, offscreen unless a platform is chosen).
template <class App>
int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
