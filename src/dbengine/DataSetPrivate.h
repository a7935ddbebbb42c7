#pragma once

// The data set's private implementation, shared by its source files only:
// DataSet.cpp (lifetime, fields, filters, export), DataSetReader.cpp (keyed
// reads and the cursor), DataSetLink.cpp (master/detail), DataSetEdit.cpp
// (edit buffer, record locks, writes).

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"

#include <QMetaObject>
#include <QPointer>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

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
    void add(const Clause& more)
    {
        parts << more.parts;
        params << more.params;
    }
    QString where() const { return parts.isEmpty() ? QString() : " WHERE " + parts.join(" AND "); }
};

// Reads rows of a relation in its order, by key: a read continues from a known
// row's key values, so its cost does not grow with the row's position.
struct KeyedReader {
    QStringList order;                          // column names of the order
    bool orderNoCase = false;
    bool orderDesc = false;
    QList<FieldDef> defs;
    QStringList columns;                        // column names in the relation, per field

    // Rows strictly after (forward) or before `from` in the order, as conditions
    // whose rows follow one another in the direction of reading.
    std::vector<Clause> beyond(const Row& from, bool forward) const;
    // Up to `limit` rows matching `c` beyond `from`, nearest first, `offset` skipped.
    std::vector<Row> fetchBeyond(sqlite3* conn, const QString& relation, const Clause& c, const Row& from,
                                 bool forward, int limit, int offset = 0) const;
    qint64 countBeyond(sqlite3* conn, const QString& relation, const Clause& c, const Row& from, bool forward) const;
    // Up to `limit` rows matching `c` in the order (reverse: from the end). With
    // `only`, just those fields (indexes, ascending) are read, a row's values
    // being theirs in that order.
    std::vector<Row> fetch(sqlite3* conn, const QString& relation, const Clause& c, bool reverse, int limit,
                           int offset = 0, const std::vector<int>* only = nullptr) const;
    // The rows with these ids, in the order of the ids; an id without a row is passed over.
    std::vector<Row> fetchIds(sqlite3* conn, const QString& relation, const std::vector<qint64>& ids,
                              const std::vector<int>* only = nullptr) const;

private:
    QString selectList(const QString& qualifier = {}, const std::vector<int>* only = nullptr) const;
    QString orderBy(bool reverse) const;
    Row rowFrom(const sq::Stmt& st, const std::vector<int>* only = nullptr) const;
};

// Rows whose position in the current order is known, so that a read at a
// position starts by key from the nearest of them (or from either end) instead
// of counting rows from the first. All of it is dropped when the view (the
// relation, its conditions, the order) or the relation's data changed, here or
// on another connection.
struct KnownPositions {
    struct Stamp {
        QString view;
        QVariantList params;
        qint64 changes = -1;                    // this connection's writes
        qint64 version = -1;                    // other connections' commits to the relation's file
        QString file;                           // the file's identity: another file put in its place
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp;
    std::map<int, Row> rows;                    // by 0-based position; identity and key only
    std::optional<int> total;
    int cursor = -1;                            // the current row's position; -1 when unknown
    // Row ids that run without a gap in the order of the rows: the row at
    // position p is then the one with id `denseFrom + p`.
    bool denseChecked = false;
    std::optional<qint64> denseFrom;

    void forget()
    {
        rows.clear();
        total.reset();
        cursor = -1;
        denseChecked = false;
        denseFrom.reset();
    }
    void note(int pos, const Row& r);
};

// The master/detail link: which master this detail is registered with, the
// master values its rows were read for, and the details following this one.
struct MasterLink {
    QPointer<DataSet> masterSet;
    QVariantList values;
    bool valid = false;
    QMetaObject::Connection sourceConnection;
    QMetaObject::Connection sourceGone;
    QList<QPointer<DataSet>> details;
};

// The row being edited or inserted: values as read, current values, a changed
// flag per field, and the record lock held for it.
struct EditBuffer {
    QVariantList orig, vals;
    std::vector<bool> changed;
    bool lockHeld = false;
    Bookmark lockedRow = NoBookmark;
    QString lockPath;
    Row beforeInsert;                           // the row to return to when an insert is cancelled
    bool hadRowBeforeInsert = false;
    bool appending = false;                     // the pending new row sits after the last row

    bool modified() const;
};

struct DataSet::Impl {
    explicit Impl(DataSet& owner) : q(owner) {}

    DataSet& q;
    std::vector<std::unique_ptr<Field>> fields;
    KeyedReader reader;
    MasterLink link;
    EditBuffer edit;
    KnownPositions known;

    // The cursor.
    bool hasRow = false;
    Row cur;
    std::vector<Row> ahead;                     // rows following `cur`, in order
    int leftBy = 0;                             // the last post's row left: +1 to the next row, -1 to the one before
    // The relation's file version when the readers were last told of the rows.
    std::optional<std::pair<qint64, qint64>> rowsShownAt;

    // --- DataSet.cpp: shared pieces
    sqlite3* conn() const;
    void call(const Event& e);
    void setState(DataSetState s);
    void showDeclaredFields();
    QString columnOf(const QString& field) const;
    QString columnOfAny(const QString& field) const;   // a link field need not be declared
    FieldType typeOf(const QString& field) const;
    Clause base();                              // filter, user filter and link
    void addUserCondition(Clause& c, const UserFilterCondition& u) const;
    template <typename T>
    void changeView(T& setting, const T& value, bool showsNow);

    // --- DataSetReader.cpp: the cursor over keyed reads
    std::vector<Row> fetch(const Clause& c, bool reverse, int limit, int offset = 0,
                           const std::vector<int>* only = nullptr) const;
    std::vector<Row> fetchBeyond(const Clause& c, const Row& from, bool forward, int limit, int offset = 0) const;
    void setCurrent(const Row& r, int pos = -1);
    void setEmpty();
    std::optional<Row> readById(Bookmark id, bool filtered);
    void loadEnd(bool last);
    bool step(bool forward);
    void reposition();
    void goToEnd(bool last);
    void jumpTo(const Row& r, int pos = -1);
    void checkPositions(const Clause& base);    // forgets known positions when their stamp is stale
    // Marks of what other connections committed to the relation's file: its
    // data version and the file's identity.
    std::pair<qint64, qint64> otherCommits() const;
    int countRows(const Clause& base);
    // The first row's id when every row's position is its id less that one: the
    // whole relation in row-id order, its ids without gaps (a table written in one go).
    std::optional<qint64> denseStart(const Clause& base);
    std::optional<Row> rowAt(int pos, const Clause& base);
    bool findAndJump(const Clause& c);
    void addMatches(Clause& c, const QStringList& fields, const QVariantList& values, LocateOptions options) const;

    // --- DataSetLink.cpp: master/detail
    std::optional<QVariantList> linkValues();  // none when the master shows no row
    QStringList detailFieldNames() const;
    void rememberLink();
    void registerWithMaster();
    void beforeChangeOfDetails();
    void afterChangeOfDetails();
    void masterMoved();
    // Tells the readers the cursor moved; first that the rows changed, when another
    // workstation committed to the relation since they last heard of the rows.
    void announceMove();
    // Tells the readers to read the rows again, noting which commits they saw.
    void announceRows();
    bool rowsChangedElsewhere();

    // --- DataSetEdit.cpp: edit buffer and writes
    QString lockFile() const;
    void takeLock(Bookmark row);
    void dropLock();
    void writeInsert();
    void writeUpdate();
    [[noreturn]] void loseDeletedRow();
    bool leaveIfHidden(const Row& place);
    void beginInsert(bool atEnd);
};

QStringList splitFieldList(const QString& s);
void requireActive(const DataSet& ds);

// Changes what the data set shows (filter, link), first saving a pending edit;
// the setting reverts when the new rows cannot be read.
template <typename T>
void DataSet::Impl::changeView(T& setting, const T& value, bool showsNow)
{
    if (q.isActive() && showsNow)
        q.checkBrowseMode();
    const T previous = setting;
    setting = value;
    if (!q.isActive() || !showsNow)
        return;
    try {
        beforeChangeOfDetails();
        loadEnd(false);
    } catch (...) {
        setting = previous;
        throw;
    }
    announceRows();
    announceMove();
}

} // namespace db
