#include "EngineFixture.h"

#include "dbengine/Query.h"
#include "dbengine/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

TEST_F(TableMaintenanceTest, ABadLineNamesFileLineAndTableAndLeavesTheTableAsItWas)
{
    createEvents();
    struct Case {
        QByteArray text;
        int line;
        QString problem;
        bool conversion = false;   // a value that is no value of its field's type
        QString table = "Events";
    };
    const QList<Case> cases = {
        {"1,a,2024-01-01,,,,\n2,b,2024-02-30,,,,\n", 2, "invalid value '2024-02-30' for field Day", true},
        {"Id,Name\n1,a,,,,,\n\nx,b,,,,,\n", 4, "invalid value 'x' for field Id", true},   // blank lines count
        {"1,a,,25:00:00.000 PM,,,\n", 1, "for field At", true},
        {"1,a,,,maybe,,\n", 1, "for field Flag", true},
        {"1,\"two\nlines\",2024-01-01,,,,\n2,b,01/02/2024,,,,\n", 3, "for field Day", true},
        {"1,caf\xe9,,,,,\n2,b,2024-13-01,,,,\n", 2, "for field Day", true},   // read as Windows-1252
        // Lines that would lose data quietly if read leniently.
        {"1,\"open,2024-01-01\n2,b\n3,c\n", 1, "a quote that is never closed"},
        {"1,\"open\n2,\"b\"\n", 1, "text after the closing quote of value 2 (the quote closes on line 2)"},
        {"1,\"QUOTED\"TRAILING\n", 1, "text after the closing quote of value 2"},
        {"1,a,,,,,\r\n2,b,2024-01-01,,,,AB,extra\r\n", 2, "8 values for 7 fields"},
        // A line break typed inside a value that is not quoted cuts its record in
        // two short lines; neither is filled up with empty fields.
        {"1,a,,,,,\r\n2,Grieg\r\nPeer Gynt,2024-01-01,,,,\r\n", 2, "2 values for 7 fields"},
        {"1,a,,,,,\n\n7\n", 3, "1 value for 7 fields"},
        {"1,a,,,,\n", 1, "6 values for 7 fields"},
        // Text longer than its field, counted in the program's characters (a
        // surrogate pair is two); blanks past the width are no text.
        {"1,aaaaaaaaaaaaaaaaaaaa   ,,,,,\n2,aaaaaaaaaaaaaaaaaaa\xF0\x9F\x8E\xBB,,,,,\n", 2,
         "a value longer than the 20 characters of field Name"},
        {"1,a,,,,,ABCDE  \n\n3,b,,,,,ABCDEF\n", 3, "a value longer than the 5 characters of field Code"},
        // A key that a row of the table or an earlier line holds.
        {"3,Holst,Planets,,\n1,Again,Requiem,,\n", 2, "a key that another row already holds (Titles.ReferenceNum)",
         false, "Titles"},
        {"3,Holst,Planets,,\r\n\r\n3,Elgar,Nimrod,,\r\n", 3, "a key that another row already holds", false, "Titles"},
        // UTF-8 beside bytes that are not: the first bad byte's line, wherever the quotes run.
        {"1,caf\xc3\xa9\r\n2,\"x\r\ny\"\r\n3,d\xe9j\xe0\n", 4, "a byte that is not UTF-8 in a file of UTF-8 text"},
        {"1,d\xe9j\xe0\r2,Dvo\xc5\x99\xc3\xa1k\r", 1, "a byte that is not UTF-8 in a file of UTF-8 text"},
        {"\xEF\xBB\xBF" "1,a\n2,\x96\n", 2, "a byte that is not UTF-8"},
        {"1,\xc3\xa9\xe9\n", 1, "a byte that is not UTF-8"},
    };
    auto e = openTable("Events");
    e->append();
    e->fieldByName("Id").setValue(7);
    e->post();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        writeFile("bad.txt", c.text);
        TextFormat fmt;
        fmt.titleLine = c.text.startsWith("Id");
        auto t = openTable(c.table);
        const QStringList before = column(*t, c.table == "Events" ? "Id" : "ReferenceNum");
        try {
            t->importText(path("bad.txt"), fmt);
            ADD_FAILURE() << "no import line error";
        } catch (const ImportLineError& err) {
            EXPECT_EQ(err.line(), c.line);
            EXPECT_EQ(dynamic_cast<const ConversionError*>(&err) != nullptr, c.conversion);
            EXPECT_TRUE(err.message().startsWith("Cannot import bad.txt into table " + c.table + ": "))
                << err.message().toStdString();
            EXPECT_TRUE(err.message().contains(c.problem)) << err.message().toStdString();
            EXPECT_TRUE(err.message().endsWith(QString(" on line %1").arg(c.line))) << err.message().toStdString();
        }
        EXPECT_EQ(column(*t, c.table == "Events" ? "Id" : "ReferenceNum"), before);
    }
    EXPECT_EQ(column(*e, "Id"), QStringList({"7"}));
    EXPECT_THROW(e->importText(path("missing.txt"), TextFormat()), Error);
}

// Records of every shape fall across the boundaries of the blocks the import
// reads, one is longer than a block, and a bad line a million lines in is named.
TEST_F(TableMaintenanceTest, ALongFileStreamsWholeAndABadLineFarInIsNamed)
{
    createEvents();
    QByteArray text;
    int lines = 0;
    qint64 ids = 0, nameChars = 0;
    const int records = 1000000;
    for (int i = 1; i <= records; ++i) {
        const QByteArray n = QByteArray::number(i);
        ids += i;
        if (i == records / 2) {
            // Blanks past the field's width are dropped.
            text += n + ",\"" + QByteArray(20, 'y') + QByteArray(3 << 20, ' ') + "\",,,,,\n";
            nameChars += 20;
            lines += 1;
            continue;
        }
        switch (i % 4) {
        case 0:
            text += n + ",\"q \"\"" + n + "\"\"\r\nx\",2024-01-01,,,,\r\n";
            nameChars += n.size() + 7;
            lines += 2;
            break;
        case 1:
            text += n + ",n" + n + ",,,,,\n";
            nameChars += n.size() + 1;
            lines += 1;
            break;
        case 2:
            text += n + ",\xC3\xA9" + n + ",,,,,\r\n\n";
            nameChars += n.size() + 1;
            lines += 2;
            break;
        default:
            text += n + ",,,,,,\r";
            lines += 1;
        }
    }
    writeFile("long.txt", text);
    auto e = openTable("Events");
    e->importText(path("long.txt"), TextFormat());
    auto totals = [&] {
        Query q;
        q.setDatabase(database.get());
        q.setSql({"select count(*) as N, sum(Id) as S, sum(length(Name)) as L from Events"});
        q.open();
        return QList<qint64>{q.fieldByName("N").asInteger(), qint64(q.fieldByName("S").asFloat()),
                             qint64(q.fieldByName("L").asFloat())};
    };
    const QList<qint64> expected{records, ids, nameChars};
    EXPECT_EQ(totals(), expected);

    text += "1,a,,,,,\nx,b,,,,,\n";
    writeFile("long.txt", text);
    try {
        e->importText(path("long.txt"), TextFormat());
        FAIL() << "no conversion error";
    } catch (const ConversionError& err) {
        EXPECT_EQ(err.line(), lines + 2);
    }
    EXPECT_EQ(totals(), expected);

    // A quote never closed is refused without reading the rest of the file into memory.
    writeFile("long.txt", "1,a,,,,,\n2,\"" + QByteArray(65 << 20, 'z'));
    try {
        e->importText(path("long.txt"), TextFormat());
        FAIL() << "no import line error";
    } catch (const ImportLineError& err) {
        EXPECT_EQ(err.line(), 2);
        EXPECT_TRUE(err.message().contains("a record of more than 64 MiB")) << err.message().toStdString();
    }
    EXPECT_EQ(totals(), expected);
}

// Values of every awkward shape, as the export writes them, read back the same
// wherever the import's blocks happen to cut them.
TEST_F(TableMaintenanceTest, RandomValuesWrittenByTheExportImportTheSame)
{
    TableDef def;
    def.name = "Notes";
    def.fields = {{"Id", FieldType::Integer}, {"A", FieldType::Memo}, {"B", FieldType::Memo}, {"C", FieldType::Memo}};
    database->createTable(def);
    const QStringList pieces = {"a", "bc", " ", ",", "\"", "\n", "\r\n", "\r", "\xC3\xA9", "\xE2\x82\xAC",
                                "\xF0\x9F\x8E\xBB", "\"\"", ";"};
    QRandomGenerator random(42);
    QList<QStringList> rows;
    TextWriter out(path("notes.txt"), TextFormat());
    for (int i = 0; i < 20000; ++i) {
        QStringList row{QString::number(i)};
        for (int k = 0; k < 3; ++k) {
            QString v;
            for (int n = int(random.bounded(60)); n > 0; --n)
                v += pieces[int(random.bounded(pieces.size()))];
            row << v;
        }
        out.writeRow(def.fields, {row[0].toInt(), row[1], row[2], row[3]});
        rows << row;
    }
    out.finish();
    ASSERT_GT(QFileInfo(path("notes.txt")).size(), 3 << 20);

    auto t = openTable("Notes");
    t->importText(path("notes.txt"), TextFormat());
    Query q;
    q.setDatabase(database.get());
    q.setSql({"select Id, A, B, C from Notes order by Id"});
    q.open();
    int i = 0;
    for (; !q.eof(); q.next(), ++i) {
        ASSERT_LT(i, rows.size());
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(q.field(k).asString(), rows[i][k]) << "row " << i << " field " << k;
    }
    EXPECT_EQ(i, rows.size());
}

// A file that is not UTF-8 throughout was written in the Windows code page: every
// byte of it is read so, the bytes that would pass for UTF-8 included.
TEST_F(TableMaintenanceTest, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // A name on each line and nothing after it: a byte cut short can end the file.
    TableDef def;
    def.name = "Names";
    def.fields = {{"Id", FieldType::Integer}, {"Name", FieldType::String, 20}};
    database->createTable(def);
    const QList<std::pair<QByteArray, QString>> cases = {
        {"1,b\xff\n", "b\u00ff"},
        {"1,\x80 5\r\n", "\u20ac 5"},
        {"1,\"\x93q\x94,\r\n\x9f\"\r", "\u201cq\u201d,\r\n\u0178"},
        {"1,\x81\x8d\n", "\u0081\u008d"},               // unassigned bytes
        {"1,x\xc3(\n", "x\u00c3("},                      // no continuation byte
        {"1,\xc0\xaf\n", "\u00c0\u00af"},               // overlong
        {"1,\xed\xa0\x80\n", "\u00ed\u00a0\u20ac"},     // a surrogate
        {"1,a\xe2\x82", "a\u00e2\u201a"},               // cut short at the end
    };
    auto e = openTable("Names");
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text.toStdString());
        e->emptyTable();
        writeFile("cp.txt", text);
        e->importText(path("cp.txt"), TextFormat());
        EXPECT_EQ(column(*e, "Name"), QStringList{name});
    }

    // Across the blocks the import reads, with records longer than a block.
    QByteArray text;
    for (int i = 1; i <= 200000; ++i)
        text += QByteArray::number(i) +
                (i % 50000 ? ",\xe9\x80\r\n" : ",\"" + QByteArray(20, '\xe6') + QByteArray(3 << 20, ' ') + "\"\r\n");
    writeFile("cp.txt", text);
    e->emptyTable();
    e->importText(path("cp.txt"), TextFormat());
    Query q;
    q.setDatabase(database.get());
    q.setSql({"select count(*) as N, sum(Name = '\u00e9\u20ac') as E, max(length(Name)) as L,"
              " min(Name) as M from Names"});
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 200000);
    EXPECT_EQ(q.fieldByName("E").asInteger(), 200000 - 4);
    EXPECT_EQ(q.fieldByName("L").asInteger(), 20);
    EXPECT_EQ(q.fieldByName("M").asString(), QString(20, QChar(0xE6)));
}

// With key fields, a record whose key the table or an earlier record holds is
// skipped; empty key values compare equal to empty ones.
TEST_F(TableMaintenanceTest, ImportWithKeyFieldsAppendsOnlyNewKeys)
{
    createEvents();
    auto e = openTable("Events");
    e->append();
    e->fieldByName("Id").setValue(1);
    e->fieldByName("Name").setValue("a");
    e->post();
    writeFile("keys.txt", "1,a,2024-01-01,,,,\r\n1,b,,,,,\r\n2,c,,,,,\r\n2,c,2024-05-05,,,,\r\n,d,,,,,\r\n,d,,,,,\r\n"
                          "1,A,,,,,\r\n");
    TextFormat fmt;
    fmt.keyFields = {"Id", "name"};
    QList<std::pair<qint64, qint64>> progress;
    fmt.progress = [&](qint64 done, qint64 total) { progress.append({done, total}); };
    e->importText(path("keys.txt"), fmt);
    EXPECT_EQ(column(*e, "Name"), QStringList({"a", "b", "c", "d", "A"}));
    EXPECT_EQ(column(*e, "Day"), QStringList({"", "", "", "", ""}));
    const qint64 size = QFileInfo(path("keys.txt")).size();
    EXPECT_EQ(progress.first(), std::make_pair(qint64(0), size));
    EXPECT_EQ(progress.last(), std::make_pair(size, size));

    fmt.keyFields = {"Id", "Nom"};
    EXPECT_THROW(e->importText(path("keys.txt"), fmt), Error);
    EXPECT_EQ(e->recordCount(), 5);
}

TEST_F(TableMaintenanceTest, ImportReadsQuotesLineEndsAndLinesOfBlanks)
{
    createEvents();
    TextFormat fmt;
    fmt.delimiter = QChar(0x00A6);   // a delimiter of two bytes in UTF-8
    writeFile("in.txt", "\xEF\xBB\xBF"                                    // byte order mark
                        "1\xC2\xA6 \"a \"\"b\"\"\xC2\xA6\r\nc\" \xC2\xA6" "2024-01-02\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\r\n"
                        "\r\n"
                        "  \xC2\xA6\xC2\xA6\t\xC2\xA6\"\" \r\n"                             // values of blanks only
                        "2\xC2\xA6\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x8E\xBB" "aaaaaaaaaaaaa"   // 20 characters
                        "\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\n"
                        "3\xC2\xA6\xC2\xA9" "b\xC2\xA6" "2024-01-03\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6 abc   \r"
                        "4\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6");
    auto e = openTable("Events");
    e->importText(path("in.txt"), fmt);
    EXPECT_EQ(column(*e, "Id"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(*e, "Name"),
              QStringList({"a \"b\"\xC2\xA6\r\nc", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x8E\xBB" "aaaaaaaaaaaaa", "\xC2\xA9" "b",
                           ""}));
    EXPECT_EQ(column(*e, "Day"), QStringList({"2024-01-02", "", "2024-01-03", ""}));
    EXPECT_EQ(column(*e, "Code"), QStringList({"", "", " abc", ""}));
}
