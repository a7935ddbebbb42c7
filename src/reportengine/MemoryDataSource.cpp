/*
 * Holds rows as variant lists and answers lookups by field name or by row and field index,
 * returning a null QVariant for any position outside the data.
 */
#include "reportengine/MemoryDataSource.h"

namespace rpt {

MemoryDataSource::MemoryDataSource(QStringList fieldNames, QList<QVariantList> rows)
    : fields(std::move(fieldNames)), data(std::move(rows))
{
}

void MemoryDataSource::append(QVariantList row)
{
    data.append(std::move(row));
}

int MemoryDataSource::fieldIndex(const QString& name) const
{
    // Matching ignores case and returns the first hit, or -1 when absent.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryDataSource::value(int row, int field) const
{
    if (row < 0 || row >= data.size())
        return {};
    const QVariantList& r = data[row];
    // A row shorter than the field list reads its missing cells as null.
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

} // namespace rpt
