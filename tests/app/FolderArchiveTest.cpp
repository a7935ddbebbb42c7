#include "app/FolderArchive.h"

#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

using FolderArchiveTest = TempDirTest;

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

} // namespace
