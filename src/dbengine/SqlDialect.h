#pragma once

#include "dbengine/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Translates the program's SQL dialect into SQLite's. A real tokenizer: text
// inside quotes is never rewritten.
//
// One program statement becomes a plan: the SQLite statements to run, plus the
// side actions that are not plain SQL (a new table file to create and attach, an
// in-memory table, a text index).
// What the text of a select-list item tells of its column's type where SQLite's
// declared column types cannot: a Cast('1899-12-30' as Date) placeholder is a
// Date, a constant of blanks a FixedChar of that width, a string constant a String.
struct ColumnHint {
    QString column;                 // the result column's name (its alias), matched without regard to case
    bool known = false;
    FieldType type = FieldType::String;
    int size = 0;
};

struct SqlPlan {
    enum class Kind { Select, Other, CreateTable, AlterAddColumn, TextIndex, SelectIntoMemory, DropTable };
    Kind kind = Kind::Other;
    QString sqlite;                 // the translated statement (the SELECT for SelectIntoMemory);
                                    // empty for CreateTable, AlterAddColumn and TextIndex
    QString table;                  // CreateTable / AlterAddColumn / TextIndex / DropTable / SelectIntoMemory target
    TableDef createDef;             // CreateTable: fields, primary key
    FieldDef column;                // AlterAddColumn: the column, added only if it does not exist
    QStringList textIndexFields;    // TextIndex
    bool memoryTable = false;       // DropTable of a "\Memory\" table
    QStringList parameters;         // ":Name" parameters in order of appearance (names without ':')
    QList<ColumnHint> columnHints;  // Select / SelectIntoMemory: items whose type the text tells
};

// The fields of a table a statement names (`memory`: a "\Memory\" table), for
// rewrites that depend on a column's type; empty when the table is unknown.
using TableFields = std::function<QList<FieldDef>(const QString& table, bool memory)>;

// One statement, optionally ended by ";"; text after it is an error.
SqlPlan translateSql(const QString& programSql, const TableFields& tableFields = {});

// A filter condition of a data set over `fields`, translated to an SQLite boolean expression.
QString translateCondition(const QString& condition, const QList<FieldDef>& fields = {});

} // namespace db
