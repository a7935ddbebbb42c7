#include "dbengine/Database.h"

#include "dbengine/DataSet.h"
#include "dbengine/Error.h"
#include "dbengine/PlanRunner.h"
#include "dbengine/Session.h"
#include "dbengine/Sqlite.h"
#include "dbengine/Table.h"
#include "dbengine/TableKey.h"
#include "dbengine/TextFold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <sqlite3.h>

namespace db {

namespace {

QList<Database*>& allDatabases()
{
    static QList<Database*> list;
    return list;
}

QString canonicalFolder(const QString& folder)
{
    QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

} // namespace

QString Database::baseTableName(const QString& name)
{
    QString n = name.trimmed();
    if (n.endsWith(".dat", Qt::CaseInsensitive))
        n.chop(4);
    return n;
}

QString Database::findTableFile(const QString& folder, const QString& tableName)
{
    const QString base = baseTableName(tableName);
    QString exact = folder + '/' + base + ".dat";
    if (QFile::exists(exact))
        return exact;
    // Table names are case-blind, as SQL sees them; the file system is not.
    const QStringList files = QDir(folder).entryList({"*.dat", "*.DAT", "*.Dat"}, QDir::Files);
    for (const QString& f : files)
        if (f.compare(base + ".dat", Qt::CaseInsensitive) == 0)
            return folder + '/' + f;
    return exact;
}

QString Database::attachFile(sqlite3* conn, const QString& path, const QString& schema, const QStringList& keys,
                             bool create, bool keyRequired)
{
    if (create)
        return tablekey::attachNew(conn, path, schema, keys.isEmpty() ? QString() : keys.first());
    return tablekey::attachExisting(conn, path, schema, keys,
                                    keyRequired ? tablekey::Plain::Refused : tablekey::Plain::Allowed);
}

QList<Database*> Database::databasesOn(const QString& folder)
{
    QList<Database*> out;
    const QString c = canonicalFolder(folder);
    for (Database* d : allDatabases())
        if (!d->dir.isEmpty() && canonicalFolder(d->dir) == c)
            out << d;
    return out;
}

struct Database::Impl {
    sqlite3* conn = nullptr;
    QMap<QString, QString> attached;   // lower-case name -> schema name as attached
    QSet<QString> keyed;               // lower-case names of tables that open only with a key
    QList<DataSet*> dataSets;
    sq::TableResolver resolver;
};

Database::Database(Session& session, const QString& databaseName, QObject* parent)
    : QObject(parent), sess(session), dbName(databaseName), d(std::make_unique<Impl>())
{
    allDatabases() << this;
}

Database::~Database()
{
    allDatabases().removeAll(this);
    try {
        disconnect();
    } catch (...) {
    }
    // setDatabase unregisters, so walk a copy.
    const QList<DataSet*> sets = d->dataSets;
    for (DataSet* ds : sets)
        ds->setDatabase(nullptr);
}

void Database::setDirectory(const QString& folder)
{
    if (isConnected())
        throw Error(QString("Cannot change the directory of database %1 while it is connected").arg(dbName));
    dir = folder;
    while (dir.size() > 1 && (dir.endsWith('/') || dir.endsWith('\\')))
        dir.chop(1);
}

void Database::connect()
{
    if (d->conn)
        return;
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        throw Error(QString("Directory %1 of database %2 does not exist").arg(dir, dbName));
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(conn);
        throw Error("Cannot open the database engine", rc);
    }
    // A writer of another workstation holds the file only for the length of one
    // post, so waiting as long as the record-lock retries do is enough.
    sqlite3_busy_timeout(conn, std::max(1000, sess.lockRetryCount() * sess.lockWaitMs()));
    registerTextFunctions(conn);
    d->conn = conn;
    d->attached.clear();
    // SQL sees every table of the folder by its name: a table is attached when
    // first used, by a data set or by a statement that names it.
    d->resolver = [this](const QString& name) {
        if (d->attached.contains(baseTableName(name).toLower()) || !QFile::exists(findTableFile(dir, name)))
            return false;
        ensureAttached(name);
        return true;
    };
    sq::setTableResolver(conn, &d->resolver);
    emit connectedChanged(true);
}

void Database::disconnect()
{
    if (!d->conn)
        return;
    closeDataSets();
    sqlite3_close_v2(d->conn);
    d->conn = nullptr;
    d->attached.clear();
    emit connectedChanged(false);
}

bool Database::isConnected() const
{
    return d->conn != nullptr;
}

void Database::closeDataSets()
{
    const QList<DataSet*> sets = d->dataSets;
    for (DataSet* ds : sets)
        if (ds->isActive())
            ds->close();
}

bool Database::tableExists(const QString& tableName) const
{
    return !dir.isEmpty() && QFile::exists(findTableFile(dir, tableName));
}

QStringList Database::tableNames() const
{
    QStringList out;
    for (const QString& f : QDir(dir).entryList({"*.dat", "*.DAT", "*.Dat"}, QDir::Files, QDir::Name))
        out << baseTableName(f);
    return out;
}

void Database::createTable(const TableDef& def)
{
    const QString name = baseTableName(def.name);
    if (name.isEmpty() || def.fields.isEmpty())
        throw Error("A table needs a name and at least one field");
    sqlite3* conn = handle();
    if (tableExists(name))
        throw Error(QString("Table %1 already exists").arg(name));
    const QString path = dir + '/' + name + ".dat";
    QStringList keys;
    if (def.encrypted && !sess.passwords().isEmpty())
        keys << sess.passwords().first();
    attachFile(conn, path, name, keys, true);
    d->attached.insert(name.toLower(), name);
    try {
        QStringList cols;
        for (const FieldDef& f : def.fields) {
            QString c = sq::ident(f.name) + ' ' + sq::declaredType(f);
            if (f.required)
                c += " NOT NULL";
            if (!f.defaultExpr.isEmpty())
                c += " DEFAULT " + sq::defaultSql(f.defaultExpr);
            cols << c;
        }
        sq::Transaction tx(conn);
        sq::exec(conn, "CREATE TABLE " + sq::qualified(name, name) + " (" + cols.join(", ") + ")");
        for (const IndexDef& ix : def.indexes) {
            QStringList parts;
            for (const QString& f : ix.fields)
                parts << sq::ident(f) + (ix.caseInsensitive ? " COLLATE NOCASE" : "") + (ix.descending ? " DESC" : "");
            const QString ixName = ix.primary || ix.name.isEmpty() ? QStringLiteral("PK") : ix.name;
            sq::exec(conn, QString("CREATE %1INDEX %2 ON %3 (%4)")
                               .arg(ix.primary || ix.unique ? "UNIQUE " : "", sq::qualified(name, ixName),
                                    sq::ident(name), parts.join(", ")));
        }
        tx.commit();
        refoldIndexes(conn, name);
    } catch (...) {
        detachTable(name);
        QFile::remove(path);
        throw;
    }
}

void Database::dropTable(const QString& tableName)
{
    const QString name = baseTableName(tableName);
    for (Database* other : databasesOn(dir)) {
        if (other->tableInUse(name))
            throw Error(QString("Table %1 is in use").arg(name));
    }
    const QString path = findTableFile(dir, name);
    if (!QFile::exists(path))
        throw Error(QString("Table %1 does not exist").arg(name));
    for (Database* other : databasesOn(dir))
        other->detachTable(name);
    QFile::remove(path);
    QFile::remove(path.left(path.size() - 4) + ".lck");
}

QList<FieldDef> Database::tableFields(const QString& tableName)
{
    const QString schema = ensureAttached(tableName);
    sq::Stmt st(handle(), "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?, ?)");
    st.bindAll({schema, schema});
    QList<FieldDef> out;
    while (st.step()) {
        FieldDef f = sq::fieldFromDeclared(st.raw(0).toString(), st.raw(1).toString());
        f.required = st.int64(2) != 0;
        f.defaultExpr = st.raw(3).toString();
        out << f;
    }
    if (out.isEmpty())
        throw Error(QString("Table %1 holds no table of that name").arg(schema));
    return out;
}

QList<IndexDef> Database::tableIndexes(const QString& tableName)
{
    const QString schema = ensureAttached(tableName);
    sqlite3* conn = handle();
    sq::Stmt list(conn, "SELECT name, \"unique\" FROM pragma_index_list(?, ?) ORDER BY name");
    list.bindAll({schema, schema});
    QList<IndexDef> out;
    while (list.step()) {
        IndexDef ix;
        ix.name = list.raw(0).toString();
        if (ix.name.startsWith("sqlite_autoindex"))
            continue;
        ix.unique = list.int64(1) != 0;
        ix.primary = ix.name == "PK";
        if (ix.primary)
            ix.name.clear();
        sq::Stmt cols(conn, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?, ?) WHERE key = 1 ORDER BY seqno");
        cols.bindAll({ix.primary ? QString("PK") : ix.name, schema});
        while (cols.step()) {
            ix.fields << cols.raw(0).toString();
            ix.descending = cols.int64(1) != 0;
            ix.caseInsensitive = cols.raw(2).toString().compare("NOCASE", Qt::CaseInsensitive) == 0;
        }
        out << ix;
    }
    return out;
}

void Database::execSql(const QString& programSql)
{
    PlanRunner runner(*this);
    runner.run(runner.translate(programSql), {});
}

void Database::runExclusive(const QString& tableName, const std::function<void()>& work)
{
    // Attaching is refused inside a transaction, and BEGIN IMMEDIATE reserves only
    // the files attached when it runs.
    ensureAttached(tableName);
    sqlite3* conn = handle();
    const int rc = sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw LockError(baseTableName(tableName));
    if (rc != SQLITE_OK)
        sq::fail(conn, rc, "BEGIN IMMEDIATE");
    try {
        work();
        sq::exec(conn, "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(conn))
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

sqlite3* Database::handle()
{
    connect();
    return d->conn;
}

void Database::registerDataSet(DataSet* ds)
{
    if (!d->dataSets.contains(ds))
        d->dataSets << ds;
}

void Database::unregisterDataSet(DataSet* ds)
{
    d->dataSets.removeAll(ds);
}

QString Database::tablePath(const QString& tableName) const
{
    return findTableFile(dir, tableName);
}

QString Database::ensureAttached(const QString& tableName)
{
    const QString name = baseTableName(tableName);
    sqlite3* conn = handle();
    if (auto it = d->attached.find(name.toLower()); it != d->attached.end())
        return it.value();
    const QString path = findTableFile(dir, name);
    if (!QFile::exists(path))
        throw Error(QString("Table %1 does not exist in %2").arg(name, dir));
    const QString schema = QFileInfo(path).completeBaseName();
    attachFile(conn, path, schema, sess.passwords(), false, d->keyed.contains(name.toLower()));
    refoldIndexes(conn, schema);
    d->attached.insert(schema.toLower(), schema);
    return schema;
}

void Database::detachTable(const QString& tableName)
{
    if (!d->conn)
        return;
    auto it = d->attached.find(baseTableName(tableName).toLower());
    if (it == d->attached.end())
        return;
    sq::exec(d->conn, "DETACH DATABASE " + sq::ident(it.value()));
    d->attached.erase(it);
}

void Database::declareLayout(const QList<TableDef>& tables)
{
    d->keyed.clear();
    for (const TableDef& t : tables)
        if (t.encrypted)
            d->keyed.insert(baseTableName(t.name).toLower());
}

bool Database::tableInUse(const QString& tableName) const
{
    const QString name = baseTableName(tableName);
    for (DataSet* ds : d->dataSets) {
        auto* t = qobject_cast<Table*>(ds);
        if (t && t->isActive() && baseTableName(t->tableName()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace db
