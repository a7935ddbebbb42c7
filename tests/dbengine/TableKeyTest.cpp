#include "EngineFixture.h"

#include "dbengine/TableKey.h"

#include <QFile>
#include <sqlite3.h>

using namespace db;

namespace {

// Opens `file` on a connection of its own with `key` given to the cipher as it
// is (none: plain) and reads its schema; true when that works.
bool opensWith(const QString& file, const QString& key)
{
    sqlite3* conn = nullptr;
    sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE, nullptr);
    const QString sql = "ATTACH DATABASE ? AS f KEY ?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn, sql.toUtf8().constData(), -1, &st, nullptr);
    const QByteArray f = file.toUtf8();
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    if (key.isEmpty())
        sqlite3_bind_null(st, 2);
    else
        sqlite3_bind_text(st, 2, k.constData(), -1, SQLITE_TRANSIENT);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(conn, "SELECT count(*) FROM f.sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(conn);
    return ok;
}

// A table file as the program wrote them before keys were derived once: the
// cipher keyed with the password itself (stretched by the cipher per file).
void writeOlderForm(const QString& file, const QString& password, const QString& table, int rows)
{
    sqlite3* conn = nullptr;
    sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QString script = QString("ATTACH DATABASE '%1' AS t KEY '%2';"
                                   "CREATE TABLE t.\"%3\" (ReferenceNum INTEGER, Composer VARCHAR(50));"
                                   "CREATE UNIQUE INDEX t.PK ON \"%3\" (ReferenceNum);")
                               .arg(file, password, table);
    ASSERT_EQ(sqlite3_exec(conn, script.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(conn);
    for (int i = 1; i <= rows; ++i) {
        const QString insert = QString("INSERT INTO t.\"%1\" VALUES (%2, 'Composer %2')").arg(table).arg(i);
        ASSERT_EQ(sqlite3_exec(conn, insert.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close_v2(conn);
}

TableDef oneField(const QString& name, bool encrypted = true)
{
    TableDef def;
    def.name = name;
    def.fields = {{"ReferenceNum", FieldType::Integer}, {"Composer", FieldType::String, 50}};
    def.encrypted = encrypted;
    return def;
}

} // namespace

using TableKeyTest = EngineTest;

TEST_F(TableKeyTest, NewTablesAreKeyedWithTheDerivedKeyNotThePassword)
{
    database->createTable(oneField("Titles"));
    const QString file = path("Titles.dat");
    EXPECT_TRUE(opensWith(file, tablekey::rawKey("abcdef")));
    EXPECT_FALSE(opensWith(file, "abcdef"));
    EXPECT_FALSE(opensWith(file, {}));
    // The derivation is the same in every run and on every workstation.
    EXPECT_EQ(tablekey::rawKey("abcdef").size(), 4 + 64);
    EXPECT_TRUE(tablekey::rawKey("abcdef").startsWith("raw:"));
    EXPECT_NE(tablekey::rawKey("abcdeg"), tablekey::rawKey("abcdef"));
}

TEST_F(TableKeyTest, TablesOfTheOlderFormOpenAndKeepTheirForm)
{
    writeOlderForm(path("Older.dat"), "abcdef", "Older", 3);
    database->createTable(oneField("Newer"));

    auto older = openTable("Older", "ReferenceNum");
    EXPECT_EQ(column(*older, "Composer"), (QStringList{"Composer 1", "Composer 2", "Composer 3"}));
    older->append();
    older->fieldByName("ReferenceNum").setValue(4);
    older->fieldByName("Composer").setValue("Elgar");
    older->post();
    EXPECT_NO_THROW(database->execSql("UPDATE Older SET Composer = 'Holst' WHERE ReferenceNum = 1"));
    auto newer = openTable("Newer");   // both forms side by side in one connection
    older->close();
    database->disconnect();

    // A workstation that still runs the older form keeps reading the file.
    EXPECT_TRUE(opensWith(path("Older.dat"), "abcdef"));
    EXPECT_FALSE(opensWith(path("Older.dat"), tablekey::rawKey("abcdef")));
    Session other("Other");
    other.addPassword("abcdef");
    Database again(other, "dbnAgain");
    again.setDirectory(path());
    again.declareLayout({oneField("Older")});
    Table t;
    t.setDatabase(&again);
    t.setTableName("Older");
    t.setIndexFieldNames("ReferenceNum");
    t.open();
    EXPECT_EQ(column(t, "Composer"), (QStringList{"Holst", "Composer 2", "Composer 3", "Elgar"}));
}

TEST_F(TableKeyTest, OneDerivationOpensEveryTableOfEverySessionWithThatPassword)
{
    const QString password = "one-derivation-" + QString::number(quintptr(this));
    const int before = tablekey::derivationCount();
    Session writer("Writer");
    writer.addPassword(password);
    {
        Database d(writer, "dbnWriter");
        d.setDirectory(path());
        for (int i = 0; i < 10; ++i)
            d.createTable(oneField(QString("T%1").arg(i)));
    }
    for (const QString& name : {"Login", "Main"}) {
        Session s(name);
        s.addPassword(password);
        Database d(s, "dbn" + name);
        d.setDirectory(path());
        for (int i = 0; i < 10; ++i) {
            Table t;
            t.setDatabase(&d);
            t.setTableName(QString("T%1").arg(i));
            t.open();
        }
    }
    // Ten tables written and twenty opened in three sessions: one derivation.
    EXPECT_EQ(tablekey::derivationCount(), before + 1);
}

TEST_F(TableKeyTest, AKeyedTableRefusesAPlainFileInItsPlace)
{
    const QList<TableDef> layout{oneField("Users.dat"), oneField("Nationality", false)};
    for (const TableDef& t : layout)
        database->createTable(t);
    database->declareLayout(layout);
    auto users = openTable("Users");
    users->close();
    database->disconnect();

    // A plain table of the same name and layout, written by anyone who can write the folder.
    Session plainSession("Plain");
    {
        Database elsewhere(plainSession, "dbnElsewhere");
        QDir().mkpath(path("elsewhere"));
        elsewhere.setDirectory(path("elsewhere"));
        elsewhere.createTable(oneField("Users", false));
    }
    ASSERT_TRUE(QFile::remove(path("Users.dat")));
    ASSERT_TRUE(QFile::copy(path("elsewhere/Users.dat"), path("Users.dat")));

    for (const QString& name : {"Users", "users.dat"}) {
        SCOPED_TRACE(name.toStdString());
        Table t;
        t.setDatabase(database.get());
        t.setTableName(name);
        try {
            t.open();
            FAIL() << "a plain file opened as a keyed table";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Table Users, file " + QDir::toNativeSeparators(path("Users.dat")) +
                                       ": wrong password or not a table file");
        }
        EXPECT_THROW(database->execSql("DELETE FROM Users"), Error);
    }
    // Tables the layout leaves plain still open plain.
    EXPECT_NO_THROW(openTable("Nationality"));
}
