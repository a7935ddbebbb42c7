#include "dbengine/PrivateFiles.h"

#include "dbengine/Error.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool isPrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !(info.permissions() & Others);
}

void makePrivateFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw Error(QString("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    if (!QFile::setPermissions(folder, OwnerOnlyFolder))
        throw Error(QString("Cannot make the folder %1 private").arg(QDir::toNativeSeparators(folder)));
    // Files left by earlier runs: another user's file there is not ours to change.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (f.ownerId() == ::geteuid() && (f.permissions() & Others))
            QFile::setPermissions(f.filePath(), f.permissions() & ~Others);
}

void prepareOwnerOnlyFile(const QString& fileName)
{
    // Created with its final permissions, so the file is never open to others,
    // not even for a moment.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw Error(QString("Cannot write file %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(::strerror(error))));
}

} // namespace db
