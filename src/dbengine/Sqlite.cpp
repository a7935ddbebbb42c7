#include "dbengine/Sqlite.h"

#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/StoredValue.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace db::sq {

void fail(sqlite3* conn, int rc, const QString& sql)
{
    const QString msg = conn ? QString::fromUtf8(sqlite3_errmsg(conn)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = conn ? sqlite3_extended_errcode(conn) : rc;
    if (code == SQLITE_CONSTRAINT_COMMITHOOK && !commitRefusal(conn).isEmpty())
        throw Error(commitRefusal(conn), code, sql);
    // A statement that fails to prepare has noted the tables it names so far.
    auto* watch = conn ? static_cast<SchemaWatch*>(sqlite3_get_clientdata(conn, "engine_schema_watch")) : nullptr;
    throw Error(namingFiles(conn, code, msg, watch ? watch->used() : QStringList()), code, sql);
}

namespace {

int checkCommit(void* arg)
{
    auto* check = static_cast<CommitCheck*>(arg);
    check->refused = check->refusal ? check->refusal(check->conn) : QString();
    return check->refused.isEmpty() ? 0 : 1;
}

} // namespace

void setCommitCheck(sqlite3* conn, CommitCheck* check)
{
    if (check)
        check->conn = conn;
    sqlite3_set_clientdata(conn, "engine_commit_check", check, nullptr);
    sqlite3_commit_hook(conn, check ? checkCommit : nullptr, check);
}

QString commitRefusal(sqlite3* conn)
{
    auto* check = conn ? static_cast<CommitCheck*>(sqlite3_get_clientdata(conn, "engine_commit_check")) : nullptr;
    return check ? check->refused : QString();
}

void setTableResolver(sqlite3* conn, TableResolver* resolver)
{
    sqlite3_set_clientdata(conn, "engine_table_resolver", resolver, nullptr);
}

namespace {

// Notes each attached schema that a statement being prepared reads or writes
// (called for every column it names, so without allocating for a known one).
// The tables every connection has in its main database: its schema and the
// table-valued functions.
bool isBuiltInTable(const char* table)
{
    return !table || qstrncmp(table, "sqlite_", 7) == 0 || qstrncmp(table, "pragma_", 7) == 0 ||
           qstrcmp(table, "json_each") == 0 || qstrcmp(table, "json_tree") == 0;
}

int noteSchema(void* watch, int action, const char* table, const char*, const char* schema, const char*)
{
    if (schema && (action == SQLITE_READ || action == SQLITE_INSERT || action == SQLITE_UPDATE ||
                   action == SQLITE_DELETE)) {
        auto* w = static_cast<SchemaWatch*>(watch);
        if (qstrcmp(schema, "main") == 0)
            w->usesMain = w->usesMain || !isBuiltInTable(table);
        else if (qstrcmp(schema, "temp") != 0 && !w->usedUtf8.contains(schema))
            w->usedUtf8 << QByteArray(schema);
    }
    return SQLITE_OK;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int busyHandler(void* arg, int count)
{
    auto* w = static_cast<BusyWait*>(arg);
    const qint64 now = nowNs();
    if (count == 0) {
        if (w->failFast && w->gaveUp)
            return 0;
        w->startedNs = now;
        w->gaveUp = false;
    }
    const qint64 budgetNs = qint64(w->budgetMs ? w->budgetMs() : 1000) * 1000000;
    const qint64 left = w->startedNs + budgetNs - now;
    if (left <= 0) {
        w->gaveUp = true;
        return 0;
    }
    // 0.25 ms doubling up to 4 ms, each pause between half and one and a half
    // of that: short enough to find the gap between two steps of a workstation
    // that holds the file again and again, and never in step with it.
    const qint64 base = qint64(250000) << std::min(count, 4);
    const qint64 pause = base / 2 + qint64(QRandomGenerator::global()->bounded(quint64(base)));
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(pause, left)));
    return 1;
}

} // namespace

void setSchemaWatch(sqlite3* conn, SchemaWatch* watch)
{
    sqlite3_set_clientdata(conn, "engine_schema_watch", watch, nullptr);
    sqlite3_set_authorizer(conn, watch ? noteSchema : nullptr, watch);
}

void setBusyWait(sqlite3* conn, BusyWait* wait)
{
    sqlite3_busy_handler(conn, wait ? busyHandler : nullptr, wait);
}

bool isBusy(int extendedCode)
{
    return (extendedCode & 0xff) == SQLITE_BUSY || (extendedCode & 0xff) == SQLITE_LOCKED;
}

// How many times one statement is prepared again after attaching a table it
// names or one replaced under it: far more than any statement names tables, so
// reaching it means a file that keeps being replaced, and the statement fails.
constexpr int MaxAttachRetries = 125;

sqlite3_stmt* prepareOne(sqlite3* conn, const char* sql, int length, const char** tail, const QString& fullSql)
{
    static const QString missing = QStringLiteral("no such table: ");
    auto* watch = static_cast<SchemaWatch*>(sqlite3_get_clientdata(conn, "engine_schema_watch"));
    // Tables are attached when a statement first names them, so a connection
    // to a folder of many encrypted tables pays their key derivation only for
    // the tables it uses.
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* st = nullptr;
        if (watch) {
            watch->usedUtf8.clear();
            watch->usesMain = false;
        }
        int rc = sqlite3_prepare_v3(conn, sql, length, 0, &st, tail);
        if (rc == SQLITE_OK) {
            // A table file that another workstation replaced is attached afresh.
            bool again = false;
            try {
                if (watch && watch->usesMain && watch->checkMain)
                    watch->checkMain();
                // A copy: attaching prepares statements of its own.
                const QStringList used = watch ? watch->used() : QStringList();
                again = !used.isEmpty() && watch->check && attempt < MaxAttachRetries && watch->check(used);
            } catch (...) {
                sqlite3_finalize(st);
                throw;
            }
            if (!again)
                return st;
            sqlite3_finalize(st);
            continue;
        }
        const QString msg = QString::fromUtf8(sqlite3_errmsg(conn));
        auto* resolver = static_cast<TableResolver*>(sqlite3_get_clientdata(conn, "engine_table_resolver"));
        if (resolver && attempt < MaxAttachRetries && msg.startsWith(missing)) {
            const QString name = msg.mid(missing.size());
            if (!name.contains('.') && (*resolver)(name))
                continue;
        }
        fail(conn, rc, fullSql);
    }
}

Stmt::Stmt(sqlite3* conn, const QString& sql) : db(conn), text(sql)
{
    QByteArray utf = sql.toUtf8();
    st = prepareOne(db, utf.constData(), int(utf.size()), nullptr, sql);
    if (auto* watch = static_cast<SchemaWatch*>(sqlite3_get_clientdata(db, "engine_schema_watch")))
        schemas = watch->usedUtf8;
}

Stmt::~Stmt()
{
    sqlite3_finalize(st);
}

void Stmt::bind(int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text(st, index, v.toDate().toString(StoredDate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_text(st, index, v.toTime().toString(StoredTime).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(st, index, v.toDateTime().toString(StoredDateTime).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray b = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db, rc, text);
}

void Stmt::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

void Stmt::bindNamed(const QString& name, const QVariant& v)
{
    int i = sqlite3_bind_parameter_index(st, (":" + name).toUtf8().constData());
    if (i > 0)
        bind(i, v);
}

bool Stmt::step()
{
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    int code = sqlite3_extended_errcode(db);
    sqlite3_reset(st);
    if (code == SQLITE_CONSTRAINT_COMMITHOOK && !commitRefusal(db).isEmpty())
        msg = commitRefusal(db);
    // Another workstation kept a table file busy for the whole wait.
    if ((code & 0xff) == SQLITE_BUSY && !schemas.isEmpty())
        throw LockError(QString::fromUtf8(schemas.join(", ")));
    QStringList named;
    for (const QByteArray& s : schemas)
        named << QString::fromUtf8(s);
    throw Error(namingFiles(db, code, msg, named), code, text);
}

void Stmt::reset()
{
    sqlite3_reset(st);
}

int Stmt::columnCount() const
{
    return sqlite3_column_count(st);
}

QString Stmt::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(st, i));
}

bool Stmt::isNull(int i) const
{
    return sqlite3_column_type(st, i) == SQLITE_NULL;
}

qint64 Stmt::int64(int i) const
{
    return sqlite3_column_int64(st, i);
}

QVariant Stmt::raw(int i) const
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return {};
    }
}

QVariant Stmt::value(int i, FieldType t) const
{
    const int stored = sqlite3_column_type(st, i);
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    // A value stored as its field stores it is read as it lies, without a
    // variant of the stored type made first.
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (stored == SQLITE_INTEGER)
            return QVariant(int(sqlite3_column_int64(st, i)));
        break;
    case FieldType::Boolean:
        if (stored == SQLITE_INTEGER)
            return QVariant(sqlite3_column_int64(st, i) != 0);
        break;
    case FieldType::Float:
        if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)
            return QVariant(stored == SQLITE_FLOAT ? sqlite3_column_double(st, i) : double(sqlite3_column_int64(st, i)));
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (stored == SQLITE_TEXT)
            return QVariant(text());
        break;
    case FieldType::FixedChar:
        if (stored == SQLITE_TEXT)
            return withoutTrailingSpaces(text());
        break;
    default:
        if (stored == SQLITE_TEXT) {
            // Read from the stored bytes, without a text made of them first.
            const QVariant v = readStoredText(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i), t);
            if (v.isValid())
                return v;
        }
    }
    return fromStored(raw(i), t);
}

void exec(sqlite3* conn, const QString& sql, const QVariantList& params)
{
    Stmt s(conn, sql);
    s.bindAll(params);
    while (s.step()) {
    }
}

QVariant scalar(sqlite3* conn, const QString& sql, const QVariantList& params)
{
    Stmt s(conn, sql);
    s.bindAll(params);
    return s.step() ? s.raw(0) : QVariant();
}

QString ident(const QString& name)
{
    QString n = name;
    return '"' + n.replace('"', "\"\"") + '"';
}

QString qualified(const QString& schema, const QString& table)
{
    return ident(schema) + '.' + ident(table);
}

Transaction::Transaction(sqlite3* conn) : db(conn), nested(!sqlite3_get_autocommit(conn))
{
    exec(db, nested ? "SAVEPOINT engine_tx" : "BEGIN");
}

Transaction::~Transaction()
{
    if (done)
        return;
    if (nested) {
        sqlite3_exec(db, "ROLLBACK TO engine_tx; RELEASE engine_tx", nullptr, nullptr, nullptr);
    } else if (!sqlite3_get_autocommit(db)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    exec(db, nested ? "RELEASE engine_tx" : "COMMIT");
    done = true;
}

CacheSize::CacheSize(sqlite3* conn, int kib, const QString& schema) : db(conn)
{
    QStringList schemas{schema};
    if (schema.isEmpty()) {
        schemas.clear();
        Stmt list(conn, "SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')");
        while (list.step())
            schemas << list.raw(0).toString();
    }
    for (const QString& s : schemas) {
        const QString pragma = "PRAGMA " + ident(s) + ".cache_size";
        before.append({pragma, scalar(conn, pragma)});
        exec(conn, pragma + QString(" = -%1").arg(kib));
    }
}

CacheSize::~CacheSize()
{
    for (const auto& [pragma, size] : before)
        sqlite3_exec(db, (pragma + " = " + size.toString()).toUtf8().constData(), nullptr, nullptr, nullptr);
}

} // namespace db::sq
