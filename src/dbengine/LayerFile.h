#pragma once

// Engine-internal: table files read beside SQLite through its own file layer.

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3_file;
struct sqlite3_vfs;

namespace db::sq {

// A file opened as SQLite opens a table file: only then does its file layer
// count the descriptor with its own ones of the same file and keep it open,
// once closed here, until the file's last lock is gone. The plain layer, not
// the cipher layer over it, which would take this file for the one its journal
// belongs to while it is open.
class LayerFile {
public:
    enum class Access { Read, Write };
    explicit LayerFile(const QString& path, Access access = Access::Read);
    ~LayerFile();
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;

    bool isOpen() const { return opened; }
    qint64 size() const;
    bool read(char* into, int bytes, qint64 offset) const;
    // Takes the lock a writer of the file holds (held until destruction), as
    // SQLite takes it: false when another connection, in any process, holds
    // it or a stronger one. Needs Access::Write.
    bool reserve();

private:
    sqlite3_vfs* vfs = nullptr;
    QByteArray name;   // the layer keeps the pointer while the file is open
    sqlite3_file* file = nullptr;
    bool opened = false;
    bool locked = false;
};

// Table files, which SQLite may hold open with locks in this process, read
// beside it through its own file layer. Closing any other descriptor of such a
// file would end every lock the process holds on it (POSIX record locks belong
// to the process, not to the descriptor): a transaction of any connection would
// go on with other workstations free to write under it. SQLite keeps its
// descriptor of a file open while a lock on it is held.
// The first `bytes` bytes of the file (fewer when it is shorter); none when it
// cannot be read.
std::optional<QByteArray> readFileStart(const QString& path, int bytes);
// A copy of the file's bytes at `target`, which it makes or replaces, with the
// permissions of the file; false when it failed.
bool copyFile(const QString& source, const QString& target);

} // namespace db::sq
