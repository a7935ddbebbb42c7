#include "reports/ResultTableSource.h"

#include "dbengine/DataSet.h"

void ResultTableSource::open()
{
    if (!table->isActive())
        table->open();
    QList<QVariantList> values;
    const int n = table->recordCount();
    values.reserve(n);
    for (db::RowData& r : table->readWindow(0, n))
        values.append(std::move(r.values));
    rows = std::make_unique<rpt::MemoryDataSource>(table->fieldNames(), std::move(values));
}

bool ResultTableSource::isOpen() const { return rows != nullptr && table->isActive(); }

void ResultTableSource::close()
{
    rows.reset();
    table->close();
}
