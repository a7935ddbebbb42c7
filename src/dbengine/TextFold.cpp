#include "dbengine/TextFold.h"

#include "dbengine/Error.h"
#include "dbengine/Sqlite.h"

#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

namespace db {

namespace {

constexpr char32_t asciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
constexpr unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The next code point of UTF-8 text. A byte that starts no valid sequence stands
// for itself above the Unicode range, so that any text has one place in the order.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    const char32_t invalid = 0x110000 + lead;
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return invalid;
    }
    if (end - p < extra)
        return invalid;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return invalid;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int collateNoCase(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compareFolded(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

QString textArg(sqlite3_value* v)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QByteArray& utf)
{
    sqlite3_result_text(ctx, utf.constData(), int(utf.size()), SQLITE_TRANSIENT);
}

// casefold(x): null stays null, anything else is taken as text.
void caseFoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    resultText(ctx, foldUtf8(text, sqlite3_value_bytes(argv[0])));
}

// upper(x), lower(x) with the full mappings of Unicode: null stays null, anything else is taken as text.
template <QString (*Convert)(const QString&)>
void textFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, Convert(textArg(argv[0])).toUtf8());
}

QString upper(const QString& s) { return s.toUpper(); }
QString lower(const QString& s) { return s.toLower(); }

// True when every word of `words` occurs in `text` as a whole word, ignoring case.
void textSearchFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Letters of every script belong to words ("Édouard" is one word, not "douard").
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList wanted = foldCase(textArg(argv[0])).split(separators, Qt::SkipEmptyParts);
    const QStringList present = foldCase(textArg(argv[1])).split(separators, Qt::SkipEmptyParts);
    for (const QString& w : wanted) {
        if (!present.contains(w)) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    sqlite3_result_int(ctx, wanted.isEmpty() ? 0 : 1);
}

// The rules a file's case-insensitive indexes were built by: they change with the
// Unicode version's case mappings. SQLite's own ASCII-only NOCASE leaves 0.
int foldRules()
{
    return 1000 + int(QChar::currentUnicodeVersion());
}

} // namespace

char32_t foldCase(char32_t c)
{
    return c < 0x80 ? asciiLower(c) : QChar::toCaseFolded(c);
}

QString foldCase(QStringView text)
{
    const QByteArray utf = text.toUtf8();
    return QString::fromUtf8(foldUtf8(utf.constData(), int(utf.size())));
}

int compareFolded(const char* a, int aLength, const char* b, int bLength)
{
    auto* p = reinterpret_cast<const unsigned char*>(a);
    auto* q = reinterpret_cast<const unsigned char*>(b);
    const auto* pEnd = p + aLength;
    const auto* qEnd = q + bLength;
    while (p < pEnd && q < qEnd) {
        // Most text is ASCII: compared byte by byte, as fast as SQLite's own NOCASE.
        if ((*p | *q) < 0x80) {
            if (*p != *q) {
                const unsigned char x = asciiLower(*p), y = asciiLower(*q);
                if (x != y)
                    return x < y ? -1 : 1;
            }
            ++p;
            ++q;
            continue;
        }
        const char32_t x = foldCase(nextCodePoint(p, pEnd));
        const char32_t y = foldCase(nextCodePoint(q, qEnd));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return p < pEnd ? 1 : q < qEnd ? -1 : 0;
}

QByteArray foldUtf8(const char* text, int length)
{
    QByteArray out(text, length);
    auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    int at = 0;
    while (p < end && *p < 0x80)
        out[at++] = char(asciiLower(*p++));
    if (p == end)
        return out;
    // Beyond ASCII a folded code point may take more or fewer bytes than the original.
    out.truncate(at);
    while (p < end) {
        const auto* start = p;
        const char32_t c = nextCodePoint(p, end);
        if (c > 0x10FFFF) {
            out += char(*start);  // a byte of no valid sequence stays as it is
            continue;
        }
        appendUtf8(out, foldCase(c));
    }
    return out;
}

void registerTextFunctions(sqlite3* conn)
{
    sqlite3_create_collation_v2(conn, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(conn, "casefold", 1, flags, nullptr, caseFoldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn, "upper", 1, flags, nullptr, textFunction<upper>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn, "lower", 1, flags, nullptr, textFunction<lower>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn, "textsearch", 2, flags, nullptr, textSearchFunction, nullptr, nullptr, nullptr);
}

void refoldIndexes(sqlite3* conn, const QString& schema, const QString& madeNow)
{
    const QString s = sq::ident(schema);
    try {
        if (sq::scalar(conn, "PRAGMA " + s + ".user_version").toInt() == foldRules())
            return;
        QStringList indexes;
        sq::Stmt list(conn, "SELECT name FROM " + s + ".sqlite_master WHERE type = 'index' AND sql LIKE '%NOCASE%'");
        while (list.step())
            indexes << list.raw(0).toString();
        indexes.removeIf([&](const QString& index) { return index.compare(madeNow, Qt::CaseInsensitive) == 0; });
        if (indexes.isEmpty() && madeNow.isEmpty())
            return; // nothing depends on the rules; the mark waits for a file that needs it
        sq::Transaction tx(conn);
        for (const QString& index : indexes)
            sq::exec(conn, "REINDEX " + sq::qualified(schema, index));
        sq::exec(conn, QString("PRAGMA %1.user_version = %2").arg(s).arg(foldRules()));
        tx.commit();
    } catch (const Error&) {
        // Read-only or busy: the indexes keep serving, and the next attach tries again.
    }
}

} // namespace db
