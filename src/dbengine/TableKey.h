#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// How a table file is keyed. A table password is stretched once per process
// into a 256-bit key (Argon2id), and every table file written since is keyed
// with that key as it is, so opening a table costs no key derivation. Files
// written before carry the password itself, which the cipher stretches per
// file (tens of milliseconds each); they still open, and keep that form.
namespace tablekey {

// The cipher's raw-key text for `password` ("raw:" and 64 hex digits), derived
// on first use and remembered for the rest of the run.
QString rawKey(const QString& password);
// How many derivations this process has run (for tests and benchmarks).
int derivationCount();

enum class Plain { Allowed, Refused };

// Creates the table file `path` (attached under `schema`) keyed with the raw key
// of `password`, or plain when it is empty. Returns `password`.
QString attachNew(sqlite3* conn, const QString& path, const QString& schema, const QString& password);

// Attaches the table file `path` under `schema`, trying each password's raw key
// and then the password itself; a plain file only when `plain` allows it, and
// then first. Returns the password that opened it (empty: plain); Error
// "Table <schema>, file <path>: wrong password or not a table file"
// (SQLITE_NOTADB) when none does; a file that cannot be read at all, the
// engine's failure naming the table and its file.
QString attachExisting(sqlite3* conn, const QString& path, const QString& schema, const QStringList& passwords,
                       Plain plain);

} // namespace tablekey
} // namespace db
