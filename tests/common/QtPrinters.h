#pragma once

// How GoogleTest prints Qt's values in a failure: as text, not as the bytes of the
// object. Every test file sees these (the test targets include this header first).

#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The type and the value, as qDebug shows them: QVariant(int, 7), QVariant(QString, "7").
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    QString shown;
    QDebug(&shown).nospace() << v;
    *os << shown.toStdString();
}
