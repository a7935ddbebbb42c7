#pragma once

#include <QString>

namespace db {

// The empty file of a library folder that is each connection's main database:
// its super-journals (".commit-mj...") lie beside it.
inline constexpr char CommitAnchor[] = ".commit";

// Ends the name of a journal set aside: one that cannot belong to the table
// file beside it (followed by the time it was set aside).
inline constexpr char SetAsideSuffix[] = ".set-aside-";

// Removes what commits interrupted in `folder` left and no journal needs: the
// super-journals no journal names any more, and the journals that hold nothing
// to roll back. What a journal may still need stays for SQLite to finish. A
// journal that cannot belong to the table file beside it (one put there after
// the crash, as a back-up unpacked over the folder) is set aside, renamed.
void removeCommitLeftovers(const QString& folder);

// An interrupted commit that an earlier version of the program wrote names its
// files by the path of the workstation that wrote it. SQLite finds its
// super-journal only by that path: reached by another one, it would take the
// commit for finished and leave it half done. The folder path such a commit
// names where that path does not lead to it; empty when there is none.
QString olderCommitPath(const QString& folder);

} // namespace db
