#pragma once

#include "dbengine/FieldDef.h"
#include "dbengine/SqlDialect.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {

class Database;

// Runs translated statements on a database's connection: the plain SQL and the
// side actions a plan names (new table files, added columns, text indexes,
// in-memory tables). Parameters ":Name" are bound by name through `param`.
class PlanRunner {
public:
    using ParamLookup = std::function<QVariant(const QString& name)>;

    explicit PlanRunner(Database& database) : db(database) {}

    // Translates a statement of the program's dialect, with the fields of the
    // database's tables it names.
    SqlPlan translate(const QString& programSql);

    // Any plan but a select's result set; returns the rows changed.
    int run(const SqlPlan& plan, const ParamLookup& param);
    // Runs a select into the temp table `tempName`, rows in the statement's
    // order, and returns the columns with their types.
    QList<FieldDef> materialize(const SqlPlan& plan, const ParamLookup& param, const QString& tempName);
    // Runs a select straight into the new table `table` of the attached file
    // `schema` and returns its rows; nullopt, with nothing made, when a column's
    // type is told only by its values (those go through materialize).
    std::optional<int> fillTable(const SqlPlan& plan, const ParamLookup& param, const QString& schema,
                                 const QString& table);

private:
    int runStatement(const QString& sql, const ParamLookup& param);
    // The select's columns, named apart, and whether each one's type is known before it runs.
    QList<FieldDef> describeColumns(const SqlPlan& plan, QList<bool>& known);
    // Fills `target` by the select, the tables it reads keeping their pages meanwhile.
    void fill(const SqlPlan& plan, const ParamLookup& param, const QString& target);
    Database& db;
};

} // namespace db
