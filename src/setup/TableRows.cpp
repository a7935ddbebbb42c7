#include "setup/TableRows.h"

#include "dbengine/Table.h"

namespace setup {

void appendRows(db::Database& database, const QString& tableName, const QStringList& fields,
                const QList<QVariantList>& rows)
{
    db::Table table;
    table.setDatabase(&database);
    table.setTableName(tableName);
    table.open();
    for (const QVariantList& row : rows) {
        table.append();
        for (int i = 0; i < fields.size() && i < row.size(); ++i) table.fieldByName(fields[i]).setValue(row[i]);
        table.post();
    }
    table.close();
}

} // namespace setup
