// links: reports setup reportengine Qt6::Widgets
// Generation and PDF rendering of a full catalogue listing: 10,000 titles with
// 100,000 parts. Reports pages per second and page-model memory per page; then
// the program's own complete listing end to end over a library of
// TAMBLOR_BENCH_TITLES titles (10,000 unless set, ten parts each), from building
// its result tables to the finished PDF, with the peak growth of resident memory
// while it prints, beside a bare loop that writes the same rows as plain lines of
// text to a PDF, and beside a bare loop that draws exactly the listing's texts,
// where and as the listing sets them, straight through Qt's painter.
#include "BenchSupport.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "platform/Folders.h"
#include "reportengine/Generator.h"
#include "reportengine/MemoryDataSource.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PdfDevice.h"
#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reports/CatalogueReports.h"
#include "reports/ListingResults.h"
#include "setup/NewLibrary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <optional>

using namespace rpt;

namespace {

constexpr int kTitles = 10000;
constexpr int kPartsPerTitle = 10;

struct Catalogue {
    Catalogue()
    {
        const QStringList publishers{"Boosey", "Schott", "Peters"};
        for (int t = 1; t <= kTitles; ++t) {
            titles.append({t, QStringLiteral("Composer %1").arg(t % 700), QStringLiteral("Title number %1").arg(t),
                           QStringLiteral("C-%1").arg(t),
                           t % 5 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString("Some notes ").repeated(t % 17 + 1))});
            for (int p = 0; p < kPartsPerTitle; ++p)
                parts.append({t, publishers[p % 3], QStringLiteral("Part %1").arg(p + 1), p % 4 + 1, p % 7 == 0 ? 1 : 0});
        }
    }
    MemoryDataSource titles{{"ReferenceNum", "Composer", "Title", "CatalogNum", "Notes"}};
    MemoryDataSource parts{{"ReferenceNum", "Publisher", "Part", "NumOfCopies", "NumOfCopiesMissing"}};
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

// The shape of the full listing: a heading block, a notes memo, then the parts
// grouped by publisher in a sub-report.
struct Listing {
    Listing()
    {
        plParts.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
        report.page.setMargins(12700, 12700, 6350, 6350);
        report.detail.growing = true;
        report.detail.height = 20000;
        auto& main = report.detail.addRegion("regMain", {0, 1000, 200000, 11000});
        main.addLabel("lblComposer", "Composer:", {0, 500, 35000, 4500}).setFont("Arial", 11, true).setAlign(Align::Right);
        main.addDataText("txtComposer", &plTitles, "Composer", {37000, 500, 100000, 4500}).setFont("Arial", 11, true, true);
        main.addLabel("lblTitle", "Title:", {0, 5500, 35000, 4500}).setFont("Arial", 11, true).setAlign(Align::Right);
        main.addDataText("txtTitle", &plTitles, "Title", {37000, 5500, 152929, 4500}).setFont("Arial", 11, true, true);
        auto& notes = report.detail.addRegion("regNotes", {0, 12000, 200000, 4000});
        notes.stretch = true;
        notes.addMemo("memNotes", &plTitles, "Notes", {37000, 0, 162772, 4000}).setFont("Arial", 9);
        notes.onPrint = [this](Component& c) { c.visible = !plTitles.isNull("Notes"); };
        notes.shiftBelow = &main;
        auto& sub = report.detail.addSubReport("subParts", &plParts, {0, 16000, 203200, 4000});
        sub.shiftBelow = &notes;
        Group& g = sub.report.addGroup("Publisher");
        g.header.height = 9000;
        g.header.addDataText("txtPublisher", &plParts, "Publisher", {2000, 1000, 80000, 4000}).setFont("Times New Roman", 9, true);
        g.header.addLabel("lblPart", "Part", {15346, 5000, 93663, 4000}).setFont("Times New Roman", 9, true, true);
        sub.report.detail.height = 4657;
        sub.report.detail.addDataText("txtPart", &plParts, "Part", {15346, 0, 93663, 4000}).setFont("Arial", 9);
        sub.report.detail.addDataText("txtCopies", &plParts, "NumOfCopies", {111919, 0, 24606, 4000}).setFont("Arial", 9).setAlign(Align::Right);
        report.pageFooter.height = 6350;
        report.pageFooter.addSystemVariable("sysDate", SystemValue::PrintDateTime, {0, 0, 60000, 4000}).setFont("Times New Roman", 9);
        report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {140000, 0, 63200, 4000}).setFont("Times New Roman", 9).setAlign(Align::Right);
    }
    Pipeline plTitles{"plSheetMusicMainResult", &catalogue().titles};
    Pipeline plParts{"plSheetMusicDetailResult", &catalogue().parts};
    Report report{"rptListing", &plTitles};
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Titles of the library of the end-to-end listing.
int libraryTitles()
{
    const int n = qEnvironmentVariableIntValue("TAMBLOR_BENCH_TITLES");
    return n > 0 ? n : 10000;
}

// Peak resident memory in kB since the last resetPeakResident().
long peakResidentKb()
{
    return bench::procStatusKb("VmHWM");
}

void resetPeakResident()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Takes pages and drops them: layout alone.
struct DroppingSink : PageSink {
    void begin(const PageDocument&) override {}
    void addPage(const Page&) override { ++pages; }
    void end() override {}
    int pages = 0;
};

int pdfPages(const QString& file)
{
    QProcess info;
    info.start("pdfinfo", {file});
    info.waitForFinished(60000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromLatin1(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void BM_GenerateListing(benchmark::State& state)
{
    catalogue();
    int pages = 0;
    double bytesPerPage = 0;
    for (auto _ : state) {
        Listing l;
        const size_t before = heapInUse();
        pages = l.report.generate().pageCount();
        bytesPerPage = double(heapInUse() - before) / pages;
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = bytesPerPage;
}

void BM_RenderListingToPdf(benchmark::State& state)
{
    Listing l;
    const PageDocument& doc = l.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath("rptListing.pdf");
    for (auto _ : state)
        PdfDevice().render(doc, file);
    state.counters["pages"] = doc.pageCount();
    state.counters["pages_per_s"] = benchmark::Counter(double(doc.pageCount()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes_per_page"] = double(QFile(file).size()) / doc.pageCount();
}

// A program folder with a library of libraryTitles() titles and ten parts each,
// and the main data module over it.
struct BenchLibrary {
    BenchLibrary()
    {
        const QString root = dir.path();
        platform::setProgramFilePath(root + "/Tamblor");
        platform::setWindowsRoot(root + "/drives");
        QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
        QDir().mkpath(root + "/Databases");
        setup::writeSettingsFile(root + "/Tamblor.INI", "benchkey");
        {
            db::Session session("BenchSetup");
            session.open();
            session.addPassword("benchkey");
            db::Database library(session, "dbnBenchSetup");
            library.setDirectory(root + "/Databases");
            library.connect();
            setup::createLibraryTables(library);
            library.disconnect();
        }
        dm = std::make_unique<TdmTamblorMain>();
        const QStringList publishers{"Boosey", "Schott", "Peters"};
        writeAndImport(*dm->tbSheetMusicMain, root + "/titles.txt", [&](QTextStream& t) {
            for (int i = 1; i <= libraryTitles(); ++i) {
                // The 22 title fields in table order; one title in five has notes.
                t << i << ",Composer " << i % 700 << ",Title number " << i << ",Full orchestra,Classical,"
                  << 1700 + i % 300 << ",Arranger " << i % 40 << ",,Concert,2024-01-15,admin,,Editor,,C-" << i
                  << ",Orchestra," << (i % 9 == 0 ? "True" : "False") << ",,,German,"
                  << (i % 5 ? QString() : QString("Some notes ").repeated(i % 17 + 1)) << ",\n";
            }
        });
        writeAndImport(*dm->tbSheetMusicDetail, root + "/parts.txt", [&](QTextStream& t) {
            for (int i = 1; i <= libraryTitles(); ++i)
                for (int p = 0; p < kPartsPerTitle; ++p)
                    t << i << ",Part " << p + 1 << ',' << publishers[p % 3] << ',' << p % 4 + 1 << ','
                      << (p % 7 == 0 ? 1 : 0) << ',' << p * 10 << '\n';
        });
        reports = std::make_unique<CatalogueReports>(*dm);
    }
    ~BenchLibrary()
    {
        reports.reset();
        dm.reset();
        platform::setProgramFilePath({});
        platform::setWindowsRoot({});
    }

    static void writeAndImport(db::Table& table, const QString& file, const std::function<void(QTextStream&)>& rows)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QTextStream t(&f);
        rows(t);
        t.flush();
        f.close();
        table.importText(file, db::TextFormat());
    }

    void buildResults() { BuildCompleteListingResults(*dm, ListingSelection::OwnedAndRented, "Complete Listing"); }

    QTemporaryDir dir;
    std::unique_ptr<TdmTamblorMain> dm;
    std::unique_ptr<CatalogueReports> reports;
};

BenchLibrary& benchLibrary()
{
    static BenchLibrary lib;
    return lib;
}

// The library's complete listing, set to print to a PDF file without a dialog.
Report& listingToPdf(BenchLibrary& lib)
{
    Report& report = lib.reports->rptListing;
    report.deviceType = "PDFFile";
    report.showPrintDialog = false;
    report.textFileName = lib.dm->ResultsPath + "/rptListing.pdf";
    return report;
}

// The complete listing end to end: result tables built, read, laid out and
// written as a PDF, as the command runs it, with the peak growth of resident
// memory from the start of the print to the finished file.
void BM_CompleteListingEndToEnd(benchmark::State& state)
{
    BenchLibrary& lib = benchLibrary();
    Report& report = listingToPdf(lib);
    double buildMs = 0, printMs = 0, layoutMs = 0;
    long growthKb = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        lib.buildResults();
        buildMs = double(t.nsecsElapsed()) / 1e6;
        // Memory the build freed goes back first, so that the print cannot hide
        // its growth in it.
        malloc_trim(0);
        const long before = bench::residentKb();
        resetPeakResident();
        t.restart();
        report.print();
        printMs = double(t.nsecsElapsed()) / 1e6;
        growthKb = peakResidentKb() - before;
        // The same layout into a sink that drops the pages, outside the timing;
        // TAMBLOR_BENCH_PRINT_ONLY leaves it out where only the print counts (the
        // memory of a very large library).
        if (qEnvironmentVariableIsSet("TAMBLOR_BENCH_PRINT_ONLY"))
            continue;
        state.PauseTiming();
        DroppingSink dropped;
        t.restart();
        Generator(report, dropped).run();
        layoutMs = double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    const int pages = pdfPages(report.textFileName);
    state.counters["titles"] = libraryTitles();
    state.counters["pages"] = pages;
    state.counters["build_ms"] = buildMs;
    state.counters["print_ms"] = printMs;
    state.counters["layout_ms"] = layoutMs;
    state.counters["peak_growth_MB"] = double(growthKb) / 1024;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes_per_page"] = double(QFile(report.textFileName).size()) / std::max(1, pages);
}

// The plainest tool for the same work: the same rows read from the same result
// tables and written as lines of text down Letter pages of a PDF, no layout, in
// Arial 9 sized in points on the writer's own resolution.
void BM_PlainPdfOfTheSameRows(benchmark::State& state)
{
    BenchLibrary& lib = benchLibrary();
    lib.buildResults();
    const QString file = lib.dm->ResultsPath + "/plain.pdf";
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font("Arial");
        font.setPointSize(9);
        painter.setFont(font);
        // Device pixels of 1/1200 in: lines 4.233 mm apart inside half-inch margins.
        const int lineHeight = 200, top = 600, bottom = 13200 - 600, left = 300, width = 9600;
        int y = top;
        pages = 1;
        auto line = [&](const QString& text) {
            if (y + lineHeight > bottom) {
                writer.newPage();
                ++pages;
                y = top;
            }
            painter.drawText(QRect(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignTop, text);
            y += lineHeight;
        };
        for (db::Table* table : {lib.dm->tbSheetMusicMainResult, lib.dm->tbSheetMusicDetailResult}) {
            table->open();
            const int n = table->recordCount();
            for (const db::RowData& row : table->readWindow(0, n)) {
                QStringList cells;
                for (const QVariant& v : row.values)
                    cells << v.toString();
                line(cells.join("  "));
            }
            table->close();
        }
        painter.end();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}

// The listing's pages as bare drawing calls: each text's box in font pixels, its
// font, its alignment and the characters it shows; each line as drawn.
struct BareText {
    QRectF box;
    int font;
    int flags;
    QString text;
    QColor color;
};
struct BarePage {
    std::vector<BareText> texts;
    std::vector<LineItem> lines;
};
struct BareDocument : PageSink {
    void begin(const PageDocument& head) override { setup = head.setup; }
    void addPage(const Page& page) override
    {
        BarePage& bare = pages.emplace_back();
        bare.lines.assign(page.lines.begin(), page.lines.end());
        for (const TextItem& t : page.texts) {
            if (t.text.isEmpty())
                continue;
            auto spec = std::find(specs.begin(), specs.end(), t.font);
            if (spec == specs.end()) {
                specs.push_back(t.font);
                fonts.push_back(qtFont(t.font));
                spec = specs.end() - 1;
            }
            bare.texts.push_back({fontPixelBox(t.rect), int(spec - specs.begin()), textFlags(t.align, t.wordWrap),
                                  shownText(t), t.color});
        }
    }
    void end() override {}

    PageSetup setup;
    std::vector<FontSpec> specs;
    std::vector<QFont> fonts;
    std::vector<BarePage> pages;
};

// The complete listing over fresh result tables, laid out for the bare loop.
BareDocument laidOutListing(BenchLibrary& lib)
{
    lib.buildResults();
    BareDocument doc;
    Generator(lib.reports->rptListing, doc).run();
    return doc;
}

// Draws `doc` text by text at the same places in the same fonts on the same
// number of pages by a bare QPainter on a QPdfWriter at the PDF device's
// resolution, with no code of the engine between.
void drawBare(const BareDocument& doc, const QString& file)
{
    const int resolution = FileDeviceOptions().pdfResolution;
    const double scale = resolution / 25400.0;
    QPdfWriter writer(file);
    writer.setResolution(resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(doc.setup.paperWidth / 1000.0, doc.setup.paperHeight / 1000.0),
                                               QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    int font = -1;
    QColor color = Qt::black;
    for (size_t n = 0; n < doc.pages.size(); ++n) {
        if (n > 0)
            writer.newPage();
        const BarePage& page = doc.pages[n];
        if (!page.lines.empty()) {
            painter.setTransform(QTransform::fromScale(scale, scale));
            for (const LineItem& l : page.lines) {
                painter.setPen(QPen(l.color, qMax(1, l.thickness), Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(l.from, l.to);
            }
            painter.setPen(color);
        }
        painter.setTransform(QTransform::fromScale(scale * LengthsPerFontPixel, scale * LengthsPerFontPixel));
        for (const BareText& t : page.texts) {
            if (t.font != font) {
                font = t.font;
                painter.setFont(doc.fonts[size_t(font)]);
            }
            if (t.color != color) {
                color = t.color;
                painter.setPen(color);
            }
            painter.drawText(t.box, t.flags, t.text);
        }
    }
    painter.end();
}

// What the engine adds over Qt for the same output: the complete listing's pages,
// laid out beforehand (outside the timing), drawn by the bare loop.
// Argument 1: with the heap kept as the PDF device keeps it while it writes.
void BM_SameTextsBarePdf(benchmark::State& state)
{
    std::optional<HeapKeptForPages> heap;
    if (state.range(0) == 1)
        heap.emplace();
    BenchLibrary& lib = benchLibrary();
    const BareDocument doc = laidOutListing(lib);
    const QString file = lib.dm->ResultsPath + "/bare.pdf";
    qint64 texts = 0;
    for (const BarePage& p : doc.pages)
        texts += qint64(p.texts.size());
    for (auto _ : state)
        drawBare(doc, file);
    state.counters["pages"] = double(doc.pages.size());
    state.counters["texts"] = double(texts);
    state.counters["pages_per_s"] = benchmark::Counter(double(doc.pages.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes_per_page"] = double(QFile(file).size()) / std::max<size_t>(1, doc.pages.size());
}

// The complete listing end to end and the bare loop with the heap kept, taken in
// turns TAMBLOR_BENCH_ROUNDS times (3 unless set), so that both meet the same
// load of the machine; the best of each and their ratio.
void BM_CompleteListingBesideBareLoop(benchmark::State& state)
{
    BenchLibrary& lib = benchLibrary();
    Report& report = listingToPdf(lib);
    const BareDocument doc = laidOutListing(lib);
    const QString bareFile = lib.dm->ResultsPath + "/bare.pdf";
    const int rounds = std::max(1, qEnvironmentVariableIntValue("TAMBLOR_BENCH_ROUNDS") ?: 3);
    double bestBare = 1e300, bestListing = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            t.start();
            {
                HeapKeptForPages heap;
                drawBare(doc, bareFile);
            }
            bestBare = std::min(bestBare, double(t.nsecsElapsed()) / 1e6);
            t.restart();
            lib.buildResults();
            report.print();
            bestListing = std::min(bestListing, double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["rounds"] = rounds;
    state.counters["bare_best_ms"] = bestBare;
    state.counters["listing_best_ms"] = bestListing;
    state.counters["ratio"] = bestListing / bestBare;
}

// The bare loops run first, on the C library's own heap settings as a plain Qt
// program has them: the PDF device changes those while it writes and leaves the
// defaults behind, which are not the adaptive ones of a fresh process.
BENCHMARK(BM_PlainPdfOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameTextsBarePdf)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameTextsBarePdf)->Name("BM_SameTextsBarePdfHeapKept")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompleteListingEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompleteListingBesideBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GenerateListing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderListingToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
