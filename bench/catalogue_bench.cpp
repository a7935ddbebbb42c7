// links: catalogue setup Qt6::Widgets
//
// The Library Contents window on a library of N titles (environment
// TAMBLOR_BENCH_TITLES, default 100000) with ten parts each, built once in a
// temporary folder through the data module the program uses. Measured: opening
// the window until the master grid has painted its first page (the data module,
// and with it the one-time key derivation, exists before), beside a bare table
// opened on the same file reading the same first rows; moving from the first to
// the last title with the parts page showing; and the resident memory after
// stepping through the titles, which must not grow with the distance moved.
// Also: the library opened again in a new data module, beside its first opening
// after the import (which once rebuilt the part table's text index).
// Targets (printed, not asserted): the first page under 50 ms; memory flat; the
// first opening after the import within 1.5x of a later one.
// Run: build-*/bench/catalogue_bench [--benchmark_filter=...]

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "catalogue/TfrmMusicMain.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"
#include "platform/Folders.h"
#include "setup/NewLibrary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace {

using bench::Composers;
using bench::Parts;
using bench::residentKb;
using bench::titleCount;

constexpr const char* TablePassword = "benchkey";



void importRows(db::Database& library, const QString& table, const QString& file)
{
    db::Table t;
    t.setDatabase(&library);
    t.setTableName(table);
    t.importText(file, db::TextFormat());
}

// A program folder with a library of the current layout, and the data module on it.
struct Library {
    QTemporaryDir dir;
    int titles = titleCount();
    std::unique_ptr<TdmTamblorMain> dm;

    Library()
    {
        QElapsedTimer timer;
        timer.start();
        bench::createProgramFolder(dir, TablePassword, [this](db::Database& library) {
            writeRows();
            importRows(library, "SheetMusicMain", dir.filePath("titles.txt"));
            importRows(library, "SheetMusicDetail", dir.filePath("parts.txt"));
        });
        std::cerr << "Library of " << titles << " titles and " << titles * Parts.size() << " parts built in "
                  << timer.elapsed() << " ms" << std::endl;
        timer.restart();
        dm = std::make_unique<TdmTamblorMain>();
        std::cerr << "Data module created (key derivation included) in " << timer.elapsed() << " ms" << std::endl;
    }

    void writeRows()
    {
        QFile tf(dir.filePath("titles.txt"));
        tf.open(QIODevice::WriteOnly);
        QTextStream t(&tf);
        // Every field of the title layout, in order; the last ones empty.
        for (int i = 1; i <= titles; ++i)
            t << i << ',' << Composers[i % Composers.size()] << ",Suite No. " << titles - i
              << ",Full orchestra,Classical," << 1700 + i % 300 << ",,,Concert,2024-01-15,admin,,,,"
              << i << ",Orchestra,False,,,,,\n";
        t.flush();
        QFile pf(dir.filePath("parts.txt"));
        pf.open(QIODevice::WriteOnly);
        QTextStream p(&pf);
        for (int i = 1; i <= titles; ++i)
            for (int k = 0; k < Parts.size(); ++k)
                p << i << ',' << Parts[k] << ",Boosey," << 1 + k % 3 << ',' << (k == 4 ? 1 : 0) << ',' << k * 10
                  << '\n';
        p.flush();
    }

    static Library& get()
    {
        static Library lib;
        return lib;
    }
};

void ms(benchmark::State& state, qint64 nanos)
{
    state.SetIterationTime(double(nanos) / 1e9);
}

// Shown and painted: the grid has read the rows it draws.
void showPainted(TfrmMusicMain& form)
{
    form.show();
    QApplication::processEvents();
    form.dbgrdMusicMain->viewport()->repaint();
}

// Opens the window until its first page is painted, then closes it: the time to the paint.
qint64 openWindowNs()
{
    QElapsedTimer timer;
    timer.start();
    TfrmMusicMain form;
    showPainted(form);
    const qint64 elapsed = timer.nsecsElapsed();
    form.close();
    return elapsed;
}

// The window's first opening in the run, after the library was built and imported:
// it attaches the table files (their key is derived once per run, while building).
double firstOpeningMs()
{
    static const double first = double(openWindowNs()) / 1e6;
    return first;
}

void BM_OpenWindowFirstPage(benchmark::State& state)
{
    Library::get();
    state.counters["first_in_run_ms"] = firstOpeningMs();
    for (auto _ : state)
        ms(state, openWindowNs());
    state.counters["rss_kb"] = double(residentKb());
}
BENCHMARK(BM_OpenWindowFirstPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The library opened again in a new data module, as in a later run: its table files
// attached afresh, with nothing to rebuild. Beside it, the first opening after the
// import (BM_OpenWindowFirstPage's first_in_run_ms).
void BM_OpenLibraryAgain(benchmark::State& state)
{
    Library& lib = Library::get();
    state.counters["first_after_import_ms"] = firstOpeningMs();
    for (auto _ : state) {
        state.PauseTiming();
        lib.dm.reset();
        lib.dm = std::make_unique<TdmTamblorMain>();
        state.ResumeTiming();
        ms(state, openWindowNs());
    }
}
BENCHMARK(BM_OpenLibraryAgain)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same rows read from a bare table on the same file: what the engine alone costs.
void BM_BareTableFirstPage(benchmark::State& state)
{
    Library& lib = Library::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        db::Table t;
        t.setDatabase(lib.dm->dbTamblorMain);
        t.setTableName("SheetMusicMain");
        t.setIndexFieldNames("Composer;Title");
        t.setFilter("ReturnedDate = NULL");
        t.setFiltered(true);
        t.open();
        auto rows = t.readWindow(0, 40);
        const int count = t.recordCount();
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(count);
        ms(state, timer.nsecsElapsed());
    }
}
BENCHMARK(BM_BareTableFirstPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FirstToLastWithPartsShowing(benchmark::State& state)
{
    Library& lib = Library::get();
    TfrmMusicMain form;
    showPainted(form);
    form.PageControl1->setCurrentWidget(form.tsDetails);
    QApplication::processEvents();
    dbw::DBNavigator* nav = form.dbNavSheetMusicMain2;
    for (auto _ : state) {
        nav->press(nav->button(dbw::NavButton::First));
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        nav->press(nav->button(dbw::NavButton::Last));
        QApplication::processEvents();
        form.dbgrdSheetMusicDetail->viewport()->repaint();
        ms(state, timer.nsecsElapsed());
    }
    benchmark::DoNotOptimize(lib.dm->tbSheetMusicDetail->recordCount());

    // Memory after stepping through titles one by one, then after jumping back and forth.
    // Each press stands for one user action, after which the program's event loop deletes
    // what was released with deleteLater (the parts grid's cell editor, made anew for each
    // title); processEvents() outside a running loop never does, so it is done here.
    const auto actionDone = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    const auto stepThroughTitles = [&] {
        nav->press(nav->button(dbw::NavButton::First));
        actionDone();
        for (int i = 0; i < 2000; ++i) {
            nav->press(nav->button(dbw::NavButton::Next));
            form.dbgrdSheetMusicDetail->viewport()->repaint();
            actionDone();
        }
    };
    const auto jumpEndToEnd = [&] {
        for (int i = 0; i < 50; ++i) {
            nav->press(nav->button(dbw::NavButton::Last));
            actionDone();
            nav->press(nav->button(dbw::NavButton::First));
            actionDone();
        }
    };
    nav->press(nav->button(dbw::NavButton::First));
    actionDone();
    const long before = residentKb();
    stepThroughTitles();
    const long afterSteps = residentKb();
    jumpEndToEnd();
    const long afterJumps = residentKb();
    // Five more rounds of the same: the caches (each table file's page cache, the grids'
    // row windows) are full by now, so a leak would show as further growth.
    for (int round = 0; round < 5; ++round) {
        stepThroughTitles();
        jumpEndToEnd();
    }
    state.counters["rss_kb_start"] = double(before);
    state.counters["rss_kb_after_2000_steps"] = double(afterSteps);
    state.counters["rss_kb_after_100_jumps"] = double(afterJumps);
    state.counters["rss_kb_after_5_more_rounds"] = double(residentKb());
    form.close();
}
BENCHMARK(BM_FirstToLastWithPartsShowing)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
