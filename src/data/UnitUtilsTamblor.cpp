#include "data/UnitUtilsTamblor.h"

#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSet.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "platform/OsVersion.h"

#include <QDate>
#include <sqlite3.h>

namespace {

TdmTamblorMain& mainModule()
{
    if (!dmTamblorMain) throw db::Error(QStringLiteral("The main data module has not been created"));
    return *dmTamblorMain;
}

QString quotedName(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

// A statement on the engine's connection, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* handle, const QString& sql) : h(handle), text(sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, qint64 value) { check(sqlite3_bind_int64(stmt, index, value)); }
    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        check(rc);
        return false;
    }
    bool isNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt, column); }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h), text);
    }
    sqlite3* h;
    QString text;
    sqlite3_stmt* stmt = nullptr;
};

// A write transaction taken at once, so that a second connection waits instead
// of reading a value that is about to change. The connection's busy handler
// already waits the session's retries, so a refusal is final and reported as
// the engine reports a locked record. Rolls back unless committed.
class ImmediateTransaction {
public:
    ImmediateTransaction(db::Database& database, const QString& tableName) : h(database.handle())
    {
        const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw db::LockError(QStringLiteral("Record locked by another user. Table: %1").arg(tableName), tableName);
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h), "BEGIN IMMEDIATE");
    }
    ~ImmediateTransaction()
    {
        if (!committed) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h), "COMMIT");
        committed = true;
    }

private:
    sqlite3* h;
    bool committed = false;
};

} // namespace

void InitArray(TDBRecArray& recs)
{
    for (auto& slot : recs) slot = std::make_unique<TDBRec>();
}

void ClearArray(TDBRecArray& recs)
{
    for (auto& slot : recs) {
        if (!slot) slot = std::make_unique<TDBRec>();
        slot->FieldName.clear();
        slot->Value = QVariant();
    }
}

void CopyToArray(db::DataSet& table, TDBRecArray& recs)
{
    const int count = table.fieldCount();
    if (int(recs.size()) < count)
        throw db::Error("Array overflow at CopyToArray. Array should be of size " + QString::number(count));
    for (int i = 0; i < count; ++i) {
        if (!recs[i]) recs[i] = std::make_unique<TDBRec>();
        db::Field& f = table.field(i);
        recs[i]->FieldName = f.name();
        recs[i]->Value = f.value();
    }
}

void SetArrayValue(const QString& fieldName, const QVariant& value, TDBRecArray& recs)
{
    bool matched = false;
    int lastFree = -1;
    for (int i = 0; i < int(recs.size()); ++i) {
        // A slot without a record is as free as one whose name is empty.
        if (!recs[i] || recs[i]->FieldName.isEmpty()) {
            lastFree = i;
            continue;
        }
        if (recs[i]->FieldName == fieldName) {
            recs[i]->Value = value;
            matched = true;
        }
    }
    if (matched) return;
    if (lastFree < 0) throw db::Error(QStringLiteral("Cannot make assignment using SetArrayValue.  Array size exceeded."));
    if (!recs[lastFree]) recs[lastFree] = std::make_unique<TDBRec>();
    recs[lastFree]->FieldName = fieldName;
    recs[lastFree]->Value = value;
}

void CopyFromArray(db::DataSet& table, TDBRecArray& recs)
{
    for (const auto& rec : recs) {
        if (!rec || rec->FieldName.isEmpty()) continue;
        if (db::Field* f = table.findField(rec->FieldName)) f->setValue(rec->Value);
    }
}

quint8 GetOSVersion()
{
    const platform::OsVersionInfo info = platform::queryOsVersion();
    return info.ok ? platform::classifyOsVersion(info) : 0;
}

void StampMaintenance(db::DataSet& table)
{
    table.fieldByName("MtceDate").setAsDate(QDate::currentDate());
    db::Field& by = table.fieldByName("MtceBy");
    const QString user = workingSession().CurrentUserName;
    by.setAsString(by.size() > 0 ? user.left(by.size()) : user);
}

void TimeStampPost(db::DataSet& table)
{
    table.edit();
    StampMaintenance(table);
    table.post();
    table.edit();
}

int NextCounterValue(db::Database& database, const QString& tableName, const QString& fieldName)
{
    const QString t = quotedName(database.ensureAttached(tableName)) + "." + quotedName(tableName);
    const QString f = quotedName(fieldName);
    ImmediateTransaction txn(database, tableName);

    // The first row in the counter's order; an empty table or an empty value counts as 1.
    qint64 n = 1;
    qint64 row = 0;
    bool hasRow = false;
    {
        Statement first(database.handle(), "SELECT rowid, " + f + " FROM " + t + " ORDER BY " + f + " LIMIT 1");
        if (first.step()) {
            hasRow = true;
            row = first.integer(0);
            if (!first.isNull(1)) n = first.integer(1);
        }
    }
    ++n;
    // Should the table hold several rows, the number moves past every one of them
    // and is written into the last row it met.
    for (;;) {
        Statement taken(database.handle(), "SELECT rowid FROM " + t + " WHERE " + f + " = ?1 LIMIT 1");
        taken.bind(1, n);
        if (!taken.step()) break;
        hasRow = true;
        row = taken.integer(0);
        ++n;
    }
    if (hasRow) {
        Statement update(database.handle(), "UPDATE " + t + " SET " + f + " = ?1 WHERE rowid = ?2");
        update.bind(1, n);
        update.bind(2, row);
        update.step();
    } else {
        Statement insert(database.handle(), "INSERT INTO " + t + " (" + f + ") VALUES (?1)");
        insert.bind(1, n);
        insert.step();
    }
    txn.commit();
    return int(n);
}

int NextBorrowerNum()
{
    TdmTamblorMain& dm = mainModule();
    const int n = NextCounterValue(*dm.dbTamblorMain, QStringLiteral("BorrowerNum"), QStringLiteral("BorrowerNum"));
    // The counter component ends closed, as after its own open-edit-post-close cycle.
    dm.tbBorrowerNum->close();
    return n;
}

void BuildBorrowersResult()
{
    TdmTamblorMain& dm = mainModule();
    dm.BuildResult(*dm.qryBorrowers,
                   {"select *, '                                    ' as RptTitle from borrowers",
                    " Order By borrowers.borrowerNum, Borrowers.Lastname, borrowers.Firstname"},
                   QStringLiteral("BorrowersResult"));
}
