#include "dbengine/DataSetPrivate.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/FolderVfs.h"

#include <QFile>
#include <QMetaMethod>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

namespace db {

namespace {

// Positions remembered at most; beyond it they start afresh, so memory stays
// flat however far a grid scrolls.
constexpr size_t MaxKnownPositions = 1024;

// A window starting this close to the first row is read by counting from it.
constexpr int NearTheStart = 64;

// A position further than this from every known row is reached from the end
// once the row count is known, and that count is worth its one scan.
constexpr int FarFromKnownRows = 1000;

QString keyExpr(const QString& column, bool noCase)
{
    return sq::ident(column) + (noCase ? " COLLATE NOCASE" : "");
}

// The schema of `"schema"."table"` or `schema."table"`.
QString schemaOf(const QString& relation)
{
    if (!relation.startsWith('"'))
        return relation.section('.', 0, 0);
    QString out;
    for (int i = 1; i < relation.size(); ++i) {
        if (relation[i] == '"') {
            if (i + 1 < relation.size() && relation[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            break;
        }
        out += relation[i];
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- keyed reader

QString KeyedReader::selectList(const QString& qualifier, const std::vector<int>* only) const
{
    QStringList cols{qualifier + "rowid"};
    for (const QString& k : order)
        cols << qualifier + sq::ident(k);
    if (only) {
        for (int f : *only)
            cols << qualifier + sq::ident(columns[f]);
    } else {
        for (const QString& c : columns)
            cols << qualifier + sq::ident(c);
    }
    return cols.join(", ");
}

QString KeyedReader::orderBy(bool reverse) const
{
    const bool desc = orderDesc != reverse;
    QStringList parts;
    for (const QString& k : order)
        parts << keyExpr(k, orderNoCase) + (desc ? " DESC" : "");
    parts << QString("rowid") + (desc ? " DESC" : "");
    return " ORDER BY " + parts.join(", ");
}

// NULL sorts first, and a comparison of row values holding NULL is unknown. The
// rows beyond a row are therefore read as parts, each one range of the order's
// index: OR terms for the rows missing a key would make SQLite merge several
// index searches and sort their union, however few rows are wanted.
std::vector<Clause> KeyedReader::beyond(const Row& from, bool forward) const
{
    const bool greater = forward != orderDesc;
    const int n = int(order.size());
    auto missing = [&](int i) { return !from.key[i].isValid() || from.key[i].isNull(); };
    // The rows whose first `i` keys equal this row's.
    auto samePrefix = [&](int i) {
        Clause c;
        for (int j = 0; j < i; ++j) {
            if (missing(j))
                c.add(sq::ident(order[j]) + " IS NULL");
            else
                c.add(keyExpr(order[j], orderNoCase) + " = ?", {from.key[j]});
        }
        return c;
    };
    // From key `i` on, by one comparison of row values with the row id last.
    auto rowValue = [&](int i, char op) {
        Clause c = samePrefix(i);
        QStringList lhs, marks;
        QVariantList values;
        for (int j = i; j < n; ++j) {
            lhs << keyExpr(order[j], orderNoCase);
            marks << "?";
            values << from.key[j];
        }
        if (lhs.isEmpty()) {
            c.add(QString("rowid %1 ?").arg(op), {from.id});
        } else {
            lhs << "rowid";
            marks << "?";
            values << from.id;
            c.add(QString("(%1) %2 (%3)").arg(lhs.join(", ")).arg(op).arg(marks.join(", ")), values);
        }
        return c;
    };
    std::vector<Clause> parts;
    if (greater) {
        // Nearest first: the trailing keys that are present compare as one row value;
        // before them, a key greater than this row's (any key beyond a missing one).
        int tail = n;
        while (tail > 0 && !missing(tail - 1))
            --tail;
        parts.push_back(rowValue(tail, '>'));
        for (int i = tail - 1; i >= 0; --i) {
            Clause c = samePrefix(i);
            if (missing(i))
                c.add(sq::ident(order[i]) + " IS NOT NULL");
            else
                c.add(keyExpr(order[i], orderNoCase) + " > ?", {from.key[i]});
            parts.push_back(c);
        }
        return parts;
    }
    // Nearest first: for each key from the last, the smaller keys present, then
    // the missing ones, which sort before every present key.
    parts.push_back(n > 0 && !missing(n - 1) ? rowValue(n - 1, '<') : rowValue(n, '<'));
    for (int i = n - 1; i >= 0; --i) {
        if (missing(i))
            continue;
        if (i < n - 1) {
            Clause c = samePrefix(i);
            c.add(keyExpr(order[i], orderNoCase) + " < ?", {from.key[i]});
            parts.push_back(c);
        }
        Clause c = samePrefix(i);
        c.add(sq::ident(order[i]) + " IS NULL");
        parts.push_back(c);
    }
    return parts;
}

std::vector<Row> KeyedReader::fetchBeyond(sqlite3* conn, const QString& relation, const Clause& c, const Row& from,
                                          bool forward, int limit, int offset) const
{
    std::vector<Row> out;
    for (const Clause& part : beyond(from, forward)) {
        Clause within = c;
        within.add(part);
        auto rows = fetch(conn, relation, within, !forward, limit - int(out.size()), offset);
        if (rows.empty() && offset > 0) {
            // All of this part lies within the rows skipped.
            offset -= int(sq::scalar(conn, QString("SELECT count(*) FROM (SELECT 1 FROM %1%2 LIMIT %3)")
                                               .arg(relation, within.where())
                                               .arg(offset),
                                     within.params)
                              .toLongLong());
            continue;
        }
        offset = 0;
        out.insert(out.end(), rows.begin(), rows.end());
        if (int(out.size()) >= limit)
            break;
    }
    return out;
}

qint64 KeyedReader::countBeyond(sqlite3* conn, const QString& relation, const Clause& c, const Row& from,
                                bool forward) const
{
    qint64 count = 0;
    for (const Clause& part : beyond(from, forward)) {
        Clause within = c;
        within.add(part);
        count += sq::scalar(conn, "SELECT count(*) FROM " + relation + within.where(), within.params).toLongLong();
    }
    return count;
}

Row KeyedReader::rowFrom(const sq::Stmt& st, const std::vector<int>* only) const
{
    Row r;
    r.id = st.int64(0);
    int col = 1;
    for (int i = 0; i < order.size(); ++i)
        r.key << st.raw(col++);
    if (only) {
        r.vals.reserve(qsizetype(only->size()));
        for (int f : *only)
            r.vals << st.value(col++, defs[f].type);
        return r;
    }
    for (int i = 0; i < defs.size(); ++i)
        r.vals << st.value(col++, defs[i].type);
    return r;
}

std::vector<Row> KeyedReader::fetch(sqlite3* conn, const QString& relation, const Clause& c, bool reverse,
                                    int limit, int offset, const std::vector<int>* only) const
{
    QString sql = "SELECT " + selectList({}, only) + " FROM " + relation + c.where() + orderBy(reverse) +
                  QString(" LIMIT %1").arg(limit);
    if (offset > 0)
        sql += QString(" OFFSET %1").arg(offset);
    sq::Stmt st(conn, sql);
    st.bindAll(c.params);
    std::vector<Row> out;
    while (st.step())
        out.push_back(rowFrom(st, only));
    return out;
}

std::vector<Row> KeyedReader::fetchIds(sqlite3* conn, const QString& relation, const std::vector<qint64>& ids,
                                       const std::vector<int>* only) const
{
    // The ids as one bound list that drives the reads, each a lookup by row id:
    // no statement text growing with the ids, no list sorted again.
    if (ids.empty())
        return {};
    QByteArray list = "[";
    for (qint64 id : ids)
        list += QByteArray::number(id) + ',';
    list.back() = ']';
    sq::Stmt st(conn, "SELECT " + selectList("r.", only) + " FROM json_each(?) AS ids CROSS JOIN " + relation +
                          " AS r ON r.rowid = ids.value");
    st.bindAll({QString::fromLatin1(list)});
    std::vector<Row> out;
    out.reserve(ids.size());
    while (st.step())
        out.push_back(rowFrom(st, only));
    return out;
}

// ---------------------------------------------------------------- known positions

void KnownPositions::note(int pos, const Row& r)
{
    if (rows.size() >= MaxKnownPositions)
        rows.clear();
    rows[pos] = Row{r.id, r.key, {}};   // the place in the order is all a later read needs
}

void DataSet::Impl::checkPositions(const Clause& base)
{
    sqlite3* c = conn();
    const QString relation = q.relationName();
    KnownPositions::Stamp now;
    now.view = relation + base.where() + "|" + reader.order.join(',') + (reader.orderNoCase ? "|nocase" : "") +
               (reader.orderDesc ? "|desc" : "");
    now.params = base.params;
    now.changes = sqlite3_total_changes64(c);
    const QString schema = schemaOf(relation);
    now.version = sq::scalar(c, "PRAGMA " + sq::ident(schema) + ".data_version").toLongLong();
    // A file attached anew starts its data version afresh.
    struct stat st {};
    const QByteArray file = QFile::encodeName(sq::realFileName(c, schema));
    if (!file.isEmpty() && ::stat(file.constData(), &st) == 0)
        now.file = QString("%1:%2.%3:%4").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec).arg(st.st_size);
    if (now == known.stamp)
        return;
    known.forget();
    known.stamp = now;
}

std::pair<qint64, qint64> DataSet::Impl::otherCommits() const
{
    sqlite3* c = conn();
    const QString schema = schemaOf(q.relationName());
    const qint64 version = sq::scalar(c, "PRAGMA " + sq::ident(schema) + ".data_version").toLongLong();
    // A file put in the place of another starts its data version afresh. Not its
    // time or size: this connection's own writes change those.
    struct stat st {};
    const QByteArray file = QFile::encodeName(sq::realFileName(c, schema));
    const qint64 identity = !file.isEmpty() && ::stat(file.constData(), &st) == 0 ? qint64(st.st_ino) : 0;
    return {version, identity};
}

bool DataSet::Impl::rowsChangedElsewhere()
{
    static const QMetaMethod rowsSignal = QMetaMethod::fromSignal(&DataSet::rowsChanged);
    // A data set nothing shows pays no look at the file on each move; the readers
    // that start listening later read the rows afresh anyway.
    if (!q.isActive() || !q.isSignalConnected(rowsSignal))
        return false;
    const auto now = otherCommits();
    const bool changed = rowsShownAt && *rowsShownAt != now;
    rowsShownAt = now;
    return changed;
}

void DataSet::Impl::announceRows()
{
    rowsChangedElsewhere();
    emit q.rowsChanged();
}

int DataSet::Impl::countRows(const Clause& base)
{
    if (!known.total)
        known.total =
            int(sq::scalar(conn(), "SELECT count(*) FROM " + q.relationName() + base.where(), base.params).toLongLong());
    return *known.total;
}

std::optional<qint64> DataSet::Impl::denseStart(const Clause& base)
{
    if (!base.parts.isEmpty() || !reader.order.isEmpty() || reader.orderDesc)
        return std::nullopt;
    if (!known.denseChecked) {
        sq::Stmt st(conn(), "SELECT min(rowid), max(rowid), count(*) FROM " + q.relationName());
        if (st.step()) {
            const qint64 count = st.int64(2);
            known.total = int(count);
            if (count > 0 && st.int64(1) - st.int64(0) + 1 == count)
                known.denseFrom = st.int64(0);
        }
        known.denseChecked = true;
    }
    return known.denseFrom;
}

const std::vector<int>* DataSet::projection(const std::vector<int>& fields) const
{
    if (fields.empty())
        return nullptr;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] < 0 || fields[i] >= int(d->reader.defs.size()) || (i > 0 && fields[i] <= fields[i - 1]))
            throw Error(QString("Fields to read must be ascending indexes of %1's fields").arg(objectName()));
    return &fields;
}

// The row at a 0-based position, read by key from the nearest row whose
// position is known: the first, the last, the cursor's or one read before.
std::optional<Row> DataSet::Impl::rowAt(int pos, const Clause& base)
{
    if (pos < 0 || (known.total && pos >= *known.total))
        return std::nullopt;
    if (const auto from = denseStart(base)) {
        if (pos >= *known.total)
            return std::nullopt;
        return readById(*from + pos, false);
    }
    int anchorPos = -1;   // -1: from the first row
    const Row* anchor = nullptr;
    int distance = pos;
    auto consider = [&](int p, const Row* r) {
        if (std::abs(pos - p) < distance) {
            distance = std::abs(pos - p);
            anchorPos = p;
            anchor = r;
        }
    };
    if (known.cursor >= 0 && hasRow && q.currentState != DataSetState::Insert)
        consider(known.cursor, &cur);
    auto after = known.rows.lower_bound(pos);
    if (after != known.rows.end())
        consider(after->first, &after->second);
    if (after != known.rows.begin())
        consider(std::prev(after)->first, &std::prev(after)->second);
    if (!known.total && distance > FarFromKnownRows)
        countRows(base);
    if (known.total) {
        if (pos >= *known.total)
            return std::nullopt;
        consider(*known.total - 1, nullptr);   // from the last row
    }
    std::vector<Row> rows;
    if (anchorPos < 0) {
        rows = fetch(base, false, 1, pos);
    } else if (!anchor) {
        rows = fetch(base, true, 1, anchorPos - pos);
    } else if (anchorPos == pos) {
        if (anchor == &cur)
            return cur;
        return readById(anchor->id, true);
    } else {
        rows = fetchBeyond(base, *anchor, pos > anchorPos, 1, std::abs(pos - anchorPos) - 1);
    }
    if (rows.empty())
        return std::nullopt;
    known.note(pos, rows.front());
    return rows.front();
}

// ---------------------------------------------------------------- the cursor

std::vector<Row> DataSet::Impl::fetch(const Clause& c, bool reverse, int limit, int offset,
                                      const std::vector<int>* only) const
{
    return reader.fetch(conn(), q.relationName(), c, reverse, limit, offset, only);
}

std::vector<Row> DataSet::Impl::fetchBeyond(const Clause& c, const Row& from, bool forward, int limit, int offset) const
{
    return reader.fetchBeyond(conn(), q.relationName(), c, from, forward, limit, offset);
}

void DataSet::Impl::setCurrent(const Row& r, int pos)
{
    cur = r;
    hasRow = true;
    known.cursor = pos;
}

void DataSet::Impl::setEmpty()
{
    hasRow = false;
    cur = Row();
    known.cursor = -1;
    ahead.clear();
    q.atBof = q.atEof = true;
}

std::optional<Row> DataSet::Impl::readById(Bookmark id, bool filtered)
{
    Clause c = filtered ? base() : Clause();
    c.add("rowid = ?", {id});
    auto rows = fetch(c, false, 1);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Reads the first row of the current order (or the last) without events.
void DataSet::Impl::loadEnd(bool last)
{
    rememberLink();
    ahead.clear();
    Clause c = base();
    // Stamped now, the first row's position stays known: a grid asking where the
    // cursor is after opening need not count the rows before it.
    checkPositions(c);
    auto rows = fetch(c, last, last ? 1 : ReadAhead);
    if (rows.empty()) {
        setEmpty();
        return;
    }
    setCurrent(rows.front(), !last ? 0 : known.total ? *known.total - 1 : -1);
    if (!last)
        ahead.assign(rows.begin() + 1, rows.end());
    q.atBof = !last;
    q.atEof = last;
}

// One step without events; false at the end.
bool DataSet::Impl::step(bool forward)
{
    if (!hasRow)
        return false;
    // A step keeps the position known; were it stale, the next check drops it.
    const int pos = known.cursor < 0 ? -1 : known.cursor + (forward ? 1 : -1);
    if (forward && !ahead.empty()) {
        setCurrent(ahead.front(), pos);
        ahead.erase(ahead.begin());
        return true;
    }
    auto rows = fetchBeyond(base(), cur, forward, forward ? ReadAhead : 1);
    if (rows.empty())
        return false;
    const Row previous = cur;
    setCurrent(rows.front(), pos);
    if (forward) {
        ahead.assign(rows.begin() + 1, rows.end());
    } else {
        ahead.insert(ahead.begin(), previous);
        if (ahead.size() > size_t(ReadAhead))
            ahead.resize(size_t(ReadAhead));
    }
    return true;
}

// Re-reads the current row, or the nearest following one when it vanished.
void DataSet::Impl::reposition()
{
    rememberLink();
    ahead.clear();
    if (!hasRow) {
        loadEnd(false);
        return;
    }
    if (auto r = readById(cur.id, true)) {
        setCurrent(*r, known.cursor);
        q.atBof = q.atEof = false;
        return;
    }
    auto rows = fetchBeyond(base(), cur, true, 1);
    if (!rows.empty()) {
        setCurrent(rows.front());
        q.atBof = q.atEof = false;
        return;
    }
    // The last row went: the one before it (none when the set is now empty).
    loadEnd(true);
    if (hasRow)
        q.atEof = false;
}

void DataSet::Impl::goToEnd(bool last)
{
    q.checkBrowseMode();
    call(q.beforeScroll);
    beforeChangeOfDetails();
    loadEnd(last);
    announceMove();
    call(q.afterScroll);
}

// Moves to a row found by a search, with the scroll events.
void DataSet::Impl::jumpTo(const Row& r, int pos)
{
    call(q.beforeScroll);
    beforeChangeOfDetails();
    ahead.clear();
    setCurrent(r, pos);
    q.atBof = q.atEof = false;
    announceMove();
    call(q.afterScroll);
}

// The first row of the current order matching `c`; false when none.
bool DataSet::Impl::findAndJump(const Clause& c)
{
    auto rows = fetch(c, false, 1);
    if (rows.empty())
        return false;
    jumpTo(rows.front());
    return true;
}

void DataSet::Impl::addMatches(Clause& c, const QStringList& fields, const QVariantList& values,
                               LocateOptions options) const
{
    const QString collate = (options & LocateCaseInsensitive) ? " COLLATE NOCASE" : "";
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = sq::ident(columnOf(fields[i]));
        const QVariant v = sq::toStored(values.value(i), typeOf(fields[i]));
        if (v.isNull())
            c.add(col + " IS NULL");
        else if (options & LocatePartialKey)
            c.add(QString("substr(%1, 1, length(?)) = ?%2").arg(col, collate), {v, v});
        else
            c.add(col + " = ?" + collate, {v});
    }
}

// ---------------------------------------------------------------- navigation

void DataSet::first()
{
    requireActive(*this);
    d->goToEnd(false);
}

void DataSet::last()
{
    requireActive(*this);
    d->goToEnd(true);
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
    d->leftBy = 0;
    checkBrowseMode();
    if (distance == 0)
        return 0;
    d->call(beforeScroll);
    d->beforeChangeOfDetails();
    const bool forward = distance > 0;
    // A posted row that left the set took the cursor one row on already: in
    // this direction, that was the first step.
    int moved = d->leftBy == (forward ? 1 : -1) ? 1 : 0;
    while (moved < std::abs(distance) && d->step(forward))
        ++moved;
    if (moved < std::abs(distance)) {
        (forward ? atEof : atBof) = true;
        if (moved > 0)
            (forward ? atBof : atEof) = false;
    } else {
        atBof = atEof = false;
    }
    if (moved > 0)
        d->announceMove();
    d->call(afterScroll);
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
    Clause c = d->base();
    d->checkPositions(c);
    return d->countRows(c);
}

int DataSet::recNo() const
{
    if (!isActive() || !d->hasRow || currentState == DataSetState::Insert)
        return 0;
    Clause c = d->base();
    d->checkPositions(c);
    if (d->known.cursor < 0)
        d->known.cursor = int(d->reader.countBeyond(d->conn(), relationName(), c, d->cur, false));
    return d->known.cursor + 1;
}

void DataSet::setRecNo(int n)
{
    requireActive(*this);
    checkBrowseMode();
    Clause c = d->base();
    d->checkPositions(c);
    const int pos = std::max(n, 1) - 1;
    if (auto r = d->rowAt(pos, c))
        d->jumpTo(*r, pos);
}

Bookmark DataSet::bookmark() const
{
    return d->hasRow ? d->cur.id : NoBookmark;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    if (!isActive() || b == NoBookmark)
        return false;
    return d->readById(b, true).has_value();
}

void DataSet::gotoBookmark(Bookmark b)
{
    requireActive(*this);
    checkBrowseMode();
    auto r = d->readById(b, true);
    if (!r)
        throw Error("Record not found");
    d->jumpTo(*r);
}

void DataSet::refresh()
{
    requireActive(*this);
    checkBrowseMode();
    d->reposition();
    d->announceRows();
    d->announceMove();
}

void DataSet::reopenKeepingPosition()
{
    if (!isActive())
        return;
    checkBrowseMode();
    d->beforeChangeOfDetails();
    d->reader.order = orderFields();
    d->reader.orderNoCase = orderCaseInsensitive();
    d->reader.orderDesc = orderDescending();
    if (d->hasRow) {
        // The keys of the current row in the new order.
        if (auto r = d->readById(d->cur.id, false))
            d->cur = *r;
    }
    d->reposition();
    d->announceRows();
    d->announceMove();
}

bool DataSet::catchUpWithOtherCommits()
{
    if (!d->rowsChangedElsewhere())
        return false;
    rowsChangedOutside();
    return true;
}

void DataSet::rowsChangedOutside()
{
    if (!isActive())
        return;
    d->ahead.clear();
    if (!isEditing())
        d->reposition();
    d->announceRows();
    d->announceMove();
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive(*this);
    checkBrowseMode();
    Clause c = d->base();
    d->addMatches(c, fields, values, options);
    return d->findAndJump(c);
}

bool DataSet::locateNext(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive(*this);
    checkBrowseMode();
    if (!d->hasRow)
        return false;
    Clause c = d->base();
    d->addMatches(c, fields, values, options);
    const auto rows = d->fetchBeyond(c, d->cur, true, 1);
    if (rows.empty())
        return false;
    d->jumpTo(rows.front());
    return true;
}

std::vector<RowData> DataSet::readWindow(int start, int count, const std::vector<int>& fields) const
{
    std::vector<RowData> out;
    if (!isActive() || count <= 0 || start < 0)
        return out;
    const std::vector<int>* only = projection(fields);
    Clause c = d->base();
    if (start <= NearTheStart) {
        // One statement, and no position to look up.
        for (const Row& r : d->fetch(c, false, count, start, only))
            out.push_back(RowData{r.id, r.vals});
        return out;
    }
    d->checkPositions(c);
    if (const auto from = d->denseStart(c)) {
        Clause on = c;
        on.add("rowid >= ?", {*from + start});
        for (const Row& r : d->fetch(on, false, count, 0, only))
            out.push_back(RowData{r.id, r.vals});
        return out;
    }
    const auto first = d->rowAt(start, c);
    if (!first)
        return out;
    // Read by key, whole rows: the fields asked for are picked from them.
    auto picked = [&](const QVariantList& vals) {
        if (!only)
            return vals;
        QVariantList some;
        for (int f : *only)
            some << vals.value(f);
        return some;
    };
    out.push_back(RowData{first->id, picked(first->vals)});
    if (count > 1) {
        const auto rows = d->fetchBeyond(c, *first, true, count - 1);
        for (const Row& r : rows)
            out.push_back(RowData{r.id, picked(r.vals)});
        if (!rows.empty())
            d->known.note(start + int(rows.size()), rows.back());
    }
    return out;
}

std::vector<std::vector<RowData>> DataSet::readWindows(const std::vector<std::pair<int, int>>& runs,
                                                       const std::vector<int>& fields) const
{
    std::vector<std::vector<RowData>> out(runs.size());
    if (!isActive() || runs.empty())
        return out;
    Clause c = d->base();
    d->checkPositions(c);
    const auto from = d->denseStart(c);
    if (!from) {
        for (size_t i = 0; i < runs.size(); ++i)
            out[i] = readWindow(runs[i].first, runs[i].second, fields);
        return out;
    }
    // The ids of every run, as one list the table's own key serves in order.
    const int total = *d->known.total;
    std::vector<qint64> ids;
    for (const auto& [start, count] : runs)
        for (int p = std::max(0, start); p < std::min(total, start + count); ++p)
            ids.push_back(*from + p);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::vector<Row> rows = d->reader.fetchIds(d->conn(), relationName(), ids, projection(fields));
    for (size_t i = 0; i < runs.size(); ++i) {
        const qint64 first = *from + runs[i].first, end = first + runs[i].second;
        auto r = std::lower_bound(rows.begin(), rows.end(), first, [](const Row& x, qint64 id) { return x.id < id; });
        for (; r != rows.end() && r->id < end; ++r)
            out[i].push_back(RowData{r->id, r->vals});
    }
    return out;
}

} // namespace db
