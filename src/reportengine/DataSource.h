#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace rpt {

// What a report reads: rows in stored order with typed values. Random access by
// row index lets several pipelines read one source, each at its own position,
// without sharing a cursor. The program adapts its result tables to this; an
// implementation may read the rows in windows, the engine never copies them.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual int rowCount() const = 0;
    // The index of a field by name (case-insensitive), -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    // A null QVariant (of the field's type where known) stands for SQL null.
    virtual QVariant value(int row, int field) const = 0;
    // A hint: the rows of these runs (first row, row count) are read next, in
    // any order. A source that reads rows from elsewhere may fetch them together.
    virtual void prefetch(const std::vector<std::pair<int, int>>& runs) const { (void)runs; }
};

} // namespace rpt
