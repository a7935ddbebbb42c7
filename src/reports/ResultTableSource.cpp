#include "reports/ResultTableSource.h"

#include "dbengine/DataSet.h"

#include <algorithm>

void ResultTableSource::open()
{
    if (!table->isActive())
        table->open();
    count = table->recordCount();
    fields = table->fieldNames();
    wanted.clear();
    for (Window& w : windows)
        w = Window();
    runs.clear();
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
    runs.clear();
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

void ResultTableSource::want(int field) const
{
    const auto at = std::lower_bound(wanted.begin(), wanted.end(), field);
    if (at == wanted.end() || *at != field)
        wanted.insert(at, field);
}

void ResultTableSource::read(Window& w, int start, int size) const
{
    w.start = start;
    w.fields = wanted;
    w.rows.clear();
    for (db::RowData& r : table->readWindow(start, std::min(size, count - start), wanted))
        w.rows.push_back(std::move(r.values));
}

QVariant ResultTableSource::value(int row, int field) const
{
    if (!opened || row < 0 || row >= count || field < 0 || field >= fields.size())
        return {};
    want(field);
    auto held = [&](const Window& w, int slot) { return w.rows[size_t(row - w.start)].value(slot); };
    auto w = std::find_if(windows.begin(), windows.end(), [&](const Window& x) {
        return x.start >= 0 && row >= x.start && row < x.start + int(x.rows.size());
    });
    if (w == windows.end() && !fetched.empty()) {
        // The last fetched run starting at or before the row.
        auto f = std::upper_bound(fetched.begin(), fetched.end(), row,
                                  [](int r, const Window& x) { return r < x.start; });
        if (f != fetched.begin() && row < std::prev(f)->start + int(std::prev(f)->rows.size())) {
            const int slot = std::prev(f)->slot(field);
            if (slot < 0) {
                // A field first asked for now: the same runs again, with it.
                fetchRuns();
                return value(row, field);
            }
            return held(*std::prev(f), slot);
        }
    }
    if (w != windows.end() && w->slot(field) < 0)
        read(*w, w->start, int(w->rows.size()));
    if (w == windows.end()) {
        // Reading on takes a long window; a jump (the parts of the next title in a
        // listing ordered otherwise) takes a short one from the row on.
        const int size = row == readOn ? WindowRows : JumpRows;
        w = std::min_element(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.used < b.used; });
        read(*w, row, size);
        readOn = row + int(w->rows.size());
        if (w->rows.empty())
            return {};
    }
    w->used = ++clock;
    if (row >= w->start + int(w->rows.size()))
        return {};
    return held(*w, w->slot(field));
}

void ResultTableSource::prefetch(const std::vector<std::pair<int, int>>& asked) const
{
    runs = asked;
    fetchRuns();
}

void ResultTableSource::fetchRuns() const
{
    fetched.clear();
    if (!opened || wanted.empty())
        return;
    std::vector<std::vector<db::RowData>> read = table->readWindows(runs, wanted);
    for (size_t i = 0; i < runs.size(); ++i) {
        Window w;
        w.start = runs[i].first;
        w.fields = wanted;
        for (db::RowData& r : read[i])
            w.rows.push_back(std::move(r.values));
        if (!w.rows.empty())
            fetched.push_back(std::move(w));
    }
    std::sort(fetched.begin(), fetched.end(), [](const Window& a, const Window& b) { return a.start < b.start; });
}
