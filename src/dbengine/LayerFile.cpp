/*
 * Opens a file straight through SQLite's unix file layer, or the default layer when there is none,
 * to read, lock and copy table files as their bytes lie on disk. The object owns the sqlite3_file
 * buffer and, when destroyed, releases a lock it took and closes the file. Reserving takes a
 * shared lock, then a reserved one. The two functions below build on it to read the start of a
 * file and to copy a whole file in 64 KiB chunks.
 */
#include "dbengine/LayerFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::sq {

LayerFile::LayerFile(const QString& path, Access access)
{
    vfs = sqlite3_vfs_find("unix");
    if (!vfs)
        vfs = sqlite3_vfs_find(nullptr);
    // SQLite's file names end in a second NUL (no URI parameters follow).
    name = QFile::encodeName(path) + QByteArray(2, '\0');
    file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!file)
        return;
    std::memset(file, 0, size_t(vfs->szOsFile));
    int out = 0;
    const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Stays false on failure; size and read do not check it, so the functions below test isOpen
    // first.
    opened = vfs->xOpen(vfs, name.constData(), file, flags | SQLITE_OPEN_MAIN_DB, &out) == SQLITE_OK;
}

LayerFile::~LayerFile()
{
    if (file && file->pMethods) {
        if (locked)
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        file->pMethods->xClose(file);
    }
    // sqlite3_free accepts null, so a failed allocation needs no check here.
    sqlite3_free(file);
}

qint64 LayerFile::size() const
{
    sqlite3_int64 n = 0;
    // -1 signals that the size could not be read.
    return file->pMethods->xFileSize(file, &n) == SQLITE_OK ? n : -1;
}

bool LayerFile::read(char* into, int bytes, qint64 offset) const
{
    return file->pMethods->xRead(file, into, bytes, offset) == SQLITE_OK;
}

bool LayerFile::reserve()
{
    if (!opened)
        return false;
    // locked follows the shared lock alone, so the destructor releases it even when the reserved
    // step fails; true only when both are held.
    locked = file->pMethods->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK;
    return locked && file->pMethods->xLock(file, SQLITE_LOCK_RESERVED) == SQLITE_OK;
}

std::optional<QByteArray> readFileStart(const QString& path, int bytes)
{
    const LayerFile f(path);
    const qint64 size = f.isOpen() ? f.size() : -1;
    if (size < 0)
        return std::nullopt;
    // At most `bytes` are read: a 100-byte file asked for 4096 yields 100.
    QByteArray head(int(std::min<qint64>(size, bytes)), '\0');
    if (!f.read(head.data(), int(head.size()), 0))
        return std::nullopt;
    return head;
}

bool copyFile(const QString& source, const QString& target)
{
    const LayerFile from(source);
    const qint64 size = from.isOpen() ? from.size() : -1;
    struct stat st {};
    if (size < 0 || ::stat(QFile::encodeName(source).constData(), &st) != 0)
        return false;
    // Made closed to others, then given the source's permissions once written.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    QByteArray chunk(1 << 16, '\0');
    for (qint64 at = 0; ok && at < size; at += chunk.size()) {
        const int n = int(std::min<qint64>(chunk.size(), size - at));
        ok = from.read(chunk.data(), n, at);
        for (qint64 written = 0; ok && written < n;) {
            const ssize_t w = ::write(fd, chunk.constData() + written, size_t(n - written));
            // A write interrupted by a signal (EINTR) is retried; a zero-byte write ends the copy
            // as a failure.
            ok = w > 0 || (w < 0 && errno == EINTR);
            written += std::max<ssize_t>(w, 0);
        }
    }
    // Permissions and close run even after a failed copy; a failure in either also counts.
    ok = ::fchmod(fd, st.st_mode & 07777) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A partial or unfinished target is removed.
    if (!ok)
        ::unlink(QFile::encodeName(target).constData());
    return ok;
}

} // namespace db::sq
