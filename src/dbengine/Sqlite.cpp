#include "dbengine/Sqlite.h"

#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::sq {

namespace {

const char* const DateFmt = "yyyy-MM-dd";
const char* const TimeFmt = "HH:mm:ss.zzz";
const char* const DateTimeFmt = "yyyy-MM-dd HH:mm:ss.zzz";

// The 12-hour form the program writes its time literals in: "hh:mm[:ss[.ms]] AM".
// The milliseconds are written unpadded, so ".7" is 7 ms, not 700: read them as
// the whole number they are, or a literal and the value it came from disagree.
QTime parseTime12(const QString& s)
{
    static const QRegularExpression re(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?\s*([AaPp][Mm])\s*$)");
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return {};
    const int hour12 = m.captured(1).toInt();
    if (hour12 < 1 || hour12 > 12)
        return {};
    const bool pm = m.captured(5).compare("PM", Qt::CaseInsensitive) == 0;
    const int hour = hour12 % 12 + (pm ? 12 : 0);
    return QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QTime parseTime(const QString& s)
{
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        QTime t = QTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime parseDateTime(const QString& s)
{
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    QDate d = QDate::fromString(s.left(10), DateFmt);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Fixed readers of the forms dates and times are stored in ("yyyy-MM-dd",
// "HH:mm:ss.zzz" and the two joined by a space): every read of such a field
// converts its text, and the general formatter costs several times as much.
// Text of any other form is left to it (an invalid value here).
template <typename Ch>
int digitsAt(const Ch* p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + int(p[i] - '0');
    }
    return v;
}

template <typename Ch>
QDate readDate(const Ch* p, qsizetype n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    const int y = digitsAt(p, 4), m = digitsAt(p + 5, 2), d = digitsAt(p + 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

template <typename Ch>
QTime readTime(const Ch* p, qsizetype n)
{
    if ((n != 5 && n != 8 && n != 12) || p[2] != ':')
        return {};
    const int h = digitsAt(p, 2), m = digitsAt(p + 3, 2);
    const int sec = n == 5 ? 0 : p[5] == ':' ? digitsAt(p + 6, 2) : -1;
    const int ms = n < 12 ? 0 : p[8] == '.' ? digitsAt(p + 9, 3) : -1;
    return h < 0 || m < 0 || sec < 0 || ms < 0 ? QTime() : QTime(h, m, sec, ms);
}

bool isDateOrTime(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

template <typename Ch>
QVariant readStored(const Ch* p, qsizetype n, FieldType t)
{
    switch (t) {
    case FieldType::Date:
        if (const QDate d = readDate(p, n); d.isValid())
            return d;
        return {};
    case FieldType::Time:
        if (const QTime tm = readTime(p, n); tm.isValid())
            return tm;
        return {};
    case FieldType::DateTime: {
        if (n < 10 || (n > 10 && p[10] != ' ' && !(p[10] == 'T' && n == 19)))
            return {};
        const QDate d = readDate(p, 10);
        const QTime tm = n == 10 ? QTime(0, 0) : readTime(p + 11, n - 11);
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
        return {};
    }
    default:
        return {};
    }
}

QString trimRight(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    s.truncate(n);
    return s;
}

} // namespace

void fail(sqlite3* conn, int rc, const QString& sql)
{
    QString msg = conn ? QString::fromUtf8(sqlite3_errmsg(conn)) : QString::fromUtf8(sqlite3_errstr(rc));
    int code = conn ? sqlite3_extended_errcode(conn) : rc;
    // A statement that fails to prepare has noted the tables it names so far.
    auto* watch = conn ? static_cast<SchemaWatch*>(sqlite3_get_clientdata(conn, "engine_schema_watch")) : nullptr;
    throw Error(namingFiles(conn, code, msg, watch ? watch->used() : QStringList()), code, sql);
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
                again = !used.isEmpty() && watch->check && attempt < 125 && watch->check(used);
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
        if (resolver && attempt < 125 && msg.startsWith(missing)) {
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
            rc = sqlite3_bind_text(st, index, v.toDate().toString(DateFmt).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_text(st, index, v.toTime().toString(TimeFmt).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(st, index, v.toDateTime().toString(DateTimeFmt).toUtf8().constData(), -1,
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
            return trimRight(text());
        break;
    default:
        if (stored == SQLITE_TEXT) {
            // Read from the stored bytes, without a text made of them first.
            const QVariant v =
                readStored(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i), t);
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

QString declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer: return "INTEGER";
    case FieldType::String: return QString("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::FixedChar: return QString("CHAR(%1)").arg(f.size > 0 ? f.size : 1);
    case FieldType::Date: return "DATE";
    case FieldType::Time: return "TIME";
    case FieldType::DateTime: return "TIMESTAMP";
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Memo: return "MEMO";
    case FieldType::AutoInc: return "AUTOINC";
    case FieldType::Float: return "FLOAT";
    }
    return "MEMO";
}

FieldDef fieldFromDeclared(const QString& name, const QString& declType)
{
    static const QRegularExpression sized(R"(^\s*(\w+)\s*\(\s*(\d+)\s*\)\s*$)");
    FieldDef f;
    f.name = name;
    QString t = declType.trimmed().toUpper();
    int size = 0;
    if (auto m = sized.match(t); m.hasMatch()) {
        t = m.captured(1);
        size = m.captured(2).toInt();
    }
    if (t == "VARCHAR" || t == "STRING" || t == "NVARCHAR") {
        f.type = FieldType::String;
        f.size = size > 0 ? size : 255;
    } else if (t == "CHAR" || t == "NCHAR" || t == "CHARACTER") {
        f.type = FieldType::FixedChar;
        f.size = size > 0 ? size : 1;
    } else if (t == "AUTOINC")
        f.type = FieldType::AutoInc;
    else if (t.contains("INT") || t == "SMALLINT" || t == "WORD")
        f.type = FieldType::Integer;
    else if (t == "DATE")
        f.type = FieldType::Date;
    else if (t == "TIME")
        f.type = FieldType::Time;
    else if (t == "TIMESTAMP" || t == "DATETIME")
        f.type = FieldType::DateTime;
    else if (t == "BOOLEAN" || t == "BOOL" || t == "LOGICAL")
        f.type = FieldType::Boolean;
    else if (t == "FLOAT" || t == "REAL" || t == "DOUBLE" || t == "NUMERIC" || t == "DECIMAL" || t == "MONEY")
        f.type = FieldType::Float;
    else
        f.type = FieldType::Memo;
    return f;
}

QVariant toStored(const QVariant& v, FieldType t)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(v.toLongLong());
    case FieldType::Boolean:
        return QVariant(qint64(v.toBool() ? 1 : 0));
    case FieldType::Float:
        return QVariant(v.toDouble());
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(DateFmt);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(DateFmt);
        return v.toString();
    case FieldType::Time:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time().toString(TimeFmt);
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(TimeFmt);
        return v.toString();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0)).toString(DateTimeFmt);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(DateTimeFmt);
        return v.toString();
    case FieldType::FixedChar: {
        const QString s = trimRight(v.toString());
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

QVariant fromStored(const QVariant& v, FieldType t)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isDateOrTime(t) && v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (QVariant fixed = readStored(text.utf16(), text.size(), t); fixed.isValid())
            return fixed;
    }
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(int(v.toLongLong()));
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toUpper();
            return QVariant(s == "TRUE" || s == "T" || s == "1" || s == "YES");
        }
        return QVariant(v.toLongLong() != 0);
    case FieldType::Float:
        return QVariant(v.toDouble());
    case FieldType::Date: {
        QDate d = QDate::fromString(v.toString().left(10), DateFmt);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        QTime tm = parseTime(v.toString());
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = parseDateTime(v.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::FixedChar:
        return trimRight(v.toString());
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

QVariant parseText(const QString& text, FieldType t)
{
    const QString s = text.trimmed();
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        int v = s.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldType::Float: {
        bool ok = false;
        double v = s.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldType::Boolean: {
        const QString u = s.toUpper();
        if (u == "TRUE" || u == "T" || u == "YES" || u == "Y" || u == "1")
            return true;
        if (u == "FALSE" || u == "F" || u == "NO" || u == "N" || u == "0")
            return false;
        return {};
    }
    case FieldType::Date: {
        for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "M/d/yyyy", "d.M.yyyy"}) {
            QDate d = QDate::fromString(s, f);
            if (d.isValid())
                return d;
        }
        return {};
    }
    case FieldType::Time: {
        QTime tm = parseTime(s);
        if (!tm.isValid())
            tm = parseTime12(s);
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = parseDateTime(s);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return text;
    }
}

QVariant coerce(const QVariant& v, const FieldDef& f)
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool text = f.type == FieldType::String || f.type == FieldType::FixedChar || f.type == FieldType::Memo;
    if (text) {
        QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(DateFmt) : v.toString();
        if (f.type == FieldType::FixedChar)
            s = trimRight(s);
        if (f.type != FieldType::Memo && f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        if (s.isEmpty() && f.type == FieldType::FixedChar)
            return {};
        return s;
    }
    if (v.typeId() == QMetaType::QString) {
        if (v.toString().trimmed().isEmpty())
            return {};
        QVariant parsed = parseText(v.toString(), f.type);
        if (!parsed.isValid())
            throw Error(QString("'%1' is not a valid value for field '%2'").arg(v.toString(), f.name));
        return parsed;
    }
    if (f.type == FieldType::Integer || f.type == FieldType::AutoInc) {
        // A 32-bit field: a wider number would be stored cut to its low bits.
        const qint64 n = v.toLongLong();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw Error(QString("'%1' is not a valid value for field '%2'").arg(v.toString(), f.name));
    }
    return fromStored(toStored(v, f.type), f.type);
}

QString defaultSql(const QString& expr)
{
    QString e = expr.trimmed();
    QString u = e.toUpper();
    // The program means the local calendar; SQLite's own keywords give UTC.
    if (u == "CURRENT_DATE")
        return "(date('now','localtime'))";
    if (u == "CURRENT_TIME")
        return "(strftime('%H:%M:%f','now','localtime'))";
    if (u == "CURRENT_TIMESTAMP")
        return "(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))";
    if (u == "TRUE")
        return "1";
    if (u == "FALSE")
        return "0";
    return '(' + e + ')';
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

namespace {

// A file opened for reading as SQLite opens a table file: only then does its
// file layer count the descriptor with its own ones of the same file and keep
// it open, once closed here, until the file's last lock is gone. The plain
// layer, not the cipher layer over it, which would take this file for the one
// its journal belongs to while it is open.
class LayerFile {
public:
    explicit LayerFile(const QString& path)
    {
        vfs = sqlite3_vfs_find("unix");
        if (!vfs)
            vfs = sqlite3_vfs_find(nullptr);
        // SQLite's file names end in a second NUL (no URI parameters follow).
        name = QFile::encodeName(path) + QByteArray(2, '\0');
        file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
        if (!file)
            return;
        std::memset(file, 0, size_t(vfs->szOsFile));
        int out = 0;
        opened = vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &out) ==
                 SQLITE_OK;
    }
    ~LayerFile()
    {
        if (file && file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free(file);
    }
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;

    bool isOpen() const { return opened; }
    qint64 size() const
    {
        sqlite3_int64 n = 0;
        return file->pMethods->xFileSize(file, &n) == SQLITE_OK ? n : -1;
    }
    bool read(char* into, int bytes, qint64 offset) const
    {
        return file->pMethods->xRead(file, into, bytes, offset) == SQLITE_OK;
    }

private:
    sqlite3_vfs* vfs = nullptr;
    QByteArray name;   // the layer keeps the pointer while the file is open
    sqlite3_file* file = nullptr;
    bool opened = false;
};

} // namespace

std::optional<QByteArray> readFileStart(const QString& path, int bytes)
{
    const LayerFile f(path);
    const qint64 size = f.isOpen() ? f.size() : -1;
    if (size < 0)
        return std::nullopt;
    QByteArray head(int(std::min<qint64>(size, bytes)), '\0');
    if (!f.read(head.data(), int(head.size()), 0))
        return std::nullopt;
    return head;
}

bool copyFile(const QString& source, const QString& target)
{
    const LayerFile from(source);
    const qint64 size = from.isOpen() ? from.size() : -1;
    struct stat st {};
    if (size < 0 || ::stat(QFile::encodeName(source).constData(), &st) != 0)
        return false;
    // Made closed to others, then given the source's permissions once written.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    QByteArray chunk(1 << 16, '\0');
    for (qint64 at = 0; ok && at < size; at += chunk.size()) {
        const int n = int(std::min<qint64>(chunk.size(), size - at));
        ok = from.read(chunk.data(), n, at);
        for (qint64 written = 0; ok && written < n;) {
            const ssize_t w = ::write(fd, chunk.constData() + written, size_t(n - written));
            ok = w > 0 || (w < 0 && errno == EINTR);
            written += std::max<ssize_t>(w, 0);
        }
    }
    ok = ::fchmod(fd, st.st_mode & 07777) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(QFile::encodeName(target).constData());
    return ok;
}

} // namespace db::sq
