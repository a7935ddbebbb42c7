#include "dbengine/RecordLocks.h"

#include "dbengine/Error.h"
#include "dbengine/Session.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace db {

namespace {

struct LockFile {
    int fd = -1;
    std::map<qint64, int> held;   // row id -> times locked by this session
};

std::mutex registryMutex;
std::map<std::pair<quint64, QString>, LockFile> registry;

QString keyPath(const QString& file)
{
    QFileInfo fi(file);
    QString canon = fi.absoluteDir().canonicalPath();
    return (canon.isEmpty() ? fi.absolutePath() : canon) + '/' + fi.fileName().toLower();
}

// A byte far beyond every row id: shared-locked by each session that waits for
// the table's exclusive step.
constexpr qint64 WaitingByte = qint64(1) << 62;

bool tryLock(int fd, qint64 rowId, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(rowId);
    fl.l_len = 1;
    fl.l_pid = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool openLockFile(const std::pair<quint64, QString>& key, const QString& lockFile, LockFile& lf)
{
    if (lf.fd < 0)
        lf.fd = ::open(lockFile.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lf.fd >= 0)
        return true;
    const int error = errno;   // the caller names the cause
    registry.erase(key);       // `lf` is gone with its entry
    errno = error;
    return false;
}

} // namespace

void RecordLocks::acquire(const Session& session, const QString& lockFile, const QString& tableName, qint64 rowId)
{
    std::unique_lock guard(registryMutex);
    auto key = std::make_pair(session.id(), keyPath(lockFile));
    LockFile& lf = registry[key];
    if (!openLockFile(key, lockFile, lf)) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        throw Error(QString("Cannot open the lock file of table %1, file %2: %3 (folder %4)")
                        .arg(tableName, QDir::toNativeSeparators(lockFile), cause,
                             QDir::toNativeSeparators(QFileInfo(lockFile).absolutePath())));
    }
    if (auto it = lf.held.find(rowId); it != lf.held.end()) {
        ++it->second;
        return;
    }
    for (int attempt = 0;; ++attempt) {
        if (tryLock(lf.fd, rowId, F_WRLCK)) {
            lf.held[rowId] = 1;
            return;
        }
        if (attempt >= session.lockRetryCount())
            break;
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(session.lockWaitMs()));
        guard.lock();
    }
    if (lf.held.empty()) {
        ::close(lf.fd);
        registry.erase(key);
    }
    throw LockError(tableName);
}

void RecordLocks::release(const Session& session, const QString& lockFile, qint64 rowId)
{
    std::lock_guard guard(registryMutex);
    auto it = registry.find(std::make_pair(session.id(), keyPath(lockFile)));
    if (it == registry.end())
        return;
    LockFile& lf = it->second;
    auto h = lf.held.find(rowId);
    if (h == lf.held.end())
        return;
    if (--h->second > 0)
        return;
    lf.held.erase(h);
    tryLock(lf.fd, rowId, F_UNLCK);
    if (lf.held.empty()) {
        ::close(lf.fd);
        registry.erase(it);
    }
}


void RecordLocks::markWaiting(const Session& session, const QString& lockFile, bool waiting)
{
    if (!waiting) {
        release(session, lockFile, WaitingByte);
        return;
    }
    std::lock_guard guard(registryMutex);
    auto key = std::make_pair(session.id(), keyPath(lockFile));
    LockFile& lf = registry[key];
    if (!openLockFile(key, lockFile, lf))
        return;   // turns are a courtesy; the step itself still waits and locks
    if (auto it = lf.held.find(WaitingByte); it != lf.held.end())
        ++it->second;
    else if (tryLock(lf.fd, WaitingByte, F_RDLCK))
        lf.held[WaitingByte] = 1;
    else if (lf.held.empty()) {
        ::close(lf.fd);
        registry.erase(key);
    }
}

void RecordLocks::yieldToWaiting(const QString& lockFile, int maxMs)
{
    const int fd = ::open(lockFile.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(WaitingByte);
        fl.l_len = 1;
        // Any lock there belongs to a waiting session (this one holds none now).
        if (fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd);
}

WaitingForTurn::WaitingForTurn(const Session& s, const QStringList& files) : session(s), lockFiles(files)
{
    for (const QString& f : lockFiles)
        RecordLocks::markWaiting(session, f, true);
}

WaitingForTurn::~WaitingForTurn()
{
    for (const QString& f : lockFiles)
        RecordLocks::markWaiting(session, f, false);
}

} // namespace db
