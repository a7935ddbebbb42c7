/*
 * Reads and writes one column of the owning data set by handing its index to the data set's
 * fieldValue and setFieldValue, so every accessor sees the current row or the edit buffer. The
 * typed accessors convert that value, the text form uses the literal helpers for dates and times,
 * and the display text differs from it only for dates, which follow the system locale's short
 * format.
 */
#include "dbengine/Field.h"

#include "dbengine/DataSet.h"
#include "dbengine/Literals.h"
#include "dbengine/Sqlite.h"

#include <QLocale>

namespace db {

int Field::displayWidth() const
{
    // An explicit width wins; otherwise a String of size 30 gives 30, and one of size 0 gives 10.
    if (fd.displayWidth > 0)
        return fd.displayWidth;
    switch (fd.type) {
    case FieldType::String:
    case FieldType::FixedChar: return fd.size > 0 ? fd.size : 10;
    case FieldType::Integer:
    case FieldType::AutoInc: return 10;
    case FieldType::Date: return 10;
    case FieldType::Time: return 12;
    case FieldType::DateTime: return 23;
    case FieldType::Boolean: return 5;
    case FieldType::Memo: return 10;
    case FieldType::Float: return 15;
    }
    // Reached only for a value outside the enumerators, since the switch has no default.
    return 10;
}

bool Field::isNull() const
{
    return value().isNull();
}

QVariant Field::value() const
{
    return ds.fieldValue(idx);
}

void Field::setValue(const QVariant& v)
{
    ds.setFieldValue(idx, v);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (fd.type) {
    case FieldType::Date: return dateLiteral(v.toDate());
    case FieldType::Time: return timeLiteral(v.toTime());
    case FieldType::DateTime: return dateLiteral(v.toDateTime().date()) + ' ' + timeLiteral(v.toDateTime().time());
    case FieldType::Boolean: return v.toBool() ? "True" : "False";
    default: return v.toString();
    }
}

int Field::asInteger() const
{
    return value().toInt();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A DateTime value yields its date part, so this serves Date and DateTime fields alike.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

double Field::asFloat() const
{
    return value().toDouble();
}

void Field::setAsString(const QString& s)
{
    // An empty string stores null, not an empty text.
    setValue(s.isEmpty() ? QVariant() : QVariant(s));
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (fd.type == FieldType::Date)
        return QLocale::system().toString(v.toDate(), QLocale::ShortFormat);
    return asString();
}

} // namespace db
