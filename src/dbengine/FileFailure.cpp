/*
 * Prefixes SQLite failure messages with the tables and files they concern, and adds the folder
 * when the failure is one of space or write rights. Only failures whose primary code points at a
 * file get a prefix; any other message passes through unchanged. For a failure to open or read,
 * the table's journal beside it is checked and, when it is a symbolic link or cannot be opened,
 * named as the cause. The single-file form works from a known path; the connection form maps each
 * attached schema to its real path and joins several tables into one prefix.
 */
#include "dbengine/FileFailure.h"

#include "dbengine/FolderVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace db::sq {

namespace {

bool concernsFile(int code)
{
    // The low byte of an extended code is its primary code, e.g. SQLITE_IOERR_SHORT_READ (522)
    // masks to SQLITE_IOERR (10).
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// Failures whose cure lies with the folder (free space, the right to write
// there), not with the file.
bool concernsFolder(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_PERM;
}

// SQLite opens a table's journal (never through a symbolic link) before it
// reads the table after a crash, and blames the table when it cannot: the
// journal is what to look at then.
QString journalCause(const QString& tablePath, int code)
{
    const int primary = code & 0xff;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR)
        return {};
    const QString journal = tablePath + "-journal";
    const QFileInfo info(journal);
    QString cause;
    if (info.isSymLink()) {
        cause = "it is a symbolic link";
    } else {
        QFile file(journal);
        // A journal that is missing, is not a regular file or opens for reading and writing is not
        // the cause, so nothing is added.
        if (!info.isFile() || file.open(QIODevice::ReadWrite))
            return {};
        cause = file.errorString();
    }
    // Ends in ": " so it can sit right before the message; namingFiles chops those two characters.
    return QString("the journal %1 beside it cannot be opened (%2): ").arg(QDir::toNativeSeparators(journal), cause);
}

QStringList writingSchemas(sqlite3* conn)
{
    QStringList out;
    // Indexes 0 and 1 are main and temp, so attached tables start at 2; sqlite3_db_name returns
    // null past the last one.
    for (int i = 2; const char* name = sqlite3_db_name(conn, i); ++i)
        if (sqlite3_txn_state(conn, name) == SQLITE_TXN_WRITE)
            out << QString::fromUtf8(name);
    return out;
}

} // namespace

QString tableAndFile(const QString& schema, const QString& path)
{
    return QString("Table %1, file %2").arg(schema, QDir::toNativeSeparators(path));
}

QString namingFile(const QString& schema, const QString& path, int extendedCode, const QString& message)
{
    if (!concernsFile(extendedCode))
        return message;
    QString out = tableAndFile(schema, path) + ": " + journalCause(path, extendedCode) + message;
    if (concernsFolder(extendedCode))
        out += " (folder " + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + ")";
    return out;
}

QString namingFiles(sqlite3* conn, int extendedCode, const QString& message, const QStringList& schemas)
{
    if (!conn || !concernsFile(extendedCode))
        return message;
    QStringList tables;
    QString folder;
    // An empty list, as for a commit, falls back to the schemas holding a write transaction.
    for (const QString& schema : schemas.isEmpty() ? writingSchemas(conn) : schemas) {
        const QString path = realFileName(conn, schema);
        if (schema == "main" || schema == "temp" || path.isEmpty())
            continue;
        const QString journal = journalCause(path, extendedCode);
        tables << tableAndFile(schema, path) + (journal.isEmpty() ? QString() : ", " + journal.chopped(2));
        // The folder is taken from the last table listed.
        folder = QFileInfo(path).absolutePath();
    }
    // The connection's main file lies in the tables' folder.
    if (folder.isEmpty() && !realFileName(conn, "main").isEmpty())
        folder = QFileInfo(realFileName(conn, "main")).absolutePath();
    QString out = message;
    if (!tables.isEmpty()) {
        // Each table after the first starts lowercase, giving e.g. "Table A, file P; table B, file
        // Q: message".
        for (qsizetype i = 1; i < tables.size(); ++i)
            tables[i][0] = 't';
        out = tables.join("; ") + ": " + message;
    }
    // Only full-disk, read-only, cannot-open and permission failures name the folder.
    if (concernsFolder(extendedCode) && !folder.isEmpty())
        out += " (folder " + QDir::toNativeSeparators(folder) + ")";
    return out;
}

} // namespace db::sq
