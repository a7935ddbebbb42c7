#pragma once

// Values as table files store them, and the column types declared for fields,
// mapped both ways. Not for use outside the engine.

#include "dbengine/FieldDef.h"

#include <QString>
#include <QVariant>

namespace db::sq {

// The forms dates and times are stored in.
inline constexpr const char* StoredDate = "yyyy-MM-dd";
inline constexpr const char* StoredTime = "HH:mm:ss.zzz";
inline constexpr const char* StoredDateTime = "yyyy-MM-dd HH:mm:ss.zzz";

// Column types in table files, mapped both ways.
QString declaredType(const FieldDef& f);
FieldDef fieldFromDeclared(const QString& name, const QString& declType);
// The value as stored for a field of that type (dates as text, Booleans as 0/1).
QVariant toStored(const QVariant& v, FieldType t);
QVariant fromStored(const QVariant& v, FieldType t);
// A value set by the program, converted to the field's type (text is parsed;
// text longer than the field is cut). Error when it cannot be converted.
QVariant coerce(const QVariant& v, const FieldDef& f);
// Text as the program writes values: dates yyyy-mm-dd, times in 24 or 12 hours,
// Booleans True/False. Null QVariant when the text is not a value of the type.
QVariant parseText(const QString& text, FieldType t);

// An SQL default expression of the program's dialect as SQLite text.
QString defaultSql(const QString& expr);

// A date or time field's value read from its stored UTF-8 text in one of the
// stored forms, without a QString made first; invalid for any other text.
QVariant readStoredText(const char* utf8, qsizetype bytes, FieldType t);
// Fixed-width text as the program sees it.
QString withoutTrailingSpaces(QString s);

} // namespace db::sq
