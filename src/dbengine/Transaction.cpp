#include "dbengine/Transaction.h"

#include "dbengine/Database.h"
#include "dbengine/Sqlite.h"

namespace db {

struct Transaction::Impl {
    std::unique_ptr<sq::Transaction> tx;
};

Transaction::Transaction(Database& database, const QStringList& tables) : d(std::make_unique<Impl>())
{
    for (const QString& t : tables)
        database.ensureAttached(t);
    d->tx = std::make_unique<sq::Transaction>(database.handle());
}

Transaction::~Transaction() = default;

void Transaction::commit()
{
    d->tx->commit();
}

} // namespace db
