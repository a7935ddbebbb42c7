#pragma once

#include "dbengine/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

// The library's table layouts, written once: the new-library tool creates the
// tables from them, the main data module declares its components' fields from
// them, and the tests compare opened tables against them.
namespace schema {

// Every permanent table of the "Databases" folder at the current layout, with
// its indexes. "lkNationality" and "PerformanceDetail" are unencrypted, as the
// upgrade creates them.
QList<db::TableDef> libraryTables();
// The layout before the upgrade: no "Nationality", "Notes", "LastDatePerformed"
// in "SheetMusicMain", no "Grouping" in "lkParts", no "lkNationality" and no
// "PerformanceDetail" (and no text index on the part names).
QList<db::TableDef> olderLibraryTables();

// One table of libraryTables(); throws db::Error for an unknown name.
db::TableDef libraryTable(const QString& name);
QList<db::FieldDef> libraryFields(const QString& tableName);

// The statement, line by line, that defines the text index over the part names;
// the engine keeps such an index outside the table definition.
QStringList partTextIndexSql();

// The six user-security tables of "Databases\Security".
QList<db::TableDef> securityTables();
// The four form-policy names, which are also the permission names.
QStringList policyNames();

// Declared fields of the result table components whose layout is fixed.
QList<db::FieldDef> borrowersResultFields();       // "Borrowers" fields + "RptTitle" text 36
QList<db::FieldDef> sheetMusicMainResult2Fields(); // title fields 1-19 + "DueDate", "RentalDate", "RptTitle" text 24

QStringList fieldNames(const QList<db::FieldDef>& fields);

} // namespace schema
