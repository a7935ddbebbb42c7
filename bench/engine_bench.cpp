// links: dbengine Qt6::Core
//
// The database engine at library scale: a library of N titles (environment
// TAMBLOR_BENCH_TITLES, default 100000) with ten parts each, built once in a
// temporary folder. Run: build-*/bench/engine_bench [--benchmark_filter=...]
// Targets (printed, not asserted): the first page in under 50 ms; memory while
// browsing that does not grow with the table; stored dates and times converted
// beside Qt's general formatter on the same texts. The text import is measured
// against the sqlite3 shell in import_bench.

#include "BenchSupport.h"
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Query.h"
#include "dbengine/Session.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"
#include "dbengine/Table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

using namespace db;

namespace {

using bench::Composers;
using bench::Parts;
using bench::residentKb;
using bench::titleCount;




TableDef titlesDef(const QString& name)
{
    TableDef def;
    def.name = name;
    def.fields = {{"ReferenceNum", FieldType::Integer},    {"Composer", FieldType::String, 50},
                  {"Title", FieldType::String, 100},       {"GeneralInstrumentation", FieldType::String, 100},
                  {"Style", FieldType::String, 35},        {"CompositionYear", FieldType::Integer},
                  {"Genre", FieldType::String, 50},        {"MtceDate", FieldType::Date},
                  {"MtceBy", FieldType::String, 25},       {"Rental", FieldType::Boolean},
                  {"ReturnedDate", FieldType::Date}};
    def.indexes = {{{}, {"ReferenceNum"}, true},
                   {"ByComposer", {"Composer", "Title"}},
                   {"ByTitle", {"Title"}}};
    return def;
}

TableDef partsDef()
{
    TableDef def;
    def.name = "SheetMusicDetail";
    def.fields = {{"ReferenceNum", FieldType::Integer}, {"Part", FieldType::String, 50},
                  {"Publisher", FieldType::String, 100}, {"NumOfCopies", FieldType::Integer},
                  {"NumOfCopiesMissing", FieldType::Integer}, {"SectionOrdering", FieldType::Integer}};
    def.indexes = {{"BySection", {"ReferenceNum", "SectionOrdering", "Part"}}};
    return def;
}

QString titleOf(int i)
{
    return QString("Suite No. %1").arg(i, 6, 10, QChar('0'));
}

// The library, built once for every benchmark.
struct Library {
    QTemporaryDir dir;
    Session session{"BenchSession"};
    std::unique_ptr<Database> database;
    QString titlesFile;
    int titles = titleCount();

    Library()
    {
        session.addPassword("abcdef");
        QDir().mkpath(dir.filePath("db"));
        QDir().mkpath(dir.filePath("results"));
        database = std::make_unique<Database>(session, "dbnBench");
        database->setDirectory(dir.filePath("db"));
        database->connect();
        database->createTable(titlesDef("SheetMusicMain"));
        database->createTable(partsDef());

        titlesFile = dir.filePath("titles.txt");
        QFile tf(titlesFile);
        tf.open(QIODevice::WriteOnly);
        QTextStream t(&tf);
        for (int i = 1; i <= titles; ++i)
            t << i << ',' << Composers[i % Composers.size()] << ',' << titleOf(titles - i) << ",Full orchestra,Classical,"
              << 1700 + i % 300 << ",Concert,2024-01-15,admin,False,\n";
        t.flush();
        tf.close();
        const QString partsFile = dir.filePath("parts.txt");
        QFile pf(partsFile);
        pf.open(QIODevice::WriteOnly);
        QTextStream p(&pf);
        for (int i = 1; i <= titles; ++i)
            for (int k = 0; k < Parts.size(); ++k)
                p << i << ',' << Parts[k] << ",Boosey," << 1 + k % 3 << ',' << (k == 4 ? 1 : 0) << ',' << k * 10
                  << '\n';
        p.flush();
        pf.close();

        QElapsedTimer timer;
        timer.start();
        Table main;
        main.setDatabase(database.get());
        main.setTableName("SheetMusicMain");
        main.importText(titlesFile, TextFormat());
        Table detail;
        detail.setDatabase(database.get());
        detail.setTableName("SheetMusicDetail");
        detail.importText(partsFile, TextFormat());
        std::cerr << "Library of " << titles << " titles and " << titles * Parts.size() << " parts built in "
                  << timer.elapsed() << " ms in " << dir.path().toStdString() << std::endl;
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

void BM_OpenFirstPage(benchmark::State& state)
{
    Library& lib = Library::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Table t;
        t.setDatabase(lib.database.get());
        t.setTableName("SheetMusicMain");
        t.setIndexFieldNames("Composer;Title");
        t.open();
        auto rows = t.readWindow(0, 50);
        const int count = t.recordCount();
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(count);
        ms(state, timer.nsecsElapsed());
    }
    state.counters["rss_kb"] = double(residentKb());
}
BENCHMARK(BM_OpenFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LocateTitleByName(benchmark::State& state)
{
    Library& lib = Library::get();
    Table t;
    t.setDatabase(lib.database.get());
    t.setTableName("SheetMusicMain");
    t.setIndexFieldNames("Composer;Title");
    t.open();
    int i = 0;
    for (auto _ : state) {
        const bool found = t.locate("Title", titleOf((i++ * 7919) % lib.titles));
        if (!found)
            state.SkipWithError("title not found");
    }
}
BENCHMARK(BM_LocateTitleByName)->Unit(benchmark::kMicrosecond);

void BM_ScrollMasterWithDetail(benchmark::State& state)
{
    Library& lib = Library::get();
    Table master;
    master.setDatabase(lib.database.get());
    master.setTableName("SheetMusicMain");
    master.setIndexFieldNames("Composer;Title");
    DataSource src(&master, false);
    Table detail;
    detail.setDatabase(lib.database.get());
    detail.setTableName("SheetMusicDetail");
    detail.setIndexName("BySection");
    detail.setMasterSource(&src);
    detail.setMasterFields("ReferenceNum");
    master.open();
    detail.open();
    const long before = residentKb();
    for (auto _ : state) {
        master.first();
        int parts = 0;
        for (int i = 0; i < 1000; ++i) {
            master.next();
            parts += int(detail.readWindow(0, 20).size());
        }
        benchmark::DoNotOptimize(parts);
    }
    state.counters["rss_growth_kb"] = double(residentKb() - before);
}
BENCHMARK(BM_ScrollMasterWithDetail)->Unit(benchmark::kMillisecond);

void BM_SaveMillionRowResult(benchmark::State& state)
{
    Library& lib = Library::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Query q;
        q.setDatabase(lib.database.get());
        q.setSql({"SELECT * FROM SheetMusicDetail", " ORDER BY ReferenceNum, SectionOrdering"});
        q.prepare();
        q.execute();
        q.saveAsTable(lib.dir.filePath("results"), "SheetMusicDetailResult.dat");
        state.counters["rows"] = q.rowsAffected();
        q.close();
        q.unprepare();
        ms(state, timer.nsecsElapsed());
    }
}
BENCHMARK(BM_SaveMillionRowResult)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Stored dates, times and date-times as every read of such a field converts them:
// 1,000,000 texts, a third of each form.
struct StoredText {
    QString text;
    FieldType type;
};

const std::vector<StoredText>& storedTimes()
{
    static const std::vector<StoredText> texts = [] {
        std::vector<StoredText> out;
        for (int i = 0; i < 1000000; i += 3) {
            const QDate d = QDate(2000, 1, 1).addDays(i % 9000);
            const QTime t = QTime(0, 0).addMSecs(int(qint64(i) * 7919 % 86400000));
            out.push_back({d.toString("yyyy-MM-dd"), FieldType::Date});
            out.push_back({t.toString("HH:mm:ss.zzz"), FieldType::Time});
            out.push_back({QDateTime(d, t).toString("yyyy-MM-dd HH:mm:ss.zzz"), FieldType::DateTime});
        }
        return out;
    }();
    return texts;
}

// The engine's conversion of a stored value to its field's type.
void BM_ConvertStoredDatesAndTimes(benchmark::State& state)
{
    const auto& texts = storedTimes();
    for (auto _ : state)
        for (const StoredText& s : texts)
            benchmark::DoNotOptimize(sq::fromStored(QVariant(s.text), s.type));
    state.counters["values"] = double(texts.size());
}
BENCHMARK(BM_ConvertStoredDatesAndTimes)->Unit(benchmark::kMillisecond);

// The same texts through Qt's general formatter, as the conversion did before.
void BM_GeneralFormatterOnTheSameTexts(benchmark::State& state)
{
    const auto& texts = storedTimes();
    for (auto _ : state) {
        for (const StoredText& s : texts) {
            switch (s.type) {
            case FieldType::Date:
                benchmark::DoNotOptimize(QDate::fromString(s.text, "yyyy-MM-dd"));
                break;
            case FieldType::Time:
                benchmark::DoNotOptimize(QTime::fromString(s.text, "HH:mm:ss.zzz"));
                break;
            default:
                benchmark::DoNotOptimize(QDateTime::fromString(s.text, "yyyy-MM-dd HH:mm:ss.zzz"));
            }
        }
    }
}
BENCHMARK(BM_GeneralFormatterOnTheSameTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
