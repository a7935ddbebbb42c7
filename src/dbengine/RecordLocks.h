#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Session;

// Pessimistic record locks shared by every process that uses a database folder:
// one byte-range lock at the row's id in "<Table>.lck". Open-file-description
// locks conflict between two sessions even inside one process, and the kernel
// drops them when the process holding them dies, so no stale lock survives a
// crash. Within one session a row may be locked more than once (counted).
class RecordLocks {
public:
    // Retries session.lockRetryCount() times, lockWaitMs() apart, then throws
    // LockError naming the table.
    static void acquire(const Session& session, const QString& lockFile, const QString& tableName, qint64 rowId);
    static void release(const Session& session, const QString& lockFile, qint64 rowId);

    // Turns at a table's exclusive step. A workstation running steps back to
    // back would otherwise take the table again within microseconds of each
    // commit, and another one, looking in at intervals, could miss every gap:
    // the waiting one marks itself while it waits, and the one that ends a step
    // gives it that turn (at most `maxMs`) before it can start the next.
    static void markWaiting(const Session& session, const QString& lockFile, bool waiting);
    static void yieldToWaiting(const QString& lockFile, int maxMs);
};

// Marks a session as waiting for its turn at some tables (their lock files) while it lives.
class WaitingForTurn {
public:
    WaitingForTurn(const Session& session, const QStringList& lockFiles);
    ~WaitingForTurn();
    WaitingForTurn(const WaitingForTurn&) = delete;
    WaitingForTurn& operator=(const WaitingForTurn&) = delete;

private:
    const Session& session;
    const QStringList lockFiles;
};

} // namespace db
