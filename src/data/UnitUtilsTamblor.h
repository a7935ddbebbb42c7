#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class Database;
class DataSet;
} // namespace db

// Plain routines that several windows share (unit UnitUtilsTamblor).

// A one-field record buffer: a field name (empty marks a free slot) and its value
// (a null QVariant for an empty field).
class TDBRec {
public:
    QString FieldName;
    QVariant Value;
};

// One slot per field of the data set it copies; the array owns its records and
// an empty slot holds none.
using TDBRecArray = std::vector<std::unique_ptr<TDBRec>>;

void InitArray(TDBRecArray& recs);
void ClearArray(TDBRecArray& recs);
// Throws db::Error "Array overflow at CopyToArray. Array should be of size <n>"
// when the array has fewer slots than the data set has fields.
void CopyToArray(db::DataSet& table, TDBRecArray& recs);
// Throws db::Error "Cannot make assignment using SetArrayValue.  Array size
// exceeded." when no slot carries the name and none is free.
void SetArrayValue(const QString& fieldName, const QVariant& value, TDBRecArray& recs);
// The data set must be in edit or insert mode; records naming no field are skipped.
void CopyFromArray(db::DataSet& table, TDBRecArray& recs);

// The Windows-version code of the running system (0 on any other platform).
quint8 GetOSVersion();

// "MtceDate" := today, "MtceBy" := the current user's name cut to the field's width.
void StampMaintenance(db::DataSet& table);
// Stamps and posts the current row at once, then puts it back into edit mode.
void TimeStampPost(db::DataSet& table);

// The next borrower number, read, incremented and stored in one locked step of
// the counter table "BorrowerNum", so two workstations never receive the same one;
// a number a borrower already holds (an imported one) is skipped.
int NextBorrowerNum();
// The same for title numbers: the counter table "SheetMusicNum", numbers a title
// already holds skipped. Every call uses a number up.
int NextReferenceNum();
// The same step on any counter table of `database` (one integer column, normally
// one row holding the last number handed out): an empty table, or a row whose
// value is empty, hands out 2. With `numberedTable`, the table whose field of the
// same name the counter numbers, a number that table already holds is never
// handed out: the count moves on past it and the counter keeps the number given.
int NextCounterValue(db::Database& database, const QString& tableName, const QString& fieldName,
                     const QString& numberedTable = {});

// Rebuilds "BorrowersResult": every borrower with a 36-blank "RptTitle", by number and name.
void BuildBorrowersResult();
