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
// SQLite cannot attach a table file inside a transaction, so the guard attaches
// the tables it names before it begins; a table used inside it that was neither
// named nor open before is an error.
class Transaction {
public:
    Transaction(Database& database, const QStringList& tables);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
