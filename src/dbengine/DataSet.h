#pragma once

#include "dbengine/Field.h"
#include "dbengine/FieldDef.h"
#include "dbengine/TextFormat.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };

using Bookmark = qint64;   // the row's identity; 0 = none
constexpr Bookmark NoBookmark = 0;

enum LocateOption { LocateExact = 0, LocateCaseInsensitive = 1, LocatePartialKey = 2 };
using LocateOptions = int;

// One condition of a user filter (the navigator's filter dialog). Values always
// reach SQL as bound parameters; the field must be one of the data set's fields.
struct UserFilterCondition {
    enum class Match { Equals, StartsWith, Contains, EndsWith, NotEquals, Less, LessOrEqual, Greater, GreaterOrEqual, IsNull, IsNotNull };
    QString field;
    Match match = Match::Equals;
    QVariant value;
    bool caseInsensitive = false;
};

// A row read without moving the cursor (grids, lookup lists).
struct RowData {
    Bookmark bookmark = NoBookmark;
    QVariantList values;      // in field order
};

// Base of tables and query result sets: a cursor over rows in the current order,
// read in windows by key (never loaded whole), with browse/edit/insert states
// and an edit buffer.
//
// Behaviours the program relies on:
//  - edit() on an empty data set starts an insert;
//  - a new row of a detail data set takes the master's link values, which do not
//    count as a change;
//  - an inserted row left unchanged is dropped by the next insert or append;
//  - setting the filter, switching it on or off, changing the order, or closing or
//    scrolling the master first posts a row still being edited or inserted;
//  - close() of the data set itself drops its own pending edit;
//  - edit() of an existing row takes the session's pessimistic record lock
//    (retried lockRetryCount times, lockWaitMs apart, then LockError), released by
//    post, cancel or close;
//  - post() writes only the changed fields; it fails, keeping the edit, with
//    "Record has been changed by another user" when one of them changed since the
//    row was read (statements take no record locks);
//  - edit() or post() of a row another connection deleted fails with "Record has
//    been deleted by another user", the edit dropped (it has no row to go to) and
//    the cursor on the row that now takes the deleted one's place;
//  - a posted row that the filter, the user filter or the master link no longer
//    shows leaves the set: the cursor goes to the row after it (before it at the
//    end) and the details follow; a move that posted it counts that as a step;
//  - recNo, setRecNo and readWindow find a position by key from the nearest row
//    whose position is known, so their cost does not grow with the position.
class DataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ isActive WRITE setActive)
public:
    using Event = std::function<void(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    void setDatabase(Database* database);
    Database* database() const { return db; }

    // --- lifetime
    virtual void open();
    virtual void close();
    bool isActive() const { return currentState != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return currentState; }
    bool isEditing() const { return currentState == DataSetState::Edit || currentState == DataSetState::Insert; }

    // --- fields (the declared fields when any were declared, else every column)
    void setFieldDefs(const QList<FieldDef>& declared);   // before open; restricts visible columns
    const QList<FieldDef>& declaredFields() const { return declared; }
    int fieldCount() const;
    Field& field(int index);
    Field& fieldByName(const QString& name);              // Error "Field 'X' not found" when absent
    Field* findField(const QString& name);                // case-insensitive
    QStringList fieldNames() const;
    QList<FieldDef> fieldDefs() const;                    // of the open data set

    // --- navigation
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);                             // rows actually moved, signed
    bool bof() const { return atBof; }
    bool eof() const { return atEof; }
    bool isEmpty() const;
    int recordCount() const;                              // counted with SQL
    int recNo() const;                                    // 1-based position in the current order; 0 when none
    void setRecNo(int n);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);                        // Error when the row is gone or hidden
    void refresh();                                       // re-reads, keeping the current row when it still shows
    // Re-reads the rows, as refresh() but leaving a pending edit alone, when another
    // connection committed to the relation since the readers were last told of the
    // rows; true when it did. Readers call it before they show or act on rows read
    // earlier, so that no list mixes the rows it counted with rows added since.
    bool catchUpWithOtherCommits();

    // Moves to the first row (in the current order) whose fields equal the values;
    // returns false and leaves the cursor when none matches.
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = LocateExact);
    bool locate(const QString& field, const QVariant& value, LocateOptions options = LocateExact)
    { return locate(QStringList{field}, QVariantList{value}, options); }
    // The next match after the current row.
    bool locateNext(const QStringList& fields, const QVariantList& values, LocateOptions options = LocateExact);

    // Rows [start, start+count) of the current order (0-based), without moving the
    // cursor. `fields` (ascending field indexes) asks for just those values, a
    // row's values then being theirs in that order: a reader of a few fields of a
    // wide table converts only those. Empty: every field.
    std::vector<RowData> readWindow(int start, int count, const std::vector<int>& fields = {}) const;
    // Several such runs at once, one list of rows per run: a report reading the
    // detail rows of many master rows ahead pays for one statement, not one a run.
    std::vector<std::vector<RowData>> readWindows(const std::vector<std::pair<int, int>>& runs,
                                                  const std::vector<int>& fields = {}) const;

    // --- editing
    void insert();                                        // new row before the cursor
    void append();                                        // new row after the last row; the cursor goes to it
    bool isAppending() const;                             // in insert state, started by append()
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // The tables whose rows decide whether a row may go, its own table among them.
    // When set, a delete takes their write locks before its before-delete event runs,
    // and the event, the delete and its commit are one transaction: what the event
    // counts in them stays so until the row is gone, however the delete was asked
    // for (a navigator, a grid key, a record view, a command).
    void setDeleteTables(const QStringList& tables) { deleteTableList = tables; }
    bool modified() const;                                // the edit buffer holds a change
    bool canModify() const { return !readOnly; }
    void setReadOnly(bool on) { readOnly = on; }
    bool isReadOnly() const { return readOnly; }

    // --- filter: a condition in the program's SQL dialect ("ReturnedDate = NULL")
    void setFilter(const QString& condition);
    QString filter() const { return filterText; }
    void setFiltered(bool on);
    bool filtered() const { return filterOn; }
    // ANDed with the filter above, never replacing it; empty clears.
    void setUserFilter(const QList<UserFilterCondition>& conditions);
    const QList<UserFilterCondition>& userFilter() const { return userConditions; }

    // --- master/detail: only rows whose detail fields equal the master's current values.
    // Fields as "A;B"; detail fields default to the master field names.
    void setMasterSource(DataSource* master);
    DataSource* masterSource() const { return master; }
    void setMasterFields(const QString& fields);
    QString masterFields() const { return masterFieldList; }
    void setDetailFields(const QString& fields);
    QString detailFields() const { return detailFieldList; }

    // --- text export of the rows in the current order (the fields of
    // format.fields, else all); dates, times and decimals as the format says.
    void exportText(const QString& fileName, const TextFormat& format);

    // --- events (single receiver each; an exception thrown from a before-event vetoes)
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord;

    // Engine internals used by Field.
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);

signals:
    void stateChanged(db::DataSetState state);
    void activeChanged(bool active);
    void currentChanged();                 // the cursor moved to another row (or the row was re-read)
    void fieldChanged(int fieldIndex);     // a value of the edit buffer changed
    void rowsChanged();                    // rows appeared, vanished or were re-ordered: re-read windows
    void layoutChanged();                  // fields changed (opened, closed)

protected:
    // What a subclass supplies: the SQLite relation the rows come from and its
    // order; the base does the windowing, editing and locking.
    virtual QString relationName() const = 0;          // quoted schema.table or temp table
    virtual QStringList orderFields() const = 0;       // field names of the current order
    virtual QString lockTableName() const = 0;         // table named in lock errors; empty: no record locks
    virtual QList<FieldDef> loadFieldDefs() = 0;
    virtual bool orderCaseInsensitive() const { return false; }
    virtual bool orderDescending() const { return false; }
    void reopenKeepingPosition();                      // after order/filter/master changes
    // Posts or drops a pending edit (dropped when unchanged), as a move does.
    void checkBrowseMode();
    // Re-reads rows after the relation's rows changed outside the data set.
    void rowsChangedOutside();

    struct Impl;
    std::unique_ptr<Impl> d;

private:
    // `fields` checked, as the reader takes them; null for every field.
    const std::vector<int>* projection(const std::vector<int>& fields) const;

    Database* db = nullptr;
    DataSetState currentState = DataSetState::Inactive;
    bool atBof = true;
    bool atEof = true;
    bool readOnly = false;
    QString filterText;
    bool filterOn = false;
    QList<UserFilterCondition> userConditions;
    QList<FieldDef> declared;
    DataSource* master = nullptr;
    QString masterFieldList;
    QString detailFieldList;
    QStringList deleteTableList;
};

} // namespace db
