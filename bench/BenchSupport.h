#pragma once

// What the benchmarks share: the names they fill a library with, the library's
// size from the environment, the resident memory, and the main that runs them.

#include <QByteArray>
#include <QFile>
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
