#include "dbengine/Transaction.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/FolderVfs.h"
#include "dbengine/RecordLocks.h"
#include "dbengine/Session.h"
#include "dbengine/Sqlite.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <sqlite3.h>

namespace db {

namespace {

// How long a workstation that committed stands back at most while others wait
// for its tables. It stands back until each of them took its turn, so that
// workstations committing back to back, however many, take turns in rounds and
// none waits for more than one round; the limit only keeps one from waiting for
// a workstation that waits for something else.
constexpr int MaxTurnMs = 500;

} // namespace

struct Transaction::Impl {
    QPointer<Database> db;
    quint64 connection = 0;   // the connection the guard began on
    sqlite3* conn = nullptr;
    bool nested = false;
    bool open = false;        // begun, neither committed nor rolled back
    QStringList turns;        // the lock files of the tables it took in turn
    QStringList tables;       // their schema names: the files a failed commit names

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

    // Takes the write lock of `schema`, waiting the session's retries.
    void reserve(const QString& schema) const
    {
        try {
            // A write that changes nothing still takes the file's write lock.
            sq::exec(conn, "DELETE FROM " + sq::qualified(schema, schema) + " WHERE 0");
        } catch (const Error& e) {
            if (sq::isBusy(e.extendedCode()))
                throw LockError(schema);
            throw;
        }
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
    if (database.isConnected())
        database.anchorCommits();
    QStringList schemas;
    for (const QString& t : tables)
        schemas << database.ensureAttached(t);
    d->db = &database;
    d->conn = database.handle();
    d->connection = database.connectionSerial();
    d->nested = !sqlite3_get_autocommit(d->conn);
    sq::exec(d->conn, d->nested ? "SAVEPOINT engine_guard" : "BEGIN");
    d->open = true;
    // The guard writes the tables it names: their write locks are taken before
    // anything is read, so that a row read inside the guard stays as read until
    // it commits, and no write later finds another workstation holding a table
    // this one has read (which SQLite refuses at once, without waiting). Every
    // workstation takes them in one order, so two never hold one each and wait
    // for the other's; and while it waits it marks itself, so that one committing
    // back to back gives it its turn.
    std::sort(schemas.begin(), schemas.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    schemas.erase(std::unique(schemas.begin(), schemas.end(),
                              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
                  schemas.end());
    for (const QString& schema : schemas)
        d->turns << database.lockFilePath(schema);
    d->tables = schemas;
    try {
        const WaitingForTurn waiting(database.session(), d->turns);
        for (const QString& schema : schemas)
            d->reserve(schema);
    } catch (...) {
        d->rollback();
        throw;
    }
}

Transaction::~Transaction()
{
    if (d->open && d->alive())
        d->rollback();
}

void Transaction::reserve(const QString& table)
{
    d->ensureUsable("lock a table");
    d->reserve(d->db->ensureAttached(table));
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
    const sq::CommitPointWatch commitPoint;
    const bool committed = sqlite3_exec(d->conn, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const int code = sqlite3_extended_errcode(d->conn);
    // A failure after the commit point (the folder's sync after the
    // super-journal went) leaves every table changed: the work is saved, and
    // entering it again would store it twice.
    if (committed || (!sq::isBusy(code) && commitPoint.outcome() == sq::CommitPoint::Passed)) {
        d->open = false;
        // A workstation waiting for one of these tables gets its turn before
        // this one can take them again.
        QElapsedTimer yielding;
        yielding.start();
        for (const QString& turns : d->turns)
            RecordLocks::yieldToWaiting(turns, int(std::max<qint64>(0, MaxTurnMs - yielding.elapsed())));
        return;
    }
    const QString message =
        sq::commitRefusal(d->conn).isEmpty() ? QString::fromUtf8(sqlite3_errmsg(d->conn)) : sq::commitRefusal(d->conn);
    // A busy commit leaves the transaction open; any other failure before the
    // commit point has rolled it back already. Either way nothing of it stays.
    QStringList written;
    if (sq::isBusy(code) && !sqlite3_get_autocommit(d->conn))
        written = d->writtenTables();
    d->rollback();
    if (sq::isBusy(code))
        throw LockError(written.join(", "));
    const QString cause = sq::namingFiles(d->conn, code, message, d->tables);
    if (commitPoint.outcome() == sq::CommitPoint::Unknown)
        throw Error(QString("The changes may have been saved: check before entering them again (%1)").arg(cause), code,
                    "COMMIT");
    throw Error(QString("The changes were not saved: %1").arg(cause), code, "COMMIT");
}

} // namespace db
