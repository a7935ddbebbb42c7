#include "EngineFixture.h"

#include "common/FileMode.h"
#include "dbengine/PrivateFiles.h"
#include "dbengine/TextFormat.h"

#include <QDir>
#include <sys/stat.h>

using namespace db;

namespace {

using PrivateFilesTest = EngineTest;

constexpr auto OpenToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

int umaskedMode(int mode)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~int(mask);
}

} // namespace

TEST_F(PrivateFilesTest, ExportsAreTheOwnersOnlyWhetherNewOrOverwritten)
{
    createTitles({{1, "Bach", "Mass"}});
    auto t = openTable("Titles");
    const QString earlier = path("earlier.txt");
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::setPermissions(earlier, OpenToAll));
    for (const QString& file : {path("new.txt"), earlier}) {
        SCOPED_TRACE(file.toStdString());
        t->exportText(file, TextFormat{});
        EXPECT_EQ(fileMode(file), 0600);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_TRUE(out.readAll().contains("Bach"));
    }
}

TEST_F(PrivateFilesTest, ATableFileTakesItsFolderPrivacy)
{
    const QString results = path("results");
    makePrivateFolder(results);
    EXPECT_EQ(fileMode(results), 0700);
    EXPECT_TRUE(isPrivateFolder(results));
    const QString shared = path("shared");   // a library folder that every workstation's user opens
    QDir().mkpath(shared);
    ASSERT_TRUE(QFile::setPermissions(shared, OpenToAll | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_FALSE(isPrivateFolder(shared));

    Session plain("Results");
    for (const auto& [folder, expected] : {std::pair{results, 0600}, {shared, umaskedMode(0644)}}) {
        SCOPED_TRACE(folder.toStdString());
        Database d(plain, "dbnResults");
        d.setDirectory(folder);
        TableDef def;
        def.name = "BorrowersResult";
        def.fields = {{"LastName", FieldType::String, 25}};
        def.encrypted = false;
        d.createTable(def);
        EXPECT_EQ(fileMode(folder + "/BorrowersResult.dat"), expected);
    }
    EXPECT_THROW(makePrivateFolder(path("results/BorrowersResult.dat/sub")), Error);
}
