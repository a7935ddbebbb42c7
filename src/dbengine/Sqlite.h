#pragma once

// Engine-internal helpers over the SQLite C API: RAII owners, statements with
// typed binding and identifier quoting. Not for use outside the engine.

#include "dbengine/FieldDef.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sq {

// Attaches a table that a statement names but the connection does not see yet;
// true when it did (the statement is then prepared again).
using TableResolver = std::function<bool(const QString& tableName)>;
void setTableResolver(sqlite3* conn, TableResolver* resolver);   // owned by the caller; nullptr clears

// Called after a statement was prepared, with the attached schemas it uses;
// true when it attached one of them afresh (the statement is then prepared again).
// `checkMain` is called as well when it reads or writes a table of the main
// database (other than its schema and the table-valued functions), and throws
// to refuse the statement.
struct SchemaWatch {
    std::function<bool(const QStringList& schemas)> check;
    std::function<void()> checkMain;
    QByteArrayList usedUtf8;   // filled while a statement is prepared
    bool usesMain = false;     // likewise
    QStringList used() const
    {
        QStringList out;
        for (const QByteArray& s : usedUtf8)
            out << QString::fromUtf8(s);
        return out;
    }
};
void setSchemaWatch(sqlite3* conn, SchemaWatch* watch);   // owned by the caller; nullptr clears

// How long a connection waits for a file that another connection holds: it
// retries after a short, jittered and growing pause, so that two workstations
// taking turns at a short step each find the other's gap, until `budgetMs`
// has passed since the wait began; SQLite then reports SQLITE_BUSY.
struct BusyWait {
    std::function<int()> budgetMs;
    bool gaveUp = false;     // the last wait ran out
    bool failFast = false;   // while set, no further wait once one ran out
    qint64 startedNs = 0;
};
void setBusyWait(sqlite3* conn, BusyWait* wait);            // owned by the caller
bool isBusy(int extendedCode);                              // SQLITE_BUSY or SQLITE_LOCKED, any variant

// Asked before each commit of the connection: the reason to refuse it, or
// nothing to let it go. A refused commit rolls back, and its error carries the
// reason.
struct CommitCheck {
    std::function<QString(sqlite3* conn)> refusal;
    QString refused;   // the reason of the last refusal
    sqlite3* conn = nullptr;
};
void setCommitCheck(sqlite3* conn, CommitCheck* check);     // owned by the caller
// The reason the connection's last commit was refused; empty when it was not.
QString commitRefusal(sqlite3* conn);

// Prepares the first statement of [sql, sql + length), attaching missing tables
// through the connection's resolver; `tail` receives the rest. Throws db::Error.
sqlite3_stmt* prepareOne(sqlite3* conn, const char* sql, int length, const char** tail, const QString& fullSql);

// A prepared statement that is finalized with its owner. A statement never stays
// open between calls of the engine: callers step it within one function.
class Stmt {
public:
    Stmt(sqlite3* conn, const QString& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    sqlite3_stmt* get() const { return st; }
    void bind(int index, const QVariant& v);                  // 1-based
    void bindAll(const QVariantList& values);                 // positional
    void bindNamed(const QString& name, const QVariant& v);  // ":Name"
    // True: a row. Throws on error; LockError when a file stayed busy past the wait.
    bool step();
    void reset();
    // The table file a statement reads by a bound name (the pragma functions),
    // for the lock error.
    void nameTable(const QString& schema) { schemas = QByteArrayList{schema.toUtf8()}; }
    int columnCount() const;
    QString columnName(int i) const;
    QVariant raw(int i) const;                                // the stored value, untyped
    QVariant value(int i, FieldType t) const;                 // typed by the field's type
    qint64 int64(int i) const;
    bool isNull(int i) const;
    QString sql() const { return text; }

private:
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
    QString text;
    QByteArrayList schemas;   // the attached table files it uses, for the lock error
};

// Runs one statement, stepping through any rows it returns.
void exec(sqlite3* conn, const QString& sql, const QVariantList& params = {});
// The first column of the first row (null QVariant when no row).
QVariant scalar(sqlite3* conn, const QString& sql, const QVariantList& params = {});
// Throws db::Error carrying SQLite's message and extended code.
[[noreturn]] void fail(sqlite3* conn, int rc, const QString& sql);

QString ident(const QString& name);                           // "Name" with quotes doubled
QString qualified(const QString& schema, const QString& table);

// One scoped transaction: rolled back on scope exit unless committed; a
// savepoint when already inside a transaction.
class Transaction {
public:
    explicit Transaction(sqlite3* conn);
    ~Transaction();
    void commit();

private:
    sqlite3* db;
    bool nested;
    bool done = false;
};

// The page cache of attached table files set to `kib` for a scope, and back to
// what each had after it; one schema, or every attached table file when none is named.
class CacheSize {
public:
    CacheSize(sqlite3* conn, int kib, const QString& schema = {});
    ~CacheSize();
    CacheSize(const CacheSize&) = delete;
    CacheSize& operator=(const CacheSize&) = delete;

private:
    sqlite3* db;
    QList<std::pair<QString, QVariant>> before;   // the pragma, the size it had
};

} // namespace db::sq
