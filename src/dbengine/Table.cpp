/*
 * Table is a data set over one table file, which the owning Database attaches to its connection
 * under a schema name equal to the table's base name. The table inside the file has that same
 * name. The sort order comes either from an index name or from a field list, never both, and
 * changing either one reopens the data set at its current position. The maintenance operations
 * (emptying, copying, repairing, importing and removing imported rows) each run through the
 * Database's connection, and the ones that change rows call rowsChangedOutside so that the data
 * set learns its rows changed.
 */
#include "dbengine/Table.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/Session.h"
#include "dbengine/LayerFile.h"
#include "dbengine/Sqlite.h"
#include "dbengine/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

namespace {

// Every operation that touches the file goes through this check, so a table without a database
// fails with an Error naming it.
Database& requireDatabase(const Table& t)
{
    if (!t.database())
        throw Error(QString("Table %1 has no database").arg(t.tableName()));
    return *t.database();
}

// Parts that are empty or only blanks are dropped, so "Last; ;First;" gives Last and First.
QStringList splitFields(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(';', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

} // namespace

Table::Table(QObject* parent) : DataSet(parent)
{
}

Table::~Table()
{
    // close can throw, and an exception must not leave a destructor, so any failure here is
    // swallowed.
    try {
        close();
    } catch (...) {
    }
}

void Table::setTableName(const QString& tableName)
{
    if (isActive())
        throw Error(QString("Cannot change the name of open table %1").arg(name));
    // Only the base name is kept, the same form Database uses to attach and find the file.
    name = Database::baseTableName(tableName);
}

// The index that serves the current order: the named one, one whose leading
// fields are the field list, or the primary index.
static std::optional<IndexDef> currentIndex(Database& db, const QString& table, const QString& indexName,
                                            const QString& indexFields)
{
    const QList<IndexDef> all = db.tableIndexes(table);
    // Names are matched without regard to case. An unknown name is an Error, not a fall-back to
    // another index.
    if (!indexName.isEmpty()) {
        for (const IndexDef& ix : all)
            if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return ix;
        throw Error(QString("Index '%1' not found in table %2").arg(indexName, table));
    }
    const QStringList wanted = splitFields(indexFields);
    for (const IndexDef& ix : all) {
        // With no field list, this picks the first primary index: the inner loop does not run, so
        // match stays true. Otherwise an index must begin with the wanted fields in that order, so
        // "Last;First" is served by an index on Last, First, Id.
        if (wanted.isEmpty() ? ix.primary : ix.fields.size() >= wanted.size()) {
            bool match = true;
            for (int i = 0; i < wanted.size() && match; ++i)
                match = ix.fields[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
            if (match)
                return ix;
        }
    }
    return std::nullopt;
}

void Table::setIndexName(const QString& indexName)
{
    // The early return applies only when nothing would change. Setting an index name clears any
    // field list, so a table with a field list reopens even if the name is the same.
    if (indexName == index && indexFields.isEmpty())
        return;
    if (isActive() && !indexName.isEmpty())
        currentIndex(requireDatabase(*this), name, indexName, {});   // unknown name: Error, order unchanged
    // Edits must be posted or cancelled before the order changes, because reopening discards the
    // current row buffer.
    checkBrowseMode();
    index = indexName;
    indexFields.clear();
    reopenKeepingPosition();
}

void Table::setIndexFieldNames(const QString& fields)
{
    // The field-list counterpart of setIndexName: setting a field list clears the index name, so
    // only one of the two ever drives the order.
    if (fields == indexFields && index.isEmpty())
        return;
    checkBrowseMode();
    indexFields = fields;
    index.clear();
    reopenKeepingPosition();
}

QString Table::relationName() const
{
    // ensureAttached attaches the file if needed and gives its schema name. The table inside has
    // the same name, so the result has the form schema.schema.
    const QString schema = requireDatabase(*this).ensureAttached(name);
    return sq::qualified(schema, schema);
}

QStringList Table::orderFields() const
{
    // A field list wins when no index is named. Otherwise the fields of the named or primary index
    // are used, or an empty list when the table has none.
    if (index.isEmpty() && !indexFields.isEmpty())
        return splitFields(indexFields);
    auto ix = currentIndex(requireDatabase(*this), name, index, {});
    return ix ? ix->fields : QStringList();
}

bool Table::orderCaseInsensitive() const
{
    // When no index serves the order, as with a field list no index begins with, the order counts
    // as case-sensitive, and in orderDescending as ascending.
    auto ix = currentIndex(requireDatabase(*this), name, index, indexFields);
    return ix && ix->caseInsensitive;
}

bool Table::orderDescending() const
{
    auto ix = currentIndex(requireDatabase(*this), name, index, indexFields);
    return ix && ix->descending;
}

QString Table::lockTableName() const
{
    return name;
}

QList<FieldDef> Table::loadFieldDefs()
{
    if (name.isEmpty())
        throw Error("No table name");
    return requireDatabase(*this).tableFields(name);
}

bool Table::exists() const
{
    // An open table counts as existing without asking the database.
    return isActive() || (database() && database()->tableExists(name));
}

void Table::emptyTable()
{
    Database& db = requireDatabase(*this);
    if (isActive())
        checkBrowseMode();
    sqlite3* conn = db.handle();
    const QString schema = db.ensureAttached(name);
    // Deleting every row in one transaction means a failure leaves the table as it was.
    sq::Transaction tx(conn);
    sq::exec(conn, "DELETE FROM " + sq::qualified(schema, schema));
    tx.commit();
    rowsChangedOutside();
}

void Table::copyTo(const QString& folder, const QString& newName)
{
    Database& db = requireDatabase(*this);
    if (isActive())
        checkBrowseMode();
    // The source file must exist before any change is made. The target is refused when it resolves
    // to the same absolute path as the source.
    const QString source = db.tablePath(name);
    if (!QFile::exists(source))
        throw Error(QString("Table %1 does not exist").arg(name));
    const QString newBase = Database::baseTableName(newName);
    if (!QFileInfo(folder).isDir())
        throw Error(QString("Directory %1 does not exist").arg(folder));
    const QString target = Database::findTableFile(folder, newBase);
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        throw Error(QString("Cannot copy table %1 onto itself").arg(name));
    // Any database open on the target folder that uses the new name stops the copy. The other
    // databases then detach that name so its file can be replaced.
    const QList<Database*> others = Database::databasesOn(folder);
    for (Database* other : others)
        if (other->tableInUse(newBase))
            throw Error(QString("Table %1 is in use").arg(newBase));
    for (Database* other : others)
        other->detachTable(newBase);

    sqlite3* conn = db.handle();
    const QString schema = db.ensureAttached(name);
    // The copy is always written as folder/newBase.dat, while target is the existing file that
    // findTableFile found there, which is removed first.
    const QString copyPath = folder + '/' + newBase + ".dat";
    {
        // A read transaction keeps other writers out while the file is copied,
        // and the copy reads through SQLite, which would lose that lock to a
        // descriptor of the file closed beside it.
        sq::Transaction tx(conn);
        // This read takes the file's read lock at the start of the transaction, before the copy
        // begins.
        sq::scalar(conn, "SELECT count(*) FROM " + sq::ident(schema) + ".sqlite_master");
        QFile::remove(target);
        if (!sq::copyFile(source, copyPath))
            throw Error(QString("Cannot copy table %1 to %2").arg(name, folder));
        tx.commit();
    }
    // The copy's table takes the copy's name, so SQL finds it by that name.
    sqlite3* priv = nullptr;
    // A separate in-memory connection opens the copy by itself, so the rename below never touches
    // the main connection.
    sqlite3_open_v2(":memory:", &priv, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> guard(priv, &sqlite3_close_v2);
    try {
        Database::attachFile(priv, copyPath, "copy", db.session().passwords(), false);
        const QString inner = sq::scalar(priv, "SELECT name FROM copy.sqlite_master WHERE type = 'table' AND name NOT "
                                               "LIKE 'sqlite\\_%' ESCAPE '\\' LIMIT 1")
                                  .toString();
        // Nothing is renamed when the copy holds no user table or its table already has the new
        // name.
        if (!inner.isEmpty() && inner != newBase) {
            // When the names differ only in case, the rename goes through an intermediate name
            // with "_" appended, because SQLite compares table names without case.
            if (inner.compare(newBase, Qt::CaseInsensitive) == 0) {
                sq::exec(priv, "ALTER TABLE " + sq::qualified("copy", inner) + " RENAME TO " + sq::ident(inner + "_"));
                sq::exec(priv, "ALTER TABLE " + sq::qualified("copy", inner + "_") + " RENAME TO " + sq::ident(newBase));
            } else {
                sq::exec(priv, "ALTER TABLE " + sq::qualified("copy", inner) + " RENAME TO " + sq::ident(newBase));
            }
        }
        sq::exec(priv, "DETACH DATABASE copy");
    } catch (...) {
        // The private connection is closed before the partial copy is removed, so the file is no
        // longer open when it is deleted.
        guard.reset();
        QFile::remove(copyPath);
        throw;
    }
    guard.reset();
}

namespace {

// A rebuild that a damaged file stopped leaves the file's journal behind,
// emptied but never removed. One small write of the file's own, under its
// write lock so that no other workstation's journal is taken for it, takes the
// journal over and removes it as it commits.
void removeLeftJournal(Database& db, const QString& schema)
{
    // This does nothing unless a journal file sits next to the table file.
    if (!QFile::exists(db.tablePath(schema) + "-journal"))
        return;
    try {
        // The table is detached and attached again, so the write below runs on a fresh attachment
        // of the file.
        db.detachTable(schema);
        db.ensureAttached(schema);
        sqlite3* conn = db.handle();
        const QString version = "PRAGMA " + sq::ident(schema) + ".user_version";
        sq::Transaction tx(conn);
        // Writing user_version back with its current value makes a write that changes nothing in
        // the file.
        sq::exec(conn, version + " = " + QString::number(sq::scalar(conn, version).toInt()));
        tx.commit();
    } catch (const Error&) {
        // The repair's own failure is the one to report.
    }
}

} // namespace

void Table::repair(bool forceIndexRebuild)
{
    Database& db = requireDatabase(*this);
    // Repair is refused while this table is open, or while any database on the same directory has
    // it in use.
    if (isActive())
        throw Error(QString("Table %1 is open and cannot be repaired").arg(name));
    for (Database* other : Database::databasesOn(db.directory()))
        if (other->tableInUse(name))
            throw Error(QString("Table %1 is in use and cannot be repaired").arg(name));
    sqlite3* conn = db.handle();
    const QString schema = db.ensureAttached(name);
    const QString named = sq::tableAndFile(schema, db.tablePath(schema));
    try {
        // REINDEX runs only on request. The integrity check always runs, and any result other than
        // "ok" counts as damage.
        if (forceIndexRebuild)
            sq::exec(conn, "REINDEX " + sq::qualified(schema, schema));
        const QString check = sq::scalar(conn, "PRAGMA " + sq::ident(schema) + ".integrity_check").toString();
        if (check != "ok")
            throw Error(named + " is damaged: " + check, SQLITE_CORRUPT);
    } catch (const LockError&) {
        // A lock failure is passed on unchanged, without removing the journal or adding the file
        // name.
        throw;
    } catch (const Error& e) {
        // On any other failure, a journal left behind is removed first. The message then gets the
        // name from tableAndFile as a prefix, unless it already begins with it.
        removeLeftJournal(db, schema);
        if (e.message().startsWith(named))
            throw;
        throw Error(named + ": " + e.message(), e.extendedCode(), e.sql());
    }
}

void Table::importText(const QString& fileName, const TextFormat& format, ImportedRows* added)
{
    Database& db = requireDatabase(*this);
    if (isActive())
        checkBrowseMode();
    const QList<FieldDef> fields = db.tableFields(name);
    // The field definitions come from the database rather than from the open data set, so the
    // import works whether or not the table is open. added receives the rows the import inserted.
    db::importText(db.handle(), db.ensureAttached(name), fields, fileName, format, added);
    rowsChangedOutside();
}

void Table::deleteImported(const ImportedRows& rows)
{
    // An empty import deletes nothing and leaves the data set untouched.
    if (rows.count == 0)
        return;
    Database& db = requireDatabase(*this);
    sqlite3* conn = db.handle();
    const QString schema = db.ensureAttached(name);
    sq::Transaction tx(conn);
    // The row ids are an inclusive range from the first to the last imported row, bound as ?1 and
    // ?2.
    sq::exec(conn, "DELETE FROM " + sq::qualified(schema, schema) + " WHERE rowid BETWEEN ?1 AND ?2",
             {rows.firstRowid, rows.lastRowid});
    tx.commit();
    rowsChangedOutside();
}

} // namespace db
