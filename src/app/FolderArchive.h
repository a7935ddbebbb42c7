#pragma once

#include <QString>
#include <QStringList>

// Writes every file of `baseFolder` and its sub-folders into the ZIP archive
// `zipFile` (replacing it), each under its path relative to the base folder,
// deflated at the fastest level; files whose names match one of `leaveOut`
// (wildcards, without regard to case) are not archived. Returns the number of
// files written; throws std::runtime_error with libzip's message on failure.
int writeFolderArchive(const QString& baseFolder, const QString& zipFile, const QStringList& leaveOut);
