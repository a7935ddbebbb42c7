#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

enum class FieldType {
    Integer,   // 32-bit signed
    String,    // variable text of at most `size` characters
    FixedChar, // blank-padded text of `size` characters
    Date,      // QDate
    Time,      // QTime
    DateTime,  // QDateTime
    Boolean,   // bool
    Memo,      // text of any length
    AutoInc,   // integer assigned on insert
    Float,     // double (computed columns of query results)
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;                 // characters, for String and FixedChar
    bool required = false;
    QString defaultExpr;          // SQL default in the program's dialect, e.g. "CURRENT_DATE"
    QString displayLabel;         // empty: the name
    int displayWidth = 0;         // characters; 0: derived from type and size
};

struct IndexDef {
    QString name;                 // empty for the primary index
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    bool encrypted = true;        // keyed with the session's password when true
};

} // namespace db
