#include "dbwidgets/DBGridModel.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/FieldText.h"
#include "platform/Dialogs.h"

#include <QTimer>
#include <algorithm>

namespace dbw {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

// The cursor's 1-based position, 0 when it cannot be told: a slot must not throw.
int cursorPosition(const db::DataSet& ds)
{
    try {
        return ds.recNo();
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

DBGridModel::DBGridModel(DataLink* l, QObject* parent) : QAbstractTableModel(parent), link(l)
{
    connect(link, &DataLink::layoutChanged, this, &DBGridModel::reload);
    connect(link, &DataLink::rowsChanged, this, &DBGridModel::reload);
    connect(link, &DataLink::stateChanged, this, &DBGridModel::onStateChanged);
    connect(link, &DataLink::recordChanged, this, &DBGridModel::onRecordChanged);
    connect(link, &DataLink::fieldChanged, this, &DBGridModel::onFieldChanged);
    reload();
}

void DBGridModel::setColumns(const QList<GridColumn>& c)
{
    declared = c;
    reload();
}

void DBGridModel::resolveColumns()
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    cols = declared;
    if (cols.isEmpty() && ds) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            GridColumn c;
            c.field = ds->field(i).name();
            cols << c;
        }
    }
    fieldIdx.clear();
    for (GridColumn& c : cols) {
        db::Field* f = ds ? ds->findField(c.field) : nullptr;
        fieldIdx << (f ? f->index() : -1);
        if (f && c.title.isEmpty())
            c.title = f->displayLabel();
        if (f && c.width <= 0)
            c.width = f->displayWidth();
    }
}

void DBGridModel::reload()
{
    beginResetModel();
    windows.clear();
    reportedFailure.clear();
    resolveColumns();
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    count = 0;
    countKnown = true;
    insertAt = -1;
    lastCurrent = -1;
    lastState = ds ? ds->state() : db::DataSetState::Inactive;
    if (ds && lastState == db::DataSetState::Insert) {
        platform::guarded([&] { count = ds->recordCount(); });
        insertAt = count;
        lastCurrent = insertAt;
    } else if (ds) {
        lastCurrent = cursorPosition(*ds) - 1;
        platform::guarded([&] { readBottom(*ds); });
    }
    endResetModel();
    emit cursorRowChanged(lastCurrent);
}

void DBGridModel::readBottom(db::DataSet& ds)
{
    // The window holding the cursor is read now, as the view draws it first; a
    // window that comes back short ends the rows, so the count is exact anyway.
    const int block = std::max(lastCurrent, 0) / WindowSize;
    std::vector<db::RowData> rows = ds.readWindow(block * WindowSize, WindowSize);
    readCount += qint64(rows.size());
    const int read = int(rows.size());
    windows.insert(block, std::move(rows));
    count = block * WindowSize + read;
    countKnown = read < WindowSize;
}

void DBGridModel::settleCount()
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (countKnown || !ds)
        return;
    int exact = count;
    if (!platform::guarded([&] { exact = ds->recordCount(); }))
        return;
    countKnown = true;
    const int bottom = count;
    if (exact > bottom) {
        beginInsertRows({}, bottom, exact - 1);
        count = exact;
        endInsertRows();
    } else if (exact < bottom) {
        // Rows went away since the bottom was read.
        beginRemoveRows({}, exact, bottom - 1);
        count = exact;
        windows.clear();
        endRemoveRows();
    }
    touchRow(std::min(bottom, count) - 1);   // the former last row may no longer end its group
}

bool DBGridModel::catchUp()
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (!ds || ds->isEditing())
        return false;
    try {
        return ds->catchUpWithOtherCommits();   // the data set's rowsChanged reloads this model
    } catch (const std::exception&) {
        // Called before a paint: the rows stay as read, and a read of them that
        // fails as well is reported once the paint is over.
        return false;
    }
}

void DBGridModel::queueSettle() const
{
    if (countKnown || settleQueued)
        return;
    settleQueued = true;
    // Runs once the event loop is back, after the paint that asked for the rows.
    QTimer::singleShot(0, const_cast<DBGridModel*>(this), [this] {
        settleQueued = false;
        const_cast<DBGridModel*>(this)->settleCount();
    });
}

void DBGridModel::reachRow(int row) const
{
    if (row >= count && !countKnown)
        const_cast<DBGridModel*>(this)->settleCount();   // a caller asks past the bottom
}

bool DBGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !countKnown;
}

void DBGridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        settleCount();
}

void DBGridModel::onStateChanged()
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    const db::DataSetState st = ds ? ds->state() : db::DataSetState::Inactive;
    if (st == lastState)
        return;
    const bool wasInsert = lastState == db::DataSetState::Insert;
    if (st == db::DataSetState::Inactive || wasInsert || lastState == db::DataSetState::Inactive) {
        reload();   // the inserted row was posted or dropped, or the data set opened or closed
        return;
    }
    lastState = st;
    if (st == db::DataSetState::Insert) {
        settleCount();   // an appended row goes after the last row, which must be known
        // An inserted row sits before the cursor's row, an appended one after the last row.
        const int pos = ds->isAppending() || lastCurrent < 0 ? count : lastCurrent;
        beginInsertRows({}, pos, pos);
        insertAt = pos;
        endInsertRows();
        const int old = lastCurrent;
        lastCurrent = insertAt;
        touchRow(old + (old >= insertAt ? 1 : 0));
        touchRow(lastCurrent);
        emit cursorRowChanged(lastCurrent);
        return;
    }
    if (st == db::DataSetState::Browse && windows.size()) {
        // A saved change may have moved the row within the order: read every row again.
        windows.clear();
        if (rowCount() && !cols.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, int(cols.size()) - 1));
    }
    touchRow(lastCurrent);
}

void DBGridModel::onRecordChanged()
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (!ds)
        return;
    const int old = lastCurrent;
    if (insertAt >= 0) {
        lastCurrent = insertAt;
    } else {
        lastCurrent = cursorPosition(*ds) - 1;
        if (lastCurrent >= count)
            settleCount();
        // The row may have been re-read: drop its cached window.
        if (lastCurrent >= 0)
            windows.remove(lastCurrent / WindowSize);
    }
    touchRow(old);
    touchRow(lastCurrent);
    emit cursorRowChanged(lastCurrent);
}

void DBGridModel::onFieldChanged(int fi)
{
    Q_UNUSED(fi);
    touchRow(lastCurrent);
}

void DBGridModel::touchRow(int row)
{
    const int n = rowCount();
    if (row < 0 || row >= n || cols.isEmpty())
        return;
    const int from = row > 0 ? row - 1 : row;   // the row above draws its group line from this one
    emit dataChanged(index(from, 0), index(row, int(cols.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

int DBGridModel::dataSetRow(int row) const
{
    if (insertAt < 0 || row < insertAt)
        return row;
    return row == insertAt ? -1 : row - 1;
}

const db::RowData* DBGridModel::cachedRow(int dsRow) const
{
    db::DataSet* ds = link->dataSet();
    if (!ds || dsRow < 0 || dsRow >= count)
        return nullptr;
    const int block = dsRow / WindowSize;
    auto it = windows.find(block);
    if (it == windows.end()) {
        if (windows.size() > 64)
            windows.clear();   // keeps memory flat however far the user scrolls
        if (readFailing)
            return nullptr;   // one failed read per turn of the event loop
        std::vector<db::RowData> rows;
        try {
            rows = ds->readWindow(block * WindowSize, WindowSize);
        } catch (const std::exception& e) {
            // Painting must not throw, nor open a message box: the failure is shown once
            // the event loop is back, and nothing is kept, so the rows are read again.
            noteReadFailure(QString::fromUtf8(e.what()));
            return nullptr;
        }
        reportedFailure.clear();
        readCount += qint64(rows.size());
        it = windows.insert(block, std::move(rows));
    }
    const int offset = dsRow - block * WindowSize;
    return offset < int(it->size()) ? &(*it)[offset] : nullptr;
}

void DBGridModel::noteReadFailure(const QString& message) const
{
    readFailing = true;
    // A failure that stays is told once, not after every paint.
    const bool report = message != reportedFailure;
    reportedFailure = message;
    QTimer::singleShot(0, const_cast<DBGridModel*>(this), [this, message, report] {
        if (report)
            platform::showMessage(message);
        readFailing = false;
        // The rows left empty are asked for again once the failure was told.
        if (report && rowCount() && !cols.isEmpty())
            emit const_cast<DBGridModel*>(this)->dataChanged(index(0, 0), index(rowCount() - 1, int(cols.size()) - 1));
    });
}

QString DBGridModel::fieldName(int column) const
{
    return column >= 0 && column < cols.size() ? cols.at(column).field : QString();
}

db::FieldType DBGridModel::fieldType(int column) const
{
    const int fi = fieldIndex(column);
    db::DataSet* ds = link->dataSet();
    return fi >= 0 && ds ? ds->field(fi).type() : db::FieldType::String;
}

QVariant DBGridModel::value(int row, int column) const
{
    const int fi = fieldIndex(column);
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    reachRow(row);
    if (fi < 0 || !ds || row < 0 || row >= rowCount())
        return {};
    if (row == lastCurrent && ds->isEditing())
        return ds->fieldValue(fi);
    const db::RowData* r = cachedRow(dataSetRow(row));
    return r && fi < r->values.size() ? r->values.at(fi) : QVariant();
}

QVariant DBGridModel::value(int row, const QString& field) const
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    db::Field* f = ds ? ds->findField(field) : nullptr;
    if (!f)
        return {};
    reachRow(row);
    const int c = int(fieldIdx.indexOf(f->index()));
    if (c >= 0)
        return value(row, c);
    if (row == lastCurrent && ds->isEditing())
        return ds->fieldValue(f->index());
    const db::RowData* r = cachedRow(dataSetRow(row));
    return r && f->index() < r->values.size() ? r->values.at(f->index()) : QVariant();
}

int DBGridModel::currentRow() const
{
    return lastCurrent;
}

db::Bookmark DBGridModel::bookmark(int row) const
{
    reachRow(row);
    if (row < 0 || row >= rowCount())
        return db::NoBookmark;
    const db::RowData* r = cachedRow(dataSetRow(row));
    return r ? r->bookmark : db::NoBookmark;
}

QString DBGridModel::indicator(int row) const
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (!ds || row != lastCurrent)
        return {};
    switch (ds->state()) {
    case db::DataSetState::Insert: return QStringLiteral("*");
    case db::DataSetState::Edit: return QStringLiteral("I");
    default: return QStringLiteral(">");
    }
}

bool DBGridModel::isGroupEnd(int row) const
{
    if (groupField.isEmpty() || row < 0 || row >= rowCount())
        return false;
    if (row == rowCount() - 1)
        return true;
    return !sameValue(value(row, groupField), value(row + 1, groupField));
}

int DBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count + (insertAt >= 0 ? 1 : 0);
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cols.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    queueSettle();
    const GridColumn& c = cols.at(index.column());
    const bool check = c.editor == GridColumn::Editor::CheckBox
        || (c.editor == GridColumn::Editor::Auto && fieldType(index.column()) == db::FieldType::Boolean);
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(fieldText(fieldType(index.column()), value(index.row(), index.column()), true));
    case Qt::EditRole:
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!check)
            return {};
        return isChecked(value(index.row(), index.column()), c.checkedValue) ? Qt::Checked : Qt::Unchecked;
    case GroupEndRole:
        return isGroupEnd(index.row());
    case FieldNameRole:
        return c.field;
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        return styleData ? styleData(index, role) : QVariant();
    default:
        return {};
    }
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    const int fi = fieldIndex(index.column());
    if (!index.isValid() || fi < 0 || index.row() != lastCurrent || readOnlyGrid || cols.at(index.column()).readOnly)
        return false;
    if (!link->requestEdit())
        return false;
    db::DataSet* ds = link->dataSet();
    const GridColumn& c = cols.at(index.column());
    return platform::guarded([&] {
        db::Field& f = ds->field(fi);
        if (role == Qt::CheckStateRole) {
            const bool on = v.toInt() == Qt::Checked;
            if (f.type() == db::FieldType::Boolean)
                f.setValue(on);
            else
                f.setAsString(on ? c.checkedValue : c.uncheckedValue);
        } else if (v.typeId() == QMetaType::QString) {
            f.setAsString(v.toString());
        } else {
            f.setValue(v);
        }
    });
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    const GridColumn& c = cols.at(index.column());
    if (ds && !readOnlyGrid && !c.readOnly && ds->canModify() && fieldIndex(index.column()) >= 0
        && fieldType(index.column()) != db::FieldType::AutoInc)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < cols.size() ? QVariant(cols.at(section).title) : QVariant();
    return indicator(section);
}

} // namespace dbw
