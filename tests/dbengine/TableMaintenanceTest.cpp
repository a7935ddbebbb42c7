#include "EngineFixture.h"

#include "dbengine/Query.h"

#include <QDir>
#include <QFile>

using namespace db;

namespace {

class TableMaintenanceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
    }

    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QByteArray readFile(const QString& name)
    {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // A table of every type the text formats deal with.
    void createEvents()
    {
        TableDef def;
        def.name = "Events";
        def.fields = {{"Id", FieldType::Integer},   {"Name", FieldType::String, 20}, {"Day", FieldType::Date},
                      {"At", FieldType::Time},      {"Flag", FieldType::Boolean},    {"Ratio", FieldType::Float},
                      {"Code", FieldType::FixedChar, 5}};
        database->createTable(def);
    }
};

} // namespace

TEST_F(TableMaintenanceTest, ExistsEmptyAndCopy)
{
    Table t;
    t.setDatabase(database.get());
    t.setTableName("Titles.dat");
    EXPECT_TRUE(t.exists());
    t.setTableName("Nothing");
    EXPECT_FALSE(t.exists());

    auto titles = openTable("Titles");
    QDir().mkpath(path("backup"));
    titles->copyTo(path("backup"), "TitlesTemp.dat");
    titles->copyTo(path(), "TitlesTemp");
    titles->emptyTable();
    EXPECT_TRUE(titles->isEmpty());
    EXPECT_EQ(titles->recordCount(), 0);

    // The copy is a table of its own name, encrypted like the original.
    auto copy = openTable("TitlesTemp");
    EXPECT_EQ(copy->recordCount(), 2);
    Query q;
    q.setDatabase(database.get());
    q.setSql({"select count(*) as N from TitlesTemp"});
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 2);
    q.close();
    EXPECT_THROW(titles->copyTo(path(), "TitlesTemp"), Error);   // open elsewhere
    copy->close();

    // Copying back over the original restores it.
    titles->close();
    copy->copyTo(path(), "Titles");
    titles->open();
    EXPECT_EQ(column(*titles, "Title"), QStringList({"Requiem", "Mass"}));
    Database backup(session, "dbnBackup");
    backup.setDirectory(path("backup"));
    Table b;
    b.setDatabase(&backup);
    b.setTableName("TitlesTemp");
    b.open();
    EXPECT_EQ(b.recordCount(), 2);
}

TEST_F(TableMaintenanceTest, RepairRebuildsIndexesOfAClosedTable)
{
    auto t = openTable("Titles");
    EXPECT_THROW(t->repair(), Error);
    t->close();
    EXPECT_NO_THROW(t->repair(true));
    t->setIndexName("ByComposer");
    t->open();
    EXPECT_EQ(t->fieldByName("Composer").asString(), "Bach");
}

TEST_F(TableMaintenanceTest, ExportWritesTheFormatsAndImportReadsThemBack)
{
    createEvents();
    auto e = openTable("Events");
    e->append();
    e->fieldByName("Id").setValue(1);
    e->fieldByName("Name").setValue("Say \"hi\", all");
    e->fieldByName("Day").setValue(QDate(2024, 3, 9));
    e->fieldByName("At").setValue(QTime(13, 5, 0));
    e->fieldByName("Flag").setValue(true);
    e->fieldByName("Ratio").setValue(2.5);
    e->fieldByName("Code").setValue("AB");
    e->post();
    e->append();
    e->fieldByName("Id").setValue(2);
    e->fieldByName("At").setValue(QTime(0, 0, 7, 5));
    e->post();

    TextFormat fmt;
    fmt.titleLine = true;
    e->exportText(path("events.txt"), fmt);
    EXPECT_EQ(readFile("events.txt"),
              QByteArray("Id,Name,Day,At,Flag,Ratio,Code\r\n"
                         "1,\"Say \"\"hi\"\", all\",2024-03-09,01:05:00.000 PM,True,2.5,AB\r\n"
                         "2,,,12:00:07.005 AM,,,\r\n"));
    fmt.fields = {"Name", "Id"};
    fmt.titleLine = false;
    e->exportText(path("two.txt"), fmt);
    EXPECT_EQ(readFile("two.txt"), QByteArray("\"Say \"\"hi\"\", all\",1\r\n,2\r\n"));

    e->emptyTable();
    TextFormat in;
    in.titleLine = true;
    e->importText(path("events.txt"), in);
    EXPECT_EQ(e->recordCount(), 2);
    e->first();
    EXPECT_EQ(e->fieldByName("Name").asString(), "Say \"hi\", all");
    EXPECT_EQ(e->fieldByName("Day").asDate(), QDate(2024, 3, 9));
    EXPECT_EQ(e->fieldByName("At").asTime(), QTime(13, 5, 0));
    EXPECT_TRUE(e->fieldByName("Flag").asBoolean());
    e->next();
    EXPECT_EQ(e->fieldByName("At").asTime(), QTime(0, 0, 7, 5));
    EXPECT_TRUE(e->fieldByName("Day").isNull());
}

TEST_F(TableMaintenanceTest, ABadValueNamesItsLineAndLeavesTheTableAsItWas)
{
    createEvents();
    const QList<std::pair<QByteArray, int>> cases = {
        {"1,a,2024-01-01\n2,b,2024-02-30\n", 2},                  // no such date
        {"Id,Name\n1,a\n\nx,b\n", 4},                              // not an integer; blank lines count
        {"1,a,,25:00:00.000 PM\n", 1},                             // not a time
        {"1,a,,,maybe\n", 1},                                      // not a Boolean
        {"1,\"two\nlines\",2024-01-01\n2,b,01/02/2024\n", 3},     // quoted line break
    };
    auto e = openTable("Events");
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text.toStdString());
        writeFile("bad.txt", text);
        TextFormat fmt;
        fmt.titleLine = text.startsWith("Id");
        try {
            e->importText(path("bad.txt"), fmt);
            FAIL() << "no conversion error";
        } catch (const ConversionError& err) {
            EXPECT_EQ(err.line(), line);
            EXPECT_TRUE(err.message().contains(QString("line %1").arg(line))) << err.message().toStdString();
        }
        EXPECT_EQ(e->recordCount(), 0);
    }
    EXPECT_THROW(e->importText(path("missing.txt"), TextFormat()), Error);
}
