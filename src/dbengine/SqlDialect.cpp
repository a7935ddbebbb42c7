#include "dbengine/SqlDialect.h"

#include "dbengine/SqlDialectTimes.h"
#include "dbengine/SqlDialectTokens.h"

#include <optional>

namespace db {

using namespace dialect;

namespace {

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


// SQLite's tokenizer ends a statement at a NUL character, so a literal holding
// one becomes an expression built around char(0), which gives the same text.
Token textWithNul(const Token& literal)
{
    const QStringList pieces = unquoted(literal).split(QChar(0));
    QStringList parts;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parts << QStringLiteral("char(0)");
        if (!pieces[i].isEmpty())
            parts << QLatin1Char('\'') + QString(pieces[i]).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
    return {Tok::Word, QLatin1Char('(') + parts.join(QLatin1String("||")) + QLatin1Char(')'), {}};
}

// One text is one statement: a ";" may end it, followed by nothing but blanks.
// Running what follows would let a value spliced into the text add a statement
// of its own ("x'; DROP TABLE Borrowers").
Tokens oneStatement(const Tokens& toks, const QString& sql)
{
    for (int i = 0; i < toks.size(); ++i) {
        if (!isPunct(toks[i], ";"))
            continue;
        for (int k = nextSolid(toks, i + 1); k >= 0; k = nextSolid(toks, k + 1))
            if (!isPunct(toks[k], ";"))
                fail(QStringLiteral("Only one statement can be run at a time: remove the text after \";\" (%1)")
                         .arg(joined(toks, k).simplified().left(60)),
                     sql);
        return toks.mid(0, i);
    }
    return toks;
}

// Nothing may follow a statement the translator reads to its end itself.
void requireEnd(const Tokens& toks, int after, const QString& what, const QString& sql)
{
    const int k = nextSolid(toks, after);
    if (k >= 0)
        fail(QStringLiteral("Unexpected text after %1: %2").arg(what, joined(toks, k).simplified().left(60)), sql);
}

// Rewrites that work token by token: literals, null and Boolean tests, the local
// clock. Tokens listed in `assignments` are "=" of an UPDATE's SET clause, which
// assign rather than compare.
void rewriteTokens(Tokens& toks, const QList<int>& assignments = {})
{
    for (int i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        if (t.type == Tok::String) {
            if (t.text.contains(QChar(0)))
                t = textWithNul(t);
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

Tokens rewriteExpressions(Tokens toks, const QString& sql, Scope& scope, const QList<int>& assignments = {})
{
    rewriteTimeLiterals(toks, scope);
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
        requireEnd(toks, typeAt, QStringLiteral("the added column"), sql);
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
        requireEnd(toks, close + 1, QStringLiteral("TEXT INDEX"), sql);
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
    requireEnd(toks, close + 1, QStringLiteral("CREATE TABLE"), sql);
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

SqlPlan translateSql(const QString& programSql, const TableFields& tableFields)
{
    const Tokens raw = oneStatement(tokenize(programSql), programSql);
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
    Scope scope(tableFields);
    scope.collect(raw);
    Tokens toks = rewriteExpressions(raw, programSql, scope, update ? setAssignments(raw, first) : QList<int>{});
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

QString translateCondition(const QString& condition, const QList<FieldDef>& fields)
{
    const Tokens toks = tokenize(condition);
    for (const Token& t : toks)
        if (isPunct(t, ";"))
            fail(QStringLiteral("A filter is one condition: \";\" is not allowed in it"), condition);
    Scope scope(fields);
    return joined(rewriteExpressions(toks, condition, scope));
}

} // namespace db
