#include "dbengine/DataSetPrivate.h"

#include "dbengine/Database.h"
#include "dbengine/Error.h"

#include <sqlite3.h>
#include <sys/stat.h>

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

QString KeyedReader::selectList() const
{
    QStringList cols{"rowid"};
    for (const QString& k : order)
        cols << sq::ident(k);
    for (const QString& c : columns)
        cols << sq::ident(c);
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

// NULL sorts first; a row-value comparison serves the common case through the
// index, an expanded comparison the keys holding NULL.
void KeyedReader::addBeyond(Clause& c, const Row& from, bool forward) const
{
    const bool greater = forward != orderDesc;
    bool anyNull = false;
    for (const QVariant& v : from.key)
        anyNull = anyNull || !v.isValid() || v.isNull();
    const int n = int(order.size());
    if (!anyNull) {
        QStringList lhs, marks;
        QVariantList values = from.key;
        for (const QString& k : order) {
            lhs << keyExpr(k, orderNoCase);
            marks << "?";
        }
        lhs << "rowid";
        marks << "?";
        values << from.id;
        QString cond = n == 0 ? QString("rowid %1 ?").arg(greater ? '>' : '<')
                              : QString("(%1) %2 (%3)").arg(lhs.join(", ")).arg(greater ? '>' : '<').arg(marks.join(", "));
        if (n == 0) {
            c.add(cond, {from.id});
            return;
        }
        if (!greater) {
            // A row value holding NULL compares as unknown, yet such rows sort first:
            // before this row are also those whose key is missing from some column on.
            for (int i = 0; i < n; ++i) {
                QStringList term;
                for (int j = 0; j < i; ++j) {
                    term << keyExpr(order[j], orderNoCase) + " = ?";
                    values << from.key[j];
                }
                term << sq::ident(order[i]) + " IS NULL";
                cond += " OR (" + term.join(" AND ") + ")";
            }
            cond = "(" + cond + ")";
        }
        c.add(cond, values);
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
                term << sq::ident(order[j]) + " IS NULL";
            } else {
                term << keyExpr(order[j], orderNoCase) + " = ?";
                tv << v;
            }
        }
        if (i == n) {
            term << QString("rowid %1 ?").arg(greater ? '>' : '<');
            tv << from.id;
        } else {
            const QVariant& v = from.key[i];
            const QString k = keyExpr(order[i], orderNoCase);
            if (greater) {
                if (v.isNull()) {
                    term << sq::ident(order[i]) + " IS NOT NULL";
                } else {
                    term << k + " > ?";
                    tv << v;
                }
            } else {
                if (v.isNull()) {
                    term << "0";
                } else {
                    term << "(" + k + " < ? OR " + sq::ident(order[i]) + " IS NULL)";
                    tv << v;
                }
            }
        }
        terms << "(" + term.join(" AND ") + ")";
        values << tv;
    }
    c.add("(" + terms.join(" OR ") + ")", values);
}

Row KeyedReader::rowFrom(const sq::Stmt& st) const
{
    Row r;
    r.id = st.int64(0);
    int col = 1;
    for (int i = 0; i < order.size(); ++i)
        r.key << st.raw(col++);
    for (int i = 0; i < defs.size(); ++i)
        r.vals << st.value(col++, defs[i].type);
    return r;
}

std::vector<Row> KeyedReader::fetch(sqlite3* conn, const QString& relation, const Clause& c, bool reverse,
                                    int limit, int offset) const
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
    const char* file = sqlite3_db_filename(c, schema.toUtf8().constData());
    if (file && *file && ::stat(file, &st) == 0)
        now.file = QString("%1:%2.%3:%4").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec).arg(st.st_size);
    if (now == known.stamp)
        return;
    known.forget();
    known.stamp = now;
}

int DataSet::Impl::countRows(const Clause& base)
{
    if (!known.total)
        known.total =
            int(sq::scalar(conn(), "SELECT count(*) FROM " + q.relationName() + base.where(), base.params).toLongLong());
    return *known.total;
}

// The row at a 0-based position, read by key from the nearest row whose
// position is known: the first, the last, the cursor's or one read before.
std::optional<Row> DataSet::Impl::rowAt(int pos, const Clause& base)
{
    if (pos < 0 || (known.total && pos >= *known.total))
        return std::nullopt;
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
        const bool forward = pos > anchorPos;
        Clause c = base;
        reader.addBeyond(c, *anchor, forward);
        rows = fetch(c, !forward, 1, std::abs(pos - anchorPos) - 1);
    }
    if (rows.empty())
        return std::nullopt;
    known.note(pos, rows.front());
    return rows.front();
}

// ---------------------------------------------------------------- the cursor

std::vector<Row> DataSet::Impl::fetch(const Clause& c, bool reverse, int limit, int offset) const
{
    return reader.fetch(conn(), q.relationName(), c, reverse, limit, offset);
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
    Clause c = base();
    reader.addBeyond(c, cur, forward);
    auto rows = fetch(c, !forward, forward ? ReadAhead : 1);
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
    Clause c = base();
    reader.addBeyond(c, cur, true);
    auto rows = fetch(c, false, 1);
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
    if (d->known.cursor < 0) {
        d->reader.addBeyond(c, d->cur, false);
        d->known.cursor =
            int(sq::scalar(d->conn(), "SELECT count(*) FROM " + relationName() + c.where(), c.params).toLongLong());
    }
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
    emit rowsChanged();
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
    emit rowsChanged();
    d->announceMove();
}

void DataSet::rowsChangedOutside()
{
    if (!isActive())
        return;
    d->ahead.clear();
    if (!isEditing())
        d->reposition();
    emit rowsChanged();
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
    d->reader.addBeyond(c, d->cur, true);
    d->addMatches(c, fields, values, options);
    return d->findAndJump(c);
}

std::vector<RowData> DataSet::readWindow(int start, int count) const
{
    std::vector<RowData> out;
    if (!isActive() || count <= 0 || start < 0)
        return out;
    Clause c = d->base();
    if (start <= NearTheStart) {
        // One statement, and no position to look up.
        for (const Row& r : d->fetch(c, false, count, start))
            out.push_back(RowData{r.id, r.vals});
        return out;
    }
    d->checkPositions(c);
    const auto first = d->rowAt(start, c);
    if (!first)
        return out;
    out.push_back(RowData{first->id, first->vals});
    if (count > 1) {
        Clause rest = c;
        d->reader.addBeyond(rest, *first, true);
        const auto rows = d->fetch(rest, false, count - 1);
        for (const Row& r : rows)
            out.push_back(RowData{r.id, r.vals});
        if (!rows.empty())
            d->known.note(start + int(rows.size()), rows.back());
    }
    return out;
}

} // namespace db
