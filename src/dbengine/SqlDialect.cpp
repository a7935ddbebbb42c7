#include "dbengine/SqlDialect.h"

#include "dbengine/Error.h"

#include <QChar>
#include <QRegularExpression>
#include <QTime>

namespace db {

namespace {

// Memory: a "\Memory\name" table, written quoted or bare; `value` holds the name.
enum class Tok { Space, Comment, String, QuotedId, Number, Word, Param, Punct, Memory };

struct Token {
    Tok type;
    QString text;  // the SQL text of the token
    QString value; // Memory: the table's name
};

using Tokens = QList<Token>;

const QString memoryPrefix = QStringLiteral("\\Memory\\");

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString quoteIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// In-memory tables live in SQLite's temp schema; naming it keeps a statement from
// reaching a permanent table of the same name when the memory table is missing.
Token memoryToken(const QString& name)
{
    return {Tok::Memory, QStringLiteral("temp.") + quoteIdentifier(name), name};
}

// Splits the program's SQL into tokens; joining the texts gives back the input.
Tokens tokenize(const QString& sql)
{
    Tokens out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            out.append({Tok::Space, sql.mid(start, i - start), {}});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            out.append({Tok::Comment, sql.mid(start, i - start), {}});
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.append({Tok::Comment, sql.mid(start, i - start), {}});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is the quote character itself.
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            const QString text = sql.mid(start, i - start);
            if (c == QLatin1Char('\'')) {
                out.append({Tok::String, text, {}});
            } else {
                QString inner = text.mid(1, text.size() - 2);
                inner.replace(QLatin1String("\"\""), QLatin1String("\""));
                if (inner.startsWith(memoryPrefix, Qt::CaseInsensitive) && inner.size() > memoryPrefix.size())
                    out.append(memoryToken(inner.mid(memoryPrefix.size())));
                else
                    out.append({Tok::QuotedId, text, {}});
            }
        } else if (c == QLatin1Char('\\') && sql.mid(i, memoryPrefix.size()).compare(memoryPrefix, Qt::CaseInsensitive) == 0
                   && i + memoryPrefix.size() < n && isWordChar(sql[i + memoryPrefix.size()])) {
            i += int(memoryPrefix.size());
            const int nameStart = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append(memoryToken(sql.mid(nameStart, i - nameStart)));
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
                ++i;
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            out.append({Tok::Number, sql.mid(start, i - start), {}});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Tok::Word, sql.mid(start, i - start), {}});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql[i + 1])) {
            ++i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Tok::Param, sql.mid(start, i - start), {}});
        } else {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||", "::", "=="};
            int len = 1;
            for (const char* op : twoChar) {
                if (QStringView(sql).mid(i, 2) == QLatin1String(op)) {
                    len = 2;
                    break;
                }
            }
            i += len;
            out.append({Tok::Punct, sql.mid(start, len), {}});
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word)
{
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, const char* p) { return t.type == Tok::Punct && t.text == QLatin1String(p); }

bool isBlank(const Token& t) { return t.type == Tok::Space || t.type == Tok::Comment; }

// Index of the next token from `from` on that is not blank, or -1.
int nextSolid(const Tokens& toks, int from)
{
    for (int i = from; i < toks.size(); ++i)
        if (!isBlank(toks[i]))
            return i;
    return -1;
}

int prevSolid(const Tokens& toks, int from)
{
    for (int i = from; i >= 0; --i)
        if (!isBlank(toks[i]))
            return i;
    return -1;
}

// Index of the ")" that closes the "(" at `open`, or -1.
int closingParen(const Tokens& toks, int open)
{
    int depth = 0;
    for (int i = open; i < toks.size(); ++i) {
        if (isPunct(toks[i], "("))
            ++depth;
        else if (isPunct(toks[i], ")") && --depth == 0)
            return i;
    }
    return -1;
}

// Indexes of the solid tokens at parenthesis depth 0 in [from, to).
QList<int> topLevel(const Tokens& toks, int from, int to)
{
    QList<int> out;
    int depth = 0;
    for (int i = from; i < to; ++i) {
        const Token& t = toks[i];
        if (isBlank(t))
            continue;
        if (isPunct(t, ")"))
            --depth;
        if (depth == 0)
            out.append(i);
        if (isPunct(t, "("))
            ++depth;
    }
    return out;
}

// First top-level token in [from, to) that is one of `words`, or `to`.
int findTopWord(const Tokens& toks, int from, int to, std::initializer_list<const char*> words)
{
    for (int i : topLevel(toks, from, to))
        for (const char* w : words)
            if (isWord(toks[i], w))
                return i;
    return to;
}

// The [from, to) pieces of [begin, end) between top-level commas.
QList<std::pair<int, int>> splitTopCommas(const Tokens& toks, int begin, int end)
{
    QList<std::pair<int, int>> parts;
    int start = begin;
    for (int i : topLevel(toks, begin, end)) {
        if (isPunct(toks[i], ",")) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    parts.append({start, end});
    return parts;
}

QString joined(const Tokens& toks, int from = 0, int to = -1)
{
    if (to < 0)
        to = int(toks.size());
    QString out;
    for (int i = from; i < to; ++i)
        out += toks[i].text;
    return out;
}

Tokens trimmedRange(const Tokens& toks, int from, int to)
{
    while (from < to && isBlank(toks[from]))
        ++from;
    while (to > from && isBlank(toks[to - 1]))
        --to;
    return toks.mid(from, to - from);
}

QString unquoted(const Token& t)
{
    if (t.type == Tok::Memory)
        return t.value;
    if (t.type != Tok::String && t.type != Tok::QuotedId)
        return t.text;
    const QChar q = t.text[0];
    QString inner = t.text.mid(1, t.text.size() - 2);
    inner.replace(QString(2, q), QString(q));
    return inner;
}

// Reads a column type starting at toks[i] (a type name, optionally "(n)" or
// "(p, s)"); on success `i` is just past it.
bool parseType(const Tokens& toks, int& i, FieldType& type, int& size)
{
    if (i < 0 || i >= toks.size() || toks[i].type != Tok::Word)
        return false;
    const QString name = toks[i].text.toUpper();
    int args[2] = {0, 0};
    int argCount = 0;
    int after = i + 1;
    const int open = nextSolid(toks, i + 1);
    if (open >= 0 && isPunct(toks[open], "(")) {
        const int close = closingParen(toks, open);
        if (close < 0)
            return false;
        for (int k : topLevel(toks, open + 1, close))
            if (toks[k].type == Tok::Number && argCount < 2)
                args[argCount++] = toks[k].text.toInt();
        after = close + 1;
    }
    size = 0;
    if (name == QLatin1String("CHAR") || name == QLatin1String("CHARACTER")) {
        type = FieldType::FixedChar;
        size = argCount ? args[0] : 1;
    } else if (name == QLatin1String("VARCHAR")) {
        type = FieldType::String;
        size = args[0];
    } else if (name == QLatin1String("INTEGER") || name == QLatin1String("INT") || name == QLatin1String("SMALLINT")) {
        type = FieldType::Integer;
    } else if (name == QLatin1String("DATE")) {
        type = FieldType::Date;
    } else if (name == QLatin1String("TIME")) {
        type = FieldType::Time;
    } else if (name == QLatin1String("TIMESTAMP") || name == QLatin1String("DATETIME")) {
        type = FieldType::DateTime;
    } else if (name == QLatin1String("BOOLEAN") || name == QLatin1String("BOOL") || name == QLatin1String("LOGICAL")) {
        type = FieldType::Boolean;
    } else if (name == QLatin1String("MEMO") || name == QLatin1String("BLOB") || name == QLatin1String("TEXT")) {
        type = FieldType::Memo;
    } else if (name == QLatin1String("FLOAT") || name == QLatin1String("DOUBLE") || name == QLatin1String("NUMERIC")
               || name == QLatin1String("MONEY")) {
        type = FieldType::Float;
    } else if (name == QLatin1String("AUTOINC")) {
        type = FieldType::AutoInc;
    } else {
        return false;
    }
    i = after;
    return true;
}

[[noreturn]] void fail(const QString& message, const QString& sql)
{
    throw Error(message, 0, sql);
}

// 12-hour time literals, as the program writes them for Time columns, become the
// stored 24-hour text 'hh:mm:ss.zzz' so that they compare as text with stored
// times. The digits after the point are milliseconds written without padding:
// "1:02:03.5 PM" is 5 ms past, not half a second.
QString timeLiteralTo24h(const QString& literal)
{
    static const QRegularExpression pattern(QStringLiteral("^'(\\d{1,2}):(\\d\\d)(?::(\\d\\d)(?:\\.(\\d+))?)? (AM|PM)'$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(literal);
    if (!m.hasMatch())
        return {};
    const int hour12 = m.captured(1).toInt();
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (hour12 < 1 || hour12 > 12 || m.captured(4).size() > 3)
        return {};
    const bool pm = m.captured(5).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
    const QTime t(hour12 % 12 + (pm ? 12 : 0), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    if (!t.isValid())
        return {};
    return QLatin1Char('\'') + t.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'');
}

// Rewrites that work token by token: literals, null and Boolean tests, the local
// clock. Tokens listed in `assignments` are "=" of an UPDATE's SET clause, which
// assign rather than compare.
void rewriteTokens(Tokens& toks, const QList<int>& assignments = {})
{
    for (int i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        if (t.type == Tok::String) {
            const QString time24 = timeLiteralTo24h(t.text);
            if (!time24.isEmpty())
                t.text = time24;
        } else if (t.type == Tok::Punct && !assignments.contains(i)
                   && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("!="))) {
            const int j = nextSolid(toks, i + 1);
            if (j < 0)
                continue;
            const bool equals = t.text == QLatin1String("=");
            // "x = NULL" is never true in SQLite; the program means "x has no value".
            if (isWord(toks[j], "NULL"))
                t = {Tok::Word, equals ? QStringLiteral("IS") : QStringLiteral("IS NOT"), {}};
            // A Boolean field without a value is not true: NOT(Rental = TRUE) must
            // keep titles whose flag was never set, as "x IS 1" does and "x = 1" does not.
            else if (equals && (isWord(toks[j], "TRUE") || isWord(toks[j], "FALSE")))
                t = {Tok::Word, QStringLiteral("IS"), {}};
        } else if (t.type == Tok::Word) {
            const int prev = prevSolid(toks, i - 1);
            if (prev >= 0 && isPunct(toks[prev], "."))
                continue; // a column that happens to carry a keyword's name
            if (isWord(t, "TRUE"))
                t = {Tok::Number, QStringLiteral("1"), {}};
            else if (isWord(t, "FALSE"))
                t = {Tok::Number, QStringLiteral("0"), {}};
            // SQLite's own CURRENT_DATE and friends are UTC; the program means local time.
            else if (isWord(t, "CURRENT_DATE"))
                t = {Tok::Word, QStringLiteral("date('now','localtime')"), {}};
            else if (isWord(t, "CURRENT_TIME"))
                t = {Tok::Word, QStringLiteral("time('now','localtime')"), {}};
            else if (isWord(t, "CURRENT_TIMESTAMP"))
                t = {Tok::Word, QStringLiteral("datetime('now','localtime')"), {}};
        }
    }
}

// Rewrites every call NAME(...) in `in`: `replace` gets the tokens and the
// indexes of the call's parentheses and gives the call's new tokens.
template <class Replace>
Tokens rewriteCalls(const Tokens& in, const char* name, const QString& sql, Replace replace)
{
    Tokens out;
    for (int i = 0; i < in.size(); ++i) {
        const int open = isWord(in[i], name) ? nextSolid(in, i + 1) : -1;
        if (open < 0 || !isPunct(in[open], "(")) {
            out.append(in[i]);
            continue;
        }
        const int close = closingParen(in, open);
        if (close < 0)
            fail(QStringLiteral("Unbalanced parentheses after %1").arg(in[i].text), sql);
        out += replace(in, open, close);
        i = close;
    }
    return out;
}

// The last top-level "AS" in [from, to), or -1.
int lastTopAs(const Tokens& toks, int from, int to)
{
    int as = -1;
    for (int k : topLevel(toks, from, to))
        if (isWord(toks[k], "AS"))
            as = k;
    return as;
}

// TEXTSEARCH ('words' IN Part) -> textsearch('words', Part), a function the engine registers.
Tokens rewriteTextSearch(const Tokens& in, const QString& sql)
{
    return rewriteCalls(in, "TEXTSEARCH", sql, [&sql](const Tokens& toks, int open, int close) {
        const int inAt = findTopWord(toks, open + 1, close, {"IN"});
        if (inAt == close)
            fail(QStringLiteral("TEXTSEARCH needs the form TEXTSEARCH ('words' IN column)"), sql);
        Tokens out{{Tok::Word, QStringLiteral("textsearch"), {}}, {Tok::Punct, QStringLiteral("("), {}}};
        out += trimmedRange(toks, open + 1, inAt);
        out += Tokens{{Tok::Punct, QStringLiteral(","), {}}, {Tok::Space, QStringLiteral(" "), {}}};
        out += trimmedRange(toks, inAt + 1, close);
        out.append({Tok::Punct, QStringLiteral(")"), {}});
        return out;
    });
}

// CAST(expr AS type). SQLite knows no date or time types (CAST('1899-12-30' AS DATE)
// would give 1899), so those casts leave the value as it is stored and the type
// goes to a column hint; the other types become SQLite's own casts.
Tokens rewriteCasts(const Tokens& in, const QString& sql)
{
    return rewriteCalls(in, "CAST", sql, [&sql](const Tokens& toks, int open, int close) {
        const int as = lastTopAs(toks, open + 1, close);
        FieldType type;
        int size = 0;
        int typeAt = as < 0 ? -1 : nextSolid(toks, as + 1);
        if (as < 0 || !parseType(toks, typeAt, type, size) || nextSolid(toks, typeAt) != close)
            fail(QStringLiteral("Unknown type in CAST: %1").arg(joined(toks, open, close + 1)), sql);
        const Tokens expr = rewriteCasts(trimmedRange(toks, open + 1, as), sql);
        QString sqliteType;
        switch (type) {
        case FieldType::Integer:
        case FieldType::AutoInc:
            sqliteType = QStringLiteral("INTEGER");
            break;
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            sqliteType = QStringLiteral("TEXT");
            break;
        case FieldType::Float:
            sqliteType = QStringLiteral("REAL");
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
        case FieldType::Boolean:
            break;
        }
        Tokens out;
        if (sqliteType.isEmpty()) {
            const bool single = expr.size() == 1;
            if (!single)
                out.append({Tok::Punct, QStringLiteral("("), {}});
            out += expr;
            if (!single)
                out.append({Tok::Punct, QStringLiteral(")"), {}});
        } else {
            out.append({Tok::Word, QStringLiteral("CAST("), {}});
            out += expr;
            out.append({Tok::Word, QStringLiteral(" AS ") + sqliteType + QLatin1Char(')'), {}});
        }
        return out;
    });
}

Tokens rewriteExpressions(Tokens toks, const QString& sql, const QList<int>& assignments = {})
{
    rewriteTokens(toks, assignments);
    return rewriteCasts(rewriteTextSearch(toks, sql), sql);
}

// The type a select-list item's text tells: a Cast to a type, or a string constant.
std::optional<ColumnHint> hintFor(const Tokens& item)
{
    QList<int> solid;
    for (int i = 0; i < item.size(); ++i)
        if (!isBlank(item[i]))
            solid.append(i);
    if (solid.size() < 3 || !isWord(item[solid[solid.size() - 2]], "AS"))
        return std::nullopt;
    ColumnHint hint;
    hint.column = unquoted(item[solid.last()]);
    hint.known = true;
    const Token& first = item[solid[0]];
    if (solid.size() == 3 && first.type == Tok::String) {
        const QString value = unquoted(first);
        const bool blanks = !value.isEmpty() && value.count(QLatin1Char(' ')) == value.size();
        hint.type = blanks ? FieldType::FixedChar : FieldType::String;
        hint.size = std::max<int>(1, int(value.size()));
        return hint;
    }
    if (isWord(first, "CAST") && solid.size() > 1 && isPunct(item[solid[1]], "(")
        && closingParen(item, solid[1]) == solid[solid.size() - 3]) {
        const int as = lastTopAs(item, solid[1] + 1, solid[solid.size() - 3]);
        int typeAt = as < 0 ? -1 : nextSolid(item, as + 1);
        if (as >= 0 && parseType(item, typeAt, hint.type, hint.size))
            return hint;
    }
    return std::nullopt;
}

QList<ColumnHint> selectHints(const Tokens& toks, int selectAt)
{
    QList<ColumnHint> hints;
    int begin = selectAt + 1;
    const int modifier = nextSolid(toks, begin);
    if (modifier >= 0 && (isWord(toks[modifier], "DISTINCT") || isWord(toks[modifier], "ALL")))
        begin = modifier + 1;
    const int end = findTopWord(toks, begin, int(toks.size()), {"FROM", "INTO"});
    for (const auto& [from, to] : splitTopCommas(toks, begin, end))
        if (const auto hint = hintFor(toks.mid(from, to - from)))
            hints.append(*hint);
    return hints;
}

void collectParameters(const Tokens& toks, SqlPlan& plan)
{
    for (const Token& t : toks)
        if (t.type == Tok::Param && !plan.parameters.contains(t.text.mid(1)))
            plan.parameters.append(t.text.mid(1));
}

// The name token after `at`, which must be an identifier; -1 otherwise.
int nameAt(const Tokens& toks, int at)
{
    const int i = nextSolid(toks, at);
    if (i < 0 || (toks[i].type != Tok::Word && toks[i].type != Tok::QuotedId && toks[i].type != Tok::Memory))
        return -1;
    return i;
}

// ALTER TABLE T ADD [COLUMN] [IF NOT EXISTS] Col Type  |  ALTER TABLE T TEXT INDEX (a, b)
bool translateAlter(const Tokens& toks, int alterAt, SqlPlan& plan, const QString& sql)
{
    const int tableKw = nextSolid(toks, alterAt + 1);
    const int name = tableKw < 0 || !isWord(toks[tableKw], "TABLE") ? -1 : nameAt(toks, tableKw + 1);
    if (name < 0)
        return false;
    int i = nextSolid(toks, name + 1);
    if (i >= 0 && isWord(toks[i], "ADD")) {
        i = nextSolid(toks, i + 1);
        if (i >= 0 && isWord(toks[i], "COLUMN"))
            i = nextSolid(toks, i + 1);
        if (i >= 0 && isWord(toks[i], "IF")) {
            const int no = nextSolid(toks, i + 1);
            const int ex = no < 0 ? -1 : nextSolid(toks, no + 1);
            if (ex < 0 || !isWord(toks[no], "NOT") || !isWord(toks[ex], "EXISTS"))
                fail(QStringLiteral("Expected IF NOT EXISTS"), sql);
            i = ex + 1;
        } else {
            i = i < 0 ? int(toks.size()) : i;
        }
        const int col = nameAt(toks, i);
        int typeAt = col < 0 ? -1 : nextSolid(toks, col + 1);
        plan.column.name = col < 0 ? QString() : unquoted(toks[col]);
        if (col < 0 || !parseType(toks, typeAt, plan.column.type, plan.column.size))
            fail(QStringLiteral("Expected a column and its type after ADD"), sql);
        plan.kind = SqlPlan::Kind::AlterAddColumn;
        plan.table = unquoted(toks[name]);
        return true;
    }
    if (i >= 0 && isWord(toks[i], "TEXT")) {
        const int idx = nextSolid(toks, i + 1);
        const int open = idx < 0 || !isWord(toks[idx], "INDEX") ? -1 : nextSolid(toks, idx + 1);
        const int close = open < 0 || !isPunct(toks[open], "(") ? -1 : closingParen(toks, open);
        if (close < 0)
            fail(QStringLiteral("Expected TEXT INDEX (fields)"), sql);
        for (const auto& [from, to] : splitTopCommas(toks, open + 1, close)) {
            const Tokens field = trimmedRange(toks, from, to);
            if (field.size() != 1)
                fail(QStringLiteral("Expected TEXT INDEX (fields)"), sql);
            plan.textIndexFields.append(unquoted(field[0]));
        }
        plan.kind = SqlPlan::Kind::TextIndex;
        plan.table = unquoted(toks[name]);
        return true;
    }
    return false;
}

// CREATE TABLE T (Col Type [DEFAULT expr] [NOT NULL] [PRIMARY KEY], ..., PRIMARY KEY (a, b))
bool translateCreate(const Tokens& toks, int createAt, SqlPlan& plan, const QString& sql)
{
    const int tableKw = nextSolid(toks, createAt + 1);
    const int name = tableKw < 0 || !isWord(toks[tableKw], "TABLE") ? -1 : nameAt(toks, tableKw + 1);
    if (name < 0)
        return false;
    const int open = nextSolid(toks, name + 1);
    const int close = open < 0 || !isPunct(toks[open], "(") ? -1 : closingParen(toks, open);
    if (close < 0)
        fail(QStringLiteral("Expected the column list of CREATE TABLE"), sql);
    TableDef def;
    def.name = unquoted(toks[name]);
    def.encrypted = false;
    IndexDef primary;
    primary.primary = true;
    primary.unique = true;
    for (const auto& [from, to] : splitTopCommas(toks, open + 1, close)) {
        const int first = nextSolid(toks, from);
        if (first < 0 || first >= to)
            fail(QStringLiteral("Empty column definition in CREATE TABLE"), sql);
        const int second = nextSolid(toks, first + 1);
        if (isWord(toks[first], "PRIMARY") && second >= 0 && second < to && isWord(toks[second], "KEY")) {
            const int kOpen = nextSolid(toks, second + 1);
            const int kClose = kOpen < 0 || !isPunct(toks[kOpen], "(") ? -1 : closingParen(toks, kOpen);
            if (kClose < 0 || kClose >= to)
                fail(QStringLiteral("Expected PRIMARY KEY (fields)"), sql);
            for (const auto& [kf, kt] : splitTopCommas(toks, kOpen + 1, kClose)) {
                const Tokens field = trimmedRange(toks, kf, kt);
                if (field.isEmpty())
                    fail(QStringLiteral("Expected PRIMARY KEY (fields)"), sql);
                primary.fields.append(unquoted(field[0]));
            }
            continue;
        }
        FieldDef field;
        field.name = unquoted(toks[first]);
        int i = second;
        if (i < 0 || i >= to || !parseType(toks, i, field.type, field.size))
            fail(QStringLiteral("Unknown type of column %1").arg(field.name), sql);
        // Column constraints: DEFAULT (kept in the program's dialect), NOT NULL, PRIMARY KEY.
        for (i = nextSolid(toks, i); i >= 0 && i < to; i = nextSolid(toks, i)) {
            if (isWord(toks[i], "DEFAULT")) {
                int end = to;
                for (int k : topLevel(toks, i + 1, to)) {
                    if (isWord(toks[k], "NOT") || isWord(toks[k], "PRIMARY")) {
                        end = k;
                        break;
                    }
                }
                field.defaultExpr = joined(trimmedRange(toks, i + 1, end));
                i = end;
            } else if (isWord(toks[i], "NOT") && nextSolid(toks, i + 1) >= 0 && isWord(toks[nextSolid(toks, i + 1)], "NULL")) {
                field.required = true;
                i = nextSolid(toks, i + 1) + 1;
            } else if (isWord(toks[i], "PRIMARY") && nextSolid(toks, i + 1) >= 0 && isWord(toks[nextSolid(toks, i + 1)], "KEY")) {
                primary.fields.append(field.name);
                i = nextSolid(toks, i + 1) + 1;
            } else {
                fail(QStringLiteral("Unexpected text in the definition of column %1").arg(field.name), sql);
            }
        }
        def.fields.append(field);
    }
    if (!primary.fields.isEmpty())
        def.indexes.append(primary);
    plan.kind = SqlPlan::Kind::CreateTable;
    plan.table = def.name;
    plan.createDef = def;
    return true;
}

// SQLite's UPDATE ... FROM names the target once, before SET: its columns in SET
// are unqualified and the FROM list must not repeat it (the join condition stays
// in WHERE, where the target's name still reaches its row).
void adaptUpdate(Tokens& toks, int updateAt)
{
    const int target = nameAt(toks, updateAt + 1);
    if (target < 0)
        return;
    const QString targetName = unquoted(toks[target]);
    auto isTarget = [&](const Token& t) {
        return (t.type == Tok::Word || t.type == Tok::QuotedId || t.type == Tok::Memory)
               && unquoted(t).compare(targetName, Qt::CaseInsensitive) == 0;
    };
    const int n = int(toks.size());
    const int set = findTopWord(toks, target + 1, n, {"SET"});
    if (set == n)
        return;
    const int from = findTopWord(toks, set + 1, n, {"FROM"});
    const int fromEnd = findTopWord(toks, from + 1 < n ? from + 1 : n, n, {"WHERE", "ORDER", "LIMIT", "RETURNING"});
    if (from < n) {
        // Drop "Target" (or "Target AS Target") from the FROM list, comma included.
        const QList<std::pair<int, int>> items = splitTopCommas(toks, from + 1, fromEnd);
        for (int k = int(items.size()) - 1; k >= 0; --k) {
            QList<int> solid;
            for (int i = items[k].first; i < items[k].second; ++i)
                if (!isBlank(toks[i]))
                    solid.append(i);
            const bool bare = solid.size() == 1 && isTarget(toks[solid[0]]);
            const bool selfAlias = solid.size() == 3 && isTarget(toks[solid[0]]) && isWord(toks[solid[1]], "AS")
                                   && isTarget(toks[solid[2]]);
            if (!bare && !selfAlias)
                continue;
            int removeFrom = items[k].first;
            int removeTo = items[k].second;
            if (items.size() == 1)
                removeFrom = from;                          // the whole FROM clause goes
            else if (k + 1 < items.size())
                removeTo = items[k].second + 1;             // with the comma after it
            else
                removeFrom = items[k - 1].second;           // with the comma before it
            toks.remove(removeFrom, removeTo - removeFrom);
            toks.insert(removeFrom, {Tok::Space, QStringLiteral(" "), {}});
            break;
        }
    }
    // Unqualify "Target.Col =" in the SET list.
    const int setEnd = findTopWord(toks, set + 1, int(toks.size()), {"FROM", "WHERE"});
    for (const auto& [a, b] : splitTopCommas(toks, set + 1, setEnd)) {
        const int q = nextSolid(toks, a);
        const int dot = q < 0 ? -1 : nextSolid(toks, q + 1);
        if (q >= 0 && q < b && isTarget(toks[q]) && dot >= 0 && dot < b && isPunct(toks[dot], ".")) {
            toks.remove(q, dot + 1 - q);
            adaptUpdate(toks, updateAt); // indexes moved; the remaining items are handled on the next pass
            return;
        }
    }
}

// The "=" tokens of an UPDATE's SET list: assignments, which "= NULL" must keep.
QList<int> setAssignments(const Tokens& toks, int updateAt)
{
    QList<int> out;
    const int n = int(toks.size());
    const int set = findTopWord(toks, updateAt + 1, n, {"SET"});
    if (set == n)
        return out;
    const int setEnd = findTopWord(toks, set + 1, n, {"FROM", "WHERE"});
    for (const auto& [a, b] : splitTopCommas(toks, set + 1, setEnd)) {
        for (int i : topLevel(toks, a, b)) {
            if (isPunct(toks[i], "=")) {
                out.append(i);
                break;
            }
        }
    }
    return out;
}

} // namespace

SqlPlan translateSql(const QString& programSql)
{
    const Tokens raw = tokenize(programSql);
    SqlPlan plan;
    const int first = nextSolid(raw, 0);
    if (first < 0)
        fail(QStringLiteral("Empty SQL statement"), programSql);

    if (isWord(raw[first], "ALTER") && translateAlter(raw, first, plan, programSql))
        return plan;
    if (isWord(raw[first], "CREATE") && translateCreate(raw, first, plan, programSql))
        return plan;
    if (isWord(raw[first], "DROP")) {
        const int tableKw = nextSolid(raw, first + 1);
        const int name = tableKw >= 0 && isWord(raw[tableKw], "TABLE") ? nameAt(raw, tableKw + 1) : -1;
        if (name >= 0 && nextSolid(raw, name + 1) < 0) {
            plan.kind = SqlPlan::Kind::DropTable;
            plan.table = unquoted(raw[name]);
            plan.memoryTable = raw[name].type == Tok::Memory;
            plan.sqlite = QStringLiteral("DROP TABLE ") + (plan.memoryTable ? raw[name].text : quoteIdentifier(plan.table));
            return plan;
        }
    }

    const bool update = isWord(raw[first], "UPDATE");
    Tokens toks = rewriteExpressions(raw, programSql, update ? setAssignments(raw, first) : QList<int>{});
    const int head = nextSolid(toks, 0);
    if (update)
        adaptUpdate(toks, head);

    if (isWord(toks[head], "SELECT")) {
        plan.kind = SqlPlan::Kind::Select;
        const int n = int(toks.size());
        const int into = findTopWord(toks, head + 1, findTopWord(toks, head + 1, n, {"FROM"}), {"INTO"});
        if (into < n && into < findTopWord(toks, head + 1, n, {"FROM"})) {
            const int target = nextSolid(toks, into + 1);
            if (target < 0 || toks[target].type != Tok::Memory)
                fail(QStringLiteral("SELECT INTO needs an in-memory table (\\Memory\\name)"), programSql);
            plan.kind = SqlPlan::Kind::SelectIntoMemory;
            plan.table = toks[target].value;
            toks.remove(into, target + 1 - into);
        }
        // Hints come from the text as written: the rewritten Cast no longer shows its type.
        const int rawHead = nextSolid(raw, 0);
        plan.columnHints = selectHints(raw, rawHead);
    }
    collectParameters(toks, plan);
    plan.sqlite = joined(toks).trimmed();
    return plan;
}

QString translateCondition(const QString& condition)
{
    return joined(rewriteExpressions(tokenize(condition), condition));
}

} // namespace db
