#pragma once

// Engine-internal: the file layer that gives SQLite the files of one library
// folder under names that are the same on every workstation.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace db::sq {

// SQLite writes the names of files into a commit over several table files: the
// super-journal lists each table's journal, and each journal names the
// super-journal. Workstations reach a shared folder by different paths (another
// mount point, another drive), so a name holding one workstation's path is a
// file that does not exist for another one, which would then take an
// interrupted commit for a finished one and keep it half done. Under this layer
// the files of the folder are named `VirtualFolder` + their file name, whatever
// path leads to the folder, and the layer opens them in the folder it was made
// for. Names outside the prefix (those older journals hold) pass through.
inline constexpr char VirtualFolder[] = "/:library-folder:/";

// The URI parameter that opens a missing main file read-only as an empty one
// that is not there: a connection named by the file before it can be made.
inline constexpr char MissingIsEmpty[] = "missing_is_empty";

// The name of the file layer (with the encrypting layer on top) to open
// connections to `folder` with; made on first use and kept for the process.
// The layer beneath it is the one the default layer stands on when it is made.
QByteArray folderVfs(const QString& folder);

// Makes the empty file `path` through the layer beneath the folder's, unless
// it exists; the cause when it cannot (empty when it was made or was there).
QString makeEmptyFile(const QString& path);

// The longest path, in bytes, of a file the engine opens; and, for a path
// longer than that, the cause to name ("its path is too long ..."), else empty.
int pathLimit();
QString pathTooLong(const QString& path);

// The file a name that SQLite holds or wrote stands for, seen from `folder`.
QString fileInFolder(const QString& folder, const QString& name);
bool isVirtualName(const QString& name);

// The real path of the file attached as `schema` (SQLite itself holds the
// shared name); empty for a database without a file.
QString realFileName(sqlite3* conn, const QString& schema);

// A commit over several table files passes its point of no return when SQLite
// removes its super-journal: a failure before that leaves every table as it
// was, one after it (the folder's sync that follows) leaves every table
// changed. While a watch lives, the first such removal on its thread is
// recorded, with whether the file is gone afterwards.
enum class CommitPoint { NotReached, Passed, Unknown };
class CommitPointWatch {
public:
    CommitPointWatch();
    ~CommitPointWatch();
    CommitPointWatch(const CommitPointWatch&) = delete;
    CommitPointWatch& operator=(const CommitPointWatch&) = delete;
    CommitPoint outcome() const;
};

} // namespace db::sq
