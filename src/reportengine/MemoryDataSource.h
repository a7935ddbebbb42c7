/*
 * Declares a data source kept entirely in memory, whose open and close only toggle a flag; the
 * value lookups never check that flag.
 */
#pragma once

#include "reportengine/DataSource.h"

#include <QList>
#include <QStringList>

namespace rpt {

// A data source over rows held in memory.
class MemoryDataSource : public DataSource {
public:
    explicit MemoryDataSource(QStringList fieldNames, QList<QVariantList> rows = {});

    // Rows appended later count at once in rowCount.
    void append(QVariantList row);

    // Every call adds to the count, even when already open; close never lowers it.
    void open() override { opened = true; ++opens; }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int rowCount() const override { return int(data.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;

    int openCount() const { return opens; }

private:
    QStringList fields;
    QList<QVariantList> data;
    bool opened = false;
    int opens = 0;
};

} // namespace rpt
