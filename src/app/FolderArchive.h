#pragma once

#include <QString>
#include <QStringList>

// Writes every file of `baseFolder` and its sub-folders into the ZIP archive
// `zipFile` (replacing it), each under its path relative to the base folder,
// deflated at the fastest level; files whose names match one of `leaveOut`
// are not archived. Returns the number of files written; throws
// std::runtime_error with libzip's message on failure, and then leaves an
// archive that was there as it was and no new one.
int writeFolderArchive(const QString& baseFolder, const QString& zipFile, const QStringList& leaveOut);

// True when `fileName` matches one of `patterns` (wildcards, without regard to case).
bool matchesAnyPattern(const QString& fileName, const QStringList& patterns);
