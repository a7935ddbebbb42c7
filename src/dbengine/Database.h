#pragma once

#include "dbengine/FieldDef.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace db {

class Session;
class DataSet;

// A database is a name bound to a folder and a session. Each table of the folder
// is one file "<Table>.dat" (an SQLite database holding that table and its
// indexes), encrypted with the session's password or plain. One connection sees
// every table file of the folder by its name: a table is attached when a data
// set opens it or a statement first names it, and attached afresh when another
// workstation replaced its file. Record locks live in "<Table>.lck" beside it;
// the empty file ".commit" anchors commits that span several table files.
class Database : public QObject {
    Q_OBJECT
public:
    Database(Session& session, const QString& databaseName, QObject* parent = nullptr);
    ~Database() override;

    QString databaseName() const { return dbName; }
    Session& session() const { return sess; }

    void setDirectory(const QString& folder);  // refused while connected
    QString directory() const { return dir; }

    // A folder that does not exist is an error; a folder without tables is not.
    void connect();
    void disconnect();                          // closes every data set first
    bool isConnected() const;
    void closeDataSets();                       // stays connected

    // Table file present in the folder ("X" and "X.dat" name the same table).
    bool tableExists(const QString& tableName) const;
    QStringList tableNames() const;
    // Creates a table file with its indexes; refuses an existing table.
    void createTable(const TableDef& def);
    void dropTable(const QString& tableName);
    // Field definitions of an existing table, in order, with their declared types.
    QList<FieldDef> tableFields(const QString& tableName);
    QList<IndexDef> tableIndexes(const QString& tableName);

    // The layout the folder's tables were made with: a table it declares encrypted
    // opens only with one of the session's keys, and a plain file in its place is
    // refused as a wrong key. Tables it does not name open plain or keyed.
    void declareLayout(const QList<TableDef>& tables);

    // Copies every table file of the folder into `targetFolder` (made when
    // missing), each under its own name and with its own key, as one snapshot:
    // the tables are read under one read transaction, so a transaction another
    // workstation commits over several of them is in the copies whole or not at
    // all. Writers wait while the files are copied; a commit in progress is
    // waited for (the session's retries, then LockError). Error when a table
    // file opens with none of the session's passwords; a copy that cannot be
    // written names its table and the cause, not the file in `targetFolder`.
    void copyTables(const QString& targetFolder);
    // Files beside the tables that belong to one commit, running or interrupted
    // (journals and super-journals): never part of a copy of the folder.
    static QStringList commitFilePatterns();

    // Runs one statement of the program's SQL dialect that returns no rows.
    void execSql(const QString& programSql);

    // Runs `work` in one transaction that holds the write lock of `tableName` (and
    // of no other table) before it reads anything, so that a second workstation
    // doing the same waits (the session's retries) instead of reading a value that
    // is about to change; after the wait, LockError naming `tableName`. Data sets
    // of this database used inside `work` take part in the transaction; an
    // exception from `work` rolls it all back.
    void runExclusive(const QString& tableName, const std::function<void()>& work);

    // For the engine's own classes.
    sqlite3* handle();                          // connects on first use
    // Before a transaction: a connection opened without the commit anchor (the
    // folder could not be written then) makes it now, on the same connection.
    void anchorCommits();
    quint64 connectionSerial() const;           // new with every connect; 0 while disconnected
    void registerDataSet(DataSet* ds);
    void unregisterDataSet(DataSet* ds);
    QString tablePath(const QString& tableName) const;     // folder + "/" + name + ".dat"
    QString lockFilePath(const QString& tableName) const;  // its record locks and turns: folder + "/" + name + ".lck"
    // Attaches the table's file (after it appeared) and returns its schema name;
    // Error when the file is missing or opens with none of the session's passwords.
    QString ensureAttached(const QString& tableName);
    void detachTable(const QString& tableName);            // before the file is replaced or removed
    bool tableInUse(const QString& tableName) const;       // open in a table of this database

    // Every database of this process whose directory is `folder`.
    static QList<Database*> databasesOn(const QString& folder);
    // For a path longer than the engine opens, the cause to name ("its path is
    // too long for the database engine (N bytes, at most M)"); else empty.
    static QString pathTooLong(const QString& path);
    // "X" and "X.dat" -> "X".
    static QString baseTableName(const QString& name);
    // The file of a table in a folder, matched without regard to case.
    static QString findTableFile(const QString& folder, const QString& tableName);
    // Attaches a table file under `schema`, trying no key (unless `keyRequired`) and
    // then each key; with `create`, a new file keyed with the first key (none: plain).
    // Returns the key used. See tablekey for the forms a key takes in a file.
    static QString attachFile(sqlite3* conn, const QString& path, const QString& schema, const QStringList& keys,
                              bool create, bool keyRequired = false);

signals:
    void connectedChanged(bool connected);

private:
    void adopt(sqlite3* conn, const QString& anchorFailure);
    // Attaches the table afresh when another workstation replaced its file; true when it did.
    bool reattachIfReplaced(QString schema);   // a copy: the entry it names goes

    struct Impl;
    Session& sess;
    QString dbName;
    QString dir;
    std::unique_ptr<Impl> d;
};

} // namespace db
