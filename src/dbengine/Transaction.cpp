#include "dbengine/Transaction.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Sqlite.h"

#include <QPointer>
#include <sqlite3.h>

namespace db {

struct Transaction::Impl {
    QPointer<Database> db;
    quint64 connection = 0;   // the connection the guard began on
    sqlite3* conn = nullptr;
    bool nested = false;
    bool open = false;        // begun, neither committed nor rolled back

    // False once the database was disconnected (closing rolls back) or destroyed.
    bool alive() const { return db && db->connectionSerial() == connection; }

    void ensureUsable(const char* what) const
    {
        if (!open)
            throw Error(QString("Cannot %1: the transaction has already ended").arg(what));
        if (!alive())
            throw Error(QString("Cannot %1: the database was disconnected, and nothing of the transaction was saved")
                            .arg(what));
    }

    // The tables holding changes of this transaction, for the lock error.
    QStringList writtenTables() const
    {
        QStringList out;
        sq::Stmt list(conn, "SELECT name FROM pragma_database_list WHERE seq > 1");
        while (list.step()) {
            const QString schema = list.raw(0).toString();
            if (sqlite3_txn_state(conn, schema.toUtf8().constData()) == SQLITE_TXN_WRITE)
                out << schema;
        }
        return out;
    }

    void rollback()
    {
        open = false;
        if (nested)
            sqlite3_exec(conn, "ROLLBACK TO engine_guard; RELEASE engine_guard", nullptr, nullptr, nullptr);
        else if (!sqlite3_get_autocommit(conn))
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

Transaction::Transaction(Database& database, const QStringList& tables) : d(std::make_unique<Impl>())
{
    for (const QString& t : tables)
        database.ensureAttached(t);
    d->db = &database;
    d->conn = database.handle();
    d->connection = database.connectionSerial();
    d->nested = !sqlite3_get_autocommit(d->conn);
    sq::exec(d->conn, d->nested ? "SAVEPOINT engine_guard" : "BEGIN");
    d->open = true;
}

Transaction::~Transaction()
{
    if (d->open && d->alive())
        d->rollback();
}

void Transaction::reserve(const QString& table)
{
    d->ensureUsable("lock a table");
    const QString schema = d->db->ensureAttached(table);
    try {
        // A write that changes nothing still takes the file's write lock.
        sq::exec(d->conn, "DELETE FROM " + sq::qualified(schema, schema) + " WHERE 0");
    } catch (const Error& e) {
        if (sq::isBusy(e.extendedCode()))
            throw LockError(schema);
        throw;
    }
}

void Transaction::commit()
{
    d->ensureUsable("commit");
    if (d->nested) {
        d->open = false;
        if (sqlite3_exec(d->conn, "RELEASE engine_guard", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error("Cannot commit: the transaction was rolled back after an earlier error, and nothing of it "
                        "was saved",
                        sqlite3_extended_errcode(d->conn));
        return;
    }
    if (sqlite3_get_autocommit(d->conn)) {
        d->open = false;
        throw Error("Cannot commit: the transaction was rolled back after an earlier error, and nothing of it was "
                    "saved");
    }
    if (sqlite3_exec(d->conn, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        d->open = false;
        return;
    }
    const int code = sqlite3_extended_errcode(d->conn);
    const QString message = QString::fromUtf8(sqlite3_errmsg(d->conn));
    // A busy commit leaves the transaction open; any other failure has rolled
    // it back already. Either way nothing of it stays.
    QStringList written;
    if (sq::isBusy(code) && !sqlite3_get_autocommit(d->conn))
        written = d->writtenTables();
    d->rollback();
    if (sq::isBusy(code))
        throw LockError(written.join(", "));
    throw Error(QString("The changes were not saved: %1").arg(message), code, "COMMIT");
}

} // namespace db
