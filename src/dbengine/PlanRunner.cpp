#include "dbengine/PlanRunner.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"
#include "dbengine/TextFile.h"
#include "dbengine/TextFold.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <sqlite3.h>

namespace db {

namespace {

void bindParams(sqlite3_stmt* st, sq::Stmt* owner, const PlanRunner::ParamLookup& param)
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        QString name = raw ? QString::fromUtf8(raw + 1) : QString();
        owner->bind(i, param ? param(name) : QVariant());
    }
}

// A value column whose type the statement does not declare: told by the values.
FieldDef typeFromValues(sqlite3* conn, const QString& table, const QString& column)
{
    const QString c = sq::ident(column);
    sq::Stmt st(conn, QString("SELECT sum(typeof(%1)='integer'), sum(typeof(%1)='real'), sum(typeof(%1)='text'), "
                              "max(length(%1)), sum(typeof(%1)='text' AND %1 GLOB "
                              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'), min(%1), max(%1) FROM %2")
                          .arg(c, table));
    st.step();
    FieldDef f;
    f.name = column;
    const qint64 ints = st.int64(0), reals = st.int64(1), texts = st.int64(2), dates = st.int64(4);
    const int maxLen = int(st.int64(3));
    if (texts > 0) {
        if (dates == texts && ints == 0 && reals == 0) {
            f.type = FieldType::Date;
        } else if (maxLen > 255) {
            f.type = FieldType::Memo;
        } else {
            f.type = FieldType::String;
            f.size = std::max(1, maxLen);
        }
    } else if (reals > 0) {
        f.type = FieldType::Float;
    } else if (ints > 0) {
        const qint64 lo = st.int64(5), hi = st.int64(6);
        f.type = (lo >= INT32_MIN && hi <= INT32_MAX) ? FieldType::Integer : FieldType::Float;
    } else {
        f.type = FieldType::String;
        f.size = 1;
    }
    return f;
}

// Result columns that are MAX or MIN of a column ("MAX(p.Part) as LastPart")
// take that column's type: name of the result column -> name of the source column.
QMap<QString, QString> aggregateSources(const QString& sql)
{
    static const QRegularExpression re(
        R"re(\b(?:MAX|MIN)\s*\(\s*(?:"?\w+"?\s*\.\s*)?"?(\w+)"?\s*\)(?:\s+(?:AS\s+)?"?(\w+)"?)?)re",
        QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QString> out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        const QString alias = m.captured(2);
        if (!alias.isEmpty() && alias.compare("FROM", Qt::CaseInsensitive) != 0)
            out.insert(alias.toLower(), m.captured(1));
        out.insert(m.captured(0).section(')', 0, 0).remove(' ').toLower() + ')', m.captured(1));
    }
    return out;
}

// The type of a column of that name in the database's tables, when they agree.
std::optional<FieldDef> sourceColumnType(Database& db, const QString& column)
{
    std::optional<FieldDef> found;
    for (const QString& table : db.tableNames()) {
        QList<FieldDef> fields;
        try {
            fields = db.tableFields(table);
        } catch (const Error&) {
            continue;
        }
        for (const FieldDef& f : fields) {
            if (f.name.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            if (found && (found->type != f.type || found->size != f.size))
                return std::nullopt;
            found = f;
        }
    }
    return found;
}

} // namespace

SqlPlan PlanRunner::translate(const QString& programSql)
{
    return translateSql(programSql, [this](const QString& table, bool memory) -> QList<FieldDef> {
        try {
            if (memory) {
                QList<FieldDef> out;
                sq::Stmt st(db.handle(), "SELECT name, type FROM pragma_table_info(?, 'temp')");
                st.bindAll({table});
                while (st.step())
                    out << sq::fieldFromDeclared(st.raw(0).toString(), st.raw(1).toString());
                return out;
            }
            return db.tableExists(table) ? db.tableFields(table) : QList<FieldDef>{};
        } catch (const Error&) {
            return {}; // the statement itself reports what is wrong with the table
        }
    });
}

int PlanRunner::runStatement(const QString& sql, const ParamLookup& param)
{
    sq::Stmt st(db.handle(), sql);
    bindParams(st.get(), &st, param);
    while (st.step()) {
    }
    return sqlite3_changes(db.handle());
}

int PlanRunner::run(const SqlPlan& plan, const ParamLookup& param)
{
    sqlite3* conn = db.handle();
    switch (plan.kind) {
    case SqlPlan::Kind::Select:
    case SqlPlan::Kind::Other:
        return runStatement(plan.sqlite, param);
    case SqlPlan::Kind::CreateTable: {
        TableDef def = plan.createDef;
        // Tables made by SQL statements are plain; only the program's own
        // definitions carry the session's password.
        def.encrypted = false;
        if (def.name.isEmpty())
            def.name = plan.table;
        db.createTable(def);
        return 0;
    }
    case SqlPlan::Kind::AlterAddColumn: {
        const QString schema = db.ensureAttached(plan.table);
        for (const FieldDef& f : db.tableFields(schema))
            if (f.name.compare(plan.column.name, Qt::CaseInsensitive) == 0)
                return 0;
        for (Database* other : Database::databasesOn(db.directory()))
            if (other->tableInUse(schema))
                throw Error(QString("Table %1 is in use and cannot be altered").arg(schema));
        QString sql = "ALTER TABLE " + sq::qualified(schema, schema) + " ADD COLUMN " + sq::ident(plan.column.name) +
                      ' ' + sq::declaredType(plan.column);
        if (!plan.column.defaultExpr.isEmpty())
            sql += " DEFAULT " + sq::defaultSql(plan.column.defaultExpr);
        sq::exec(conn, sql);
        return 0;
    }
    case SqlPlan::Kind::TextIndex: {
        const QString schema = db.ensureAttached(plan.table);
        QStringList cols;
        for (const QString& f : plan.textIndexFields)
            cols << sq::ident(f) + " COLLATE NOCASE";
        sq::Transaction tx(conn);
        sq::exec(conn, "DROP INDEX IF EXISTS " + sq::qualified(schema, "TextIndex"));
        sq::exec(conn, "CREATE INDEX " + sq::qualified(schema, "TextIndex") + " ON " + sq::ident(schema) + " (" +
                           cols.join(", ") + ")");
        // Marked now: were the mark left for the first attach after an import, that
        // attach would rebuild the index over every row.
        refoldIndexes(conn, schema, "TextIndex");
        tx.commit();
        return 0;
    }
    case SqlPlan::Kind::SelectIntoMemory: {
        materialize(plan, param, plan.table);
        return int(sq::scalar(conn, "SELECT count(*) FROM temp." + sq::ident(plan.table)).toLongLong());
    }
    case SqlPlan::Kind::DropTable:
        if (plan.memoryTable) {
            sq::exec(conn, "DROP TABLE temp." + sq::ident(plan.table));
        } else {
            db.dropTable(plan.table);
        }
        return 0;
    }
    return 0;
}

QList<FieldDef> PlanRunner::describeColumns(const SqlPlan& plan, QList<bool>& known)
{
    sqlite3* conn = db.handle();
    QList<FieldDef> fields;
    known.clear();
    sq::Stmt probe(conn, plan.sqlite);
    if (probe.columnCount() == 0)
        throw Error("The statement returns no rows", 0, plan.sqlite);
    QSet<QString> used;
    const QMap<QString, QString> aggregates = aggregateSources(plan.sqlite);
    for (int i = 0; i < probe.columnCount(); ++i) {
        const QString original = probe.columnName(i);
        QString name = original;
        // Columns of the same name (a join's two key columns) get a suffix.
        for (int k = 1; used.contains(name.toLower()); ++k)
            name = QString("%1_%2").arg(original).arg(k);
        used.insert(name.toLower());
        FieldDef f;
        bool isKnown = false;
        for (const ColumnHint& h : plan.columnHints) {
            if (h.known && h.column.compare(original, Qt::CaseInsensitive) == 0) {
                f.type = h.type;
                f.size = h.size;
                isKnown = true;
                break;
            }
        }
        if (!isKnown) {
            const char* decl = sqlite3_column_decltype(probe.get(), i);
            if (decl && *decl) {
                f = sq::fieldFromDeclared(name, QString::fromUtf8(decl));
                isKnown = true;
            }
        }
        if (!isKnown) {
            const QString key = QString(original).remove(' ').toLower();
            if (auto src = aggregates.find(key); src != aggregates.end()) {
                if (auto type = sourceColumnType(db, src.value())) {
                    f = *type;
                    f.required = false;
                    f.defaultExpr.clear();
                    isKnown = true;
                }
            }
        }
        f.name = name;
        if (f.type == FieldType::AutoInc)
            f.type = FieldType::Integer;
        fields << f;
        known << isKnown;
    }
    return fields;
}

void PlanRunner::fill(const SqlPlan& plan, const ParamLookup& param, const QString& target)
{
    sqlite3* conn = db.handle();
    // A result reads most rows of its tables, often in the order of an index rather
    // than the file's: with the usual small page cache each row would read and
    // decrypt its page again. The table files keep as many pages as an import's
    // while the result is filled.
    const sq::CacheSize cache(conn, ImportCacheKiB);
    // INSERT ... SELECT hands out row ids in the statement's order, which the
    // result set and its saved table keep.
    sq::Stmt fill(conn, "INSERT INTO " + target + ' ' + plan.sqlite);
    bindParams(fill.get(), &fill, param);
    while (fill.step()) {
    }
}

QList<FieldDef> PlanRunner::materialize(const SqlPlan& plan, const ParamLookup& param, const QString& tempName)
{
    sqlite3* conn = db.handle();
    QList<bool> known;
    QList<FieldDef> fields = describeColumns(plan, known);
    const QString target = "temp." + sq::ident(tempName);
    QStringList cols;
    for (int i = 0; i < fields.size(); ++i)
        cols << sq::ident(fields[i].name) + (known[i] ? ' ' + sq::declaredType(fields[i]) : QString());
    sq::exec(conn, "DROP TABLE IF EXISTS " + target);
    sq::exec(conn, "CREATE TEMP TABLE " + sq::ident(tempName) + " (" + cols.join(", ") + ")");
    try {
        fill(plan, param, target);
        for (int i = 0; i < fields.size(); ++i)
            if (!known[i])
                fields[i] = typeFromValues(conn, target, fields[i].name);
    } catch (...) {
        sqlite3_exec(conn, ("DROP TABLE IF EXISTS " + target).toUtf8().constData(), nullptr, nullptr, nullptr);
        throw;
    }
    return fields;
}

std::optional<int> PlanRunner::fillTable(const SqlPlan& plan, const ParamLookup& param, const QString& schema,
                                         const QString& table)
{
    QList<bool> known;
    const QList<FieldDef> fields = describeColumns(plan, known);
    if (known.contains(false))
        return std::nullopt;
    QStringList defs;
    for (const FieldDef& f : fields)
        defs << sq::ident(f.name) + ' ' + sq::declaredType(f);
    const QString target = sq::qualified(schema, table);
    sq::exec(db.handle(), "CREATE TABLE " + target + " (" + defs.join(", ") + ")");
    fill(plan, param, target);
    return int(sqlite3_changes(db.handle()));
}

} // namespace db
