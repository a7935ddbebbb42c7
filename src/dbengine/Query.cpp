#include "dbengine/Query.h"

#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/PlanRunner.h"
#include "dbengine/PrivateFiles.h"
#include "dbengine/SqlDialect.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <atomic>
#include <functional>
#include <sqlite3.h>

namespace db {

namespace {
std::atomic<int> nextResultId{1};
}

struct Query::QImpl {
    SqlPlan plan;
    QMap<QString, QVariant> params;   // lower-case name -> value
    QString tempName = QString("engine_result_%1").arg(nextResultId++);
    QList<FieldDef> fields;
};

Query::Query(QObject* parent) : DataSet(parent), q(std::make_unique<QImpl>())
{
}

Query::~Query()
{
    try {
        close();
    } catch (...) {
    }
}

void Query::clearSql()
{
    close();
    unprepare();
    lines.clear();
}

void Query::addSql(const QString& line)
{
    unprepare();
    lines << line;
}

void Query::setSql(const QStringList& sqlLines)
{
    close();
    unprepare();
    lines = sqlLines;
}

QString Query::sqlText() const
{
    return lines.join("\n");
}

void Query::setParam(const QString& name, const QVariant& value)
{
    QString n = name.startsWith(':') ? name.mid(1) : name;
    q->params.insert(n.toLower(), value);
}

void Query::prepare()
{
    if (!database())
        throw Error("The query has no database");
    SqlPlan plan = PlanRunner(*database()).translate(sqlText());
    if (plan.kind == SqlPlan::Kind::Select)
        sq::Stmt check(database()->handle(), plan.sqlite);   // reports a bad statement now
    q->plan = plan;
    prepared = true;
}

void Query::unprepare()
{
    prepared = false;
    q->plan = SqlPlan();
}

static PlanRunner::ParamLookup paramLookup(Query& query, const QMap<QString, QVariant>& params)
{
    return [&query, &params](const QString& name) -> QVariant {
        auto it = params.find(name.toLower());
        if (it != params.end())
            return it.value();
        // Unset parameters take the value of the master's field of that name.
        if (DataSource* src = query.masterSource()) {
            if (DataSet* m = src->dataSet(); m && m->isActive()) {
                if (Field* f = m->findField(name))
                    return sq::toStored(f->value(), f->type());
            }
        }
        return {};
    };
}

void Query::execute()
{
    close();
    if (!prepared)
        prepare();
    if (q->plan.kind == SqlPlan::Kind::Select) {
        open();
        return;
    }
    PlanRunner runner(*database());
    affected = runner.run(q->plan, paramLookup(*this, q->params));
}

void Query::open()
{
    if (isActive())
        return;
    if (!prepared)
        prepare();
    if (q->plan.kind != SqlPlan::Kind::Select)
        throw Error("The statement returns no rows", 0, sqlText());
    DataSet::open();
}

void Query::close()
{
    const bool wasActive = isActive();
    DataSet::close();
    if (wasActive && database() && database()->isConnected())
        sqlite3_exec(database()->handle(), ("DROP TABLE IF EXISTS temp." + sq::ident(q->tempName)).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
}

QString Query::relationName() const
{
    return "temp." + sq::ident(q->tempName);
}

QStringList Query::orderFields() const
{
    return {};
}

QString Query::lockTableName() const
{
    return {};
}

QList<FieldDef> Query::loadFieldDefs()
{
    PlanRunner runner(*database());
    q->fields = runner.materialize(q->plan, paramLookup(*this, q->params), q->tempName);
    affected = int(sq::scalar(database()->handle(), "SELECT count(*) FROM " + relationName()).toLongLong());
    return q->fields;
}

namespace {

// Writes table `tableName` of `folder` by `fill` (given the connection and the
// schema "engine_save" of the new file, it creates the table and its rows; false
// when it made nothing), beside the old table first, so a failure leaves the old
// one in place; the new file then takes its place. False when `fill` made nothing.
bool writeTableFile(Database& database, const QString& folder, const QString& tableName,
                    const std::function<bool(sqlite3*, const QString& table)>& fill)
{
    const QString base = Database::baseTableName(tableName);
    if (base.isEmpty())
        throw Error("No table name");
    if (!QFileInfo(folder).isDir())
        throw Error(QString("Directory %1 does not exist").arg(folder));
    const QList<Database*> others = Database::databasesOn(folder);
    for (Database* other : others)
        if (other->tableInUse(base))
            throw Error(QString("Table %1 is in use").arg(base));

    const QString temp = folder + '/' + base + ".dat.new";
    const QString target = folder + '/' + base + ".dat";
    QFile::remove(temp);
    sqlite3* conn = database.handle();
    bool made = false;
    try {
        Database::attachFile(conn, temp, "engine_save", {}, true);
        // Nothing waits for the disk: a result table is written again from its
        // query before anything reads it, so a file that a power cut left half
        // written is never read as it lies, and one whose writing fails is removed.
        sq::exec(conn, "PRAGMA engine_save.synchronous = OFF");
        sq::Transaction tx(conn);
        made = fill(conn, base);
        tx.commit();
        sq::exec(conn, "DETACH DATABASE engine_save");
    } catch (const Error& e) {
        sqlite3_exec(conn, "DETACH DATABASE engine_save", nullptr, nullptr, nullptr);
        QFile::remove(temp);
        // The file written is the table's, under a name of its own for the while.
        throw Error(QString(e.message()).replace(sq::tableAndFile("engine_save", temp), sq::tableAndFile(base, target)),
                    e.extendedCode(), e.sql());
    } catch (...) {
        sqlite3_exec(conn, "DETACH DATABASE engine_save", nullptr, nullptr, nullptr);
        QFile::remove(temp);
        throw;
    }
    if (!made) {
        QFile::remove(temp);
        return false;
    }
    for (Database* other : others)
        other->detachTable(base);
    const QString old = Database::findTableFile(folder, base);
    QFile::remove(old);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw Error(QString("Cannot write table %1 in %2").arg(base, folder));
    }
    return true;
}

} // namespace

void Query::saveAsTable(const QString& folder, const QString& tableName)
{
    if (!isActive())
        throw Error("The query has no open result set");
    checkBrowseMode();
    writeTableFile(*database(), folder, tableName, [this](sqlite3* conn, const QString& table) {
        QStringList defs, cols;
        for (const FieldDef& f : q->fields) {
            defs << sq::ident(f.name) + ' ' + sq::declaredType(f);
            cols << sq::ident(f.name);
        }
        const QString target = sq::qualified("engine_save", table);
        sq::exec(conn, "CREATE TABLE " + target + " (" + defs.join(", ") + ")");
        sq::exec(conn, "INSERT INTO " + target + " (" + cols.join(", ") + ") SELECT " + cols.join(", ") + " FROM " +
                           relationName() + " ORDER BY rowid");
        return true;
    });
}

int Query::saveResultAs(const QString& folder, const QString& tableName)
{
    close();
    if (!prepared)
        prepare();
    if (q->plan.kind != SqlPlan::Kind::Select)
        throw Error("The statement returns no rows", 0, sqlText());
    // The rows go to the file once, not first into a result set and then copied.
    int rows = 0;
    const bool written = writeTableFile(*database(), folder, tableName, [&](sqlite3*, const QString& table) {
        const auto filled =
            PlanRunner(*database()).fillTable(q->plan, paramLookup(*this, q->params), "engine_save", table);
        rows = filled.value_or(0);
        return filled.has_value();
    });
    if (written) {
        affected = rows;
        return rows;
    }
    // A column typed by its values is typed once the result set holds them.
    open();
    rows = recordCount();
    saveAsTable(folder, tableName);
    close();
    return rows;
}

void Query::saveSqlText(const QString& fileName) const
{
    // The text names borrowers and titles the user searched for.
    prepareOwnerOnlyFile(fileName);
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Error(QString("Cannot write file %1: %2").arg(fileName, f.errorString()));
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + '\n';
    if (f.write(out) != out.size())
        throw Error(QString("Cannot write file %1").arg(fileName));
}

} // namespace db
