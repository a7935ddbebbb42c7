#include "dbengine/SqlDialectTimes.h"

#include <QRegularExpression>
#include <QTime>

namespace db::dialect {

namespace {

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

bool isComparison(const Token& t)
{
    static const char* const ops[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
    for (const char* op : ops)
        if (isPunct(t, op))
            return true;
    return false;
}

// Words that end a table reference rather than name its alias.
bool isClauseWord(const Token& t)
{
    static const char* const words[] = {"WHERE", "ON",     "USING", "INNER",  "LEFT",      "RIGHT",  "FULL",
                                        "CROSS", "NATURAL", "JOIN",  "OUTER",  "GROUP",     "ORDER",  "HAVING",
                                        "LIMIT", "SET",    "VALUES", "SELECT", "UNION",     "EXCEPT", "INTERSECT",
                                        "WINDOW", "DEFAULT", "FROM", "RETURNING", "INDEXED", "NOT",    "INTO"};
    for (const char* w : words)
        if (isWord(t, w))
            return true;
    return false;
}

// The column whose reference ends at `end` ("Col", "T.Col"), if it is one.
std::optional<ColumnRef> columnEndingAt(const Tokens& toks, int end)
{
    if (end < 0 || !isName(toks[end]))
        return std::nullopt;
    ColumnRef ref{{}, unquoted(toks[end])};
    const int dot = prevSolid(toks, end - 1);
    if (dot >= 0 && isPunct(toks[dot], ".")) {
        const int q = prevSolid(toks, dot - 1);
        if (q < 0 || !isName(toks[q]))
            return std::nullopt;
        ref.qualifier = unquoted(toks[q]);
    }
    return ref;
}

// The column whose reference starts at `start`, if it is one (not a function call).
std::optional<ColumnRef> columnStartingAt(const Tokens& toks, int start)
{
    if (start < 0 || !isName(toks[start]))
        return std::nullopt;
    const int dot = nextSolid(toks, start + 1);
    if (dot >= 0 && isPunct(toks[dot], "("))
        return std::nullopt;
    if (dot < 0 || !isPunct(toks[dot], "."))
        return ColumnRef{{}, unquoted(toks[start])};
    const int col = nextSolid(toks, dot + 1);
    if (col < 0 || !isName(toks[col]))
        return std::nullopt;
    return ColumnRef{unquoted(toks[start]), unquoted(toks[col])};
}

// The operand left of a word (BETWEEN, IN) that may be preceded by NOT.
std::optional<ColumnRef> columnBeforeWord(const Tokens& toks, int word)
{
    int end = prevSolid(toks, word - 1);
    if (end >= 0 && isWord(toks[end], "NOT"))
        end = prevSolid(toks, end - 1);
    return columnEndingAt(toks, end);
}

// The column of an INSERT's VALUES row that the item at `item` (the `position`th) fills.
std::optional<ColumnRef> insertedColumn(const Tokens& toks, int position, Scope& scope)
{
    const int n = int(toks.size());
    const int insert = findTopWord(toks, 0, n, {"INSERT"});
    const int into = insert == n ? n : findTopWord(toks, insert + 1, n, {"INTO"});
    const int table = into == n ? -1 : nextSolid(toks, into + 1);
    if (table < 0 || !isName(toks[table]))
        return std::nullopt;
    const int open = nextSolid(toks, table + 1);
    if (open >= 0 && isPunct(toks[open], "(")) {
        const QList<std::pair<int, int>> columns = splitTopCommas(toks, open + 1, closingParen(toks, open));
        if (position >= columns.size())
            return std::nullopt;
        return columnStartingAt(toks, nextSolid(toks, columns[position].first));
    }
    const QList<FieldDef>& fields = scope.fieldsOf(unquoted(toks[table]));
    if (position >= fields.size())
        return std::nullopt;
    return ColumnRef{unquoted(toks[table]), fields[position].name};
}

// The column that the literal at `i` is compared with or assigned to: "Col = 'x'",
// "'x' < T.Col", "Col [NOT] BETWEEN 'x' AND 'y'", "Col [NOT] IN ('x', 'y')", a SET
// item, or the column an INSERT's VALUES row fills.
std::optional<ColumnRef> columnOfLiteral(const Tokens& toks, int i, Scope& scope)
{
    const int before = prevSolid(toks, i - 1);
    const int after = nextSolid(toks, i + 1);
    if (before >= 0 && isComparison(toks[before]))
        return columnEndingAt(toks, prevSolid(toks, before - 1));
    if (after >= 0 && isComparison(toks[after]))
        return columnStartingAt(toks, nextSolid(toks, after + 1));
    if (before >= 0 && isWord(toks[before], "BETWEEN"))
        return columnBeforeWord(toks, before);
    if (before >= 0 && isWord(toks[before], "AND")) {
        const int low = prevSolid(toks, before - 1);
        const int between = low < 0 ? -1 : prevSolid(toks, low - 1);
        if (between >= 0 && isWord(toks[between], "BETWEEN"))
            return columnBeforeWord(toks, between);
        return std::nullopt;
    }
    // An item of a parenthesised list: find the list's "(" and what precedes it.
    int position = 0;
    int depth = 0;
    for (int k = i - 1; k >= 0; --k) {
        if (isPunct(toks[k], ")")) {
            ++depth;
        } else if (isPunct(toks[k], "(") && depth-- == 0) {
            const int head = prevSolid(toks, k - 1);
            if (head >= 0 && isWord(toks[head], "IN"))
                return columnBeforeWord(toks, head);
            const bool row = head >= 0 && (isWord(toks[head], "VALUES") || isPunct(toks[head], ","));
            return row ? insertedColumn(toks, position, scope) : std::nullopt;
        } else if (depth == 0 && isPunct(toks[k], ",")) {
            ++position;
        }
    }
    return std::nullopt;
}

} // namespace

Scope::Scope(TableFields lookup) : lookup(std::move(lookup))
{
}

Scope::Scope(const QList<FieldDef>& fields)
{
    entries.append({{}, {}, false, true, fields});
}

void Scope::collect(const Tokens& toks)
{
    for (int i = 0; i < toks.size(); ++i) {
        if (isWord(toks[i], "FROM")) {
            // FROM a, b AS x, c y: every item of the list up to the next clause.
            for (int item = nextSolid(toks, i + 1); item >= 0;) {
                const int after = addTable(toks, item);
                if (after < 0 || !isPunct(toks[after], ","))
                    break;
                item = nextSolid(toks, after + 1);
            }
        } else if (isWord(toks[i], "JOIN") || isWord(toks[i], "UPDATE")) {
            addTable(toks, nextSolid(toks, i + 1));
        } else if (isWord(toks[i], "INTO")) {
            addTable(toks, nextSolid(toks, i + 1), true);
        }
    }
}

const QList<FieldDef>& Scope::fieldsOf(const QString& name)
{
    static const QList<FieldDef> none;
    for (Entry& e : entries)
        if (e.table.compare(name, Qt::CaseInsensitive) == 0)
            return load(e);
    return none;
}

std::optional<FieldType> Scope::typeOf(const ColumnRef& ref)
{
    for (Entry& e : entries) {
        const bool named = e.table.isEmpty() || ref.qualifier.isEmpty()
                           || ref.qualifier.compare(e.alias.isEmpty() ? e.table : e.alias, Qt::CaseInsensitive) == 0;
        if (!named)
            continue;
        for (const FieldDef& f : load(e))
            if (f.name.compare(ref.column, Qt::CaseInsensitive) == 0)
                return f.type;
    }
    return std::nullopt;
}

int Scope::addTable(const Tokens& toks, int at, bool insert)
{
    if (at < 0 || !isName(toks[at]) || isClauseWord(toks[at]))
        return -1;
    int next = nextSolid(toks, at + 1);
    if (next >= 0 && ((isPunct(toks[next], "(") && !insert) || isPunct(toks[next], ".")))
        return -1; // a table-valued function or a schema-qualified name
    Entry e{unquoted(toks[at]), {}, toks[at].type == Tok::Memory, false, {}};
    if (next >= 0 && isWord(toks[next], "AS"))
        next = nextSolid(toks, next + 1);
    if (next >= 0 && isName(toks[next]) && !isClauseWord(toks[next])) {
        e.alias = unquoted(toks[next]);
        next = nextSolid(toks, next + 1);
    }
    entries.append(e);
    return next;
}

const QList<FieldDef>& Scope::load(Entry& e)
{
    if (!e.loaded) {
        e.loaded = true;
        if (lookup)
            e.fields = lookup(e.table, e.memory);
    }
    return e.fields;
}

// A 12-hour time literal is a time only where a Time field takes it: the same
// text compared with a name or a note is the text itself.
void rewriteTimeLiterals(Tokens& toks, Scope& scope)
{
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].type != Tok::String)
            continue;
        const QString time24 = timeLiteralTo24h(toks[i].text);
        if (time24.isEmpty())
            continue;
        const std::optional<ColumnRef> column = columnOfLiteral(toks, i, scope);
        if (column && scope.typeOf(*column) == FieldType::Time)
            toks[i].text = time24;
    }
}

} // namespace db::dialect
