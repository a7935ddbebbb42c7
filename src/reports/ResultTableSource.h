#pragma once

#include "reportengine/MemoryDataSource.h"

#include <memory>

namespace db { class DataSet; }

// A report's view of a result table: opening it opens the table (when closed)
// and reads its rows in stored order; closing it closes the table, as the
// result tables are rewritten by the next command.
class ResultTableSource : public rpt::DataSource {
public:
    explicit ResultTableSource(db::DataSet* table) : table(table) {}

    void open() override;
    void close() override;
    // Open while its rows were read from the table as it still stands: a
    // command closes the table to rewrite it, and the next run reads it anew.
    bool isOpen() const override;
    int rowCount() const override { return rows ? rows->rowCount() : 0; }
    int fieldIndex(const QString& name) const override { return rows ? rows->fieldIndex(name) : -1; }
    QVariant value(int row, int field) const override { return rows ? rows->value(row, field) : QVariant(); }

private:
    db::DataSet* table;
    std::unique_ptr<rpt::MemoryDataSource> rows;
};
