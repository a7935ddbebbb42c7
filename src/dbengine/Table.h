#pragma once

#include "dbengine/DataSet.h"
#include "dbengine/TextFormat.h"

#include <QString>
#include <QStringList>

namespace db {

// A table of a database folder, as a data set.
class Table : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    void setTableName(const QString& name);       // "X" or "X.dat"; refused while open
    QString tableName() const { return name; }

    // Row order: a named index, or a field list "A;B" that an index must serve.
    // Both switch the order of an open table, keeping the current row.
    void setIndexName(const QString& indexName);
    QString indexName() const { return index; }
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const { return indexFields; }

    bool exists() const;                          // open, or its file present
    void emptyTable();                            // deletes every row
    // Copies the table file to `folder` under `newName` ("Y" or "Y.dat"), replacing one of that name.
    void copyTo(const QString& folder, const QString& newName);
    // Checks the file and rebuilds its indexes; refused while the table is open.
    void repair(bool forceIndexRebuild = true);

    // Rows are appended in one transaction. A failed import leaves the table as it was; a line that
    // holds no record of the table (a bad value, text longer than its field, a key another row holds,
    // more or fewer values than fields, a quote never closed, text after a closing quote) raises
    // ImportLineError naming the file, the line and the table (a ConversionError for a value that is
    // no value of its field's type); a line of blanks is skipped. A file without UTF-8 beyond ASCII
    // is read as Windows-1252; one that mixes UTF-8 with bytes that are not is refused. `added`, when
    // given, learns of the rows added once they are committed, even when what follows the commit (the
    // data set's refresh) fails. Export: DataSet::exportText.
    void importText(const QString& fileName, const TextFormat& format, ImportedRows* added = nullptr);
    // Takes the rows an import added out again, in one transaction; rows others added stay.
    void deleteImported(const ImportedRows& rows);

protected:
    QString relationName() const override;
    QStringList orderFields() const override;
    QString lockTableName() const override;
    QList<FieldDef> loadFieldDefs() override;
    bool orderCaseInsensitive() const override;
    bool orderDescending() const override;

private:
    QString name;
    QString index;
    QString indexFields;
};

} // namespace db
