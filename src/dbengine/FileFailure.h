#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db::sq {

// SQLite's messages for a damaged, full, read-only or missing file ("database
// disk image is malformed", "database or disk is full") name no file, and one
// connection sees every table of a folder. The message of such a failure,
// prefixed with each table it concerns and its file ("Table X, file P: ...");
// for a full disk or a folder that cannot be written, the folder follows. The
// tables are `schemas` (those the failing statement names) or, when it names
// none (a commit), those the connection is writing. Other failures: `message`.
QString namingFiles(sqlite3* conn, int extendedCode, const QString& message, const QStringList& schemas = {});

// The same for a failure of the table file `path` (attached as `schema`, or
// failing to attach).
QString namingFile(const QString& schema, const QString& path, int extendedCode, const QString& message);

// "Table X, file P" for the table file `path` attached as `schema`.
QString tableAndFile(const QString& schema, const QString& path);

} // namespace db::sq
