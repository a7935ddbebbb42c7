/*
 * Implements the shared cursor engine behind tables and queries: open matches the declared fields
 * and the order fields against the relation's columns, builds one Field per visible column and
 * reads the first rows, while close drops any pending edit and its lock and shows the declared
 * fields again. Impl::base joins the filter text, each user condition and the master link values
 * into one SQL clause with bound parameters, and reading and export build on it. The filter
 * setters hand their change to changeView, and the database keeps a registry of its data sets,
 * joined on setDatabase and on open.
 */
#include "dbengine/DataSetPrivate.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/RecordLocks.h"
#include "dbengine/SqlDialect.h"
#include "dbengine/TextFile.h"

#include <algorithm>

namespace db {

// Splits a list such as "A; ;B;" into ["A","B"]: blank parts are dropped and the others trimmed.
QStringList splitFieldList(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(';', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

void requireActive(const DataSet& ds)
{
    if (!ds.isActive())
        throw Error("Cannot perform this operation on a closed data set");
}

DataSet::DataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(*this))
{
}

// Takes this detail out of its master's list so the master never reaches a destroyed data set, and
// releases a record lock still held.
DataSet::~DataSet()
{
    if (d->link.masterSet)
        d->link.masterSet->d->link.details.removeAll(this);
    if (db)
        db->unregisterDataSet(this);
    if (d->edit.lockHeld && db)
        RecordLocks::release(db->session(), d->edit.lockPath, d->edit.lockedRow);
}

// An open data set may be detached but not moved to another database.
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

// ---------------------------------------------------------------- shared pieces

sqlite3* DataSet::Impl::conn() const
{
    // Every SQL path goes through here, so a data set without a database fails with one message.
    if (!q.db)
        throw Error("The data set has no database");
    return q.db->handle();
}

void DataSet::Impl::call(const Event& e)
{
    if (e)
        e(q);
}

void DataSet::Impl::setState(DataSetState s)
{
    // Emits stateChanged only on a real change of state.
    if (q.currentState == s)
        return;
    q.currentState = s;
    emit q.stateChanged(s);
}

// The fields of a closed data set: the declared ones, or none.
void DataSet::Impl::showDeclaredFields()
{
    // With nothing declared the data set shows no fields; the column names are the declared names
    // themselves.
    reader.defs = q.declared;
    reader.columns.clear();
    fields.clear();
    for (int i = 0; i < q.declared.size(); ++i) {
        reader.columns << q.declared[i].name;
        fields.push_back(std::make_unique<Field>(q, i, q.declared[i]));
    }
}

// Maps a field name, matched without case, to the column's spelling in the relation; an unknown
// name throws.
QString DataSet::Impl::columnOf(const QString& field) const
{
    for (int i = 0; i < reader.defs.size(); ++i)
        if (reader.defs[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return reader.columns[i];
    throw Error(QString("Field '%1' not found").arg(field));
}

// Falls back to the name itself, so a detail field outside the visible fields still reaches the
// SQL.
QString DataSet::Impl::columnOfAny(const QString& field) const
{
    for (int i = 0; i < reader.defs.size(); ++i)
        if (reader.defs[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return reader.columns[i];
    return field;
}

// An unknown field is treated as a string.
FieldType DataSet::Impl::typeOf(const QString& field) const
{
    for (const FieldDef& f : reader.defs)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.type;
    return FieldType::String;
}

// No link values from the master adds "0", so the detail shows no row at all.
Clause DataSet::Impl::base()
{
    Clause c;
    if (q.filterOn && !q.filterText.trimmed().isEmpty())
        c.add("(" + translateCondition(q.filterText, reader.defs) + ")");
    for (const UserFilterCondition& u : q.userConditions)
        addUserCondition(c, u);
    const auto values = linkValues();
    if (!values) {
        c.add("0");
    } else {
        const QStringList det = detailFieldNames();
        for (int i = 0; i < values->size() && i < det.size(); ++i) {
            const QString col = sq::ident(columnOfAny(det[i]));
            // A null master value needs IS NULL, since "= NULL" matches nothing in SQL; pairs
            // beyond the shorter of the two lists are ignored.
            if ((*values)[i].isNull())
                c.add(col + " IS NULL");
            else
                c.add(col + " = ?", {(*values)[i]});
        }
    }
    return c;
}

// The value is first converted to its stored form by the field's type; casefold is applied to both
// sides when the condition ignores case.
void DataSet::Impl::addUserCondition(Clause& c, const UserFilterCondition& u) const
{
    using M = UserFilterCondition::Match;
    const QString col = sq::ident(columnOf(u.field));
    const FieldType type = typeOf(u.field);
    FieldDef def;
    def.type = type;
    const QVariant v = sq::toStored(u.value, type);
    const bool ci = u.caseInsensitive;
    const QString lhs = ci ? "casefold(" + col + ")" : col;
    const QString rhs = ci ? "casefold(?)" : "?";
    switch (u.match) {
    // IsNull and IsNotNull treat an empty string like NULL.
    case M::IsNull:
        c.add("(" + col + " IS NULL OR " + col + " = '')");
        return;
    case M::IsNotNull:
        c.add("(" + col + " IS NOT NULL AND " + col + " <> '')");
        return;
    default:
        break;
    }
    // A value that stores as NULL can only mean "is null", or "is not null" for NotEquals.
    if (v.isNull()) {
        c.add(u.match == M::NotEquals ? col + " IS NOT NULL" : col + " IS NULL");
        return;
    }
    switch (u.match) {
    case M::Equals: c.add(lhs + " = " + rhs, {v}); break;
    // NotEquals keeps rows whose column is NULL, which "<>" alone would drop.
    case M::NotEquals: c.add("(" + lhs + " <> " + rhs + " OR " + col + " IS NULL)", {v}); break;
    // The value is bound twice, once for its length: "Ba" compares substr(col, 1, 2) and so
    // matches "Bach".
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

// ---------------------------------------------------------------- fields

int DataSet::fieldCount() const
{
    // While closed this counts the declared fields.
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
    // Linear and case-insensitive; the first field with the name wins.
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
    for (const FieldDef& f : d->reader.defs)
        out << f.name;
    return out;
}

QList<FieldDef> DataSet::fieldDefs() const
{
    return d->reader.defs;
}

// ---------------------------------------------------------------- lifetime

void DataSet::setFieldDefs(const QList<FieldDef>& declaredFields)
{
    // Only while closed; the new fields show at once and layoutChanged tells views.
    if (isActive())
        throw Error("Cannot declare fields of an open data set");
    declared = declaredFields;
    d->showDeclaredFields();
    emit layoutChanged();
}

void DataSet::open()
{
    // Opening an open data set does nothing.
    if (isActive())
        return;
    if (!db)
        throw Error("The data set has no database");
    d->call(beforeOpen);
    db->registerDataSet(this);
    QList<FieldDef> all = loadFieldDefs();
    QList<FieldDef> defs;
    QStringList columns;
    // Each declared field keeps its own definition but reads the column as the relation spells it;
    // a declared field the relation lacks throws.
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
    // Order fields get the relation's spelling too, and an unknown one throws before any row is
    // read.
    d->reader.order = orderFields();
    for (QString& k : d->reader.order) {
        auto it = std::find_if(all.begin(), all.end(), [&](const FieldDef& f) {
            return f.name.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end())
            throw Error(QString("Field '%1' not found").arg(k));
        k = it->name;
    }
    d->reader.orderNoCase = orderCaseInsensitive();
    d->reader.orderDesc = orderDescending();
    d->reader.defs = defs;
    d->reader.columns = columns;
    d->fields.clear();
    for (int i = 0; i < defs.size(); ++i)
        d->fields.push_back(std::make_unique<Field>(*this, i, defs[i]));
    d->registerWithMaster();
    d->known = KnownPositions();   // the relation may be another file by the same name
    // Browse is set before the first read, and reset to Inactive if it throws, so a failed open
    // leaves the data set closed.
    currentState = DataSetState::Browse;
    try {
        d->loadEnd(false);
    } catch (...) {
        currentState = DataSetState::Inactive;
        throw;
    }
    // The rows are as of now for whoever starts showing them.
    d->rowsShownAt = d->otherCommits();
    // Views hear of the new fields, state and rows before afterOpen runs.
    emit layoutChanged();
    emit activeChanged(true);
    emit stateChanged(currentState);
    d->announceRows();
    d->announceMove();
    d->call(afterOpen);
}

void DataSet::close()
{
    if (!isActive())
        return;
    // A before-close handler that throws keeps the data set open.
    d->call(beforeClose);
    d->beforeChangeOfDetails();
    // Closing drops this data set's own pending edit.
    try {
        // An error releasing the lock is swallowed so closing always completes.
        d->dropLock();
    } catch (...) {
    }
    d->setEmpty();
    d->edit.vals.clear();
    d->edit.orig.clear();
    d->edit.changed.clear();
    currentState = DataSetState::Inactive;
    d->showDeclaredFields();
    emit stateChanged(currentState);
    emit activeChanged(false);
    emit layoutChanged();
    d->announceRows();
    d->announceMove();
    d->call(afterClose);
}

// ---------------------------------------------------------------- filter

void DataSet::setFilter(const QString& condition)
{
    // Only a different text changes the view.
    if (condition != filterText)
        d->changeView(filterText, condition, filterOn);
}

void DataSet::setFiltered(bool on)
{
    if (on != filterOn)
        d->changeView(filterOn, on, true);
}

void DataSet::setUserFilter(const QList<UserFilterCondition>& conditions)
{
    // Applied even when the list is unchanged.
    d->changeView(userConditions, conditions, true);
}

// ---------------------------------------------------------------- export

void DataSet::exportText(const QString& fileName, const TextFormat& format)
{
    requireActive(*this);
    // A pending edit is posted or dropped first, so the file holds only posted rows.
    checkBrowseMode();
    QList<int> indexes;
    if (format.fields.isEmpty()) {
        for (int i = 0; i < d->reader.defs.size(); ++i)
            indexes << i;
    } else {
        for (const QString& f : format.fields)
            indexes << fieldByName(f).index();
    }
    TextWriter out(fileName, format);
    if (format.titleLine) {
        QStringList titles;
        for (int i : indexes)
            titles << d->reader.defs[i].name;
        out.writeTitles(titles);
    }
    // Read in blocks by key, so a large table is never held whole.
    Clause c = d->base();
    std::optional<Row> last;
    for (;;) {
        // The first block comes from the start of the order, each later one from past the last row
        // written: 2500 rows give blocks of 1000, 1000 and 500, then an empty block ends the loop.
        auto rows = last ? d->fetchBeyond(c, *last, true, 1000) : d->fetch(c, false, 1000);
        if (rows.empty())
            break;
        for (const Row& r : rows) {
            QVariantList vals;
            QList<FieldDef> defs;
            for (int i : indexes) {
                // Values are written in the order of format.fields, not table order.
                vals << r.vals[i];
                defs << d->reader.defs[i];
            }
            out.writeRow(defs, vals);
        }
        last = rows.back();
    }
    out.finish();
}

} // namespace db
