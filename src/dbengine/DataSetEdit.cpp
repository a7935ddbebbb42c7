#include "dbengine/DataSetPrivate.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/RecordLocks.h"
#include "dbengine/Transaction.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace db {

namespace {

// The row a post writes to is gone: thrown inside the write's transaction, so
// that it rolls back, and told by post() once the data set let the row go.
struct RowGone {};

} // namespace

bool EditBuffer::modified() const
{
    return std::any_of(changed.begin(), changed.end(), [](bool b) { return b; });
}

// ---------------------------------------------------------------- record locks

QString DataSet::Impl::lockFile() const
{
    return q.db->lockFilePath(q.lockTableName());
}

void DataSet::Impl::takeLock(Bookmark row)
{
    const QString table = q.lockTableName();
    if (table.isEmpty() || !q.db)
        return;
    edit.lockPath = lockFile();
    RecordLocks::acquire(q.db->session(), edit.lockPath, table, row);
    edit.lockHeld = true;
    edit.lockedRow = row;
}

void DataSet::Impl::dropLock()
{
    if (!edit.lockHeld)
        return;
    edit.lockHeld = false;
    RecordLocks::release(q.db->session(), edit.lockPath, edit.lockedRow);
    edit.lockedRow = NoBookmark;
}

// ---------------------------------------------------------------- writes

void DataSet::Impl::writeInsert()
{
    sqlite3* c = conn();
    sq::Transaction tx(c);
    const QString relation = q.relationName();
    const QList<FieldDef>& defs = reader.defs;
    const QStringList& columns = reader.columns;
    QStringList cols, marks;
    QVariantList values;
    for (int i = 0; i < defs.size(); ++i) {
        QVariant v = edit.vals[i];
        if (defs[i].type == FieldType::AutoInc && v.isNull()) {
            // Numbered inside the INSERT itself, so the statement that reads
            // the highest number already holds the table's write lock.
            cols << sq::ident(columns[i]);
            marks << QString("(SELECT ifnull(max(%1), 0) + 1 FROM %2)").arg(sq::ident(columns[i]), relation);
            continue;
        }
        if (v.isNull())
            continue;
        cols << sq::ident(columns[i]);
        marks << "?";
        values << sq::toStored(v, defs[i].type);
    }
    // Link fields outside the declared fields still carry the master's values.
    if (auto linked = linkValues(); linked && !linked->isEmpty()) {
        const QStringList det = detailFieldNames();
        for (int i = 0; i < linked->size() && i < det.size(); ++i) {
            bool present = false;
            for (const QString& col : columns)
                present = present || col.compare(det[i], Qt::CaseInsensitive) == 0;
            if (!present && !(*linked)[i].isNull()) {
                cols << sq::ident(det[i]);
                marks << "?";
                values << (*linked)[i];
            }
        }
    }
    const QString sql = cols.isEmpty() ? "INSERT INTO " + relation + " DEFAULT VALUES"
                                       : "INSERT INTO " + relation + " (" + cols.join(", ") + ") VALUES (" +
                                             marks.join(", ") + ")";
    sq::exec(c, sql, values);
    const Bookmark id = sqlite3_last_insert_rowid(c);
    tx.commit();
    if (auto r = readById(id, false))
        setCurrent(*r);
    q.atBof = q.atEof = false;
}

void DataSet::Impl::writeUpdate()
{
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < reader.defs.size(); ++i) {
        if (!edit.changed[size_t(i)])
            continue;
        sets << sq::ident(reader.columns[i]) + " = ?";
        values << sq::toStored(edit.vals[i], reader.defs[i].type);
    }
    if (!sets.isEmpty()) {
        sqlite3* c = conn();
        const QString relation = q.relationName();
        sq::Transaction tx(c);
        // The write lock first, so that the row cannot change between the check and the write.
        sq::exec(c, "DELETE FROM " + relation + " WHERE 0");
        // Statements take no record locks: the row may have gone since it was
        // read, or a field this post writes may have changed, and writing over
        // that would lose the other change. Changes to other fields are kept.
        const auto now = readById(cur.id, false);
        if (!now)
            throw RowGone{};
        for (int i = 0; i < reader.defs.size(); ++i)
            if (edit.changed[size_t(i)] && now->vals.value(i) != edit.orig.value(i))
                throw Error("Record has been changed by another user");
        values << cur.id;
        sq::exec(c, "UPDATE " + relation + " SET " + sets.join(", ") + " WHERE rowid = ?", values);
        tx.commit();
    }
    if (auto r = readById(cur.id, false))
        setCurrent(*r);
}

// A posted row that the filter, the user filter or the master link no longer
// shows leaves the set: the cursor goes to the row after `place` (where the
// row was listed), or the one before it at the end. True when it left.
bool DataSet::Impl::leaveIfHidden(const Row& place)
{
    leftBy = 0;
    if (!hasRow || readById(cur.id, true))
        return false;
    beforeChangeOfDetails();
    for (const bool forward : {true, false}) {
        const auto rows = fetchBeyond(base(), place, forward, 1);
        if (!rows.empty()) {
            setCurrent(rows.front());
            q.atBof = q.atEof = false;
            leftBy = forward ? 1 : -1;
            return true;
        }
    }
    setEmpty();
    return true;
}

// Starts a new row: before the cursor's row (insert), or after the last row
// with the cursor moved there (append), so that cancelling an append leaves
// the cursor on the last row.
void DataSet::Impl::beginInsert(bool atEnd)
{
    requireActive(q);
    if (q.readOnly)
        throw Error("Cannot modify a read-only data set");
    // An inserted row left unchanged is dropped here; a changed one is posted.
    q.checkBrowseMode();
    call(q.beforeInsert);
    beforeChangeOfDetails();
    if (atEnd)
        loadEnd(true);
    edit.hadRowBeforeInsert = hasRow;
    edit.beforeInsert = cur;
    edit.appending = atEnd;
    if (atEnd)
        q.atBof = !hasRow;
    const int n = int(reader.defs.size());
    edit.vals = QVariantList();
    for (int k = 0; k < n; ++k)
        edit.vals << QVariant();
    // A detail row starts with its master's link values.
    if (auto linked = linkValues(); linked && !linked->isEmpty()) {
        const QStringList det = detailFieldNames();
        for (int k = 0; k < linked->size() && k < det.size(); ++k)
            if (Field* f = q.findField(det[k]))
                edit.vals[f->index()] = sq::fromStored((*linked)[k], f->type());
    }
    edit.orig = edit.vals;
    edit.changed.assign(size_t(n), false);
    ahead.clear();
    setState(DataSetState::Insert);
    call(q.onNewRecord);
    // Values a new-record handler fills in are defaults, not the user's changes.
    edit.changed.assign(size_t(n), false);
    announceMove();
    call(q.afterInsert);
}

// ---------------------------------------------------------------- the edit buffer

QVariant DataSet::fieldValue(int index) const
{
    if (index < 0 || index >= d->reader.defs.size())
        return {};
    if (isEditing())
        return d->edit.vals.value(index);
    return d->hasRow ? d->cur.vals.value(index) : QVariant();
}

void DataSet::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw Error(QString("Data set not in edit or insert mode"));
    if (index < 0 || index >= d->reader.defs.size())
        throw Error(QString("Field index %1 out of range").arg(index));
    d->edit.vals[index] = sq::coerce(value, d->reader.defs[index]);
    d->edit.changed[size_t(index)] = true;
    emit fieldChanged(index);
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (modified())
        post();
    else
        cancel();
}

void DataSet::insert()
{
    d->beginInsert(false);
}

void DataSet::append()
{
    d->beginInsert(true);
}

bool DataSet::isAppending() const
{
    return currentState == DataSetState::Insert && d->edit.appending;
}

void DataSet::edit()
{
    requireActive(*this);
    if (isEditing())
        return;
    if (readOnly)
        throw Error("Cannot modify a read-only data set");
    if (!d->hasRow) {
        insert();
        return;
    }
    d->call(beforeEdit);
    d->takeLock(d->cur.id);
    try {
        auto r = d->readById(d->cur.id, false);
        if (!r)
            throw RowGone{};
        d->cur = *r;
    } catch (const RowGone&) {
        d->loseDeletedRow();
    } catch (...) {
        d->dropLock();
        throw;
    }
    d->edit.orig = d->cur.vals;
    d->edit.vals = d->cur.vals;
    d->edit.changed.assign(size_t(d->reader.defs.size()), false);
    d->setState(DataSetState::Edit);
    emit currentChanged();
    d->call(afterEdit);
}

void DataSet::post()
{
    if (!isEditing())
        return;
    d->call(beforePost);
    const QList<FieldDef>& defs = d->reader.defs;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].required && d->edit.vals[i].isNull())
            throw Error(QString("Field '%1' must have a value").arg(defs[i].name));
    const bool inserting = currentState == DataSetState::Insert;
    const Row asRead = d->cur;
    if (inserting) {
        d->writeInsert();
    } else {
        try {
            d->writeUpdate();
        } catch (const RowGone&) {
            d->loseDeletedRow();
        }
    }
    d->dropLock();
    d->ahead.clear();
    // A new row takes its place by its own values, an edited one leaves from
    // where it was listed.
    const bool left = d->leaveIfHidden(inserting ? d->cur : asRead);
    d->setState(DataSetState::Browse);
    if (inserting || left)
        d->announceRows();
    d->announceMove();
    d->call(afterPost);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    d->call(beforeCancel);
    const bool inserting = currentState == DataSetState::Insert;
    d->dropLock();
    if (inserting) {
        d->hasRow = d->edit.hadRowBeforeInsert;
        d->cur = d->edit.beforeInsert;
        if (!d->hasRow)
            atBof = atEof = true;
    }
    d->edit.vals = d->edit.orig;
    d->edit.changed.assign(size_t(d->reader.defs.size()), false);
    d->setState(DataSetState::Browse);
    d->announceMove();
    d->call(afterCancel);
}

void DataSet::deleteRecord()
{
    requireActive(*this);
    if (currentState == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!d->hasRow)
        throw Error("Cannot perform this operation on an empty data set");
    if (readOnly)
        throw Error("Cannot modify a read-only data set");
    std::optional<Transaction> guard;
    if (!deleteTableList.isEmpty())
        guard.emplace(*db, deleteTableList);
    d->call(beforeDelete);
    d->beforeChangeOfDetails();
    const bool hadLock = d->edit.lockHeld;
    if (!hadLock)
        d->takeLock(d->cur.id);
    try {
        sqlite3* c = d->conn();
        sq::Transaction tx(c);
        sq::exec(c, "DELETE FROM " + relationName() + " WHERE rowid = ?", {d->cur.id});
        tx.commit();
    } catch (...) {
        if (!hadLock)
            d->dropLock();
        throw;
    }
    d->dropLock();
    if (guard)
        guard->commit();
    if (currentState == DataSetState::Edit)
        d->setState(DataSetState::Browse);
    d->reposition();
    d->announceRows();
    d->announceMove();
    d->call(afterDelete);
}

// Another connection deleted the row being edited (or about to be): there is no
// row left to write to, so the edit goes, and the cursor takes the row now in the
// deleted one's place, lest a list keep showing a row that no longer exists.
void DataSet::Impl::loseDeletedRow()
{
    dropLock();
    edit.vals = edit.orig;
    edit.changed.assign(size_t(reader.defs.size()), false);
    setState(DataSetState::Browse);
    try {
        beforeChangeOfDetails();
    } catch (...) {
        // The row's own loss is what the user is told; the details follow it regardless.
    }
    reposition();
    announceRows();
    announceMove();
    throw Error("Record has been deleted by another user");
}

bool DataSet::modified() const
{
    return isEditing() && d->edit.modified();
}

} // namespace db
