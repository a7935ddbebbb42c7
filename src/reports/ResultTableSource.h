#pragma once

#include "reportengine/DataSource.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace db { class DataSet; }

// A report's view of a result table: opening it opens the table (when closed);
// rows are read in windows as the report reaches them, so a listing of any
// length holds a few windows of rows, never the whole table. Only the fields the
// report has asked for are read: a pass that looks at one field of a wide table
// converts that one. Closing it closes the table, as the result tables are
// rewritten by the next command.
class ResultTableSource : public rpt::DataSource {
public:
    explicit ResultTableSource(db::DataSet* table) : table(table) {}

    void open() override;
    void close() override;
    // Open while the table it was opened on still stands: a command closes the
    // table to rewrite it, and the next run reads it anew.
    bool isOpen() const override;
    int rowCount() const override { return opened ? count : 0; }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    // Reads the runs together and keeps them until the next prefetch.
    void prefetch(const std::vector<std::pair<int, int>>& runs) const override;

private:
    static constexpr int WindowRows = 256;
    static constexpr int JumpRows = 16;
    // A run of rows read together, with the fields it holds; the few most
    // recently used are kept, as a report reads on from a row and looks back one
    // row at a group break. Fetched runs are kept besides, until the next prefetch.
    struct Window {
        int start = -1;
        std::vector<QVariantList> rows;   // the values of `fields`, in that order
        std::vector<int> fields;
        quint64 used = 0;
        // Where a row holds the field's value; -1 when the window was read without it.
        int slot(int field) const
        {
            const auto at = std::lower_bound(fields.begin(), fields.end(), field);
            return at != fields.end() && *at == field ? int(at - fields.begin()) : -1;
        }
    };

    // Asks for `field` from now on.
    void want(int field) const;
    void read(Window& w, int start, int size) const;
    void fetchRuns() const;

    db::DataSet* table;
    bool opened = false;
    int count = 0;
    QStringList fields;
    mutable std::vector<int> wanted;   // ascending field indexes asked for since opening
    mutable std::array<Window, 4> windows;
    mutable std::vector<std::pair<int, int>> runs;   // of the last prefetch
    mutable std::vector<Window> fetched;             // its rows, by first row
    mutable quint64 clock = 0;
    mutable int readOn = 0;   // the row after the last window read
};
