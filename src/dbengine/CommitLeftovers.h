#pragma once

#include <QString>

namespace db {

// The empty file of a library folder that is each connection's main database:
// its super-journals (".commit-mj...") lie beside it.
inline constexpr char CommitAnchor[] = ".commit";

// Removes what commits interrupted in `folder` left and no journal needs: the
// super-journals no journal names any more, and the journals that hold nothing
// to roll back. What a journal may still need stays for SQLite to finish.
void removeCommitLeftovers(const QString& folder);

} // namespace db
