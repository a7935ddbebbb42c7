#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace db {

class Database;

// All or nothing: every write that data sets and statements of `database` make
// while the guard lives commits together when commit() is called, and is rolled
// back when the guard goes out of scope without it (an exception, an early
// return). A guard inside another becomes a savepoint of the outer one.
//
// The guard attaches the tables it names and takes their write locks as it
// begins: they are the tables it writes. Other workstations doing the same wait
// their turn (the session's retries, then LockError naming the table), however
// many there are; one that writes back to back lets a waiting one go first.
// Changes to several table files commit atomically: after a crash at any moment
// of the commit the next reader finds all of them changed or none. A failed
// commit throws (the lock error when other workstations kept a table busy past
// the session's retries) and leaves every table as it was; so does a commit
// after the database was disconnected. A failure after the commit point (the
// folder's sync once every table holds the changes) is no failure of the work:
// commit() returns, the changes saved. Where it cannot be told whether the
// commit point was passed, the error says the changes may have been saved.
class Transaction {
public:
    Transaction(Database& database, const QStringList& tables);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

    // Takes the write lock of a table the guard did not name now, waiting the
    // session's retries for another writer and then throwing LockError: what the
    // guard reads of the table afterwards stays true until it commits. Call it
    // before reading the table inside the guard. Other tables stay free for
    // other workstations.
    void reserve(const QString& table);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
