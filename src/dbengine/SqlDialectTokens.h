#pragma once

// The program's SQL split into tokens, and the small readers of token lists that
// the dialect's translation is built from. Engine-internal.

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

namespace db::dialect {

// Memory: a "\Memory\name" table, written quoted or bare; `value` holds the name.
enum class Tok { Space, Comment, String, QuotedId, Number, Word, Param, Punct, Memory };

struct Token {
    Tok type;
    QString text;  // the SQL text of the token
    QString value; // Memory: the table's name
};

using Tokens = QList<Token>;

// Splits the program's SQL into tokens; joining the texts gives back the input.
Tokens tokenize(const QString& sql);

QString quoteIdentifier(const QString& name);    // bare when it needs no quotes
bool isWord(const Token& t, const char* word);   // a word, without regard to case
bool isPunct(const Token& t, const char* p);
bool isBlank(const Token& t);                    // white space or a comment
bool isName(const Token& t);                     // a word, a quoted name or a memory table

// Index of the next (previous) token from `from` on that is not blank, or -1.
int nextSolid(const Tokens& toks, int from);
int prevSolid(const Tokens& toks, int from);
// Index of the ")" that closes the "(" at `open`, or -1.
int closingParen(const Tokens& toks, int open);
// Indexes of the solid tokens at parenthesis depth 0 in [from, to).
QList<int> topLevel(const Tokens& toks, int from, int to);
// First top-level token in [from, to) that is one of `words`, or `to`.
int findTopWord(const Tokens& toks, int from, int to, std::initializer_list<const char*> words);
// The [from, to) pieces of [begin, end) between top-level commas.
QList<std::pair<int, int>> splitTopCommas(const Tokens& toks, int begin, int end);

QString joined(const Tokens& toks, int from = 0, int to = -1);
Tokens trimmedRange(const Tokens& toks, int from, int to);
QString unquoted(const Token& t);                 // a string's or a quoted name's text

[[noreturn]] void fail(const QString& message, const QString& sql);

} // namespace db::dialect
