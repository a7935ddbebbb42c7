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
    opened = true;
}

bool ResultTableSource::isOpen() const { return opened && table->isActive(); }

void ResultTableSource::close()
{
    opened = false;
    for (Window& w : windows)
        w = Window();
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
    const int start = row - row % WindowRows;
    auto w = std::find_if(windows.begin(), windows.end(), [&](const Window& x) { return x.start == start; });
    if (w == windows.end()) {
        w = std::min_element(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.used < b.used; });
        w->start = start;
        w->rows.clear();
        for (db::RowData& r : table->readWindow(start, std::min(WindowRows, count - start)))
            w->rows.push_back(std::move(r.values));
    }
    w->used = ++clock;
    const size_t i = size_t(row - start);
    if (i >= w->rows.size())
        return {};
    const QVariantList& values = w->rows[i];
    return field >= 0 && field < values.size() ? values[field] : QVariant();
}
