/*
 * Tests of the engine's databases and tables, run through the EngineTest fixture. They cover
 * connecting to a folder, creating a table and reading its definition back, the file cipher
 * against the session's passwords, closing data sets, dropping tables, and exclusive steps with
 * their rollback and lock error. Each TEST_F starts with a connected database in a fresh folder
 * and a session that holds the table password. The last test opens its own in-memory connection
 * and compares the engine's two ways of reading a stored value.
 */
#include "EngineFixture.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

using namespace db;

using DatabaseTest = EngineTest;

TEST_F(DatabaseTest, ConnectNeedsAnExistingFolder)
{
    // A second database on the fixture's session, pointed at a subfolder that is never created, so
    // connecting must throw.
    Database missing(session, "dbnMissing");
    missing.setDirectory(path("nowhere"));
    try {
        missing.connect();
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("does not exist")) << e.message().toStdString();
    }
    // A refused connect leaves the database unconnected.
    EXPECT_FALSE(missing.isConnected());
    // The fixture's database was connected in SetUp, so moving it to another folder throws.
    EXPECT_THROW(database->setDirectory(path()), Error);   // refused while connected
}

// A folder whose path leaves the engine no room for the files of a commit is
// refused at connecting, naming the cause, whether the folder itself is within
// the engine's reach or not; nothing is made in it.
TEST_F(DatabaseTest, AFolderTooLongForTheEngineIsNamedSo)
{
    // Each length builds its own folder, and both must be refused with the same message.
    for (const int length : {500, 530}) {
        SCOPED_TRACE(length);
        QString deep = path(QString::number(length));
        // Segments of at most 60 characters plus a slash make the path end at exactly `length`: at
        // 480 of 500 the next segment is min(60, 500 - 480 - 1) = 19 characters, plus the slash
        // gives 500.
        while (deep.size() < length)
            deep += "/" + QString(std::min<qsizetype>(60, length - deep.size() - 1), 'd');
        // The operating system must accept the path, so any refusal comes from the engine's limit.
        ASSERT_TRUE(QDir().mkpath(deep));
        Database far(session, "dbnFar");
        far.setDirectory(deep);
        try {
            far.connect();
            ADD_FAILURE() << "connected";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot open the tables in " + deep +
                                               ": its path is too long for the database engine ("))
                << e.message().toStdString();
        }
        // Hidden entries are counted too, so no leftover of any kind passes unnoticed.
        EXPECT_TRUE(QDir(deep).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

TEST_F(DatabaseTest, TableDefinitionsRoundTrip)
{
    TableDef def;
    def.name = "AllTypes.dat";
    // Each field reads as name, type, size, required, default: Num is required (checked below) and
    // Day takes CURRENT_DATE when left unset.
    def.fields = {{"Id", FieldType::AutoInc},
                  {"Num", FieldType::Integer, 0, true},
                  {"Name", FieldType::String, 35},
                  {"Code", FieldType::FixedChar, 25},
                  {"Day", FieldType::Date, 0, false, "CURRENT_DATE"},
                  {"At", FieldType::Time},
                  {"Stamp", FieldType::DateTime},
                  {"Flag", FieldType::Boolean},
                  {"Notes", FieldType::Memo},
                  {"Ratio", FieldType::Float}};
    // An unnamed index on Num with the primary flag set, and ByName over two fields with the
    // case-insensitive flag set.
    def.indexes = {{{}, {"Num"}, true}, {"ByName", {"Name", "Code"}, false, false, true}};
    database->createTable(def);
    EXPECT_TRUE(database->tableExists("AllTypes"));
    EXPECT_TRUE(database->tableExists("alltypes.dat"));
    EXPECT_EQ(database->tableNames(), QStringList({"AllTypes"}));
    // Creating a table that already exists throws.
    EXPECT_THROW(database->createTable(def), Error);

    const QList<FieldDef> got = database->tableFields("AllTypes");
    ASSERT_EQ(got.size(), def.fields.size());
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(def.fields[i].name.toStdString());
        EXPECT_EQ(got[i].name, def.fields[i].name);
        EXPECT_EQ(got[i].type, def.fields[i].type);
        // Only fields defined with a nonzero size have their size compared.
        if (def.fields[i].size)
            EXPECT_EQ(got[i].size, def.fields[i].size);
    }
    EXPECT_TRUE(got[1].required);
    const QList<IndexDef> ix = database->tableIndexes("AllTypes");
    ASSERT_EQ(ix.size(), 2);
    // The indexes come back with ByName first and the primary index second, not in the order they
    // were defined.
    EXPECT_EQ(ix[0].name, "ByName");
    EXPECT_EQ(ix[0].fields, QStringList({"Name", "Code"}));
    EXPECT_TRUE(ix[0].caseInsensitive);
    EXPECT_TRUE(ix[1].primary);

    auto t = openTable("AllTypes");
    t->append();
    t->fieldByName("Num").setValue(1);
    t->fieldByName("Code").setValue("AB   ");
    t->fieldByName("At").setValue(QTime(13, 5, 7, 250));
    t->fieldByName("Stamp").setValue(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    t->fieldByName("Ratio").setValue(0.25);
    t->post();
    t->append();
    t->fieldByName("Num").setValue(2);
    t->post();
    // After the post the new record stays current, so Id shows the value the second insert
    // received.
    EXPECT_EQ(t->fieldByName("Id").asInteger(), 2);        // assigned on insert
    t->first();
    EXPECT_EQ(t->fieldByName("Id").asInteger(), 1);
    EXPECT_EQ(t->fieldByName("Code").value(), QVariant("AB"));   // fixed text read without its padding
    // Day was never set, so its CURRENT_DATE default filled it in.
    EXPECT_EQ(t->fieldByName("Day").asDate(), QDate::currentDate());
    // Milliseconds survive the round trip.
    EXPECT_EQ(t->fieldByName("At").asTime(), QTime(13, 5, 7, 250));
    EXPECT_EQ(t->fieldByName("Stamp").asDateTime(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    EXPECT_DOUBLE_EQ(t->fieldByName("Ratio").asFloat(), 0.25);
    t->append();
    EXPECT_THROW(t->post(), Error);   // Num is required
    // Cancel drops the append that failed to post.
    t->cancel();
}

TEST_F(DatabaseTest, EncryptedTablesNeedTheSessionsPassword)
{
    // Titles is created while the session holds the password, so it is written encrypted; Plain
    // turns encryption off.
    createTitles({{1, "Bach", "Mass"}});
    TableDef plain;
    plain.name = "Plain";
    plain.fields = {{"A", FieldType::Integer}};
    plain.encrypted = false;
    database->createTable(plain);
    // Disconnecting closes the files before their first bytes are read.
    database->disconnect();

    auto header = [&](const QString& file) {
        QFile f(path(file));
        f.open(QIODevice::ReadOnly);
        return f.read(15);
    };
    // The first 15 bytes are compared with SQLite's plain file header: only the unencrypted file
    // starts with it.
    EXPECT_NE(header("Titles.dat"), QByteArray("SQLite format 3"));
    EXPECT_EQ(header("Plain.dat"), QByteArray("SQLite format 3"));

    // One session with no password at all, one with a password other than the table's.
    const QList<std::pair<QString, QStringList>> cases = {{"no password", {}}, {"wrong password", {"ghijkl"}}};
    for (const auto& [what, passwords] : cases) {
        SCOPED_TRACE(what.toStdString());
        Session other("Other");
        for (const QString& p : passwords)
            other.addPassword(p);
        Database d(other, "dbnOther");
        d.setDirectory(path());
        // Connecting succeeds without the right password; the failure comes only when the
        // encrypted table is opened.
        d.connect();
        Table t;
        t.setDatabase(&d);
        t.setTableName("Titles");
        try {
            t.open();
            FAIL();
        } catch (const Error& e) {
            // The message names the table and its file in native separators.
            EXPECT_EQ(e.message(), "Table Titles, file " + QDir::toNativeSeparators(path("Titles.dat")) +
                                       ": wrong password or not a table file");
        }
        Table p;
        p.setDatabase(&d);
        p.setTableName("Plain");
        // The unencrypted table opens whatever passwords the session holds.
        EXPECT_NO_THROW(p.open());
    }
    auto t = openTable("Titles");   // the fixture's session reconnects on open
    EXPECT_EQ(t->fieldByName("Composer").asString(), "Bach");
}

TEST_F(DatabaseTest, DisconnectAndCloseDataSetsCloseTables)
{
    createTitles({{1, "Bach", "Mass"}});
    auto a = openTable("Titles");
    // Tables are closed but the connection stays.
    database->closeDataSets();
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(database->isConnected());
    a->open();
    database->disconnect();
    EXPECT_FALSE(a->isActive());
    // Reopening a table after a disconnect reconnects its database.
    a->open();   // opening a data set connects its database
    EXPECT_TRUE(database->isConnected());
}

TEST_F(DatabaseTest, DroppingATableRemovesItsFileUnlessOpen)
{
    createTitles();
    auto t = openTable("Titles");
    // An open table cannot be dropped.
    EXPECT_THROW(database->dropTable("Titles"), Error);
    t->close();
    // Dropping also accepts the file name with its extension, and afterwards neither the database
    // nor the table finds it.
    database->dropTable("Titles.dat");
    EXPECT_FALSE(database->tableExists("Titles"));
    EXPECT_FALSE(t->exists());
}

TEST_F(DatabaseTest, ExclusiveStepRollsBackOnFailureAndWaitsForAnotherWriter)
{
    createTitles({{1, "Bach", "Air"}});
    db::Table t;
    t.setDatabase(database.get());
    t.setTableName("Titles");

    // A failure inside the step undoes what the step wrote.
    EXPECT_THROW(database->runExclusive("Titles", [&] {
        t.open();
        t.edit();
        t.fieldByName("Title").setValue("Changed");
        t.post();
        throw db::Error("stop");
    }), db::Error);
    t.close();
    t.open();
    // The title is back to its value from before the step.
    EXPECT_EQ(t.fieldByName("Title").asString(), "Air");
    t.close();

    // A second workstation holding the table makes the step fail with the lock error.
    db::Session otherSession("Other");
    otherSession.open();
    otherSession.addPassword("abcdef");
    db::Database other(otherSession, "dbnOther");
    other.setDirectory(path());
    // While the other database holds the exclusive step, the fixture's try gives up after its
    // short retries from SetUp and raises LockError.
    other.runExclusive("Titles", [&] {
        try {
            database->runExclusive("Titles", [] {});
            ADD_FAILURE() << "no lock error";
        } catch (const db::LockError& e) {
            EXPECT_EQ(e.message(), "Record locked by another user. Table: Titles");
        }
    });
    bool ran = false;
    // Once the other step has returned, the table is free again.
    database->runExclusive("Titles", [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// A value read straight as its field's type is the value the general conversion
// gives, whatever type the file stored it as.
TEST(StoredValueTest, ReadingAsTheFieldStoresItMatchesTheGeneralConversion)
{
    sqlite3* conn = nullptr;
    // An in-memory connection: no files and no passwords are involved.
    ASSERT_EQ(sqlite3_open(":memory:", &conn), SQLITE_OK);
    // SQL literals covering integers, a real, text, NULL and a blob, each read as one column of a
    // single row.
    const QStringList stored{"12", "-7", "0", "2.5", "'12.7'", "'abc'", "'  padded  '", "'TRUE'", "'2024-02-29'",
                             "'13:45:00'", "'2024-02-29 13:45:00'", "NULL", "x'00ff'", "'K\u00f6chel'"};
    const db::FieldType types[] = {db::FieldType::Integer, db::FieldType::String,   db::FieldType::FixedChar,
                                   db::FieldType::Date,    db::FieldType::Time,     db::FieldType::DateTime,
                                   db::FieldType::Boolean, db::FieldType::Memo,     db::FieldType::AutoInc,
                                   db::FieldType::Float};
    {
        // All 14 literals are selected as columns of one row.
        db::sq::Stmt st(conn, "SELECT " + stored.join(", "));
        ASSERT_TRUE(st.step());
        for (int i = 0; i < stored.size(); ++i)
            for (db::FieldType t : types)
                EXPECT_EQ(st.value(i, t), db::sq::fromStored(st.raw(i), t))
                    << stored[i].toStdString() << " as type " << int(t);
    }
    // The inner block has already destroyed the statement before the connection is closed.
    EXPECT_EQ(sqlite3_close(conn), SQLITE_OK);
}
