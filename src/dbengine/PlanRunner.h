#pragma once

#include "dbengine/FieldDef.h"
#include "dbengine/SqlDialect.h"

#include <QString>
#include <QVariant>
#include <functional>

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

private:
    int runStatement(const QString& sql, const ParamLookup& param);
    Database& db;
};

} // namespace db
