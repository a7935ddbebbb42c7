#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

namespace rpt {

// Every length of a template and of the page model is in thousandths of a
// millimetre, the unit the program's layouts are written in; devices scale it
// in their painter transform, never in the model.
using Length = int;

constexpr Length fromMillimetres(double mm) { return Length(mm * 1000.0 + (mm >= 0 ? 0.5 : -0.5)); }
constexpr Length fromPoints(double pt) { return Length(pt * 25400.0 / 72.0 + 0.5); }
constexpr double toPoints(Length v) { return v * 72.0 / 25400.0; }

enum class Orientation { Portrait, Landscape };
enum class PaperSource { Auto, ManualFeed };

struct PageSetup {
    Length paperWidth = 215900;   // Letter
    Length paperHeight = 279401;
    Orientation orientation = Orientation::Portrait;
    Length marginTop = 6350;
    Length marginBottom = 6350;
    Length marginLeft = 6350;
    Length marginRight = 6350;
    PaperSource paperSource = PaperSource::Auto;

    // Letter paper; landscape swaps width and height.
    static PageSetup letter(Orientation orientation = Orientation::Portrait);
    void setMargins(Length top, Length bottom, Length left, Length right);
    // The area inside the margins, in page coordinates.
    QRect printableArea() const;
};

enum class Align { Left, Center, Right };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ColumnFooter,
    Summary,
    PageFooter,
    NoData,  // the blank page of a report without data
};

// One placed band, or the part of a band that lies on this page. Rows appear in
// the order they were placed, so table-shaped writers (spreadsheet, rich text)
// can work from rows instead of positions.
struct BandRow {
    BandKind kind = BandKind::Detail;
    QString name;        // the band's object name in its template, if any
    int depth = 0;       // 0 the main report, 1 a sub-report, 2 a sub-report inside that
    int groupLevel = -1; // group index (outermost 0) for group headers and footers
    int column = 0;      // detail column the band was placed in
    QRect rect;          // page coordinates
};

// Texts whose content is known only once layout is complete or the run starts.
enum class SystemValue { None, PrintDateTime, PrintDate, PrintTime, PageNumber, PageCount, PageNofM };

struct TextItem {
    QRect rect;           // page coordinates; the box the text is aligned and wrapped in
    QString text;         // what prints
    QVariant value;       // typed source value of a data text (null for labels and replaced texts)
    FontSpec font;
    QColor color = Qt::black;
    Align align = Align::Left;
    bool wordWrap = false;
    int band = -1;        // index into Page::bands
    QString component;    // object name of the component that produced it
    SystemValue system = SystemValue::None;
};

struct LineItem {
    QPoint from;          // page coordinates of the line's centre line
    QPoint to;
    Length thickness = fromPoints(1);
    QColor color = Qt::black;
    int band = -1;
    QString component;
};

struct Page {
    int number = 1;       // 1-based
    QList<BandRow> bands;
    QList<TextItem> texts;
    QList<LineItem> lines;
};

struct PageDocument {
    QString reportName;
    QString caption;      // the report's title as a window shows it; empty: none given
    PageSetup setup;
    QDateTime printDateTime;
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

// Takes the pages of a run one at a time, as layout finishes them, so that a
// report of any length needs memory for a few pages only.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Before the first page: the document's name, set-up and print time (no pages).
    virtual void begin(const PageDocument& head) = 0;
    // Pages come in order, their page totals filled.
    virtual void addPage(const Page& page) = 0;
    // After the last page; not called when the run failed.
    virtual void end() = 0;
};

} // namespace rpt
