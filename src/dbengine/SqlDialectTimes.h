#pragma once

// Where a 12-hour time literal of the program's SQL stands for a time: only where
// a Time field takes it, which needs the fields of the tables a statement names.
// Engine-internal.

#include "dbengine/FieldDef.h"
#include "dbengine/SqlDialect.h"
#include "dbengine/SqlDialectTokens.h"

#include <optional>

namespace db::dialect {

struct ColumnRef {
    QString qualifier;   // a table's name or alias; empty when unqualified
    QString column;
};

// The tables a statement names, each with its alias; their fields are looked up
// only when a rewrite needs a column's type.
class Scope {
public:
    explicit Scope(TableFields lookup = {});
    // A data set's own fields, which every column of its filter names.
    explicit Scope(const QList<FieldDef>& fields);

    void collect(const Tokens& toks);
    const QList<FieldDef>& fieldsOf(const QString& table);
    std::optional<FieldType> typeOf(const ColumnRef& ref);

private:
    struct Entry {
        QString table;
        QString alias;
        bool memory = false;
        bool loaded = false;
        QList<FieldDef> fields;
    };
    // Adds the table named at `at` ("T", "T AS x", "T x"; with `insert`, "T (columns)");
    // returns the index of the token after the reference, or -1.
    int addTable(const Tokens& toks, int at, bool insert = false);
    const QList<FieldDef>& load(Entry& e);

    TableFields lookup;
    QList<Entry> entries;
};

// Rewrites each 12-hour time literal that a Time field takes (compared, assigned,
// inserted) into the stored 24-hour text 'hh:mm:ss.zzz'.
void rewriteTimeLiterals(Tokens& toks, Scope& scope);

} // namespace db::dialect
