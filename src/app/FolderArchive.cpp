#include "app/FolderArchive.h"

#include "dbengine/Error.h"
#include "dbengine/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace {

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// A regular file readable and writable by its owner only, as the upper half of
// an entry's attributes holds it.
constexpr zip_uint32_t OwnerOnlyFile = 0100600;

[[noreturn]] void fail(const QString& what, zip_error_t* error)
{
    const QString message = what + ": " + QString::fromLocal8Bit(zip_error_strerror(error));
    throw std::runtime_error(message.toStdString());
}

} // namespace

bool matchesAnyPattern(const QString& fileName, const QStringList& patterns)
{
    for (const QString& p : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

int writeFolderArchive(const QString& baseFolder, const QString& zipFile, const QStringList& leaveOut)
{
    const QDir base(baseFolder);
    if (!base.exists()) throw std::runtime_error(("Folder " + QDir::toNativeSeparators(baseFolder) + " not found").toStdString());

    QStringList files;
    QDirIterator it(baseFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!matchesAnyPattern(it.fileName(), leaveOut)) files << base.relativeFilePath(it.filePath());
    }
    files.sort();

    // Written under a name of its own and put in the archive's place when whole:
    // a failure leaves no part of an archive, and the last one as it was.
    const QString partial = zipFile + ".part";
    struct RemovePartial {
        QString file;
        ~RemovePartial() { if (!file.isEmpty()) QFile::remove(file); }
    } removePartial{partial};
    // The archive holds every table of the library: owner-only from its first byte.
    // libzip writes a temporary file with the permissions of the file it replaces.
    try {
        db::prepareOwnerOnlyFile(partial);
    } catch (const db::Error& e) {
        removePartial.file.clear();
        throw std::runtime_error(e.message().toStdString());
    }
    int errorCode = 0;
    ZipPtr zip(zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString message = "Cannot create " + QDir::toNativeSeparators(zipFile) + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(message.toStdString());
    }
    for (const QString& rel : files) {
        zip_source_t* src = zip_source_file(zip.get(), QFile::encodeName(base.filePath(rel)).constData(), 0, -1);
        if (!src) fail(rel, zip_get_error(zip.get()));
        const zip_int64_t index = zip_file_add(zip.get(), rel.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            fail(rel, zip_get_error(zip.get()));
        }
        if (zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) < 0)
            fail(rel, zip_get_error(zip.get()));
        // Unpacked, each file is its owner's alone, as the archive is: it holds
        // the settings file with the tables' key.
        if (zip_file_set_external_attributes(zip.get(), static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             OwnerOnlyFile << 16) < 0)
            fail(rel, zip_get_error(zip.get()));
    }
    if (zip_close(zip.get()) < 0) fail("Cannot write " + QDir::toNativeSeparators(zipFile), zip_get_error(zip.get()));
    zip.release();  // zip_close freed it
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(zipFile).constData()) != 0)
        throw std::runtime_error(("Cannot write " + QDir::toNativeSeparators(zipFile) + ": " +
                                  QString::fromLocal8Bit(std::strerror(errno))).toStdString());
    removePartial.file.clear();
    return static_cast<int>(files.size());
}
