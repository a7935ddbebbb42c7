#include "reports/ResultTableSource.h"

#include "dbengine/DataSet.h"

#include <algorithm>

void ResultTableSource::open()
{
    if (!table->isActive())
        table->open();
    count = table->recordCount();
    fields = table->fieldNames();
    for (Window& w : windows)
        w = Window();
    fetched.clear();
    readOn = 0;
    opened = true;
}

bool ResultTableSource::isOpen() const { return opened && table->isActive(); }

void ResultTableSource::close()
{
    opened = false;
    for (Window& w : windows)
        w = Window();
    fetched.clear();
    fetched.shrink_to_fit();
    table->close();
}

int ResultTableSource::fieldIndex(const QString& name) const
{
    if (!opened)
        return -1;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultTableSource::value(int row, int field) const
{
    if (!opened || row < 0 || row >= count)
        return {};
    auto w = std::find_if(windows.begin(), windows.end(), [&](const Window& x) {
        return x.start >= 0 && row >= x.start && row < x.start + int(x.rows.size());
    });
    if (w == windows.end() && !fetched.empty()) {
        // The last run starting at or before the row.
        auto f = std::upper_bound(fetched.begin(), fetched.end(), row,
                                  [](int r, const Window& x) { return r < x.start; });
        if (f != fetched.begin() && row < std::prev(f)->start + int(std::prev(f)->rows.size())) {
            const QVariantList& values = std::prev(f)->rows[size_t(row - std::prev(f)->start)];
            return field >= 0 && field < values.size() ? values[field] : QVariant();
        }
    }
    if (w == windows.end()) {
        // Reading on takes a long window; a jump (the parts of the next title in a
        // listing ordered otherwise) takes a short one from the row on.
        const int size = row == readOn ? WindowRows : JumpRows;
        w = std::min_element(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.used < b.used; });
        w->start = row;
        w->rows.clear();
        for (db::RowData& r : table->readWindow(row, std::min(size, count - row)))
            w->rows.push_back(std::move(r.values));
        readOn = row + int(w->rows.size());
        if (w->rows.empty())
            return {};
    }
    w->used = ++clock;
    const QVariantList& values = w->rows[size_t(row - w->start)];
    return field >= 0 && field < values.size() ? values[field] : QVariant();
}

void ResultTableSource::prefetch(const std::vector<std::pair<int, int>>& runs) const
{
    fetched.clear();
    if (!opened)
        return;
    std::vector<std::vector<db::RowData>> read = table->readWindows(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        Window w;
        w.start = runs[i].first;
        for (db::RowData& r : read[i])
            w.rows.push_back(std::move(r.values));
        if (!w.rows.empty())
            fetched.push_back(std::move(w));
    }
    std::sort(fetched.begin(), fetched.end(), [](const Window& a, const Window& b) { return a.start < b.start; });
}
