#include "app/FolderArchive.h"
#include "common/FileMode.h"
#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <zip.h>

namespace {

using FolderArchiveTest = TempDirTest;

zip_int64_t entryCount(const QString& file)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!z) return -1;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    zip_close(z);
    return n;
}

// File names go into the archive as UTF-8 with the flag that says so (bit 11 of the
// entry's flags), which current unzip programs read right; no OEM code page.
TEST_F(FolderArchiveTest, NamesAreStoredAndMarkedAsUtf8)
{
    const QString name = QStringLiteral("Études für Bläser.dat");
    QDir().mkpath(path("Databases"));
    QFile file(path("Databases/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("parts");
    file.close();
    ASSERT_EQ(writeFolderArchive(path("Databases"), path("backup.zip"), {}), 1);

    QFile zip(path("backup.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    ASSERT_GT(bytes.size(), 30);
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));  // the entry's local header
    const auto u16 = [&](int offset) { return qFromLittleEndian<quint16>(bytes.constData() + offset); };
    EXPECT_TRUE(u16(6) & 0x0800);
    EXPECT_EQ(bytes.mid(30, u16(26)), name.toUtf8());
}

// The archive holds every table of the library, the borrowers' among them.
TEST_F(FolderArchiveTest, TheArchiveIsTheOwnersOnlyWhetherNewOrReplaced)
{
    QDir().mkpath(path("Databases/Security"));
    for (const QString& name : {"Borrowers.dat", "Security/SEC_Users.dat"}) {
        QFile f(path("Databases/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rows");
    }
    const QString archive = path("backup.zip");
    EXPECT_EQ(writeFolderArchive(path("Databases"), archive, {}), 2);
    EXPECT_EQ(fileMode(archive), 0600);
    EXPECT_EQ(entryCount(archive), 2);

    // An archive of an earlier back-up that anyone could read.
    ASSERT_TRUE(QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther));
    EXPECT_EQ(writeFolderArchive(path("Databases"), archive, {"Borrowers.*"}), 1);
    EXPECT_EQ(fileMode(archive), 0600);
    EXPECT_EQ(entryCount(archive), 1);
}

} // namespace
