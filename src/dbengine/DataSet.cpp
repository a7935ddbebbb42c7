#include "dbengine/DataSet.h"

#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/RecordLocks.h"
#include "dbengine/SqlDialect.h"
#include "dbengine/Sqlite.h"
#include "dbengine/TextFile.h"

#include <QPointer>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace db {

namespace {

// Rows fetched ahead when moving forward, so walking a table row by row costs
// one statement per block, not per row.
constexpr int ReadAhead = 32;

struct Row {
    Bookmark id = NoBookmark;
    QVariantList key;     // order values as stored, for keyed moves
    QVariantList vals;    // field values, typed
};

// A WHERE clause and its bound values, built together so values never reach
// the SQL text.
struct Clause {
    QStringList parts;
    QVariantList params;
    void add(const QString& sql, const QVariantList& values = {})
    {
        parts << sql;
        params << values;
    }
    QString where() const { return parts.isEmpty() ? QString() : " WHERE " + parts.join(" AND "); }
};

} // namespace

struct DataSet::Impl {
    QList<FieldDef> defs;
    QStringList columns;                        // column names in the relation, per field
    std::vector<std::unique_ptr<Field>> fields;
    QStringList order;
    bool orderNoCase = false;
    bool orderDesc = false;

    bool hasRow = false;
    Row cur;
    std::vector<Row> ahead;                     // rows following `cur`, in order
    Row beforeInsert;                           // the row to return to when an insert is cancelled
    bool hadRowBeforeInsert = false;
    bool appending = false;                     // the pending new row sits after the last row

    QVariantList orig, vals;
    std::vector<bool> changed;
    bool lockHeld = false;
    Bookmark lockedRow = NoBookmark;
    QString lockPath;

    QPointer<DataSet> masterSet;                // the master's data set this detail is registered with
    QVariantList linkValues;                    // master values the detail rows were read for
    bool linkValid = false;
    QMetaObject::Connection sourceConnection;
    QMetaObject::Connection sourceGone;
    QList<QPointer<DataSet>> details;
};

DataSet::DataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
}

DataSet::~DataSet()
{
    if (d->masterSet)
        d->masterSet->d->details.removeAll(this);
    if (db)
        db->unregisterDataSet(this);
    if (d->lockHeld && db)
        RecordLocks::release(db->session(), d->lockPath, d->lockedRow);
}

void DataSet::setDatabase(Database* database)
{
    if (database == db)
        return;
    if (isActive() && database)
        throw Error("Cannot change the database of an open data set");
    if (db)
        db->unregisterDataSet(this);
    db = database;
    if (db)
        db->registerDataSet(this);
}

// ---------------------------------------------------------------- SQL pieces

namespace {

QString keyExpr(const QString& column, bool noCase)
{
    return sq::ident(column) + (noCase ? " COLLATE NOCASE" : "");
}

} // namespace

// ---------------------------------------------------------------- fields

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}

Field& DataSet::field(int index)
{
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(QString("Field index %1 out of range").arg(index));
    return *d->fields[size_t(index)];
}

Field* DataSet::findField(const QString& name)
{
    for (auto& f : d->fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QString("Field '%1' not found").arg(name));
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const FieldDef& f : d->defs)
        out << f.name;
    return out;
}

QList<FieldDef> DataSet::fieldDefs() const
{
    return d->defs;
}

QVariant DataSet::fieldValue(int index) const
{
    if (index < 0 || index >= d->defs.size())
        return {};
    if (isEditing())
        return d->vals.value(index);
    return d->hasRow ? d->cur.vals.value(index) : QVariant();
}

void DataSet::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw Error(QString("Data set not in edit or insert mode"));
    if (index < 0 || index >= d->defs.size())
        throw Error(QString("Field index %1 out of range").arg(index));
    d->vals[index] = sq::coerce(value, d->defs[index]);
    d->changed[size_t(index)] = true;
    emit fieldChanged(index);
}

// ---------------------------------------------------------------- reading

namespace {

struct ReaderState {
    const QStringList& order;
    bool orderNoCase;
    bool orderDesc;
    const QList<FieldDef>& defs;
    const QStringList& columns;
};

struct Reader {
    ReaderState d;
    QString relation;

    QString selectList() const
    {
        QStringList cols{"rowid"};
        for (const QString& k : d.order)
            cols << sq::ident(k);
        for (const QString& c : d.columns)
            cols << sq::ident(c);
        return cols.join(", ");
    }

    QString orderBy(bool reverse) const
    {
        const bool desc = d.orderDesc != reverse;
        QStringList parts;
        for (const QString& k : d.order)
            parts << keyExpr(k, d.orderNoCase) + (desc ? " DESC" : "");
        parts << QString("rowid") + (desc ? " DESC" : "");
        return " ORDER BY " + parts.join(", ");
    }

    // Rows strictly after (forward) or before the given position in the order.
    // NULL sorts first; a row-value comparison serves the common case through
    // the index, an expanded comparison the keys holding NULL.
    void addBeyond(Clause& c, const Row& from, bool forward) const
    {
        const bool greater = forward != d.orderDesc;
        bool anyNull = false;
        for (const QVariant& v : from.key)
            anyNull = anyNull || !v.isValid() || v.isNull();
        const int n = int(d.order.size());
        if (!anyNull) {
            QStringList lhs, marks;
            QVariantList values = from.key;
            for (const QString& k : d.order) {
                lhs << keyExpr(k, d.orderNoCase);
                marks << "?";
            }
            lhs << "rowid";
            marks << "?";
            values << from.id;
            c.add(n == 0 ? QString("rowid %1 ?").arg(greater ? '>' : '<')
                         : QString("(%1) %2 (%3)").arg(lhs.join(", ")).arg(greater ? '>' : '<').arg(marks.join(", ")),
                  n == 0 ? QVariantList{from.id} : values);
            return;
        }
        QStringList terms;
        QVariantList values;
        for (int i = 0; i <= n; ++i) {
            QStringList term;
            QVariantList tv;
            for (int j = 0; j < i; ++j) {
                const QVariant& v = from.key[j];
                if (v.isNull()) {
                    term << sq::ident(d.order[j]) + " IS NULL";
                } else {
                    term << keyExpr(d.order[j], d.orderNoCase) + " = ?";
                    tv << v;
                }
            }
            if (i == n) {
                term << QString("rowid %1 ?").arg(greater ? '>' : '<');
                tv << from.id;
            } else {
                const QVariant& v = from.key[i];
                const QString k = keyExpr(d.order[i], d.orderNoCase);
                if (greater) {
                    if (v.isNull()) {
                        term << sq::ident(d.order[i]) + " IS NOT NULL";
                    } else {
                        term << k + " > ?";
                        tv << v;
                    }
                } else {
                    if (v.isNull()) {
                        term << "0";
                    } else {
                        term << "(" + k + " < ? OR " + sq::ident(d.order[i]) + " IS NULL)";
                        tv << v;
                    }
                }
            }
            terms << "(" + term.join(" AND ") + ")";
            values << tv;
        }
        c.add("(" + terms.join(" OR ") + ")", values);
    }

    Row rowFrom(const sq::Stmt& st) const
    {
        Row r;
        r.id = st.int64(0);
        int col = 1;
        for (int i = 0; i < d.order.size(); ++i)
            r.key << st.raw(col++);
        for (int i = 0; i < d.defs.size(); ++i)
            r.vals << st.value(col++, d.defs[i].type);
        return r;
    }

    std::vector<Row> fetch(sqlite3* conn, const Clause& c, bool reverse, int limit, int offset = 0) const
    {
        QString sql = "SELECT " + selectList() + " FROM " + relation + c.where() + orderBy(reverse) +
                      QString(" LIMIT %1").arg(limit);
        if (offset > 0)
            sql += QString(" OFFSET %1").arg(offset);
        sq::Stmt st(conn, sql);
        st.bindAll(c.params);
        std::vector<Row> out;
        while (st.step())
            out.push_back(rowFrom(st));
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------- implementation helpers

static void requireActive(const DataSet& ds)
{
    if (!ds.isActive())
        throw Error("Cannot perform this operation on a closed data set");
}


struct DataSetPrivateAccess {
    static sqlite3* conn(DataSet& ds)
    {
        if (!ds.db)
            throw Error("The data set has no database");
        return ds.db->handle();
    }

    // The fields of a closed data set: the declared ones, or none.
    static void showDeclaredFields(DataSet& ds)
    {
        ds.d->defs = ds.declared;
        ds.d->columns.clear();
        ds.d->fields.clear();
        for (int i = 0; i < ds.declared.size(); ++i) {
            ds.d->columns << ds.declared[i].name;
            ds.d->fields.push_back(std::make_unique<Field>(ds, i, ds.declared[i]));
        }
    }

    static Reader reader(DataSet& ds)
    {
        DataSet::Impl& i = *ds.d;
        return Reader{ReaderState{i.order, i.orderNoCase, i.orderDesc, i.defs, i.columns}, ds.relationName()};
    }

    static QVariant masterValue(DataSet& master, const QString& field)
    {
        Field* f = master.findField(field);
        if (!f)
            throw Error(QString("Field '%1' not found").arg(field));
        return sq::toStored(f->value(), f->type());
    }

    static QStringList splitFields(const QString& s)
    {
        QStringList out;
        for (const QString& p : s.split(';', Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty())
                out << p.trimmed();
        return out;
    }

    static QString columnOf(DataSet& ds, const QString& field)
    {
        for (int i = 0; i < ds.d->defs.size(); ++i)
            if (ds.d->defs[i].name.compare(field, Qt::CaseInsensitive) == 0)
                return ds.d->columns[i];
        throw Error(QString("Field '%1' not found").arg(field));
    }

    static FieldType typeOf(DataSet& ds, const QString& field)
    {
        for (const FieldDef& f : ds.d->defs)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return f.type;
        return FieldType::String;
    }

    // The master's current link values (none when the master shows no row).
    static std::optional<QVariantList> linkValues(DataSet& ds)
    {
        DataSet* m = ds.master ? ds.master->dataSet() : nullptr;
        const QStringList masterFields = splitFields(ds.masterFieldList);
        if (!m || masterFields.isEmpty())
            return QVariantList{};
        if (!m->isActive() || (m->isEmpty() && m->state() != DataSetState::Insert))
            return std::nullopt;
        QVariantList out;
        for (const QString& f : masterFields)
            out << masterValue(*m, f);
        return out;
    }

    static QStringList detailFieldNames(DataSet& ds)
    {
        QStringList det = splitFields(ds.detailFieldList);
        return det.isEmpty() ? splitFields(ds.masterFieldList) : det;
    }

    static Clause base(DataSet& ds)
    {
        Clause c;
        if (ds.filterOn && !ds.filterText.trimmed().isEmpty())
            c.add("(" + translateCondition(ds.filterText, ds.d->defs) + ")");
        for (const UserFilterCondition& u : ds.userConditions)
            addUserCondition(ds, c, u);
        const auto link = linkValues(ds);
        if (!link) {
            c.add("0");
        } else {
            const QStringList det = detailFieldNames(ds);
            for (int i = 0; i < link->size() && i < det.size(); ++i) {
                const QString col = sq::ident(columnOfAny(ds, det[i]));
                if ((*link)[i].isNull())
                    c.add(col + " IS NULL");
                else
                    c.add(col + " = ?", {(*link)[i]});
            }
        }
        return c;
    }

    // A link field need not be among the declared fields.
    static QString columnOfAny(DataSet& ds, const QString& field)
    {
        for (int i = 0; i < ds.d->defs.size(); ++i)
            if (ds.d->defs[i].name.compare(field, Qt::CaseInsensitive) == 0)
                return ds.d->columns[i];
        return field;
    }

    static void addUserCondition(DataSet& ds, Clause& c, const UserFilterCondition& u)
    {
        using M = UserFilterCondition::Match;
        const QString col = sq::ident(columnOf(ds, u.field));
        const FieldType type = typeOf(ds, u.field);
        FieldDef def;
        def.type = type;
        const QVariant v = sq::toStored(u.value, type);
        const bool ci = u.caseInsensitive;
        const QString lhs = ci ? "casefold(" + col + ")" : col;
        const QString rhs = ci ? "casefold(?)" : "?";
        switch (u.match) {
        case M::IsNull:
            c.add("(" + col + " IS NULL OR " + col + " = '')");
            return;
        case M::IsNotNull:
            c.add("(" + col + " IS NOT NULL AND " + col + " <> '')");
            return;
        default:
            break;
        }
        if (v.isNull()) {
            c.add(u.match == M::NotEquals ? col + " IS NOT NULL" : col + " IS NULL");
            return;
        }
        switch (u.match) {
        case M::Equals: c.add(lhs + " = " + rhs, {v}); break;
        case M::NotEquals: c.add("(" + lhs + " <> " + rhs + " OR " + col + " IS NULL)", {v}); break;
        case M::StartsWith: c.add("substr(" + lhs + ", 1, length(?)) = " + rhs, {v, v}); break;
        case M::EndsWith: c.add("substr(" + lhs + ", -length(?)) = " + rhs, {v, v}); break;
        case M::Contains: c.add("instr(" + lhs + ", " + rhs + ") > 0", {v}); break;
        case M::Less: c.add(lhs + " < " + rhs, {v}); break;
        case M::LessOrEqual: c.add(lhs + " <= " + rhs, {v}); break;
        case M::Greater: c.add(lhs + " > " + rhs, {v}); break;
        case M::GreaterOrEqual: c.add(lhs + " >= " + rhs, {v}); break;
        default: break;
        }
    }

    static QString lockFile(DataSet& ds)
    {
        QString p = ds.db->tablePath(ds.lockTableName());
        return p.chopped(4) + ".lck";
    }

    static void takeLock(DataSet& ds, Bookmark row)
    {
        const QString table = ds.lockTableName();
        if (table.isEmpty() || !ds.db)
            return;
        ds.d->lockPath = lockFile(ds);
        RecordLocks::acquire(ds.db->session(), ds.d->lockPath, table, row);
        ds.d->lockHeld = true;
        ds.d->lockedRow = row;
    }

    static void dropLock(DataSet& ds)
    {
        if (!ds.d->lockHeld)
            return;
        ds.d->lockHeld = false;
        RecordLocks::release(ds.db->session(), ds.d->lockPath, ds.d->lockedRow);
        ds.d->lockedRow = NoBookmark;
    }

    // Sets the current row and announces the move.
    static void setCurrent(DataSet& ds, const Row& r)
    {
        ds.d->cur = r;
        ds.d->hasRow = true;
    }

    static void setEmpty(DataSet& ds)
    {
        ds.d->hasRow = false;
        ds.d->cur = Row();
        ds.d->ahead.clear();
        ds.atBof = ds.atEof = true;
    }

    static std::optional<Row> readById(DataSet& ds, Bookmark id, bool filtered)
    {
        Clause c = filtered ? base(ds) : Clause();
        c.add("rowid = ?", {id});
        auto rows = reader(ds).fetch(conn(ds), c, false, 1);
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }

    // The master values the rows now read belong to, so that a master's move
    // re-reads the detail only when they change.
    static void rememberLink(DataSet& ds)
    {
        const auto link = linkValues(ds);
        ds.d->linkValues = link.value_or(QVariantList{});
        ds.d->linkValid = link.has_value();
    }

    // Reads the first row of the current order (or the last) without events.
    static void loadEnd(DataSet& ds, bool last)
    {
        rememberLink(ds);
        ds.d->ahead.clear();
        Clause c = base(ds);
        auto rows = reader(ds).fetch(conn(ds), c, last, last ? 1 : ReadAhead);
        if (rows.empty()) {
            setEmpty(ds);
            return;
        }
        setCurrent(ds, rows.front());
        if (!last)
            ds.d->ahead.assign(rows.begin() + 1, rows.end());
        ds.atBof = !last;
        ds.atEof = last;
    }

    // One step without events; false at the end.
    static bool step(DataSet& ds, bool forward)
    {
        if (!ds.d->hasRow)
            return false;
        if (forward && !ds.d->ahead.empty()) {
            setCurrent(ds, ds.d->ahead.front());
            ds.d->ahead.erase(ds.d->ahead.begin());
            return true;
        }
        Clause c = base(ds);
        reader(ds).addBeyond(c, ds.d->cur, forward);
        auto rows = reader(ds).fetch(conn(ds), c, !forward, forward ? ReadAhead : 1);
        if (rows.empty())
            return false;
        const Row previous = ds.d->cur;
        setCurrent(ds, rows.front());
        if (forward) {
            ds.d->ahead.assign(rows.begin() + 1, rows.end());
        } else {
            ds.d->ahead.insert(ds.d->ahead.begin(), previous);
            if (ds.d->ahead.size() > size_t(ReadAhead))
                ds.d->ahead.resize(size_t(ReadAhead));
        }
        return true;
    }

    // Re-reads the current row, or the nearest following one when it vanished.
    static void reposition(DataSet& ds)
    {
        rememberLink(ds);
        ds.d->ahead.clear();
        if (!ds.d->hasRow) {
            loadEnd(ds, false);
            return;
        }
        if (auto r = readById(ds, ds.d->cur.id, true)) {
            setCurrent(ds, *r);
            ds.atBof = ds.atEof = false;
            return;
        }
        Clause c = base(ds);
        reader(ds).addBeyond(c, ds.d->cur, true);
        auto rows = reader(ds).fetch(conn(ds), c, false, 1);
        if (!rows.empty()) {
            setCurrent(ds, rows.front());
            ds.atBof = ds.atEof = false;
            return;
        }
        // The last row went: the one before it (none when the set is now empty).
        loadEnd(ds, true);
        if (ds.d->hasRow)
            ds.atEof = false;
    }

    static void beforeChangeOfDetails(DataSet& ds)
    {
        for (const QPointer<DataSet>& det : ds.d->details)
            if (det && det->isActive())
                det->checkBrowseMode();
    }

    static void afterChangeOfDetails(DataSet& ds)
    {
        const auto details = ds.d->details;
        for (const QPointer<DataSet>& det : details)
            if (det && det->isActive())
                masterMoved(*det);
    }

    static void masterMoved(DataSet& det)
    {
        auto link = linkValues(det);
        if (link.has_value() == det.d->linkValid && link.value_or(QVariantList{}) == det.d->linkValues)
            return;
        loadEnd(det, false);
        emit det.rowsChanged();
        announceMove(det);
    }

    // Details follow first, so a receiver of the move sees them on the new row.
    static void announceMove(DataSet& ds)
    {
        afterChangeOfDetails(ds);
        emit ds.currentChanged();
    }

    static void call(const DataSet::Event& e, DataSet& ds)
    {
        if (e)
            e(ds);
    }

    static void registerWithMaster(DataSet& ds)
    {
        DataSet* m = ds.master ? ds.master->dataSet() : nullptr;
        if (ds.d->masterSet == m)
            return;
        if (ds.d->masterSet)
            ds.d->masterSet->d->details.removeAll(&ds);
        ds.d->masterSet = m;
        if (m && !m->d->details.contains(&ds))
            m->d->details << &ds;
    }

    static void setState(DataSet& ds, DataSetState s)
    {
        if (ds.currentState == s)
            return;
        ds.currentState = s;
        emit ds.stateChanged(s);
    }

    static void writeInsert(DataSet& ds)
    {
        sqlite3* c = conn(ds);
        sq::Transaction tx(c);
        QStringList cols, marks;
        QVariantList values;
        for (int i = 0; i < ds.d->defs.size(); ++i) {
            QVariant v = ds.d->vals[i];
            if (ds.d->defs[i].type == FieldType::AutoInc && v.isNull()) {
                // Numbered inside the INSERT itself, so the statement that reads
                // the highest number already holds the table's write lock.
                cols << sq::ident(ds.d->columns[i]);
                marks << QString("(SELECT ifnull(max(%1), 0) + 1 FROM %2)")
                             .arg(sq::ident(ds.d->columns[i]), ds.relationName());
                continue;
            }
            if (v.isNull())
                continue;
            cols << sq::ident(ds.d->columns[i]);
            marks << "?";
            values << sq::toStored(v, ds.d->defs[i].type);
        }
        // Link fields outside the declared fields still carry the master's values.
        if (auto link = linkValues(ds); link && !link->isEmpty()) {
            const QStringList det = detailFieldNames(ds);
            for (int i = 0; i < link->size() && i < det.size(); ++i) {
                bool present = false;
                for (const QString& col : ds.d->columns)
                    present = present || col.compare(det[i], Qt::CaseInsensitive) == 0;
                if (!present && !(*link)[i].isNull()) {
                    cols << sq::ident(det[i]);
                    marks << "?";
                    values << (*link)[i];
                }
            }
        }
        const QString sql = cols.isEmpty() ? "INSERT INTO " + ds.relationName() + " DEFAULT VALUES"
                                           : "INSERT INTO " + ds.relationName() + " (" + cols.join(", ") +
                                                 ") VALUES (" + marks.join(", ") + ")";
        sq::exec(c, sql, values);
        const Bookmark id = sqlite3_last_insert_rowid(c);
        tx.commit();
        if (auto r = readById(ds, id, false))
            setCurrent(ds, *r);
        ds.atBof = ds.atEof = false;
    }

    static void writeUpdate(DataSet& ds)
    {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < ds.d->defs.size(); ++i) {
            if (!ds.d->changed[size_t(i)])
                continue;
            sets << sq::ident(ds.d->columns[i]) + " = ?";
            values << sq::toStored(ds.d->vals[i], ds.d->defs[i].type);
        }
        if (!sets.isEmpty()) {
            sqlite3* c = conn(ds);
            sq::Transaction tx(c);
            values << ds.d->cur.id;
            sq::exec(c, "UPDATE " + ds.relationName() + " SET " + sets.join(", ") + " WHERE rowid = ?", values);
            // A statement that bypasses record locks may have removed the row.
            if (sqlite3_changes(c) == 0)
                throw Error("Record has been deleted by another user");
            tx.commit();
        }
        if (auto r = readById(ds, ds.d->cur.id, false))
            setCurrent(ds, *r);
    }


    // Starts a new row: before the cursor's row (insert), or after the last row
    // with the cursor moved there (append), so that cancelling an append leaves
    // the cursor on the last row.
    static void beginInsert(DataSet& ds, bool atEnd)
    {
        requireActive(ds);
        if (ds.readOnly)
            throw Error("Cannot modify a read-only data set");
        // An inserted row left unchanged is dropped here; a changed one is posted.
        ds.checkBrowseMode();
        call(ds.beforeInsert, ds);
        beforeChangeOfDetails(ds);
        DataSet::Impl& i = *ds.d;
        if (atEnd)
            loadEnd(ds, true);
        i.hadRowBeforeInsert = i.hasRow;
        i.beforeInsert = i.cur;
        i.appending = atEnd;
        if (atEnd)
            ds.atBof = !i.hasRow;
        const int n = int(i.defs.size());
        i.vals = QVariantList();
        for (int k = 0; k < n; ++k)
            i.vals << QVariant();
        // A detail row starts with its master's link values.
        if (auto link = linkValues(ds); link && !link->isEmpty()) {
            const QStringList det = detailFieldNames(ds);
            for (int k = 0; k < link->size() && k < det.size(); ++k)
                if (Field* f = ds.findField(det[k]))
                    i.vals[f->index()] = sq::fromStored((*link)[k], f->type());
        }
        i.orig = i.vals;
        i.changed.assign(size_t(n), false);
        i.ahead.clear();
        setState(ds, DataSetState::Insert);
        call(ds.onNewRecord, ds);
        // Values a new-record handler fills in are defaults, not the user's changes.
        i.changed.assign(size_t(n), false);
        announceMove(ds);
        call(ds.afterInsert, ds);
    }

    static void goToEnd(DataSet& ds, bool last)
    {
        ds.checkBrowseMode();
        call(ds.beforeScroll, ds);
        beforeChangeOfDetails(ds);
        loadEnd(ds, last);
        announceMove(ds);
        call(ds.afterScroll, ds);
    }

    // Moves to a row found by a search, with the scroll events.
    static void jumpTo(DataSet& ds, const Row& r)
    {
        call(ds.beforeScroll, ds);
        beforeChangeOfDetails(ds);
        ds.d->ahead.clear();
        setCurrent(ds, r);
        ds.atBof = ds.atEof = false;
        announceMove(ds);
        call(ds.afterScroll, ds);
    }

    // The first row of the current order matching `c`; false when none.
    static bool findAndJump(DataSet& ds, const Clause& c)
    {
        auto rows = reader(ds).fetch(conn(ds), c, false, 1);
        if (rows.empty())
            return false;
        jumpTo(ds, rows.front());
        return true;
    }

    static void addMatches(DataSet& ds, Clause& c, const QStringList& fields, const QVariantList& values,
                           LocateOptions options)
    {
        const QString collate = (options & LocateCaseInsensitive) ? " COLLATE NOCASE" : "";
        for (int i = 0; i < fields.size(); ++i) {
            const QString col = sq::ident(columnOf(ds, fields[i]));
            const QVariant v = sq::toStored(values.value(i), typeOf(ds, fields[i]));
            if (v.isNull())
                c.add(col + " IS NULL");
            else if (options & LocatePartialKey)
                c.add(QString("substr(%1, 1, length(?)) = ?%2").arg(col, collate), {v, v});
            else
                c.add(col + " = ?" + collate, {v});
        }
    }

    // Changes what the data set shows (filter, link), first saving a pending
    // edit; the setting reverts when the new rows cannot be read.
    template <typename T>
    static void changeView(DataSet& ds, T& setting, const T& value, bool showsNow)
    {
        if (ds.isActive() && showsNow)
            ds.checkBrowseMode();
        const T previous = setting;
        setting = value;
        if (!ds.isActive() || !showsNow)
            return;
        try {
            beforeChangeOfDetails(ds);
            loadEnd(ds, false);
        } catch (...) {
            setting = previous;
            throw;
        }
        emit ds.rowsChanged();
        announceMove(ds);
    }
};

// ---------------------------------------------------------------- lifetime

void DataSet::setFieldDefs(const QList<FieldDef>& declaredFields)
{
    if (isActive())
        throw Error("Cannot declare fields of an open data set");
    declared = declaredFields;
    DataSetPrivateAccess::showDeclaredFields(*this);
    emit layoutChanged();
}

void DataSet::open()
{
    if (isActive())
        return;
    if (!db)
        throw Error("The data set has no database");
    DataSetPrivateAccess::call(beforeOpen, *this);
    db->registerDataSet(this);
    QList<FieldDef> all = loadFieldDefs();
    QList<FieldDef> defs;
    QStringList columns;
    if (declared.isEmpty()) {
        defs = all;
        for (const FieldDef& f : all)
            columns << f.name;
    } else {
        for (const FieldDef& want : declared) {
            auto it = std::find_if(all.begin(), all.end(), [&](const FieldDef& f) {
                return f.name.compare(want.name, Qt::CaseInsensitive) == 0;
            });
            if (it == all.end())
                throw Error(QString("Field '%1' not found").arg(want.name));
            defs << want;
            columns << it->name;
        }
    }
    d->order = orderFields();
    for (QString& k : d->order) {
        auto it = std::find_if(all.begin(), all.end(), [&](const FieldDef& f) {
            return f.name.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end())
            throw Error(QString("Field '%1' not found").arg(k));
        k = it->name;
    }
    d->orderNoCase = orderCaseInsensitive();
    d->orderDesc = orderDescending();
    d->defs = defs;
    d->columns = columns;
    d->fields.clear();
    for (int i = 0; i < defs.size(); ++i)
        d->fields.push_back(std::make_unique<Field>(*this, i, defs[i]));
    DataSetPrivateAccess::registerWithMaster(*this);
    currentState = DataSetState::Browse;
    try {
        DataSetPrivateAccess::loadEnd(*this, false);
    } catch (...) {
        currentState = DataSetState::Inactive;
        throw;
    }
    emit layoutChanged();
    emit activeChanged(true);
    emit stateChanged(currentState);
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterOpen, *this);
}

void DataSet::close()
{
    if (!isActive())
        return;
    DataSetPrivateAccess::call(beforeClose, *this);
    DataSetPrivateAccess::beforeChangeOfDetails(*this);
    // Closing drops this data set's own pending edit.
    try {
        DataSetPrivateAccess::dropLock(*this);
    } catch (...) {
    }
    DataSetPrivateAccess::setEmpty(*this);
    d->vals.clear();
    d->orig.clear();
    d->changed.clear();
    currentState = DataSetState::Inactive;
    DataSetPrivateAccess::showDeclaredFields(*this);
    emit stateChanged(currentState);
    emit activeChanged(false);
    emit layoutChanged();
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterClose, *this);
}

// ---------------------------------------------------------------- navigation

static void goToEnd(DataSet& ds, bool last)
{
    requireActive(ds);
    DataSetPrivateAccess::goToEnd(ds, last);
}

void DataSet::first()
{
    goToEnd(*this, false);
}

void DataSet::last()
{
    goToEnd(*this, true);
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

int DataSet::moveBy(int distance)
{
    requireActive(*this);
    checkBrowseMode();
    if (distance == 0)
        return 0;
    DataSetPrivateAccess::call(beforeScroll, *this);
    DataSetPrivateAccess::beforeChangeOfDetails(*this);
    const bool forward = distance > 0;
    int moved = 0;
    while (moved < std::abs(distance) && DataSetPrivateAccess::step(*this, forward))
        ++moved;
    if (moved < std::abs(distance)) {
        (forward ? atEof : atBof) = true;
        if (moved > 0)
            (forward ? atBof : atEof) = false;
    } else {
        atBof = atEof = false;
    }
    if (moved > 0)
        DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterScroll, *this);
    return forward ? moved : -moved;
}

bool DataSet::isEmpty() const
{
    return !d->hasRow && currentState != DataSetState::Insert;
}

int DataSet::recordCount() const
{
    if (!isActive())
        return 0;
    auto& self = const_cast<DataSet&>(*this);
    Clause c = DataSetPrivateAccess::base(self);
    return int(sq::scalar(DataSetPrivateAccess::conn(self), "SELECT count(*) FROM " + relationName() + c.where(), c.params)
                   .toLongLong());
}

int DataSet::recNo() const
{
    if (!isActive() || !d->hasRow || currentState == DataSetState::Insert)
        return 0;
    auto& self = const_cast<DataSet&>(*this);
    Clause c = DataSetPrivateAccess::base(self);
    DataSetPrivateAccess::reader(self).addBeyond(c, d->cur, false);
    return 1 + int(sq::scalar(DataSetPrivateAccess::conn(self), "SELECT count(*) FROM " + relationName() + c.where(), c.params)
                       .toLongLong());
}

void DataSet::setRecNo(int n)
{
    requireActive(*this);
    checkBrowseMode();
    Clause c = DataSetPrivateAccess::base(*this);
    auto rows = DataSetPrivateAccess::reader(*this).fetch(DataSetPrivateAccess::conn(*this), c, false, 1,
                                                          std::max(n, 1) - 1);
    if (!rows.empty())
        DataSetPrivateAccess::jumpTo(*this, rows.front());
}

Bookmark DataSet::bookmark() const
{
    return d->hasRow ? d->cur.id : NoBookmark;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    if (!isActive() || b == NoBookmark)
        return false;
    return DataSetPrivateAccess::readById(const_cast<DataSet&>(*this), b, true).has_value();
}

void DataSet::gotoBookmark(Bookmark b)
{
    requireActive(*this);
    checkBrowseMode();
    auto r = DataSetPrivateAccess::readById(*this, b, true);
    if (!r)
        throw Error("Record not found");
    DataSetPrivateAccess::jumpTo(*this, *r);
}

void DataSet::refresh()
{
    requireActive(*this);
    checkBrowseMode();
    DataSetPrivateAccess::reposition(*this);
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
}

void DataSet::reopenKeepingPosition()
{
    if (!isActive())
        return;
    checkBrowseMode();
    DataSetPrivateAccess::beforeChangeOfDetails(*this);
    d->order = orderFields();
    d->orderNoCase = orderCaseInsensitive();
    d->orderDesc = orderDescending();
    if (d->hasRow) {
        // The keys of the current row in the new order.
        if (auto r = DataSetPrivateAccess::readById(*this, d->cur.id, false))
            d->cur = *r;
    }
    DataSetPrivateAccess::reposition(*this);
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
}

void DataSet::rowsChangedOutside()
{
    if (!isActive())
        return;
    d->ahead.clear();
    if (!isEditing())
        DataSetPrivateAccess::reposition(*this);
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive(*this);
    checkBrowseMode();
    Clause c = DataSetPrivateAccess::base(*this);
    DataSetPrivateAccess::addMatches(*this, c, fields, values, options);
    return DataSetPrivateAccess::findAndJump(*this, c);
}

bool DataSet::locateNext(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive(*this);
    checkBrowseMode();
    if (!d->hasRow)
        return false;
    Clause c = DataSetPrivateAccess::base(*this);
    DataSetPrivateAccess::reader(*this).addBeyond(c, d->cur, true);
    DataSetPrivateAccess::addMatches(*this, c, fields, values, options);
    return DataSetPrivateAccess::findAndJump(*this, c);
}

std::vector<RowData> DataSet::readWindow(int start, int count) const
{
    std::vector<RowData> out;
    if (!isActive() || count <= 0 || start < 0)
        return out;
    auto& self = const_cast<DataSet&>(*this);
    Clause c = DataSetPrivateAccess::base(self);
    for (const Row& r : DataSetPrivateAccess::reader(self).fetch(DataSetPrivateAccess::conn(self), c, false, count, start))
        out.push_back(RowData{r.id, r.vals});
    return out;
}

// ---------------------------------------------------------------- editing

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
    DataSetPrivateAccess::beginInsert(*this, false);
}

void DataSet::append()
{
    DataSetPrivateAccess::beginInsert(*this, true);
}

bool DataSet::isAppending() const
{
    return currentState == DataSetState::Insert && d->appending;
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
    DataSetPrivateAccess::call(beforeEdit, *this);
    DataSetPrivateAccess::takeLock(*this, d->cur.id);
    try {
        auto r = DataSetPrivateAccess::readById(*this, d->cur.id, false);
        if (!r)
            throw Error("Record has been deleted by another user");
        d->cur = *r;
    } catch (...) {
        DataSetPrivateAccess::dropLock(*this);
        throw;
    }
    d->orig = d->cur.vals;
    d->vals = d->cur.vals;
    d->changed.assign(size_t(d->defs.size()), false);
    DataSetPrivateAccess::setState(*this, DataSetState::Edit);
    emit currentChanged();
    DataSetPrivateAccess::call(afterEdit, *this);
}

void DataSet::post()
{
    if (!isEditing())
        return;
    DataSetPrivateAccess::call(beforePost, *this);
    for (int i = 0; i < d->defs.size(); ++i)
        if (d->defs[i].required && d->vals[i].isNull())
            throw Error(QString("Field '%1' must have a value").arg(d->defs[i].name));
    const bool inserting = currentState == DataSetState::Insert;
    if (inserting)
        DataSetPrivateAccess::writeInsert(*this);
    else
        DataSetPrivateAccess::writeUpdate(*this);
    DataSetPrivateAccess::dropLock(*this);
    d->ahead.clear();
    DataSetPrivateAccess::setState(*this, DataSetState::Browse);
    if (inserting)
        emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterPost, *this);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    DataSetPrivateAccess::call(beforeCancel, *this);
    const bool inserting = currentState == DataSetState::Insert;
    DataSetPrivateAccess::dropLock(*this);
    if (inserting) {
        d->hasRow = d->hadRowBeforeInsert;
        d->cur = d->beforeInsert;
        if (!d->hasRow)
            atBof = atEof = true;
    }
    d->vals = d->orig;
    d->changed.assign(size_t(d->defs.size()), false);
    DataSetPrivateAccess::setState(*this, DataSetState::Browse);
    DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterCancel, *this);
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
    DataSetPrivateAccess::call(beforeDelete, *this);
    DataSetPrivateAccess::beforeChangeOfDetails(*this);
    const bool hadLock = d->lockHeld;
    if (!hadLock)
        DataSetPrivateAccess::takeLock(*this, d->cur.id);
    try {
        sqlite3* c = DataSetPrivateAccess::conn(*this);
        sq::Transaction tx(c);
        sq::exec(c, "DELETE FROM " + relationName() + " WHERE rowid = ?", {d->cur.id});
        tx.commit();
    } catch (...) {
        if (!hadLock)
            DataSetPrivateAccess::dropLock(*this);
        throw;
    }
    DataSetPrivateAccess::dropLock(*this);
    if (currentState == DataSetState::Edit)
        DataSetPrivateAccess::setState(*this, DataSetState::Browse);
    DataSetPrivateAccess::reposition(*this);
    emit rowsChanged();
    DataSetPrivateAccess::announceMove(*this);
    DataSetPrivateAccess::call(afterDelete, *this);
}

bool DataSet::modified() const
{
    if (!isEditing())
        return false;
    return std::any_of(d->changed.begin(), d->changed.end(), [](bool b) { return b; });
}

// ---------------------------------------------------------------- filter and master

void DataSet::setFilter(const QString& condition)
{
    if (condition != filterText)
        DataSetPrivateAccess::changeView(*this, filterText, condition, filterOn);
}

void DataSet::setFiltered(bool on)
{
    if (on != filterOn)
        DataSetPrivateAccess::changeView(*this, filterOn, on, true);
}

void DataSet::setUserFilter(const QList<UserFilterCondition>& conditions)
{
    DataSetPrivateAccess::changeView(*this, userConditions, conditions, true);
}

void DataSet::setMasterSource(DataSource* source)
{
    if (source == master)
        return;
    disconnect(d->sourceConnection);
    disconnect(d->sourceGone);
    DataSetPrivateAccess::changeView(*this, master, source, true);
    DataSetPrivateAccess::registerWithMaster(*this);
    if (master) {
        d->sourceConnection = connect(master, &DataSource::dataSetChanged, this, [this] {
            DataSetPrivateAccess::registerWithMaster(*this);
        });
        d->sourceGone = connect(master, &QObject::destroyed, this, [this] {
            master = nullptr;
            DataSetPrivateAccess::registerWithMaster(*this);
        });
    }
}

void DataSet::setMasterFields(const QString& fields)
{
    if (fields != masterFieldList)
        DataSetPrivateAccess::changeView(*this, masterFieldList, fields, true);
}

void DataSet::setDetailFields(const QString& fields)
{
    if (fields != detailFieldList)
        DataSetPrivateAccess::changeView(*this, detailFieldList, fields, true);
}

// ---------------------------------------------------------------- export

void DataSet::exportText(const QString& fileName, const TextFormat& format)
{
    requireActive(*this);
    checkBrowseMode();
    QList<int> indexes;
    if (format.fields.isEmpty()) {
        for (int i = 0; i < d->defs.size(); ++i)
            indexes << i;
    } else {
        for (const QString& f : format.fields)
            indexes << fieldByName(f).index();
    }
    TextWriter out(fileName, format);
    if (format.titleLine) {
        QStringList titles;
        for (int i : indexes)
            titles << d->defs[i].name;
        out.writeTitles(titles);
    }
    // Read in blocks by key, so a large table is never held whole.
    Clause c = DataSetPrivateAccess::base(*this);
    Reader rd = DataSetPrivateAccess::reader(*this);
    std::optional<Row> last;
    for (;;) {
        Clause block = c;
        if (last)
            rd.addBeyond(block, *last, true);
        auto rows = rd.fetch(DataSetPrivateAccess::conn(*this), block, false, 1000);
        if (rows.empty())
            break;
        for (const Row& r : rows) {
            QVariantList vals;
            QList<FieldDef> defs;
            for (int i : indexes) {
                vals << r.vals[i];
                defs << d->defs[i];
            }
            out.writeRow(defs, vals);
        }
        last = rows.back();
    }
    out.finish();
}

} // namespace db
