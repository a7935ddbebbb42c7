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

namespace {

TdmTamblorMain& mainModule()
{
    if (!dmTamblorMain) throw db::Error(QStringLiteral("The main data module has not been created"));
    return *dmTamblorMain;
}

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

namespace {

// The first number from `n` on that no row of `tableName` holds in `fieldName`.
// Rows brought in by an import may hold numbers the counter never handed out.
int firstFreeNumber(db::Database& database, const QString& tableName, const QString& fieldName, int n)
{
    db::Query q;
    q.setDatabase(&database);
    q.setSql({"select " + fieldName + " from " + tableName + " where " + fieldName + " = :First"});
    q.setParam(QStringLiteral("First"), n);
    q.open();
    const bool held = !q.isEmpty();
    q.close();
    if (!held) return n;
    // The end of the run of held numbers that starts at n, found by the index in one
    // statement however long the run.
    q.setSql({"select " + fieldName + " + 1 as Free from " + tableName + " where " + fieldName + " >= :First",
              " and not exists (select * from " + tableName + " as Following where Following." + fieldName + " = " + tableName
                  + "." + fieldName + " + 1)",
              " order by " + fieldName + " limit 1"});
    q.setParam(QStringLiteral("First"), n);
    q.open();
    const int free = q.fieldByName(QStringLiteral("Free")).asInteger();
    q.close();
    return free;
}

} // namespace

int NextCounterValue(db::Database& database, const QString& tableName, const QString& fieldName,
                     const QString& numberedTable)
{
    int result = 0;
    // Reading and writing form one exclusive step, so two workstations asking at
    // once never receive the same number.
    database.runExclusive(tableName, [&] {
        db::Table counter;
        counter.setDatabase(&database);
        counter.setTableName(tableName);
        counter.setIndexFieldNames(fieldName);
        counter.open();
        counter.first();
        // An empty table or an empty value counts as 1.
        db::Field& value = counter.fieldByName(fieldName);
        int n = counter.isEmpty() || value.isNull() ? 1 : value.asInteger();
        ++n;
        // Should the table hold several rows, the number moves past every one of
        // them and is written into the last row it met.
        for (;;) {
            if (counter.locate(fieldName, n)) {
                ++n;
                continue;
            }
            const int free = numberedTable.isEmpty() ? n : firstFreeNumber(database, numberedTable, fieldName, n);
            if (free == n) break;
            n = free;
        }
        counter.edit();   // on an empty table this inserts the counter's row
        counter.fieldByName(fieldName).setAsInteger(n);
        counter.post();
        counter.close();
        result = n;
    });
    return result;
}

namespace {

// The next number of the counter component `counter` for the field `fieldName` of
// `numberedTable`; the component ends closed, as after its own open-edit-post-close cycle.
int nextNumberOf(db::Table& counter, const QString& fieldName, const QString& numberedTable)
{
    const int n = NextCounterValue(*mainModule().dbTamblorMain, counter.tableName(), fieldName, numberedTable);
    counter.close();
    return n;
}

} // namespace

int NextBorrowerNum()
{
    return nextNumberOf(*mainModule().tbBorrowerNum, QStringLiteral("BorrowerNum"), QStringLiteral("Borrowers"));
}

int NextReferenceNum()
{
    return nextNumberOf(*mainModule().tbSheetMusicNum, QStringLiteral("ReferenceNum"), QStringLiteral("SheetMusicMain"));
}

void BuildBorrowersResult()
{
    TdmTamblorMain& dm = mainModule();
    dm.BuildResult(*dm.qryBorrowers,
                   {"select *, '                                    ' as RptTitle from borrowers",
                    " Order By borrowers.borrowerNum, Borrowers.Lastname, borrowers.Firstname"},
                   QStringLiteral("BorrowersResult"));
}
