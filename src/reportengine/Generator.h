#pragma once

#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace rpt {

class Band;
class Component;
class Container;
class Layout;
class Report;
class TextComponent;

// The layout pass: walks a report's pipelines row by row and places its bands
// on pages. Rows are read where they lie (nothing is copied).
//
// Given a document it collects every page there and fills page totals once the
// last page is known. Given a sink it hands each page on as soon as nothing can
// take it back, so memory does not grow with the page count; a report printing
// "Page n of m" or the page count is then laid out twice, the first pass only
// counting pages (it measures what moves bands and places nothing).
class Generator {
public:
    Generator(Report& report, PageDocument& document);
    Generator(Report& report, PageSink& sink);
    ~Generator();
    void run();
    // Whether the report prints the page count anywhere, which a sink can only be
    // given after a counting pass.
    static bool printsPageCount(const Layout& layout);

private:
    // Where a layout's bands go across the page: the offset is added to the
    // current column's left edge when the layout runs in columns, else to the
    // left margin.
    struct Span {
        Length offset = 0;
        Length width = 0;
        bool columnar = false;
    };
    // A component measured for one print.
    struct Piece {
        Component* component = nullptr;
        bool visible = false;
        int anchor = -1;     // -1: the container's top; else the sub-report piece it follows
        QRect rect;          // x from the container's left; y from the anchor
        bool resolved = false;
        QString text;
        QVariant value;
        std::vector<Piece> children;
    };
    struct Snapshot {
        int pages = 0;
        int texts = 0;
        int lines = 0;
        int bands = 0;
        Length y = 0;
        int column = 0;
        Length columnTop = 0;
        bool atTop = false;
    };

    void layoutPages();
    void runLayout(Layout& layout, Span span, int depth);
    void placeBand(Band& band, Span span, int depth, int groupLevel, bool checkFit = true);
    void flowAnchored(std::vector<Piece>& pieces, int anchor, Span span, int depth, const Band& band,
                      int groupLevel);

    std::vector<Piece> measure(const Container& container);
    Piece measureText(TextComponent& text);
    void resolve(std::vector<Piece>& pieces, const Container& container, size_t i);
    static Length extent(const std::vector<Piece>& pieces, Length designHeight, int anchor);
    void place(const std::vector<Piece>& pieces, int anchor, Length x, Length y, int bandRow);
    // Adds one piece to the current page at `rect` (page coordinates) showing `text`.
    void placeItem(const Piece& piece, QRect rect, const QString& text, int bandRow);
    // Places a band that does not fit the rest of the page or column: its pieces
    // continue on the next pages, wrapped texts cut between their lines.
    void placeTallBand(std::vector<Piece>& pieces, Band& band, Span span, int depth, int groupLevel,
                       Length height);

    void startPage(bool withColumnHeader = true);
    Span columnSpan() const;
    void finishPage();
    void advance();
    Length bodyBottom() const;
    Length spanLeft(const Span& span) const;
    bool atColumnTop() const { return y <= columnTop; }
    int addBandRow(const Band& band, int depth, int groupLevel, QRect rect);
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    // A keep-together group that did not begin at the top of its column may roll
    // back to its snapshot: its page is held until the group is complete.
    void pin(const Snapshot& s);
    void unpin(const Snapshot& s);
    int pagesMade() const { return handed + int(open.size()); }
    // Hands on the finished pages no pin holds.
    void handOn();
    void fillPageTotals(Page& page, int count) const;
    const TextMetrics& metrics(const FontSpec& font);

    Report& report;
    PageDocument ownDocument;
    PageDocument& doc;          // name, set-up, print time; the pages too when collecting
    PageSink* sink = nullptr;   // null: collect into doc
    std::deque<Page> open;      // pages not handed on yet, the current page last
    int handed = 0;             // pages handed on (or dropped while counting) before those
    std::multiset<int> pins;    // numbers of pages a snapshot may roll back to
    bool counting = false;
    int pageTotal = 0;          // the page count when streaming, known after the counting pass
    Length y = 0;
    int column = 0;
    Length columnTop = 0;
    bool columns = false;
    TextMetricsSet fonts;
};

} // namespace rpt
