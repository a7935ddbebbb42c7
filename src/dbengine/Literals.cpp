#include "dbengine/Literals.h"

namespace db {

QString quotedStr(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString dateLiteral(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeLiteral(const QTime& t)
{
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString out = QStringLiteral("%1:%2").arg(hour12, 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
    if (t.second() != 0) {
        out += QStringLiteral(":%1").arg(t.second(), 2, 10, QLatin1Char('0'));
        if (t.msec() != 0)
            out += QLatin1Char('.') + QString::number(t.msec());
    }
    out += t.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return out;
}

} // namespace db
