/*
 * Converts field values between the forms the program uses and the forms stored in table files, in
 * both directions. toStored turns a value into stored text or numbers, and fromStored turns stored
 * values back into typed values. fromStored first tries the fixed date and time readers, which
 * readStoredText also offers to callers that hold raw UTF-8, and falls back to the QTime/QDateTime
 * format parsers. coerce checks a value the program assigns, parses it through parseText when it
 * is text, and then passes it through toStored and fromStored so it matches what a later read
 * returns. declaredType and fieldFromDeclared map field definitions to and from SQL column types,
 * and defaultSql rewrites default expressions.
 */
#include "dbengine/StoredValue.h"

#include "dbengine/Error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <limits>

namespace db::sq {

namespace {

// The 12-hour form the program writes its time literals in: "hh:mm[:ss[.ms]] AM".
// The milliseconds are written unpadded, so ".7" is 7 ms, not 700: read them as
// the whole number they are, or a literal and the value it came from disagree.
QTime parseTime12(const QString& s)
{
    // Seconds and milliseconds are optional. The AM/PM marker is required, in any letter case, and
    // spaces are allowed around the whole text and before the marker.
    static const QRegularExpression re(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?\s*([AaPp][Mm])\s*$)");
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return {};
    // Only hours 1 to 12 are accepted, so "0:30 AM" and "13:00 PM" both give an invalid time.
    const int hour12 = m.captured(1).toInt();
    if (hour12 < 1 || hour12 > 12)
        return {};
    const bool pm = m.captured(5).compare("PM", Qt::CaseInsensitive) == 0;
    // The hour is taken modulo 12 so that 12 folds to 0 before PM adds 12. "12:30 AM" becomes
    // 00:30, "12:05 PM" becomes 12:05 and "7:15 pm" becomes 19:15.
    const int hour = hour12 % 12 + (pm ? 12 : 0);
    return QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QTime parseTime(const QString& s)
{
    // The formats are tried from most to least precise, and the first valid parse wins. These are
    // 24-hour forms only; parseText falls back to parseTime12.
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        QTime t = QTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime parseDateTime(const QString& s)
{
    // The 'T' form accepts only whole seconds.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    // As a last resort, any text whose first ten characters form a stored date becomes that day at
    // midnight, whatever follows them.
    QDate d = QDate::fromString(s.left(10), StoredDate);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Fixed readers of the forms dates and times are stored in ("yyyy-MM-dd",
// "HH:mm:ss.zzz" and the two joined by a space): every read of such a field
// converts its text, and the general formatter costs several times as much.
// Text of any other form is left to it (an invalid value here).
template <typename Ch>
int digitsAt(const Ch* p, int count)
{
    // The result is -1 as soon as any character is not an ASCII digit, so every caller treats a
    // negative result as a malformed field.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + int(p[i] - '0');
    }
    return v;
}

template <typename Ch>
QDate readDate(const Ch* p, qsizetype n)
{
    // The date must be at least ten characters long, with dashes at offsets 4 and 7. Any
    // characters after the tenth are ignored here. QDate rejects out-of-range parts such as month
    // 13.
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    const int y = digitsAt(p, 4), m = digitsAt(p + 5, 2), d = digitsAt(p + 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

template <typename Ch>
QTime readTime(const Ch* p, qsizetype n)
{
    // Only three lengths are accepted: 5 for "HH:mm", 8 for "HH:mm:ss" and 12 for "HH:mm:ss.zzz".
    if ((n != 5 && n != 8 && n != 12) || p[2] != ':')
        return {};
    const int h = digitsAt(p, 2), m = digitsAt(p + 3, 2);
    // For n = 8, "13:45:09" gives seconds 9. A character other than ':' at offset 5 forces -1,
    // which makes the whole time invalid.
    const int sec = n == 5 ? 0 : p[5] == ':' ? digitsAt(p + 6, 2) : -1;
    // For n = 12, "13:45:09.250" gives 250 ms. Shorter forms get 0.
    const int ms = n < 12 ? 0 : p[8] == '.' ? digitsAt(p + 9, 3) : -1;
    return h < 0 || m < 0 || sec < 0 || ms < 0 ? QTime() : QTime(h, m, sec, ms);
}

bool isDateOrTime(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

template <typename Ch>
QVariant readStored(const Ch* p, qsizetype n, FieldType t)
{
    switch (t) {
    case FieldType::Date:
        if (const QDate d = readDate(p, n); d.isValid())
            return d;
        return {};
    case FieldType::Time:
        if (const QTime tm = readTime(p, n); tm.isValid())
            return tm;
        return {};
    case FieldType::DateTime: {
        // Only three forms are accepted: exactly ten characters (a date alone), a space at offset
        // 10, or a 'T' at offset 10 with a total length of 19 ("yyyy-MM-ddTHH:mm:ss").
        if (n < 10 || (n > 10 && p[10] != ' ' && !(p[10] == 'T' && n == 19)))
            return {};
        const QDate d = readDate(p, 10);
        // A date alone means midnight. Otherwise the time starts at offset 11 and must itself have
        // length 5, 8 or 12, so a full stored value is 23 characters long.
        const QTime tm = n == 10 ? QTime(0, 0) : readTime(p + 11, n - 11);
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
        return {};
    }
    default:
        return {};
    }
}

} // namespace

// Here Ch is char, so each UTF-8 byte is compared as ASCII, while fromStored uses the same
// template with UTF-16 units.
QVariant readStoredText(const char* utf8, qsizetype bytes, FieldType t)
{
    return readStored(utf8, bytes, t);
}

QString withoutTrailingSpaces(QString s)
{
    // Only trailing ' ' characters are counted off. Leading spaces and other whitespace, such as
    // tabs, are kept.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    s.truncate(n);
    return s;
}

QString declaredType(const FieldDef& f)
{
    // Each case here gives a type that fieldFromDeclared maps back to the same FieldType. A size
    // of zero or less falls back to 255 for strings and 1 for fixed characters, the same defaults
    // fieldFromDeclared uses.
    switch (f.type) {
    case FieldType::Integer: return "INTEGER";
    case FieldType::String: return QString("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::FixedChar: return QString("CHAR(%1)").arg(f.size > 0 ? f.size : 1);
    case FieldType::Date: return "DATE";
    case FieldType::Time: return "TIME";
    case FieldType::DateTime: return "TIMESTAMP";
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Memo: return "MEMO";
    case FieldType::AutoInc: return "AUTOINC";
    case FieldType::Float: return "FLOAT";
    }
    // This return is reached only by a value outside the listed enumerators.
    return "MEMO";
}

FieldDef fieldFromDeclared(const QString& name, const QString& declType)
{
    // A size in parentheses is split off the type name before matching, so "VARCHAR(40)" becomes
    // String with size 40 and "varchar" without a size becomes String with size 255. Any name that
    // contains "INT" (for example "BIGINT" or "INTEGER") becomes Integer, and an unrecognized name
    // falls back to Memo.
    static const QRegularExpression sized(R"(^\s*(\w+)\s*\(\s*(\d+)\s*\)\s*$)");
    FieldDef f;
    f.name = name;
    QString t = declType.trimmed().toUpper();
    int size = 0;
    if (auto m = sized.match(t); m.hasMatch()) {
        t = m.captured(1);
        size = m.captured(2).toInt();
    }
    if (t == "VARCHAR" || t == "STRING" || t == "NVARCHAR") {
        f.type = FieldType::String;
        f.size = size > 0 ? size : 255;
    } else if (t == "CHAR" || t == "NCHAR" || t == "CHARACTER") {
        f.type = FieldType::FixedChar;
        f.size = size > 0 ? size : 1;
    } else if (t == "AUTOINC")
        f.type = FieldType::AutoInc;
    else if (t.contains("INT") || t == "SMALLINT" || t == "WORD")
        f.type = FieldType::Integer;
    else if (t == "DATE")
        f.type = FieldType::Date;
    else if (t == "TIME")
        f.type = FieldType::Time;
    else if (t == "TIMESTAMP" || t == "DATETIME")
        f.type = FieldType::DateTime;
    else if (t == "BOOLEAN" || t == "BOOL" || t == "LOGICAL")
        f.type = FieldType::Boolean;
    else if (t == "FLOAT" || t == "REAL" || t == "DOUBLE" || t == "NUMERIC" || t == "DECIMAL" || t == "MONEY")
        f.type = FieldType::Float;
    else
        f.type = FieldType::Memo;
    return f;
}

QVariant toStored(const QVariant& v, FieldType t)
{
    // Both invalid and null values are stored as SQL NULL for every type.
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(v.toLongLong());
    case FieldType::Boolean:
        // A Boolean is stored as the integer 0 or 1.
        return QVariant(qint64(v.toBool() ? 1 : 0));
    case FieldType::Float:
        return QVariant(v.toDouble());
    case FieldType::Date:
        // A QDateTime keeps only its date. A value that is neither QDate nor QDateTime is stored
        // as its own text, unchecked.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(StoredDate);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(StoredDate);
        return v.toString();
    case FieldType::Time:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time().toString(StoredTime);
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(StoredTime);
        return v.toString();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0)).toString(StoredDateTime);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(StoredDateTime);
        return v.toString();
    case FieldType::FixedChar: {
        // If only spaces remain after the trailing spaces are stripped, the value is stored as
        // NULL, so "   " and a null value read back the same.
        const QString s = withoutTrailingSpaces(v.toString());
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

QVariant fromStored(const QVariant& v, FieldType t)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Text in a stored form is read by the fixed readers. Anything they reject falls through to
    // the general parsers below, which accept more forms.
    if (isDateOrTime(t) && v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (QVariant fixed = readStored(text.utf16(), text.size(), t); fixed.isValid())
            return fixed;
    }
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        // The value is narrowed to int, the width that coerce enforces for these fields.
        return QVariant(int(v.toLongLong()));
    case FieldType::Boolean:
        // Text Booleans are true only for TRUE, T, 1 or YES in any case, after trimming. Any other
        // text reads as false, not null.
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toUpper();
            return QVariant(s == "TRUE" || s == "T" || s == "1" || s == "YES");
        }
        return QVariant(v.toLongLong() != 0);
    case FieldType::Float:
        return QVariant(v.toDouble());
    case FieldType::Date: {
        // The general date path uses only the first ten characters, so a stored date-time in a
        // Date field reads as its date.
        QDate d = QDate::fromString(v.toString().left(10), StoredDate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        QTime tm = parseTime(v.toString());
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = parseDateTime(v.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::FixedChar:
        return withoutTrailingSpaces(v.toString());
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

QVariant parseText(const QString& text, FieldType t)
{
    // The text is trimmed for parsing, but the default case returns the untrimmed original.
    const QString s = text.trimmed();
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        int v = s.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldType::Float: {
        bool ok = false;
        double v = s.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldType::Boolean: {
        const QString u = s.toUpper();
        if (u == "TRUE" || u == "T" || u == "YES" || u == "Y" || u == "1")
            return true;
        if (u == "FALSE" || u == "F" || u == "NO" || u == "N" || u == "0")
            return false;
        return {};
    }
    case FieldType::Date: {
        // The formats are tried in order, so text such as "3/4/2000" is taken month-first by
        // "M/d/yyyy".
        for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "M/d/yyyy", "d.M.yyyy"}) {
            QDate d = QDate::fromString(s, f);
            if (d.isValid())
                return d;
        }
        return {};
    }
    case FieldType::Time: {
        // The 24-hour forms are tried first. "7:15 PM" fails them and is then read by parseTime12
        // as 19:15.
        QTime tm = parseTime(s);
        if (!tm.isValid())
            tm = parseTime12(s);
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = parseDateTime(s);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return text;
    }
}

QVariant coerce(const QVariant& v, const FieldDef& f)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Text fields never go through parseText. Only a QDate gets the stored date form, and every
    // other type uses toString.
    const bool text = f.type == FieldType::String || f.type == FieldType::FixedChar || f.type == FieldType::Memo;
    if (text) {
        QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(StoredDate) : v.toString();
        if (f.type == FieldType::FixedChar)
            s = withoutTrailingSpaces(s);
        // Text longer than the field's size is cut rather than refused, so with size 5 "abcdefg"
        // becomes "abcde". Memo fields are never cut.
        if (f.type != FieldType::Memo && f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        if (s.isEmpty() && f.type == FieldType::FixedChar)
            return {};
        return s;
    }
    // For a non-text field, blank text means null. Any other text that parseText rejects raises an
    // Error naming both the value and the field.
    if (v.typeId() == QMetaType::QString) {
        if (v.toString().trimmed().isEmpty())
            return {};
        // The parsed value is returned as is, without the round trip below, since parseText
        // already yields the type that fromStored gives.
        QVariant parsed = parseText(v.toString(), f.type);
        if (!parsed.isValid())
            throw Error(QString("'%1' is not a valid value for field '%2'").arg(v.toString(), f.name));
        return parsed;
    }
    if (f.type == FieldType::Integer || f.type == FieldType::AutoInc) {
        // A 32-bit field: a wider number would be stored cut to its low bits.
        const qint64 n = v.toLongLong();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw Error(QString("'%1' is not a valid value for field '%2'").arg(v.toString(), f.name));
    }
    // The round trip through the stored form gives the same value a read would return. For
    // example, the integer 5 in a Boolean field becomes true, and a QDateTime in a Date field
    // loses its time.
    return fromStored(toStored(v, f.type), f.type);
}

QString defaultSql(const QString& expr)
{
    QString e = expr.trimmed();
    // The keywords are matched after trimming and in any case. '%f' gives seconds with
    // milliseconds, which matches the stored time form "HH:mm:ss.zzz".
    QString u = e.toUpper();
    // The program means the local calendar; SQLite's own keywords give UTC.
    if (u == "CURRENT_DATE")
        return "(date('now','localtime'))";
    if (u == "CURRENT_TIME")
        return "(strftime('%H:%M:%f','now','localtime'))";
    if (u == "CURRENT_TIMESTAMP")
        return "(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))";
    if (u == "TRUE")
        return "1";
    if (u == "FALSE")
        return "0";
    // Any other expression is wrapped in parentheses, since SQLite accepts a non-literal column
    // default only in parenthesized form.
    return '(' + e + ')';
}

} // namespace db::sq
