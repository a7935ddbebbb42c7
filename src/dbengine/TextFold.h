#pragma once

// Case folding for all of Unicode, one rule for every comparison that ignores
// case: the NOCASE collation (case-insensitive indexes, orders and locates), the
// ignore-case filter, TEXTSEARCH, and the dialect's UPPER and LOWER. Each code
// point folds to one code point (simple folding), so a folded text keeps its
// length and a prefix of it folds to a prefix. Engine-internal.

#include <QByteArray>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace db {

char32_t foldCase(char32_t c);
QString foldCase(QStringView text);

// Compares two UTF-8 texts code point by code point after folding: <0, 0, >0.
int compareFolded(const char* a, int aLength, const char* b, int bLength);
// UTF-8 text folded; a byte that starts no valid sequence is kept as it is.
QByteArray foldUtf8(const char* text, int length);

// Registers on a connection: the collation NOCASE (replacing SQLite's, which
// folds ASCII only), casefold(x), upper(x), lower(x) and textsearch(words, text).
void registerTextFunctions(sqlite3* conn);

// A table file's case-insensitive indexes are ordered by the NOCASE collation of
// the program that wrote them; one written under other folding rules (SQLite's
// own, an older Unicode) is rebuilt here once. The file's user_version records
// the rules its indexes follow. A file that cannot be written now (read-only, or
// busy at another workstation) is left as it is and rebuilt on a later attach.
// `madeNow` names an index this program has just built, which follows the rules
// already: the mark is written for it, and only the others are rebuilt.
void refoldIndexes(sqlite3* conn, const QString& schema, const QString& madeNow = {});

} // namespace db
