#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <sqlite3.h>

// A VFS over the default one that fails the Nth write or sync of any file,
// once, as a full disk or a failing device would; or, with `kill`, ends the
// process at the Nth write, sync or removal of a file, as a power cut would.
// With `skipWrites`, only syncs and removals count: the steps of a commit.
struct FaultInjector {
    static inline int countdown = 0;
    static inline int faults = 0;
    static inline bool kill = false;
    static inline bool skipWrites = false;
    // A disk error at the removal of a commit's super-journal (with the
    // folder's sync): before the file goes, after it went, or after it went
    // with the folder unreadable from then on.
    enum class AtCommitPoint { None, Before, After, AfterUnreadable };
    static inline AtCommitPoint atCommitPoint = AtCommitPoint::None;
    static inline bool unreadable = false;
    // New files are refused as on a read-only share (errno EROFS).
    static inline bool refuseNewFiles = false;

    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static bool failNow()
    {
        if (countdown > 0 && --countdown == 0) {
            if (kill)
                ::raise(SIGKILL);
            ++faults;
            return true;
        }
        return false;
    }

    static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static int close(sqlite3_file* f) { return self(f)->real()->pMethods->xClose(self(f)->real()); }
    static int read(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
    {
        return self(f)->real()->pMethods->xRead(self(f)->real(), b, n, o);
    }
    static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
    {
        return !skipWrites && failNow() ? SQLITE_FULL : self(f)->real()->pMethods->xWrite(self(f)->real(), b, n, o);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 s) { return self(f)->real()->pMethods->xTruncate(self(f)->real(), s); }
    static int sync(sqlite3_file* f, int flags)
    {
        return failNow() ? SQLITE_IOERR_FSYNC : self(f)->real()->pMethods->xSync(self(f)->real(), flags);
    }
    static int size(sqlite3_file* f, sqlite3_int64* s) { return self(f)->real()->pMethods->xFileSize(self(f)->real(), s); }
    static int lock(sqlite3_file* f, int l) { return self(f)->real()->pMethods->xLock(self(f)->real(), l); }
    static int unlock(sqlite3_file* f, int l) { return self(f)->real()->pMethods->xUnlock(self(f)->real(), l); }
    static int reserved(sqlite3_file* f, int* r)
    {
        return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), r);
    }
    static int control(sqlite3_file* f, int op, void* a) { return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, a); }
    static int sector(sqlite3_file* f) { return self(f)->real()->pMethods->xSectorSize(self(f)->real()); }
    static int device(sqlite3_file* f) { return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real()); }

    static inline const sqlite3_io_methods methods = {1,    close, read,     write,   truncate, sync,   size,
                                                      lock, unlock, reserved, control, sector,   device};
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_vfs* parent = nullptr;

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = self(f);
        file->base.pMethods = nullptr;
        int exists = 0;
        if (refuseNewFiles && (flags & SQLITE_OPEN_CREATE) &&
            parent->xAccess(parent, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists) {
            errno = EROFS;
            return SQLITE_CANTOPEN;
        }
        int rc = parent->xOpen(parent, name, file->real(), flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &methods;
        return rc;
    }
    static int remove(sqlite3_vfs*, const char* n, int d)
    {
        if (kill)
            failNow();
        if (atCommitPoint != AtCommitPoint::None && (d & 1) && std::strstr(n, "-mj")) {
            const AtCommitPoint at = std::exchange(atCommitPoint, AtCommitPoint::None);
            if (at == AtCommitPoint::Before)
                return SQLITE_IOERR_DELETE;
            parent->xDelete(parent, n, 0);
            unreadable = at == AtCommitPoint::AfterUnreadable;
            return SQLITE_IOERR_DIR_FSYNC;
        }
        return parent->xDelete(parent, n, d);
    }
    static int access(sqlite3_vfs*, const char* n, int f, int* r)
    {
        return unreadable ? SQLITE_IOERR_ACCESS : parent->xAccess(parent, n, f, r);
    }
    static int fullPath(sqlite3_vfs*, const char* n, int s, char* o) { return parent->xFullPathname(parent, n, s, o); }
    static int randomness(sqlite3_vfs*, int n, char* o) { return parent->xRandomness(parent, n, o); }
    static int sleep(sqlite3_vfs*, int us) { return parent->xSleep(parent, us); }
    static int now(sqlite3_vfs*, double* t) { return parent->xCurrentTime(parent, t); }
    static int lastError(sqlite3_vfs*, int n, char* o) { return parent->xGetLastError(parent, n, o); }
    static int now64(sqlite3_vfs*, sqlite3_int64* t) { return parent->xCurrentTimeInt64(parent, t); }

    // The encrypting layer stays on top, over this one, over the operating system's.
    sqlite3_vfs* previousDefault = nullptr;

    FaultInjector()
    {
        previousDefault = sqlite3_vfs_find(nullptr);
        parent = sqlite3_vfs_find("unix");
        vfs = sqlite3_vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(File)) + parent->szOsFile;
        vfs.mxPathname = parent->mxPathname;
        vfs.zName = "enginefault";
        vfs.xOpen = open;
        vfs.xDelete = remove;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPath;
        vfs.xRandomness = randomness;
        vfs.xSleep = sleep;
        vfs.xCurrentTime = now;
        vfs.xGetLastError = lastError;
        vfs.xCurrentTimeInt64 = now64;
        sqlite3_vfs_register(&vfs, 0);
        sqlite3mc_vfs_create("enginefault", 1);
    }
    ~FaultInjector()
    {
        countdown = 0;
        atCommitPoint = AtCommitPoint::None;
        unreadable = false;
        refuseNewFiles = false;
        sqlite3_vfs_register(previousDefault, 1);
        sqlite3mc_vfs_destroy("multipleciphers-enginefault");
        sqlite3_vfs_unregister(&vfs);
    }
};
