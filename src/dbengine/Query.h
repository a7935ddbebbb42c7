#pragma once

#include "dbengine/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// SQL in the program's dialect, set line by line. A statement that yields rows
// becomes an editable result set once executed (or opened); the result set can
// be saved as a new plain table in any folder.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void clearSql();
    void addSql(const QString& line);
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return lines; }
    QString sqlText() const;                          // lines joined by "\n", as written

    // Parameters ":Name" of the text, bound by name (values never spliced into SQL).
    void setParam(const QString& name, const QVariant& value);

    void prepare();
    void unprepare();
    bool isPrepared() const { return prepared; }
    // Runs the statement; a select opens the result set.
    void execute();
    void open() override;                             // a select only
    void close() override;
    int rowsAffected() const { return affected; }

    // Writes the open result set as table `tableName` ("X" or "X.dat") in `folder`,
    // replacing a table of that name, keeping each column's type and the rows' order.
    void saveAsTable(const QString& folder, const QString& tableName);
    // Runs the statement (a select; the query is not opened) straight into table
    // `tableName` of `folder`, as saveAsTable would write its result set, and
    // returns the rows written.
    int saveResultAs(const QString& folder, const QString& tableName);
    // Saves the SQL text, one line per line, as written.
    void saveSqlText(const QString& fileName) const;

protected:
    QString relationName() const override;
    QStringList orderFields() const override;
    QString lockTableName() const override;
    QList<FieldDef> loadFieldDefs() override;

private:
    struct QImpl;
    std::unique_ptr<QImpl> q;
    QStringList lines;
    bool prepared = false;
    int affected = 0;
};

} // namespace db
