#include "app/FolderArchive.h"
#include "common/FileMode.h"
#include "common/TempDir.h"

#include <QDir>
#include <QFile>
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
