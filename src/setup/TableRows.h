#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

namespace setup {

// Appends rows to a table of `database`, one value per field of `fields`, each row posted.
void appendRows(db::Database& database, const QString& tableName, const QStringList& fields,
                const QList<QVariantList>& rows);

} // namespace setup
