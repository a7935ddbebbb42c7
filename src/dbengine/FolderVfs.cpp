#include "dbengine/FolderVfs.h"

#include "dbengine/CommitLeftovers.h"
#include "dbengine/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace db::sq {

namespace {

constexpr int PrefixLength = int(sizeof VirtualFolder) - 1;
constexpr char CipherPrefix[] = "multipleciphers-";

// One folder's layer. `vfs` comes first: SQLite hands the layer back as it.
struct Layer {
    sqlite3_vfs vfs{};
    sqlite3_vfs* lower = nullptr;
    QByteArray folder;   // as the lower layer names it, without the last '/'
    QByteArray name;
    int nameSpace = 0;   // offset of the real name in a file's space, past the lower layer's file
};

Layer* layerOf(sqlite3_vfs* vfs)
{
    return reinterpret_cast<Layer*>(vfs);
}

bool isVirtual(const char* name)
{
    return name && std::strncmp(name, VirtualFolder, PrefixLength) == 0;
}

QByteArray realName(const Layer* layer, const char* name)
{
    return isVirtual(name) ? layer->folder + '/' + (name + PrefixLength) : QByteArray(name);
}

// An empty file that is not there: it reads as a database without tables and
// takes no lock, and it lends a connection a main file's name.
namespace standin {
int close(sqlite3_file*) { return SQLITE_OK; }
int read(sqlite3_file*, void* into, int bytes, sqlite3_int64)
{
    std::memset(into, 0, size_t(bytes));
    return SQLITE_IOERR_SHORT_READ;
}
int write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int sync(sqlite3_file*, int) { return SQLITE_OK; }
int size(sqlite3_file*, sqlite3_int64* bytes)
{
    *bytes = 0;
    return SQLITE_OK;
}
int lock(sqlite3_file*, int) { return SQLITE_OK; }
int reserved(sqlite3_file*, int* out)
{
    *out = 0;
    return SQLITE_OK;
}
int control(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int sector(sqlite3_file*) { return 512; }
int device(sqlite3_file*) { return 0; }
const sqlite3_io_methods methods = {1,      close,  read,    write,   truncate, sync,    size,    lock,   lock,
                                    reserved, control, sector, device, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr};
} // namespace standin

// SQLite reads the parameters of an open file's name up to a double NUL, and
// looks back for four NULs before it: the real name is given the same frame.
int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    Layer* layer = layerOf(vfs);
    if (!isVirtual(name))
        return layer->lower->xOpen(layer->lower, name, file, flags, outFlags);
    const QByteArray real = realName(layer, name);
    if (real.size() > layer->lower->mxPathname)
        return SQLITE_CANTOPEN;
    // The lower layer keeps the name while the file is open: it lives in the
    // file's own space, which SQLite frees after closing it.
    char* frame = reinterpret_cast<char*>(file) + layer->nameSpace;
    std::memset(frame, 0, 4);
    std::memcpy(frame + 4, real.constData(), size_t(real.size()));
    std::memset(frame + 4 + real.size(), 0, 2);
    const int rc = layer->lower->xOpen(layer->lower, frame + 4, file, flags, outFlags);
    int exists = 1;
    if (rc == SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READONLY) ||
        !sqlite3_uri_boolean(name, MissingIsEmpty, 0) ||
        layer->lower->xAccess(layer->lower, real.constData(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || exists)
        return rc;
    file->pMethods = &standin::methods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

struct CommitPointState {
    bool watching = false;
    bool seen = false;
    CommitPoint outcome = CommitPoint::NotReached;
};
thread_local CommitPointState commitPoint;

// SQLite removes a super-journal with the folder's sync only at the commit
// point; the removals without it clear up after a failure before it.
bool isCommitPoint(const char* name, int syncDir)
{
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    const QByteArray file = slash ? QByteArray(slash + 1) : QByteArray(name);
    return (syncDir & 1) && file.startsWith(QByteArray(CommitAnchor) + "-mj");
}

int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    Layer* layer = layerOf(vfs);
    sqlite3_vfs* lower = layer->lower;
    const QByteArray real = realName(layer, name);
    const int rc = lower->xDelete(lower, real.constData(), syncDir);
    if (commitPoint.watching && !commitPoint.seen && isCommitPoint(name, syncDir)) {
        commitPoint.seen = true;
        int exists = 0;
        // A file already gone is no sign of this commit's removal.
        if (rc == SQLITE_OK)
            commitPoint.outcome = CommitPoint::Passed;
        else if (rc == SQLITE_IOERR_DELETE_NOENT ||
                 lower->xAccess(lower, real.constData(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK)
            commitPoint.outcome = CommitPoint::Unknown;
        else
            commitPoint.outcome = exists ? CommitPoint::NotReached : CommitPoint::Passed;
    }
    return rc;
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    Layer* layer = layerOf(vfs);
    return layer->lower->xAccess(layer->lower, realName(layer, name).constData(), flags, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    Layer* layer = layerOf(vfs);
    const int length = int(std::strlen(name));
    if (isVirtual(name)) {
        if (length >= size)
            return SQLITE_CANTOPEN;
        std::memcpy(out, name, size_t(length) + 1);
        return SQLITE_OK;
    }
    const int rc = layer->lower->xFullPathname(layer->lower, name, size, out);
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
        return rc;
    const char* slash = std::strrchr(out, '/');
    if (slash && slash[1] && QByteArray(out, int(slash - out)) == layer->folder) {
        const QByteArray file(slash + 1);
        if (PrefixLength + file.size() >= size)
            return SQLITE_CANTOPEN;
        std::memcpy(out, VirtualFolder, PrefixLength);
        std::memcpy(out + PrefixLength, file.constData(), size_t(file.size()) + 1);
    }
    return rc;
}

int randomness(sqlite3_vfs* vfs, int bytes, char* out)
{
    return layerOf(vfs)->lower->xRandomness(layerOf(vfs)->lower, bytes, out);
}

int sleep(sqlite3_vfs* vfs, int us)
{
    return layerOf(vfs)->lower->xSleep(layerOf(vfs)->lower, us);
}

int currentTime(sqlite3_vfs* vfs, double* now)
{
    return layerOf(vfs)->lower->xCurrentTime(layerOf(vfs)->lower, now);
}

int lastError(sqlite3_vfs* vfs, int bytes, char* out)
{
    sqlite3_vfs* lower = layerOf(vfs)->lower;
    return lower->xGetLastError ? lower->xGetLastError(lower, bytes, out) : 0;
}

int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* lower = layerOf(vfs)->lower;
    if (lower->iVersion >= 2 && lower->xCurrentTimeInt64)
        return lower->xCurrentTimeInt64(lower, now);
    double days = 0;
    const int rc = lower->xCurrentTime(lower, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

// The layer the default one stands on: the operating system's, or in a test the
// one that injects faults, with the encrypting layer on top of either.
sqlite3_vfs* lowerLayer()
{
    sqlite3_vfs* top = sqlite3_vfs_find(nullptr);
    if (top && std::strncmp(top->zName, CipherPrefix, sizeof CipherPrefix - 1) == 0)
        if (sqlite3_vfs* beneath = sqlite3_vfs_find(top->zName + sizeof CipherPrefix - 1))
            return beneath;
    return top;
}

QByteArray fullFolderName(sqlite3_vfs* lower, const QString& folder)
{
    QByteArray out(lower->mxPathname + 1, '\0');
    const QByteArray in = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const int rc = lower->xFullPathname(lower, in.constData(), int(out.size()), out.data());
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK) {
        const QString cause = pathTooLong(QString::fromLocal8Bit(in));
        throw Error(QString("Cannot open the database engine on %1%2")
                        .arg(QDir::toNativeSeparators(folder), cause.isEmpty() ? QString() : ": " + cause),
                    rc);
    }
    out.truncate(int(std::strlen(out.constData())));
    while (out.size() > 1 && out.endsWith('/'))
        out.chop(1);
    return out;
}

using Layers = std::map<std::pair<QByteArray, sqlite3_vfs*>, std::unique_ptr<Layer>>;

QMutex& layersMutex()
{
    static QMutex mutex;
    return mutex;
}

// Never freed, not even at exit: SQLite keeps a registered layer's address,
// and its list of layers runs through them.
Layers& allLayers()
{
    static auto& layers = *new Layers;
    return layers;
}

} // namespace

QByteArray folderVfs(const QString& folder)
{
    Layers& layers = allLayers();
    const QMutexLocker lock(&layersMutex());
    sqlite3_vfs* lower = lowerLayer();
    const QByteArray real = fullFolderName(lower, folder);
    std::unique_ptr<Layer>& layer = layers[{real, lower}];
    if (!layer) {
        auto made = std::make_unique<Layer>();
        made->lower = lower;
        made->folder = real;
        made->name = "enginefolder" + QByteArray::number(qulonglong(layers.size()));
        made->nameSpace = (lower->szOsFile + 7) / 8 * 8;
        sqlite3_vfs& v = made->vfs;
        v.iVersion = 2;
        v.szOsFile = made->nameSpace + 4 + lower->mxPathname + 2;
        v.mxPathname = lower->mxPathname;
        v.zName = made->name.constData();
        v.xOpen = open;
        v.xDelete = remove;
        v.xAccess = access;
        v.xFullPathname = fullPathname;
        v.xRandomness = randomness;
        v.xSleep = sleep;
        v.xCurrentTime = currentTime;
        v.xGetLastError = lastError;
        v.xCurrentTimeInt64 = currentTimeInt64;
        if (const int rc = sqlite3_vfs_register(&v, 0); rc != SQLITE_OK)
            throw Error("Cannot open the database engine", rc);
        // The encrypting layer goes on top: it knows a journal's table by the
        // name SQLite gave both, which only SQLite's own names carry.
        if (const int rc = sqlite3mc_vfs_create(v.zName, 0); rc != SQLITE_OK) {
            sqlite3_vfs_unregister(&v);
            throw Error("Cannot open the database engine", rc);
        }
        layer = std::move(made);
    }
    return CipherPrefix + layer->name;
}

CommitPointWatch::CommitPointWatch()
{
    commitPoint = CommitPointState{true};
}

CommitPointWatch::~CommitPointWatch()
{
    commitPoint = CommitPointState{};
}

CommitPoint CommitPointWatch::outcome() const
{
    return commitPoint.outcome;
}

QString makeEmptyFile(const QString& path)
{
    sqlite3_vfs* lower = lowerLayer();
    // SQLite's file names end in a second NUL (no URI parameters follow).
    const QByteArray name = QFile::encodeName(path) + QByteArray(2, '\0');
    const std::unique_ptr<sqlite3_file, decltype(&sqlite3_free)> file(
        static_cast<sqlite3_file*>(sqlite3_malloc(lower->szOsFile)), &sqlite3_free);
    if (!file)
        return "out of memory";
    std::memset(file.get(), 0, size_t(lower->szOsFile));
    // Opened as a journal is, not as a table file: closing it ends no lock
    // this process holds on another file.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_MAIN_JOURNAL;
    int out = 0;
    errno = 0;
    if (lower->xOpen(lower, name.constData(), file.get(), flags, &out) == SQLITE_OK) {
        file->pMethods->xClose(file.get());
        return {};
    }
    const int layerError = lower->xGetLastError ? lower->xGetLastError(lower, 0, nullptr) : errno;
    if (file->pMethods)
        file->pMethods->xClose(file.get());
    if (QFileInfo::exists(path))
        return {};
    // The operating system's layer tries once more read-only, so its last
    // error is not the cause: the creation tried alone tells it. Where that
    // goes through, the refusal was the layer's own.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = fd < 0 ? errno : layerError;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(native.constData());
    }
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString("the file cannot be made");
}

int pathLimit()
{
    return lowerLayer()->mxPathname;
}

QString pathTooLong(const QString& path)
{
    const qsizetype bytes = QFile::encodeName(path).size();
    if (bytes <= pathLimit())
        return {};
    return QString("its path is too long for the database engine (%1 bytes, at most %2)").arg(bytes).arg(pathLimit());
}

QString fileInFolder(const QString& folder, const QString& name)
{
    if (isVirtualName(name))
        return folder + '/' + name.mid(PrefixLength);
    return name;
}

bool isVirtualName(const QString& name)
{
    return name.startsWith(QLatin1String(VirtualFolder));
}

QString realFileName(sqlite3* conn, const QString& schema)
{
    const QByteArray name = schema.toUtf8();
    const char* file = sqlite3_db_filename(conn, name.constData());
    if (!file || !*file)
        return {};
    if (!isVirtual(file))
        return QFile::decodeName(file);
    // The connection's own layer knows the folder the name stands in.
    sqlite3_vfs* top = nullptr;
    if (sqlite3_file_control(conn, name.constData(), SQLITE_FCNTL_VFS_POINTER, &top) != SQLITE_OK || !top)
        return {};
    const QByteArray layerName = std::strncmp(top->zName, CipherPrefix, sizeof CipherPrefix - 1) == 0
                                     ? QByteArray(top->zName + sizeof CipherPrefix - 1)
                                     : QByteArray(top->zName);
    const QMutexLocker lock(&layersMutex());
    for (const auto& [key, layer] : allLayers())
        if (layer->name == layerName)
            return QFile::decodeName(realName(layer.get(), file));
    return {};
}

} // namespace db::sq
