#include "dbengine/SqlDialect.h"

#include <QChar>

namespace db {

namespace {

enum class Tok { Space, Comment, String, QuotedId, Number, Word, Param, Punct };

struct Token {
    Tok type;
    QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Splits the program's SQL into tokens; joining the texts gives back the input.
QList<Token> tokenize(const QString& sql)
{
    QList<Token> out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            out.append({Tok::Space, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            out.append({Tok::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.append({Tok::Comment, sql.mid(start, i - start)});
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
            out.append({c == QLatin1Char('\'') ? Tok::String : Tok::QuotedId, sql.mid(start, i - start)});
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
            out.append({Tok::Number, sql.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Tok::Word, sql.mid(start, i - start)});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql[i + 1])) {
            ++i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Tok::Param, sql.mid(start, i - start)});
        } else {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||", "::", "=="};
            int len = 1;
            for (const char* op : twoChar) {
                if (sql.mid(i, 2) == QLatin1String(op)) {
                    len = 2;
                    break;
                }
            }
            i += len;
            out.append({Tok::Punct, sql.mid(start, len)});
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

// Index of the next token that is not blank, or -1.
int nextSolid(const QList<Token>& toks, int from)
{
    for (int i = from; i < toks.size(); ++i)
        if (!isBlank(toks[i]))
            return i;
    return -1;
}

QString joined(const QList<Token>& toks)
{
    QString out;
    for (const Token& t : toks)
        out += t.text;
    return out;
}

// The expression-level rewrites shared by statements and filter conditions.
void rewriteExpressions(QList<Token>& toks)
{
    for (int i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        if (isWord(t, "TRUE")) {
            t = {Tok::Number, QStringLiteral("1")};
        } else if (isWord(t, "FALSE")) {
            t = {Tok::Number, QStringLiteral("0")};
        } else if (t.type == Tok::Punct && (t.text == QLatin1String("=") || t.text == QLatin1String("<>")
                                            || t.text == QLatin1String("!="))) {
            // "x = NULL" is never true in SQLite; the program means "x has no value".
            const int j = nextSolid(toks, i + 1);
            if (j >= 0 && isWord(toks[j], "NULL"))
                t = {Tok::Word, t.text == QLatin1String("=") ? QStringLiteral("IS") : QStringLiteral("IS NOT")};
        }
    }
}

} // namespace

SqlPlan translateSql(const QString& programSql)
{
    QList<Token> toks = tokenize(programSql);
    SqlPlan plan;
    rewriteExpressions(toks);
    const int first = nextSolid(toks, 0);
    if (first >= 0 && isWord(toks[first], "SELECT"))
        plan.kind = SqlPlan::Kind::Select;
    for (const Token& t : toks)
        if (t.type == Tok::Param && !plan.parameters.contains(t.text.mid(1)))
            plan.parameters.append(t.text.mid(1));
    plan.sqlite = joined(toks).trimmed();
    return plan;
}

QString translateCondition(const QString& condition)
{
    QList<Token> toks = tokenize(condition);
    rewriteExpressions(toks);
    return joined(toks);
}

} // namespace db
