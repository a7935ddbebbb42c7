#pragma once

#include "dbengine/DataSet.h"
#include "dbwidgets/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>
#include <vector>

namespace dbw {

class DataLink;

// The rows of a data set for a DBGrid, read in windows (never the whole table):
// a row is fetched with its window the first time a view asks for it, and every
// cached window is dropped when the data set says its rows changed. The row under
// the cursor shows the data set's edit buffer while it is edited; a row being
// inserted appears as an extra row at its place.
//
// Counting a large filtered table costs more than reading its first page, so a
// reload takes no count: the rows end at a provisional bottom (the window holding
// the cursor) and the exact count is taken once the view has painted, or as soon
// as the view or a caller needs rows past the bottom.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole + 1, GroupEndRole, FieldNameRole };
    static constexpr int WindowSize = 64;

    DBGridModel(DataLink* link, QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& cols);     // empty: one column per field
    const QList<GridColumn>& columns() const { return cols; }
    const GridColumn& column(int c) const { return cols.at(c); }
    int fieldIndex(int column) const { return column >= 0 && column < fieldIdx.size() ? fieldIdx.at(column) : -1; }
    QString fieldName(int column) const;
    db::FieldType fieldType(int column) const;

    void setGroupField(const QString& name) { groupField = name; }
    QString group() const { return groupField; }
    void setReadOnly(bool on) { readOnlyGrid = on; }
    bool isReadOnly() const { return readOnlyGrid; }

    // The stored value of a row's field, without moving the cursor.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    int currentRow() const;                            // the cursor's row, -1 when none
    db::Bookmark bookmark(int row) const;              // the row's identity; none for a row being inserted
    QString indicator(int row) const;                  // record indicator: ">" browse, "I" edit, "*" insert
    bool isGroupEnd(int row) const;                    // last row of a run sharing the group field's value
    qint64 rowsRead() const { return readCount; }      // rows fetched from the data set so far
    bool countSettled() const { return countKnown; }   // rowCount() is the data set's exact count
    void settleCount();                                // counts the rows now if not yet known
    // Reads the rows again when another workstation committed to the table since
    // they were read, so that the rows listed, their count and the cursor's row come
    // from one reading; true when it did. A row being edited keeps its editor: the
    // rows are read again once it is saved or dropped.
    bool catchUp();

    // Style of a cell (Qt::FontRole, ForegroundRole, BackgroundRole) from the grid.
    std::function<QVariant(const QModelIndex&, int role)> styleData;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void cursorRowChanged(int row);

private:
    void reload();
    void readBottom(db::DataSet& ds);
    void queueSettle() const;
    void reachRow(int row) const;
    void resolveColumns();
    void onStateChanged();
    void onRecordChanged();
    void onFieldChanged(int fieldIndex);
    int dataSetRow(int row) const;                     // row of the data set's order, -1 for the inserted row
    const db::RowData* cachedRow(int dsRow) const;
    void noteReadFailure(const QString& message) const;
    void touchRow(int row);

    DataLink* link;
    QList<GridColumn> declared;
    QList<GridColumn> cols;
    QList<int> fieldIdx;
    QString groupField;
    bool readOnlyGrid = false;
    int count = 0;               // rows of the data set, or the provisional bottom while not countKnown
    bool countKnown = true;
    mutable bool settleQueued = false;
    int insertAt = -1;           // model row of a row being inserted
    int lastCurrent = -1;
    db::DataSetState lastState = db::DataSetState::Inactive;
    mutable QHash<int, std::vector<db::RowData>> windows;
    mutable qint64 readCount = 0;
    mutable bool readFailing = false;   // a read failed in this turn of the event loop
    mutable QString reportedFailure;    // the failure last told, until a read succeeds
};

} // namespace dbw
