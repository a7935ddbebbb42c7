#include "dbwidgets/FieldText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace dbw {

QString fieldText(db::FieldType type, const QVariant& value, bool oneLine)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QLocale locale;
    switch (type) {
    case db::FieldType::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case db::FieldType::Time:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case db::FieldType::DateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case db::FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::Memo:
        if (oneLine) {
            QString s = value.toString();
            s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return s;
        }
        return value.toString();
    default:
        return value.toString();
    }
}

bool showsFieldText(db::FieldType type, const QString& shown, const QString& stored)
{
    if (shown == stored)
        return true;
    if (type != db::FieldType::FixedChar)
        return false;
    qsizetype end = shown.size();
    while (end > 0 && shown.at(end - 1) == QLatin1Char(' '))
        --end;
    return QStringView(shown).left(end) == stored;
}

bool isChecked(const QVariant& value, const QString& checkedValue)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString().compare(checkedValue, Qt::CaseInsensitive) == 0;
}

} // namespace dbw
