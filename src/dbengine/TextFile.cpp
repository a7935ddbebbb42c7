#include "dbengine/TextFile.h"

#include "dbengine/Error.h"
#include "dbengine/PrivateFiles.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <sqlite3.h>

namespace db {

QString qtDateFormat(const QString& format)
{
    QString f = format;
    // In a date format "m" is the month.
    f.replace("mm", "MM");
    if (!f.contains("MM"))
        f.replace('m', 'M');
    return f;
}

QString qtTimeFormat(const QString& format)
{
    QString f = format;
    f.replace("ampm", "AP", Qt::CaseInsensitive);
    f.replace("am/pm", "AP", Qt::CaseInsensitive);
    return f;
}

TextWriter::TextWriter(const QString& fileName, const TextFormat& format) : file(fileName), fmt(format)
{
    // Exports carry borrowers' names and addresses: for the owner's eyes only.
    prepareOwnerOnlyFile(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QString("Cannot write file %1: %2").arg(fileName, file.errorString()));
    out.setDevice(&file);
    out.setEncoding(QStringConverter::Utf8);
}

QString TextWriter::formatValue(const QVariant& v, FieldType t, const TextFormat& format)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case FieldType::Date:
        return v.toDate().toString(qtDateFormat(format.dateFormat));
    case FieldType::Time:
        return v.toTime().toString(qtTimeFormat(format.timeFormat));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(qtDateFormat(format.dateFormat)) + ' ' +
               dt.time().toString(qtTimeFormat(format.timeFormat));
    }
    case FieldType::Boolean:
        return v.toBool() ? "True" : "False";
    case FieldType::Float: {
        QString s = QString::number(v.toDouble(), 'g', 15);
        if (format.decimalSeparator != '.')
            s.replace('.', format.decimalSeparator);
        return s;
    }
    default:
        return v.toString();
    }
}

void TextWriter::writeRecord(const QStringList& values)
{
    QStringList cells;
    for (const QString& v : values) {
        if (v.contains(fmt.delimiter) || v.contains('"') || v.contains('\n') || v.contains('\r')) {
            QString q = v;
            cells << '"' + q.replace("\"", "\"\"") + '"';
        } else {
            cells << v;
        }
    }
    out << cells.join(fmt.delimiter) << "\r\n";
}

void TextWriter::writeTitles(const QStringList& titles)
{
    writeRecord(titles);
}

void TextWriter::writeRow(const QList<FieldDef>& defs, const QVariantList& values)
{
    QStringList cells;
    for (int i = 0; i < defs.size(); ++i)
        cells << formatValue(values.value(i), defs[i].type, fmt);
    writeRecord(cells);
}

void TextWriter::finish()
{
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush())
        throw Error(QString("Cannot write file %1").arg(file.fileName()));
    file.close();
}

namespace {

constexpr qsizetype BlockSize = qsizetype(1) << 20;
// A record must fit in memory whole; beyond this size it is far more likely a
// quote that is never closed, which would otherwise pull in the rest of the file.
constexpr qsizetype MaxRecordSize = qsizetype(64) << 20;

// Line breaks in [p, e): "\n", "\r\n" and a lone "\r" each end a line.
int lineBreaks(const char* p, const char* e)
{
    int n = 0;
    for (; p < e; ++p)
        if (*p == '\n' || (*p == '\r' && (p + 1 == e || p[1] != '\n')))
            ++n;
    return n;
}

// Length of the UTF-8 sequence at p; 0 when the bytes are no sequence (cut
// short, overlong, a surrogate or beyond U+10FFFF).
int utf8Length(const unsigned char* p, const unsigned char* e)
{
    const unsigned c = p[0];
    int n = 0;
    unsigned min = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (e - p < n)
        return 0;
    unsigned cp = c & (0x7Fu >> n);
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The characters of bytes 0x80 to 0x9F in the Windows code page; the five it
// leaves unassigned stand for the control characters of the same number.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes [p, e) as UTF-8 from `out` (room for three bytes each); the end written.
char* windows1252ToUtf8(const char* p, const char* e, char* out)
{
    for (; p < e; ++p) {
        const auto c = uchar(*p);
        const unsigned u = c >= 0x80 && c < 0xA0 ? Windows1252High[c - 0x80] : c;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

TextReader::TextReader(const QString& fileName, const TextFormat& format, const QString& tableName)
    : file(fileName), table(tableName), buf(BlockSize)
{
    const QChar d = format.delimiter;
    if (d == '"' || d == '\n' || d == '\r' || d == ' ' || d.isSurrogate() || d.isNull())
        throw Error(QString("Cannot import into table %1: the delimiter cannot be '%2'").arg(table, d));
    delim = QString(d).toUtf8().toStdString();
    stops[uchar('\n')] = stops[uchar('\r')] = stops[uchar(delim[0])] = true;
    // Unbuffered: the reader's own block is the only copy of the text.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(QString("Cannot open file %1: %2").arg(fileName, file.errorString()));
    // Text that is UTF-8 throughout is read as UTF-8; anything else was written
    // in the Windows code page and is converted as it is read.
    latin = !validUtf8();
    if (!file.seek(0))
        throw Error(QString("Cannot read file %1: %2").arg(fileName, file.errorString()));
    fill();
    if (!latin && end >= 3 && std::memcmp(buf.data(), "\xEF\xBB\xBF", 3) == 0)
        pos = 3;
}

bool TextReader::validUtf8()
{
    const auto* b = reinterpret_cast<const unsigned char*>(buf.data());
    qsizetype carry = 0;       // a sequence cut by the end of the block read last
    qint64 blockStart = 0;     // the offset in the file of buf[0]
    qint64 firstBad = -1;      // the offset of the first byte that is no UTF-8
    bool multiByte = false;    // a sequence of UTF-8 beyond ASCII was seen
    for (;;) {
        const qint64 got = file.read(buf.data() + carry, qint64(buf.size()) - carry);
        if (got < 0)
            throw Error(QString("Cannot read file %1: %2").arg(file.fileName(), file.errorString()));
        const qsizetype n = carry + got;
        const bool last = got == 0;
        qsizetype i = 0;
        while (i < n) {
            // Eight ASCII bytes at a time.
            if (i + 8 <= n) {
                quint64 word;
                std::memcpy(&word, b + i, 8);
                if ((word & 0x8080808080808080ull) == 0) {
                    i += 8;
                    continue;
                }
            }
            if (b[i] < 0x80) {
                ++i;
                continue;
            }
            if (n - i < 4 && !last)
                break;
            const int len = utf8Length(b + i, b + n);
            if (len == 0 && firstBad < 0)
                firstBad = blockStart + i;
            multiByte = multiByte || len > 0;
            // Text of both kinds would be garbled whichever way it is read.
            if (multiByte && firstBad >= 0)
                fail(lineAt(firstBad), "a byte that is not UTF-8 in a file of UTF-8 text");
            i += len > 0 ? len : 1;
        }
        carry = n - i;
        if (last)
            return firstBad < 0;
        std::memmove(buf.data(), buf.data() + i, size_t(carry));
        blockStart += i;
    }
}

int TextReader::lineAt(qint64 offset)
{
    if (!file.seek(0))
        throw Error(QString("Cannot read file %1: %2").arg(file.fileName(), file.errorString()));
    int line = 1;
    bool afterCr = false;
    for (qint64 left = offset; left > 0;) {
        const qint64 got = file.read(buf.data(), std::min(left, qint64(buf.size())));
        if (got <= 0)
            break;
        for (qint64 k = 0; k < got; ++k) {
            const char ch = buf[size_t(k)];
            // "\r\n" is one line end: its "\n" was counted with the "\r".
            if (ch == '\r' || (ch == '\n' && !afterCr))
                ++line;
            afterCr = ch == '\r';
        }
        left -= got;
    }
    return line;
}

TextReader::~TextReader() = default;

QString TextReader::lineMessage(int line, const QString& problem) const
{
    return QString("Cannot import %1 into table %2: %3 on line %4")
        .arg(QFileInfo(file.fileName()).fileName(), table, problem)
        .arg(line);
}

void TextReader::fail(int line, const QString& problem) const
{
    throw ImportLineError(lineMessage(line, problem), line);
}

void TextReader::failConversion(int line, const QString& problem) const
{
    throw ConversionError(lineMessage(line, problem), line);
}

void TextReader::fill()
{
    // Keeps the record begun at pos; a record longer than the block grows it.
    if (pos > 0) {
        std::memmove(buf.data(), buf.data() + pos, size_t(end - pos));
        end -= pos;
        pos = 0;
    }
    // A byte of the Windows code page takes up to three in UTF-8.
    const qsizetype room = latin ? 3 : 1;
    if (qsizetype(buf.size()) - end < room) {
        if (end >= MaxRecordSize)
            fail(lineNo, QString("a record of more than %1 MiB (a quote that is never closed?)")
                             .arg(MaxRecordSize >> 20));
        buf.resize(buf.size() * 2);
    }
    if (!latin) {
        const qint64 got = file.read(buf.data() + end, qint64(buf.size()) - end);
        if (got < 0)
            throw Error(QString("Cannot read file %1: %2").arg(file.fileName(), file.errorString()));
        end += got;
        atEof = got == 0;
        return;
    }
    raw.resize(size_t((qsizetype(buf.size()) - end) / 3));
    const qint64 got = file.read(raw.data(), qint64(raw.size()));
    if (got < 0)
        throw Error(QString("Cannot read file %1: %2").arg(file.fileName(), file.errorString()));
    end = qsizetype(windows1252ToUtf8(raw.data(), raw.data() + got, buf.data() + end) - buf.data());
    atEof = got == 0;
}

bool TextReader::next()
{
    for (;;) {
        switch (parseRecord()) {
        case Parse::Record:
            return true;
        case Parse::End:
            return false;
        case Parse::NeedMore:
            fill();
        }
    }
}

TextReader::Parse TextReader::parseRecord()
{
    const char* b = buf.data();
    const qsizetype n = end;
    // Blank lines hold no record.
    for (;;) {
        if (pos >= n)
            return atEof ? Parse::End : Parse::NeedMore;
        if (b[pos] == '\n') {
            ++pos;
        } else if (b[pos] == '\r') {
            if (pos + 1 >= n && !atEof)
                return Parse::NeedMore;
            pos += pos + 1 < n && b[pos + 1] == '\n' ? 2 : 1;
        } else {
            break;
        }
        ++lineNo;
    }
    // Parsed from pos each time: when the block ends inside the record, the
    // record is parsed again once the block holds more of the file.
    const char d0 = delim[0];
    const qsizetype dn = qsizetype(delim.size());
    auto delimAt = [&](qsizetype i) {
        return b[i] == d0 && (dn == 1 || (i + dn <= n && std::memcmp(b + i, delim.data(), size_t(dn)) == 0));
    };
    qsizetype p = pos;
    int ln = lineNo;
    spans.clear();
    scratch.clear();
    for (;;) {
        qsizetype s = p;
        while (s < n && b[s] == ' ')
            ++s;
        if (s < n && b[s] == '"') {
            // Quoted: doubled quotes stand for one; line breaks belong to the value.
            const int openLine = ln;
            const qsizetype first = qsizetype(scratch.size());
            bool doubled = false;
            qsizetype seg = s + 1;
            qsizetype q = seg;
            for (;;) {
                const auto* hit = static_cast<const char*>(std::memchr(b + q, '"', size_t(n - q)));
                if (!hit) {
                    if (!atEof)
                        return Parse::NeedMore;
                    fail(openLine, "a quote that is never closed");
                }
                const qsizetype h = hit - b;
                if (h + 1 >= n && !atEof)
                    return Parse::NeedMore;
                ln += lineBreaks(b + q, hit);
                if (h + 1 < n && b[h + 1] == '"') {
                    scratch.append(b + seg, size_t(h + 1 - seg));
                    doubled = true;
                    seg = q = h + 2;
                    continue;
                }
                if (doubled) {
                    scratch.append(b + seg, size_t(h - seg));
                    spans.push_back({first, qsizetype(scratch.size()) - first, true});
                } else {
                    spans.push_back({s + 1, h - s - 1, false});
                }
                p = h + 1;
                break;
            }
            while (p < n && b[p] == ' ')
                ++p;
            if (p + dn > n && !atEof)
                return Parse::NeedMore;
            // A quote that closes on a later line and runs on into text is most
            // likely one never closed: name the line that opened it.
            if (p < n && b[p] != '\n' && b[p] != '\r' && !delimAt(p))
                fail(openLine, QString("text after the closing quote of value %1").arg(spans.size()) +
                                   (ln == openLine ? QString() : QString(" (the quote closes on line %1)").arg(ln)));
        } else {
            qsizetype e = p;
            for (;;) {
                while (e < n && !stops[uchar(b[e])])
                    ++e;
                if (e + dn > n && !atEof)
                    return Parse::NeedMore;
                if (e < n && b[e] == d0 && !delimAt(e)) {
                    ++e;   // the first byte of a longer delimiter, alone
                    continue;
                }
                break;
            }
            spans.push_back({p, e - p, false});
            p = e;
        }
        if (p >= n)
            break;
        if (b[p] == d0 && delimAt(p)) {
            p += dn;
            continue;
        }
        if (b[p] == '\r') {
            if (p + 1 >= n && !atEof)
                return Parse::NeedMore;
            if (p + 1 < n && b[p + 1] == '\n')
                ++p;
        }
        ++p;
        ++ln;
        break;
    }
    recordLine = lineNo;
    pos = p;
    lineNo = ln;
    cells.resize(spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        cells[i] = spans[i].inScratch ? std::string_view(scratch.data() + spans[i].offset, size_t(spans[i].size))
                                      : std::string_view(b + spans[i].offset, size_t(spans[i].size));
    return Parse::Record;
}

namespace {

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool parseInt(std::string_view s, int& out)
{
    if (s.size() > 1 && s[0] == '+' && s[1] >= '0' && s[1] <= '9')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseDouble(std::string_view s, const std::string& decimalSeparator, double& out)
{
    std::string copy;
    if (decimalSeparator != ".") {
        copy.assign(s);
        for (size_t at = 0; (at = copy.find(decimalSeparator, at)) != std::string::npos; ++at)
            copy.replace(at, decimalSeparator.size(), ".");
        s = copy;
    }
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool equalsNoCase(std::string_view s, const char* word)
{
    const size_t n = std::strlen(word);
    if (s.size() != n)
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (size_t i = 0; i < n; ++i)
        if (lower(s[i]) != lower(word[i]))
            return false;
    return true;
}

// "yyyy-mm-dd" without the cost of a general date parser.
QDate isoDate(std::string_view s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return {};
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return {};
            parts[k] = parts[k] * 10 + (s[i] - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// At most `size` characters as the program counts them (UTF-16 units) of valid UTF-8.
std::string_view cut(std::string_view s, int size)
{
    if (size <= 0 || s.size() <= size_t(size))
        return s;
    size_t i = 0;
    int units = 0;
    while (i < s.size()) {
        const auto c = uchar(s[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const int u = len == 4 ? 2 : 1;
        if (units + u > size)
            break;
        units += u;
        i += size_t(len);
    }
    return s.substr(0, i);
}

// "1 value", "3 values".
QString counted(size_t n, const char* noun)
{
    return QString("%1 %2%3").arg(n).arg(QLatin1String(noun)).arg(n == 1 ? "" : "s");
}

// A record the table's constraints refuse, said as a problem of its line.
QString constraintProblem(const Error& e)
{
    const int code = e.extendedCode();
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        const QString fields = e.message().section(QStringLiteral(": "), 1);
        return QString("a key that another row already holds (%1)").arg(fields.isEmpty() ? e.message() : fields);
    }
    return e.message();
}

bool bound(sqlite3_stmt* st, int rc)
{
    if (rc != SQLITE_OK)
        sq::fail(sqlite3_db_handle(st), rc, QString::fromUtf8(sqlite3_sql(st)));
    return true;
}

// Binds the text of one value to a statement in the form the table file stores
// (see sq::toStored). Text is bound in place: it stays valid until the statement
// has run.
class ValueBinder {
public:
    enum class Bound { Ok, NotOfTheType, TooLong };

    explicit ValueBinder(const TextFormat& format)
        : decimalSeparator(QString(format.decimalSeparator).toUtf8().toStdString()),
          dateFormat(qtDateFormat(format.dateFormat)), timeFormat(qtTimeFormat(format.timeFormat)),
          isoDates(dateFormat == "yyyy-MM-dd")
    {
    }

    // Text longer than its field is refused rather than cut: only blanks past
    // the field's width are dropped.
    Bound bind(sqlite3_stmt* st, int index, std::string_view raw, const FieldDef& f)
    {
        if (f.type == FieldType::String || f.type == FieldType::FixedChar) {
            const std::string_view kept = cut(raw, f.size);
            if (!trimmed(raw.substr(kept.size())).empty())
                return Bound::TooLong;
            raw = kept;
        }
        return convert(st, index, raw, f) ? Bound::Ok : Bound::NotOfTheType;
    }

private:
    // False when the text is no value of the field's type.
    bool convert(sqlite3_stmt* st, int index, std::string_view raw, const FieldDef& f)
    {
        const FieldType t = f.type;
        const bool text = t == FieldType::String || t == FieldType::Memo || t == FieldType::FixedChar;
        std::string_view s = text ? raw : trimmed(raw);
        if (t == FieldType::FixedChar)
            while (!s.empty() && s.back() == ' ')
                s.remove_suffix(1);
        if (s.empty())
            return bound(st, sqlite3_bind_null(st, index));
        switch (t) {
        case FieldType::Integer:
        case FieldType::AutoInc: {
            int v = 0;
            return parseInt(s, v) && bound(st, sqlite3_bind_int64(st, index, v));
        }
        case FieldType::Float: {
            double v = 0;
            return parseDouble(s, decimalSeparator, v) && bound(st, sqlite3_bind_double(st, index, v));
        }
        case FieldType::Boolean:
            for (const char* yes : {"True", "T", "1", "Yes"})
                if (equalsNoCase(s, yes))
                    return bound(st, sqlite3_bind_int(st, index, 1));
            for (const char* no : {"False", "F", "0", "No"})
                if (equalsNoCase(s, no))
                    return bound(st, sqlite3_bind_int(st, index, 0));
            return false;
        case FieldType::Date: {
            if (isoDates)
                return isoDate(s).isValid() && bindText(st, index, s);
            const QDate d = QDate::fromString(qt(s), dateFormat);
            return d.isValid() && bindCopy(st, index, d.toString("yyyy-MM-dd"));
        }
        case FieldType::Time: {
            const QTime tm = QTime::fromString(qt(s).toUpper(), timeFormat);
            return tm.isValid() && bindCopy(st, index, tm.toString("HH:mm:ss.zzz"));
        }
        case FieldType::DateTime: {
            const size_t sp = s.find(' ');
            const std::string_view datePart = s.substr(0, sp);
            const QDate d = isoDates ? isoDate(datePart) : QDate::fromString(qt(datePart), dateFormat);
            const QTime tm = sp == std::string_view::npos
                                 ? QTime(0, 0)
                                 : QTime::fromString(qt(trimmed(s.substr(sp + 1))).toUpper(), timeFormat);
            return d.isValid() && tm.isValid() &&
                   bindCopy(st, index, QDateTime(d, tm).toString("yyyy-MM-dd HH:mm:ss.zzz"));
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            return bindText(st, index, s);
        }
        return false;
    }

    static QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
    static bool bindText(sqlite3_stmt* st, int index, std::string_view s)
    {
        return bound(st, sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_STATIC));
    }
    static bool bindCopy(sqlite3_stmt* st, int index, const QString& s)
    {
        const QByteArray b = s.toUtf8();
        return bound(st, sqlite3_bind_text(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT));
    }

    std::string decimalSeparator;
    QString dateFormat;   // in Qt's notation
    QString timeFormat;
    bool isoDates;
};

} // namespace

void importText(sqlite3* conn, const QString& tableName, const QList<FieldDef>& fields, const QString& fileName,
                const TextFormat& format, ImportedRows* committed)
{
    const QString relation = sq::qualified(tableName, tableName);
    TextReader reader(fileName, format, tableName);
    ValueBinder binder(format);

    QStringList cols, marks, keyTests;
    int autoInc = -1;
    for (int i = 0; i < fields.size(); ++i) {
        cols << sq::ident(fields[i].name);
        marks << QString("?%1").arg(i + 1);
        if (fields[i].type == FieldType::AutoInc)
            autoInc = i;
        if (format.keyFields.contains(fields[i].name, Qt::CaseInsensitive))
            keyTests << sq::ident(fields[i].name) + " IS " + marks.last();
    }
    if (keyTests.size() != format.keyFields.size())
        throw Error(QString("Cannot import into table %1: the key fields %2 are not all fields of it")
                        .arg(tableName, format.keyFields.join(", ")));
    // The page cache returns to its usual size afterwards.
    const sq::CacheSize cache(conn, ImportCacheKiB, tableName);
    sq::Transaction tx(conn);
    // Take the table's write lock before reading its highest number: a read
    // lock held while waiting to write could never be granted the write.
    if (autoInc >= 0)
        sq::exec(conn, "DELETE FROM " + relation + " WHERE 0");
    qint64 nextAuto = autoInc < 0 ? 0
                                  : sq::scalar(conn, QString("SELECT ifnull(max(%1), 0) + 1 FROM %2")
                                                         .arg(sq::ident(fields[autoInc].name), relation))
                                        .toLongLong();
    const QString into = "INSERT INTO " + relation + " (" + cols.join(", ") + ") ";
    sq::Stmt insert(conn, keyTests.isEmpty() ? into + "VALUES (" + marks.join(", ") + ")"
                                             : into + "SELECT " + marks.join(", ") + " WHERE NOT EXISTS (SELECT 1 FROM " +
                                                   relation + " WHERE " + keyTests.join(" AND ") + ")");
    sqlite3_stmt* st = insert.get();
    const size_t fieldCount = size_t(fields.size());
    bool first = true;
    ImportedRows added;
    const qint64 changesBefore = sqlite3_total_changes64(conn);
    if (format.progress)
        format.progress(0, reader.size());
    for (int records = 1; reader.next(); ++records) {
        if (format.progress && records % 4096 == 0)
            format.progress(reader.bytesRead(), reader.size());
        const std::vector<std::string_view>& values = reader.values();
        // A line of blanks would become a row of nothing but empty fields.
        if (std::all_of(values.begin(), values.end(), [](std::string_view v) { return trimmed(v).empty(); }))
            continue;
        if (first && format.titleLine) {
            first = false;
            continue;
        }
        first = false;
        // A line with fewer values is most often one that a stray line break cut
        // in two: filling its missing fields with nothing would store half a record.
        if (values.size() != fieldCount)
            reader.fail(reader.line(), counted(values.size(), "value") + " for " + counted(fieldCount, "field"));
        for (size_t i = 0; i < fieldCount; ++i) {
            const std::string_view text = values[i];
            const FieldDef& f = fields[int(i)];
            ValueBinder::Bound result = ValueBinder::Bound::Ok;
            if (int(i) == autoInc) {
                const std::string_view s = trimmed(text);
                int v = 0;
                if (!s.empty() && !parseInt(s, v))
                    result = ValueBinder::Bound::NotOfTheType;
                const qint64 number = s.empty() ? nextAuto : v;
                nextAuto = std::max(nextAuto, number + 1);
                bound(st, sqlite3_bind_int64(st, int(i + 1), number));
            } else {
                result = binder.bind(st, int(i + 1), text, f);
            }
            if (result == ValueBinder::Bound::NotOfTheType)
                reader.failConversion(reader.line(),
                                      QString("invalid value '%1' for field %2")
                                          .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed(),
                                               f.name));
            if (result == ValueBinder::Bound::TooLong)
                reader.fail(reader.line(),
                            QString("a value longer than the %1 characters of field %2").arg(f.size).arg(f.name));
        }
        try {
            insert.step();
        } catch (const Error& e) {
            if ((e.extendedCode() & 0xff) != SQLITE_CONSTRAINT)
                throw;
            reader.fail(reader.line(), constraintProblem(e));
        }
        insert.reset();
        if (sqlite3_total_changes64(conn) != changesBefore + added.count) {
            const qint64 rowid = sqlite3_last_insert_rowid(conn);
            if (added.count++ == 0)
                added.firstRowid = rowid;
            added.lastRowid = rowid;
        }
    }
    tx.commit();
    if (committed)
        *committed = added;
    if (format.progress)
        format.progress(reader.size(), reader.size());
}

} // namespace db
