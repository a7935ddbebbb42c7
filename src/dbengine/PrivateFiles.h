#pragma once

#include <QFile>
#include <QString>

// Files that hold people's names and addresses outside the keyed tables (result
// tables, exports, back-ups) are readable by their owner only.
namespace db {

// True when the folder exists and no one but its owner may enter it.
bool isPrivateFolder(const QString& folder);

// Creates the folder when it is missing and closes it and the files directly in
// it to everyone but the owner (0700 and 0600). Error naming the folder when it
// cannot.
void makePrivateFolder(const QString& folder);

// Makes `fileName` an owner-only file (0600): created empty when missing, its
// permissions narrowed when present, before anything is written into it. Error
// naming the file when it cannot.
void prepareOwnerOnlyFile(const QString& fileName);

} // namespace db
