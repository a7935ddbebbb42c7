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

// The name of the file layer (with the encrypting layer on top) to open
// connections to `folder` with; made on first use and kept for the process.
// The layer beneath it is the one the default layer stands on when it is made.
QByteArray folderVfs(const QString& folder);

// The file a name that SQLite holds or wrote stands for, seen from `folder`.
QString fileInFolder(const QString& folder, const QString& name);
bool isVirtualName(const QString& name);

// The real path of the file attached as `schema` (SQLite itself holds the
// shared name); empty for a database without a file.
QString realFileName(sqlite3* conn, const QString& schema);

} // namespace db::sq
