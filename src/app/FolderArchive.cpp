#include "app/FolderArchive.h"

#include "dbengine/Error.h"
#include "dbengine/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace {

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

[[noreturn]] void fail(const QString& what, zip_error_t* error)
{
    const QString message = what + ": " + QString::fromLocal8Bit(zip_error_strerror(error));
    throw std::runtime_error(message.toStdString());
}

} // namespace

int writeFolderArchive(const QString& baseFolder, const QString& zipFile, const QStringList& leaveOut)
{
    const QDir base(baseFolder);
    if (!base.exists()) throw std::runtime_error(("Folder " + QDir::toNativeSeparators(baseFolder) + " not found").toStdString());

    QList<QRegularExpression> patterns;
    for (const QString& p : leaveOut)
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                       QRegularExpression::CaseInsensitiveOption);

    QStringList files;
    QDirIterator it(baseFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        bool skip = false;
        for (const QRegularExpression& re : patterns) skip = skip || re.match(name).hasMatch();
        if (!skip) files << base.relativeFilePath(it.filePath());
    }
    files.sort();

    // The archive holds every table of the library: owner-only from its first byte.
    // libzip writes a temporary file with the permissions of the file it replaces.
    const bool existed = QFileInfo::exists(zipFile);
    try {
        db::prepareOwnerOnlyFile(zipFile);
    } catch (const db::Error& e) {
        throw std::runtime_error(e.message().toStdString());
    }
    int errorCode = 0;
    ZipPtr zip(zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString message = "Cannot create " + QDir::toNativeSeparators(zipFile) + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        if (!existed) QFile::remove(zipFile);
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
    }
    if (zip_close(zip.get()) < 0) fail("Cannot write " + QDir::toNativeSeparators(zipFile), zip_get_error(zip.get()));
    zip.release();  // zip_close freed it
    return static_cast<int>(files.size());
}
