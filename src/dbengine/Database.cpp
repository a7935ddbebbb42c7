#include "dbengine/Database.h"

#include "dbengine/CommitLeftovers.h"
#include "dbengine/DataSet.h"
#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/FolderVfs.h"
#include "dbengine/PlanRunner.h"
#include "dbengine/RecordLocks.h"
#include "dbengine/Session.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"
#include "dbengine/Table.h"
#include "dbengine/TableKey.h"
#include "dbengine/TextFold.h"
#include "dbengine/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <cstring>
#include <memory>
#include <optional>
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

// The connection's main database is an empty file of the folder, opened
// read-only and never written. Being a real file, it lets SQLite commit a
// transaction that spans several table files through a super-journal beside it
// (".commit-mj...", naming each file's journal), so that a crash at any moment
// of the commit leaves the next reader all of the files changed or none. Every
// workstation opens the same file: read-only, it takes no lock that another
// one waits for. Anything else in its place is refused, never worked around:
// tables in it would shadow the library's own in every statement, and a main
// database in memory would let each file commit on its own. Only where it
// cannot be made (a folder read-only for the moment) is the connection opened
// on the file as if it were there and empty, for reading: a commit over several
// table files is then refused, and the anchor is made before the next
// transaction, on the same connection, so open queries keep their place.

QString anchorRefused(const QString& anchor)
{
    return QString("%1 is not the empty file that keeps commits over several tables whole: remove it, and it is "
                   "made again")
        .arg(QDir::toNativeSeparators(anchor));
}

// The anchor holds no table: it was made by the program and stayed empty.
bool anchorIsEmpty(sqlite3* conn)
{
    sqlite3_stmt* st = nullptr;
    const bool empty = sqlite3_prepare_v2(conn, "SELECT 1 FROM main.sqlite_master LIMIT 1", -1, &st, nullptr) ==
                           SQLITE_OK &&
                       sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return empty;
}

QString anchorPath(const QString& folder)
{
    return QFileInfo(folder + '/' + CommitAnchor).absoluteFilePath();
}

// Makes the anchor when it is missing; false with the cause when it cannot.
bool makeAnchor(const QString& anchor, QString& failure)
{
    failure = sq::makeEmptyFile(anchor);
    return failure.isEmpty();
}

// Opens a connection to `folder` through its file layer; `anchorFailure`
// receives why the anchor could not be made (empty when the connection has it).
sqlite3* openConnection(const QString& folder, QString& anchorFailure)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    const QString anchor = anchorPath(folder);
    // A commit's super-journal is the longest name the engine makes there.
    if (const QString cause = sq::pathTooLong(anchor + "-mj0123456789"); !cause.isEmpty())
        throw Error(QString("Cannot open the tables in %1: %2").arg(QDir::toNativeSeparators(folder), cause));
    const QByteArray vfs = sq::folderVfs(folder);
    const QFileInfo info(anchor);
    if ((info.exists() || info.isSymLink()) && (info.isSymLink() || !info.isFile() || info.size() != 0))
        throw Error(anchorRefused(anchor));
    anchorFailure.clear();
    const bool made = makeAnchor(anchor, anchorFailure);
    QByteArray uri = "file:" + QUrl::toPercentEncoding(anchor, "/") + "?mode=ro";
    if (!made)
        uri += QByteArray("&") + sq::MissingIsEmpty + "=1";
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(uri.constData(), &conn, flags, vfs.constData()) != SQLITE_OK) {
        const int error = conn ? sqlite3_system_errno(conn) : 0;
        sqlite3_close_v2(conn);
        throw Error(QString("Cannot open %1, the file that keeps commits over several tables whole: %2")
                        .arg(QDir::toNativeSeparators(anchor),
                             error ? QString::fromLocal8Bit(std::strerror(error)) : QString("unable to open it")));
    }
    if (anchorIsEmpty(conn))
        return conn;
    sqlite3_close_v2(conn);
    throw Error(anchorRefused(anchor));
}

// A commit over several table files of a connection without the anchor would
// let each file commit on its own.
QString unanchoredRefusal(sqlite3* conn, const QString& folder, const QString& anchorFailure)
{
    int written = 0;
    for (int i = 2; const char* schema = sqlite3_db_name(conn, i); ++i)
        written += sqlite3_txn_state(conn, schema) == SQLITE_TXN_WRITE ? 1 : 0;
    if (written < 2)
        return {};
    return QString("%1 could not be made (%2), and without it changes to several tables are not saved together")
        .arg(QDir::toNativeSeparators(anchorPath(folder)), anchorFailure);
}

// True when the file attached as `schema` is no longer the one at its path
// (another workstation removed it or put another file in its place).
bool fileReplaced(sqlite3* conn, const QString& schema)
{
    int moved = 0;
    return sqlite3_file_control(conn, schema.toUtf8().constData(), SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

quint64 nextConnectionSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

} // namespace

QString Database::pathTooLong(const QString& path)
{
    return sq::pathTooLong(path);
}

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
    QHash<QString, QString> keys;      // lower-case name -> the password it opened with (empty: plain)
    QSet<QString> keyed;               // lower-case names of tables that open only with a key
    QList<DataSet*> dataSets;
    sq::TableResolver resolver;
    sq::SchemaWatch watch;
    sq::BusyWait busy;
    sq::CommitCheck commitCheck;
    QString anchorFailure;             // why the connection has no commit anchor; empty when it has
    quint64 serial = 0;

    // While attaching, a file that stays busy past the session's retries is
    // not tried again with each key: the wait is spent once, and the failure is
    // the lock error, not a key error.
    struct AttachWait {
        sq::BusyWait& busy;
        explicit AttachWait(sq::BusyWait& b) : busy(b)
        {
            busy.gaveUp = false;
            busy.failFast = true;
        }
        ~AttachWait() { busy.failFast = false; }
    };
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
    QString anchorFailure;
    sqlite3* conn = openConnection(dir, anchorFailure);
    removeCommitLeftovers(dir);
    if (const QString older = olderCommitPath(dir); !older.isEmpty()) {
        sqlite3_close_v2(conn);
        throw Error(QString("A commit that an earlier version of the program left unfinished in %1 is finished only "
                            "through the path that wrote it, %2: open the tables once through that path (or make "
                            "it lead to this folder), then here")
                        .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(older)));
    }
    adopt(conn, anchorFailure);
    emit connectedChanged(true);
}

void Database::anchorCommits()
{
    if (d->conn && !d->anchorFailure.isEmpty() && makeAnchor(anchorPath(dir), d->anchorFailure))
        d->anchorFailure.clear();
}

void Database::adopt(sqlite3* conn, const QString& anchorFailure)
{
    // A writer of another workstation holds the file only for the length of one
    // post, so waiting as long as the record-lock retries do is enough.
    d->busy.budgetMs = [this] { return std::max(1000, sess.lockRetryCount() * sess.lockWaitMs()); };
    sq::setBusyWait(conn, &d->busy);
    registerTextFunctions(conn);
    d->conn = conn;
    d->attached.clear();
    d->anchorFailure = anchorFailure;
    // SQL sees every table of the folder by its name: a table is attached when
    // first used, by a data set or by a statement that names it.
    d->resolver = [this](const QString& name) {
        if (d->attached.contains(baseTableName(name).toLower()) || !QFile::exists(findTableFile(dir, name)))
            return false;
        ensureAttached(name);
        return true;
    };
    sq::setTableResolver(conn, &d->resolver);
    d->watch.check = [this](const QStringList& schemas) {
        bool again = false;
        for (const QString& schema : schemas)
            again = reattachIfReplaced(schema) || again;
        return again;
    };
    // The anchor made empty may have been filled since: a statement that finds
    // a table in it is refused rather than read from it.
    d->watch.checkMain = [conn, folder = dir] {
        if (!anchorIsEmpty(conn))
            throw Error(anchorRefused(anchorPath(folder)));
    };
    sq::setSchemaWatch(conn, &d->watch);
    d->commitCheck.refusal = [this](sqlite3* c) {
        return d->anchorFailure.isEmpty() ? QString() : unanchoredRefusal(c, dir, d->anchorFailure);
    };
    sq::setCommitCheck(conn, &d->commitCheck);
    d->serial = nextConnectionSerial();
}

void Database::disconnect()
{
    if (!d->conn)
        return;
    closeDataSets();
    sqlite3_close_v2(d->conn);
    d->conn = nullptr;
    d->serial = 0;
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
    d->keys.insert(name.toLower(), attachFile(conn, path, name, keys, true));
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
    st.nameTable(schema);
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
    list.nameTable(schema);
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
        cols.nameTable(schema);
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

void Database::copyTables(const QString& targetFolder)
{
    sqlite3* conn = handle();
    if (!sqlite3_get_autocommit(conn))
        throw Error("Cannot copy the tables inside a transaction");
    if (!QDir().mkpath(targetFolder))
        throw Error(QString("Cannot create folder %1").arg(QDir::toNativeSeparators(targetFolder)));
    QStringList schemas;
    for (const QString& name : tableNames())
        schemas << ensureAttached(name);

    // Every table's read lock, or none: holding some while waiting for another
    // could keep a committing workstation from the one it waits for, and each
    // would wait out the other. So a table still busy with a commit lets all of
    // them go, and the whole is tried again after a pause. Meanwhile this
    // session waits for its turn at every table: a workstation committing back
    // to back, which holds its tables for nearly all of each commit, lets it go
    // first between two.
    std::optional<WaitingForTurn> waiting;
    sq::setBusyWait(conn, nullptr);
    struct EndRead {
        sqlite3* conn;
        sq::BusyWait* busy;
        ~EndRead()
        {
            if (!sqlite3_get_autocommit(conn))
                sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
            sq::setBusyWait(conn, busy);
        }
    } endRead{conn, &d->busy};
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        sq::exec(conn, "BEGIN");
        QString busyTable;
        for (const QString& schema : schemas) {
            const QByteArray read = ("SELECT count(*) FROM " + sq::ident(schema) + ".sqlite_master").toUtf8();
            const int rc = sqlite3_exec(conn, read.constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                continue;
            if (const int code = sqlite3_extended_errcode(conn); !sq::isBusy(code))
                throw Error(sq::namingFiles(conn, code, QString::fromUtf8(sqlite3_errmsg(conn)), {schema}), code,
                            QString::fromUtf8(read));
            busyTable = schema;
            break;
        }
        if (busyTable.isEmpty())
            break;
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        // A copy of every table is rarer than a post and worth a longer wait.
        if (waited.elapsed() >= 10 * qint64(d->busy.budgetMs()))
            throw LockError(busyTable);
        if (!waiting) {
            QStringList turns;
            for (const QString& schema : schemas)
                turns << lockFilePath(schema);
            waiting.emplace(sess, turns);
        }
        const int pauseUs = 500 + int(QRandomGenerator::global()->bounded(500 << std::min(attempt, 3)));
        QThread::usleep(pauseUs);
    }
    waiting.reset();
    // The engine's own copy, through the connection that holds the read locks:
    // a file read beside it and closed again would end the locks of this
    // process on that file.
    for (const QString& schema : schemas) {
        const QString target = targetFolder + '/' + QFileInfo(tablePath(schema)).fileName();
        QFile::remove(target);
        sqlite3* copy = nullptr;
        sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> closeCopy(copy, &sqlite3_close_v2);
        // The copy lies in a folder of the caller's for the while: its failure
        // is named by the table and the cause.
        auto copyFailed = [&](int code) {
            throw Error(QString("Table %1 could not be copied: %2").arg(schema, QString::fromUtf8(sqlite3_errstr(code))),
                        code, "backup " + schema);
        };
        try {
            tablekey::attachNew(copy, target, "copy", d->keys.value(schema.toLower()));
        } catch (const Error& e) {
            copyFailed(e.extendedCode());
        }
        // A full disk or a folder that cannot be written is the copy's; a
        // damaged or unreadable page is the table's own.
        auto failed = [&](int code) {
            const int primary = code & 0xff;
            if (primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
                copyFailed(code);
            throw Error(sq::namingFile(schema, tablePath(schema), code, QString::fromUtf8(sqlite3_errmsg(copy))), code,
                        "backup " + schema);
        };
        sqlite3_backup* backup = sqlite3_backup_init(copy, "copy", conn, schema.toUtf8().constData());
        if (!backup)
            failed(sqlite3_extended_errcode(copy));
        sqlite3_backup_step(backup, -1);
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            failed(sqlite3_extended_errcode(copy));
    }
}

QStringList Database::commitFilePatterns()
{
    return {"*-journal", "*-wal", "*-shm", QString(CommitAnchor) + "-mj*", QString("*-journal") + SetAsideSuffix + '*'};
}

void Database::runExclusive(const QString& tableName, const std::function<void()>& work)
{
    Transaction tx(*this, {tableName});   // takes the table's write lock in turn
    work();
    tx.commit();
}

sqlite3* Database::handle()
{
    connect();
    return d->conn;
}

quint64 Database::connectionSerial() const
{
    return d->serial;
}

bool Database::reattachIfReplaced(QString schema)
{
    // A file in a transaction of this connection stays: its transaction ends first.
    if (!d->conn || !fileReplaced(d->conn, schema) ||
        sqlite3_txn_state(d->conn, schema.toUtf8().constData()) != SQLITE_TXN_NONE)
        return false;
    detachTable(schema);
    ensureAttached(schema);
    return true;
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

QString Database::lockFilePath(const QString& tableName) const
{
    return tablePath(tableName).chopped(4) + ".lck";
}

QString Database::ensureAttached(const QString& tableName)
try {
    d->busy.gaveUp = false;
    const QString name = baseTableName(tableName);
    sqlite3* conn = handle();
    if (auto it = d->attached.find(name.toLower()); it != d->attached.end()) {
        if (!reattachIfReplaced(it.value()))
            return it.value();
        return d->attached.value(name.toLower());
    }
    const Impl::AttachWait wait(d->busy);
    const QString path = findTableFile(dir, name);
    if (!QFile::exists(path))
        throw Error(QString("Table %1 does not exist in %2").arg(name, dir));
    const QString schema = QFileInfo(path).completeBaseName();
    d->keys.insert(schema.toLower(),
                   attachFile(conn, path, schema, sess.passwords(), false, d->keyed.contains(name.toLower())));
    refoldIndexes(conn, schema);
    d->attached.insert(schema.toLower(), schema);
    return schema;
} catch (const LockError&) {
    throw;
} catch (const Error& e) {
    if (d->busy.gaveUp)
        throw LockError(baseTableName(tableName));
    if (e.extendedCode() != SQLITE_NOTADB)
        throw;
    // The same key opening another table of the folder clears the key of
    // blame; otherwise the person who can mend it learns where it came from.
    for (auto it = d->attached.cbegin(); it != d->attached.cend(); ++it)
        if (!d->keys.value(it.key()).isEmpty())
            throw Error(QString("%1. Table %2 opens with the same key: this file is damaged or is not a table of "
                                "this folder")
                            .arg(e.message(), it.value()),
                        e.extendedCode());
    if (sess.passwordOrigin().isEmpty())
        throw;
    throw Error(e.message() + ". " + sess.passwordOrigin(), e.extendedCode());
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
