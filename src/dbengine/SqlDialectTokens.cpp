#include "dbengine/SqlDialectTokens.h"

#include "dbengine/Error.h"

#include <QRegularExpression>

namespace db::dialect {

namespace {

const QString memoryPrefix = QStringLiteral("\\Memory\\");

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// In-memory tables live in SQLite's temp schema; naming it keeps a statement from
// reaching a permanent table of the same name when the memory table is missing.
Token memoryToken(const QString& name)
{
    return {Tok::Memory, QStringLiteral("temp.") + quoteIdentifier(name), name};
}

} // namespace

QString quoteIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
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

QString joined(const Tokens& toks, int from, int to)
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

bool isName(const Token& t) { return t.type == Tok::Word || t.type == Tok::QuotedId || t.type == Tok::Memory; }

[[noreturn]] void fail(const QString& message, const QString& sql)
{
    throw Error(message, 0, sql);
}

} // namespace db::dialect
