#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace db {

// The program's SQL literals.
QString quotedStr(const QString& s);        // 'it''s'
QString dateLiteral(const QDate& d);        // yyyy-mm-dd (unquoted)
// 12-hour time: "hh:mm" (hour in two digits), ":ss" when the seconds are not zero, "." and the
// unpadded milliseconds when both are not zero, then " AM"/" PM"; hour 0 is 12.
QString timeLiteral(const QTime& t);

} // namespace db
