#include "reportengine/Generator.h"

#include "platform/Dialogs.h"
#include "reportengine/SubReport.h"
#include "reportengine/PagePainter.h"
#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

Length ceilLength(double v)
{
    return Length(std::ceil(v - 1e-6));
}

QString systemText(SystemValue v, const QDateTime& when)
{
    switch (v) {
    case SystemValue::PrintDateTime: return when.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    case SystemValue::PrintDate: return when.date().toString(QStringLiteral("M/d/yyyy"));
    case SystemValue::PrintTime: return when.time().toString(QStringLiteral("h:mm:ss AP"));
    default: return QString();  // known only when every page is laid out
    }
}

// Closes the pipelines of a run whatever way it ends.
class PipelineCloser {
public:
    explicit PipelineCloser(QList<Pipeline*> list) : pipelines(std::move(list)) {}
    ~PipelineCloser()
    {
        for (Pipeline* p : pipelines)
            p->close();
    }

private:
    QList<Pipeline*> pipelines;
};

bool printsPageCount(const Container& container)
{
    for (const auto& c : container.components()) {
        switch (c->kind()) {
        case Component::Kind::Region:
            if (printsPageCount(static_cast<const Region&>(*c)))
                return true;
            break;
        case Component::Kind::SubReport:
            if (Generator::printsPageCount(static_cast<const SubReport&>(*c).report))
                return true;
            break;
        case Component::Kind::SystemVariable: {
            const SystemValue v = static_cast<const SystemVariable&>(*c).variable;
            if (v == SystemValue::PageCount || v == SystemValue::PageNofM)
                return true;
            break;
        }
        default: break;
        }
    }
    return false;
}

} // namespace

Generator::Generator(Report& r, PageDocument& d) : report(r), doc(d) {}

Generator::Generator(Report& r, PageSink& s) : report(r), doc(ownDocument), sink(&s) {}

Generator::~Generator() = default;

bool Generator::printsPageCount(const Layout& layout)
{
    const QList<const Band*> bands = layout.bands();
    return std::any_of(bands.begin(), bands.end(), [](const Band* b) { return rpt::printsPageCount(*b); });
}

const TextMetrics& Generator::metrics(const FontSpec& font)
{
    return fonts.of(font);
}

void Generator::run()
{
    doc.reportName = report.name;
    doc.caption = report.caption;
    doc.setup = report.page;
    doc.printDateTime = report.printDateTime.isNull() ? QDateTime::currentDateTime() : report.printDateTime;
    if (!sink)
        doc.pages.clear();
    columns = !report.columnLefts().isEmpty();

    const QList<Pipeline*> pipelines = report.pipelines();
    PipelineCloser closer(pipelines);
    for (Pipeline* p : pipelines)
        p->open();

    Pipeline* master = report.pipeline;
    if (!master)
        throw ReportError(QStringLiteral("Report %1 has no master pipeline").arg(report.name));
    master->selectRange();
    if (master->rowCount() == 0) {
        NoDataRequest request;
        request.showDialog = report.noDataBehaviours & ndMessage;
        request.blankPage = report.noDataBehaviours & ndBlankPage;
        if (report.onNoData)
            report.onNoData(report, request);
        if (request.showDialog)
            platform::dialogs().messageBox(platform::MsgType::Information, QStringLiteral("No data found for this report."),
                                           QStringLiteral("No Data Found"), platform::mbOK);
        if (sink)
            sink->begin(doc);
        if (request.blankPage) {
            open.emplace_back();
            handOn();
        }
        if (sink)
            sink->end();
        return;
    }

    if (sink && printsPageCount(report)) {
        counting = true;
        layoutPages();
        counting = false;
        pageTotal = handed;
        handed = 0;
        master->selectRange();
    }
    if (sink)
        sink->begin(doc);
    layoutPages();
    if (sink) {
        sink->end();
    } else {
        for (Page& page : doc.pages)
            fillPageTotals(page, doc.pageCount());
    }
}

void Generator::layoutPages()
{
    startPage(false);
    runLayout(report, Span{0, doc.setup.printableArea().width(), false}, 0);
    finishPage();
    handOn();
}

void Generator::runLayout(Layout& layout, Span span, int depth)
{
    if (!layout.pipeline)
        throw ReportError(QStringLiteral("A layout of report %1 has no data pipeline").arg(report.name));
    Pipeline& p = *layout.pipeline;
    if (depth > 0)
        p.selectRange();
    const int n = p.rowCount();
    if (n == 0)
        return;

    Span detailSpan = span;
    if (depth == 0 && columns)
        detailSpan = Span{0, layout.columnWidth(), true};

    placeBand(layout.title, span, depth, -1);
    if (depth == 0) {
        // Columns begin below the title on the first page.
        columnTop = y;
        placeBand(report.columnHeader, columnSpan(), 0, -1, false);
    }

    const auto& groups = layout.groups();
    const int levels = int(groups.size());
    std::vector<int> fields;
    for (const auto& g : groups)
        fields.push_back(p.fieldIndex(g->field));
    // The first level whose key differs between two rows; `levels` when none does.
    auto breakLevel = [&](int a, int b) {
        for (int l = 0; l < levels; ++l)
            if (p.valueAt(a, fields[size_t(l)]) != p.valueAt(b, fields[size_t(l)]))
                return l;
        return levels;
    };

    std::vector<Snapshot> keep(groups.size());
    std::vector<int> keepStart(groups.size(), -1);
    int forcedStart = -1;
    int r = 0;
    while (r < n) {
        p.setPosition(r);
        const int startLevel = forcedStart >= 0 ? forcedStart : (r == 0 ? 0 : breakLevel(r - 1, r));
        forcedStart = -1;
        for (int l = startLevel; l < levels; ++l) {
            if (groups[size_t(l)]->keepTogether) {
                if (keepStart[size_t(l)] >= 0)
                    unpin(keep[size_t(l)]);
                keep[size_t(l)] = snapshot();
                keepStart[size_t(l)] = r;
                pin(keep[size_t(l)]);
            }
            placeBand(groups[size_t(l)]->header, detailSpan, depth, l);
        }
        placeBand(layout.detail, detailSpan, depth, -1);

        const int endLevel = r == n - 1 ? 0 : breakLevel(r, r + 1);
        bool rolledBack = false;
        for (int l = levels - 1; l >= endLevel; --l) {
            p.setPosition(r);
            placeBand(groups[size_t(l)]->footer, detailSpan, depth, l);
            if (keepStart[size_t(l)] < 0)
                continue;
            const Snapshot& s = keep[size_t(l)];
            const bool spilled = pagesMade() != s.pages || column != s.column;
            const int start = keepStart[size_t(l)];
            keepStart[size_t(l)] = -1;
            unpin(s);
            if (spilled && !s.atTop) {
                // The group did not fit where it began: lay it out again from
                // the top of the next column or page.
                restore(s);
                advance();
                r = start;
                forcedStart = l;
                rolledBack = true;
                break;
            }
        }
        if (!rolledBack)
            ++r;
    }
    p.setPosition(n - 1);
    // In columns the summary follows the last detail in its column; across the
    // page it would print over the columns beside it.
    placeBand(layout.summary, detailSpan, depth, -1);
}

void Generator::placeBand(Band& band, Span span, int depth, int groupLevel, bool checkFit)
{
    if (!band.visible || (band.isEmpty() && band.height == 0))
        return;
    std::vector<Piece> pieces = measure(band);
    const Length headHeight = band.growing ? extent(pieces, band.height, -1) : band.height;
    // A band taller than a whole column continues from where it stands onto the
    // next pages; a shorter one that does not fit moves on whole.
    const bool overflows = checkFit && y + headHeight > bodyBottom();
    const bool tall = overflows && (atColumnTop() || headHeight > bodyBottom() - columnTop);
    if (overflows && !tall)
        advance();

    const Length top = y;
    const int startPage = pagesMade();
    const int startColumn = column;
    if (tall) {
        placeTallBand(pieces, band, span, depth, groupLevel, headHeight);
    } else {
        const Length left = spanLeft(span);
        const int row = addBandRow(band, depth, groupLevel, QRect(left, top, span.width, headHeight));
        place(pieces, -1, left, top, row);
        y = top + headHeight;
    }

    // Sub-reports flow below the band's head, breaking pages as they go; what
    // is placed below a sub-report follows wherever it ended.
    std::vector<size_t> subs;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].visible && pieces[i].anchor == -1 && pieces[i].component->kind() == Component::Kind::SubReport)
            subs.push_back(i);
    std::stable_sort(subs.begin(), subs.end(), [&](size_t a, size_t b) { return pieces[a].rect.top() < pieces[b].rect.top(); });
    for (size_t i : subs) {
        if (pagesMade() == startPage && column == startColumn)
            y = top + pieces[i].rect.top();
        const Piece& sub = pieces[i];
        runLayout(static_cast<SubReport*>(sub.component)->report,
                  Span{span.offset + sub.rect.left(), sub.rect.width(), span.columnar}, depth + 1);
        flowAnchored(pieces, int(i), span, depth, band, groupLevel);
    }
    if (pagesMade() == startPage && column == startColumn)
        y = std::max(y, top + headHeight);
}

void Generator::flowAnchored(std::vector<Piece>& pieces, int anchor, Span span, int depth, const Band& band,
                             int groupLevel)
{
    const Length height = extent(pieces, 0, anchor);
    if (height > 0) {
        if (y + height > bodyBottom() && !atColumnTop())
            advance();
        const Length left = spanLeft(span);
        const int row = addBandRow(band, depth, groupLevel, QRect(left, y, span.width, height));
        place(pieces, anchor, left, y, row);
        y += height;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].visible && pieces[i].anchor == anchor && pieces[i].component->kind() == Component::Kind::SubReport) {
            y += pieces[i].rect.top();
            runLayout(static_cast<SubReport*>(pieces[i].component)->report,
                      Span{span.offset + pieces[i].rect.left(), pieces[i].rect.width(), span.columnar}, depth + 1);
            flowAnchored(pieces, int(i), span, depth, band, groupLevel);
        }
    }
}

std::vector<Generator::Piece> Generator::measure(const Container& container)
{
    std::vector<Piece> pieces;
    pieces.reserve(container.components().size());
    for (const auto& owned : container.components()) {
        Component& c = *owned;
        if (c.onPrint)
            c.onPrint(c);
        Piece piece;
        if (c.visible && c.isText())
            piece = measureText(static_cast<TextComponent&>(c));
        piece.component = &c;
        piece.visible = c.visible;
        if (!(c.visible && c.isText()))
            piece.rect = c.geometry;
        if (c.visible && c.kind() == Component::Kind::Region) {
            const auto& region = static_cast<const Region&>(c);
            piece.children = measure(region);
            if (region.stretch)
                piece.rect.setHeight(extent(piece.children, c.geometry.height(), -1));
        }
        pieces.push_back(std::move(piece));
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        resolve(pieces, container, i);
    return pieces;
}

Generator::Piece Generator::measureText(TextComponent& c)
{
    Piece piece;
    if (counting && !(c.autoSize || c.stretch || c.wordWrap)) {
        // Its text moves nothing: the counting pass spares reading and formatting it.
        piece.rect = c.geometry;
        return piece;
    }
    switch (c.kind()) {
    case Component::Kind::Label: piece.text = static_cast<Label&>(c).caption; break;
    case Component::Kind::DataText:
    case Component::Kind::Memo: {
        auto& d = static_cast<DataText&>(c);
        piece.value = d.value();
        piece.text = formatValue(piece.value, d.displayFormat);
        break;
    }
    default: piece.text = systemText(static_cast<SystemVariable&>(c).variable, doc.printDateTime); break;
    }
    if (c.onGetText) {
        const QString given = piece.text;
        c.onGetText(c, piece.text);
        // Replaced text no longer shows the field's value ("True" printed as
        // "Yes"); devices that prefer typed values must take the text instead.
        if (piece.text != given)
            piece.value = QVariant();
    }

    QRect r = c.geometry;
    if (c.autoSize || c.stretch) {
        const TextMetrics& fm = metrics(c.font);
        if (c.autoSize) {
            const Length w = ceilLength(fm.horizontalAdvance(piece.text)) + 1;
            if (c.align == Align::Right)
                r.setLeft(r.left() + r.width() - w);
            else if (c.align == Align::Center)
                r.setLeft(r.left() + (r.width() - w) / 2);
            r.setWidth(w);
        }
        if (c.stretch && !piece.text.isEmpty()) {
            r.setHeight(std::max(r.height(), ceilLength(fm.height(r.width(), textFlags(c.align, c.wordWrap), piece.text))));
        }
    }
    piece.rect = r;
    return piece;
}

void Generator::resolve(std::vector<Piece>& pieces, const Container& container, size_t i)
{
    Piece& p = pieces[i];
    if (p.resolved)
        return;
    p.resolved = true;  // set first: a cycle of shift links ends at the design position
    const Component* target = p.component->shiftBelow;
    size_t j = 0;
    while (target && j < pieces.size() && pieces[j].component != target)
        ++j;
    if (!target || j == pieces.size())
        return;
    resolve(pieces, container, j);
    const Piece& t = pieces[j];
    const Length designTop = p.component->geometry.top();
    const Length gap = designTop - (target->geometry.top() + target->geometry.height());
    if (!t.visible) {
        // A hidden component takes no space: this one moves into its place.
        p.anchor = t.anchor;
        p.rect.moveTop(t.rect.top());
    } else if (target->kind() == Component::Kind::SubReport) {
        p.anchor = int(j);
        p.rect.moveTop(std::max(0, gap));
    } else {
        p.anchor = t.anchor;
        p.rect.moveTop(t.rect.top() + t.rect.height() + gap);
    }
}

Length Generator::extent(const std::vector<Piece>& pieces, Length designHeight, int anchor)
{
    Length designBottom = 0;
    Length bottom = 0;
    bool any = false;
    for (const Piece& p : pieces) {
        designBottom = std::max(designBottom, p.component->geometry.top() + p.component->geometry.height());
        if (p.visible && p.anchor == anchor && p.component->kind() != Component::Kind::SubReport) {
            bottom = std::max(bottom, p.rect.top() + p.rect.height());
            any = true;
        }
    }
    const Length padding = std::max(0, designHeight - designBottom);
    return (any ? bottom : 0) + padding;
}

void Generator::place(const std::vector<Piece>& pieces, int anchor, Length x, Length top, int bandRow)
{
    for (const Piece& p : pieces) {
        if (!p.visible || p.anchor != anchor)
            continue;
        const QRect r = p.rect.translated(x, top);
        if (p.component->kind() == Component::Kind::Region)
            place(p.children, -1, r.left(), r.top(), bandRow);
        else if (p.component->kind() != Component::Kind::SubReport)
            placeItem(p, r, p.text, bandRow);
    }
}

void Generator::placeItem(const Piece& p, QRect r, const QString& text, int bandRow)
{
    if (counting)
        return;
    Page& page = open.back();
    if (p.component->kind() == Component::Kind::Line) {
        const auto& l = static_cast<const Line&>(*p.component);
        LineItem item;
        const Length half = l.weight / 2;
        switch (l.edge) {
        case Line::Edge::Top: item.from = {r.left(), r.top() + half}; item.to = {r.left() + r.width(), r.top() + half}; break;
        case Line::Edge::Bottom:
            item.from = {r.left(), r.top() + r.height() - half};
            item.to = {r.left() + r.width(), r.top() + r.height() - half};
            break;
        case Line::Edge::Left: item.from = {r.left() + half, r.top()}; item.to = {r.left() + half, r.top() + r.height()}; break;
        case Line::Edge::Right:
            item.from = {r.left() + r.width() - half, r.top()};
            item.to = {r.left() + r.width() - half, r.top() + r.height()};
            break;
        }
        item.thickness = l.weight;
        item.color = l.color;
        item.band = bandRow;
        item.component = l.name;
        page.lines.append(item);
        return;
    }
    const auto& c = static_cast<const TextComponent&>(*p.component);
    TextItem item;
    item.rect = r;
    item.text = text;
    item.value = text == p.text ? p.value : QVariant();
    item.font = c.font;
    item.color = c.color;
    item.align = c.align;
    item.wordWrap = c.wordWrap;
    item.band = bandRow;
    item.component = c.name;
    if (c.kind() == Component::Kind::SystemVariable)
        item.system = static_cast<const SystemVariable&>(c).variable;
    page.texts.append(std::move(item));
}

int Generator::addBandRow(const Band& band, int depth, int groupLevel, QRect rect)
{
    if (counting)
        return -1;
    BandRow row;
    row.kind = band.kind;
    row.name = band.name;
    row.depth = depth;
    row.groupLevel = groupLevel;
    row.column = column;
    row.rect = rect;
    open.back().bands.append(row);
    return int(open.back().bands.size()) - 1;
}

Length Generator::spanLeft(const Span& span) const
{
    const Length base = span.columnar ? report.columnLefts()[column] : doc.setup.marginLeft;
    return base + span.offset;
}

Length Generator::bodyBottom() const
{
    return doc.setup.paperHeight - doc.setup.marginBottom - (report.pageFooter.visible ? report.pageFooter.height : 0);
}

void Generator::startPage(bool withColumnHeader)
{
    handOn();
    open.emplace_back();
    open.back().number = pagesMade();
    column = 0;
    y = doc.setup.marginTop;
    const Span full{0, doc.setup.printableArea().width(), false};
    placeBand(report.pageHeader, full, 0, -1, false);
    columnTop = y;
    if (withColumnHeader)
        placeBand(report.columnHeader, columnSpan(), 0, -1, false);
}

Generator::Span Generator::columnSpan() const
{
    // A report without columns is one column across the printable width.
    if (columns)
        return Span{0, report.columnWidth(), true};
    return Span{0, doc.setup.printableArea().width(), false};
}

void Generator::finishPage()
{
    placeBand(report.columnFooter, columnSpan(), 0, -1, false);
    y = bodyBottom();
    placeBand(report.pageFooter, Span{0, doc.setup.printableArea().width(), false}, 0, -1, false);
}

void Generator::advance()
{
    if (columns && column + 1 < report.columnLefts().size()) {
        placeBand(report.columnFooter, columnSpan(), 0, -1, false);
        ++column;
        y = columnTop;
        placeBand(report.columnHeader, columnSpan(), 0, -1, false);
        return;
    }
    finishPage();
    startPage();
}

Generator::Snapshot Generator::snapshot() const
{
    const Page& page = open.back();
    return Snapshot{pagesMade(), int(page.texts.size()), int(page.lines.size()), int(page.bands.size()),
                    y, column, columnTop, atColumnTop()};
}

void Generator::restore(const Snapshot& s)
{
    open.resize(size_t(s.pages - handed));
    Page& page = open.back();
    page.texts.resize(s.texts);
    page.lines.resize(s.lines);
    page.bands.resize(s.bands);
    y = s.y;
    column = s.column;
    columnTop = s.columnTop;
}

void Generator::pin(const Snapshot& s)
{
    // A group that begins at the top of a column is never laid out again.
    if (!s.atTop)
        pins.insert(s.pages);
}

void Generator::unpin(const Snapshot& s)
{
    if (!s.atTop)
        pins.erase(pins.find(s.pages));
}

void Generator::handOn()
{
    while (!open.empty() && (pins.empty() || open.front().number < *pins.begin())) {
        Page& page = open.front();
        if (!sink)
            doc.pages.append(std::move(page));
        else if (!counting) {
            fillPageTotals(page, pageTotal);
            sink->addPage(page);
        }
        open.pop_front();
        ++handed;
    }
}

void Generator::fillPageTotals(Page& page, int count) const
{
    for (TextItem& t : page.texts) {
        switch (t.system) {
        case SystemValue::PageNumber: t.text = QString::number(page.number); break;
        case SystemValue::PageCount: t.text = QString::number(count); break;
        case SystemValue::PageNofM: t.text = QStringLiteral("Page %1 of %2").arg(page.number).arg(count); break;
        default: break;
        }
    }
}

} // namespace rpt
