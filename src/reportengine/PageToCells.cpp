#include "reportengine/PageToCells.h"

#include "reportengine/PageModel.h"

#include <algorithm>
#include <map>
#include <vector>

namespace rpt {

namespace {

// About the width of an average character of a 10-point face.
constexpr int lengthPerCharacter = 2000;

// The first page header stays, but for its page numbers and print dates: it may
// be all that names the report (a title repeated on every page).
bool leftOut(const Page& page, const TextItem& item, bool firstPage)
{
    if (item.band < 0 || item.band >= page.bands.size())
        return false;
    const BandKind kind = page.bands[item.band].kind;
    if (kind == BandKind::PageHeader && firstPage)
        return item.system != SystemValue::None;
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter;
}

// Sorted, distinct values grouped so that each group starts more than `tolerance`
// after the previous group's first value; returns the first value of each group.
std::vector<int> clusterStarts(std::vector<int> values, int tolerance)
{
    std::sort(values.begin(), values.end());
    std::vector<int> starts;
    for (int v : values)
        if (starts.empty() || v - starts.back() >= tolerance)
            starts.push_back(v);
    return starts;
}

int clusterOf(const std::vector<int>& starts, int v)
{
    auto it = std::upper_bound(starts.begin(), starts.end(), v);
    return int(it - starts.begin()) - 1;
}

CellValue cellValue(const TextItem& item, bool typed)
{
    CellValue v = typed ? CellGrid::toCellValue(item.value) : CellValue();
    if (std::holds_alternative<std::monostate>(v) && !item.text.isEmpty())
        return item.text;
    return v;
}

} // namespace

CellGrid PageToCells::convert(const PageDocument& document, bool typedValues)
{
    CellGrid grid;
    if (!document.reportName.isEmpty())
        grid.setSheetName(document.reportName);

    std::vector<int> lefts;
    for (const Page& page : document.pages)
        for (const TextItem& item : page.texts)
            if (!leftOut(page, item, &page == &document.pages.first()))
                lefts.push_back(item.rect.left());
    const std::vector<int> columns = clusterStarts(lefts, SameLineTolerance);
    std::vector<int> widest(columns.size(), 0);

    int row = 0;
    for (const Page& page : document.pages) {
        // Items by band instance, in the order the bands were placed; items that
        // belong to no band come last.
        std::map<int, std::vector<const TextItem*>> byBand;
        for (const TextItem& item : page.texts)
            if (!leftOut(page, item, &page == &document.pages.first()))
                byBand[item.band >= 0 && item.band < page.bands.size() ? item.band : int(page.bands.size())]
                    .push_back(&item);
        for (auto& [band, items] : byBand) {
            // Items sharing a cell join from left to right.
            std::stable_sort(items.begin(), items.end(),
                             [](const TextItem* a, const TextItem* b) { return a->rect.left() < b->rect.left(); });
            std::vector<int> tops;
            for (const TextItem* item : items)
                tops.push_back(item->rect.top());
            const std::vector<int> lines = clusterStarts(tops, SameLineTolerance);
            for (const TextItem* item : items) {
                const int r = row + clusterOf(lines, item->rect.top());
                const int c = clusterOf(columns, item->rect.left());
                CellValue v = cellValue(*item, typedValues);
                const CellValue& old = grid.cell(r, c);
                if (!std::holds_alternative<std::monostate>(old) && !std::holds_alternative<std::monostate>(v))
                    v = grid.displayText(old) + QLatin1Char(' ') + grid.displayText(v);
                else if (std::holds_alternative<std::monostate>(v))
                    v = old;
                grid.setCell(r, c, v);
                widest[size_t(c)] = std::max(widest[size_t(c)], item->rect.width());
            }
            row += int(lines.size());
        }
    }
    // A column is as wide as the report leaves it up to the next column, so a heading or
    // note that spans the page does not push the columns right of it off the screen;
    // only the last column, with nothing beyond it, takes its widest item.
    // A number or date cannot run on into the empty cells beside it as text does: a
    // spreadsheet shows "#####" when it does not fit, so its column is never narrower.
    std::vector<int> widestValue(columns.size(), 0);
    grid.forEachCell([&](int, int c, const CellValue& v) {
        if (std::holds_alternative<double>(v) || std::holds_alternative<QDate>(v))
            widestValue[size_t(c)] = std::max(widestValue[size_t(c)], int(grid.displayText(v).size()) + 1);
    });
    for (size_t c = 0; c < columns.size(); ++c) {
        const int width = c + 1 < columns.size() ? columns[c + 1] - columns[c] : widest[c];
        grid.setColumnWidth(int(c), std::max(int((width + lengthPerCharacter - 1) / lengthPerCharacter), widestValue[c]));
    }
    return grid;
}

} // namespace rpt
