#include "EngineFixture.h"
#include "dbengine/Sqlite.h"

#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace db;

namespace {

// 3,072 titles in the composer order: runs of equal keys and of NULL keys, so
// reads that continue from a row's key must pass ties and NULLs in order.
class KeyedWindowTest : public EngineTest {
protected:
    std::unique_ptr<Table> titles;
    std::vector<Bookmark> order;   // every row, walked one by one

    void SetUp() override
    {
        EngineTest::SetUp();
        createTitles({{1, "Mozart", "Requiem"}, {2, "", "Anonymous"}, {3, "Bach", "Mass"}});
        for (int i = 0; i < 10; ++i)
            database->execSql("INSERT INTO Titles (ReferenceNum, Composer, Title)"
                              " SELECT ReferenceNum + (SELECT MAX(ReferenceNum) FROM Titles), Composer, Title FROM Titles");
        titles = openTable("Titles", "Composer");
        walk();
    }

    // The order as the cursor walks it, row by row.
    void walk()
    {
        order.clear();
        for (titles->first(); !titles->eof(); titles->next())
            order.push_back(titles->bookmark());
        titles->first();
    }

    void expectWindow(int start, int count)
    {
        std::vector<Bookmark> got;
        for (const RowData& r : titles->readWindow(start, count))
            got.push_back(r.bookmark);
        const size_t from = std::min(size_t(start), order.size());
        const std::vector<Bookmark> want(order.begin() + long(from),
                                         order.begin() + long(std::min(order.size(), from + size_t(count))));
        EXPECT_EQ(got, want) << "window at " << start;
    }

    void expectJump(int n)
    {
        titles->setRecNo(n);
        EXPECT_EQ(titles->bookmark(), order[size_t(n - 1)]) << "jump to " << n;
        EXPECT_EQ(titles->recNo(), n);
        EXPECT_NE(titles->fieldByName("Title").asString(), "") << "jump to " << n;   // the whole row was read
    }
};

} // namespace

TEST_F(KeyedWindowTest, WindowsAndJumpsAnywhereMatchTheOrder)
{
    ASSERT_EQ(order.size(), 3072u);
    EXPECT_EQ(titles->recordCount(), 3072);
    // From the first row, the last, the cursor and windows read before, both ways.
    for (int n : {3072, 1, 1536, 1537, 1500, 2, 3071, 700, 2900, 1024, 1025, 1023})
        expectJump(n);
    for (int start : {0, 3008, 3040, 1500, 1436, 1564, 64, 0, 2047, 1000, 3071, 3072, 5000})
        expectWindow(start, 64);
    for (int n : {1501, 1564, 2048})   // rows that began or ended a window read before
        expectJump(n);
    // Steps keep the position.
    titles->setRecNo(2000);
    titles->moveBy(-5);
    titles->next();
    EXPECT_EQ(titles->recNo(), 1996);
    EXPECT_EQ(titles->bookmark(), order[1995]);
    titles->last();
    EXPECT_EQ(titles->recNo(), 3072);
    expectWindow(3000, 100);
    titles->setRecNo(4000);   // beyond the end: the cursor stays
    EXPECT_EQ(titles->recNo(), 3072);
}

TEST_F(KeyedWindowTest, PositionsFollowChangesHereAndOnOtherConnections)
{
    expectJump(3000);
    expectWindow(2000, 64);

    // Another connection inserts a row near the start: the positions after it move on.
    Session otherSession{"OtherSession"};
    otherSession.open();
    otherSession.addPassword("abcdef");
    Database other(otherSession, "dbnOther");
    other.setDirectory(path());
    other.connect();
    other.execSql("INSERT INTO Titles (ReferenceNum, Composer, Title) VALUES (9999, 'Aaron', 'First')");
    walk();
    EXPECT_EQ(titles->recordCount(), 3073);
    expectJump(3000);
    expectWindow(2000, 64);

    // This connection removes rows; then a filter changes what the positions count.
    database->execSql("DELETE FROM Titles WHERE Composer = 'Bach'");
    walk();
    EXPECT_EQ(titles->recordCount(), int(order.size()));
    expectJump(int(order.size()));
    expectWindow(int(order.size()) - 10, 64);
    titles->setFilter("Composer = 'Mozart'");
    titles->setFiltered(true);
    EXPECT_EQ(titles->recordCount(), 1024);
    titles->last();
    EXPECT_EQ(titles->recNo(), 1024);
}

// A grid asks where the cursor is right after opening: on the first row that is
// known without counting the rows of a large table.
TEST_F(KeyedWindowTest, TheFirstRowsPositionIsKnownWithoutCounting)
{
    int counts = 0;
    sqlite3_trace_v2(
        database->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) -> int {
            if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).contains("count(*)"))
                ++*static_cast<int*>(ctx);
            return 0;
        },
        &counts);
    titles->close();
    titles->open();
    EXPECT_EQ(titles->recNo(), 1);
    titles->first();
    EXPECT_EQ(titles->recNo(), 1);
    sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(counts, 0);

    // Still right after rows change before it.
    titles->next();
    titles->next();
    EXPECT_EQ(titles->recNo(), 3);
    database->execSql("DELETE FROM Titles WHERE ReferenceNum = " + titles->readWindow(0, 1).front().values[0].toString());
    titles->refresh();
    EXPECT_EQ(titles->recNo(), 2);
}

// Reads before a row search one range of the order's index each: rows missing a
// key are read by a query of their own, as OR terms for them make SQLite merge
// several index searches and sort their union (half a second over a million rows).
TEST_F(KeyedWindowTest, ReadsBeforeARowSearchOneIndexRangeInOrder)
{
    database->execSql("UPDATE Titles SET Title = NULL WHERE ReferenceNum % 7 = 0");
    database->execSql("UPDATE Titles SET Title = 'mass' WHERE ReferenceNum % 5 = 0");
    QStringList statements;
    sqlite3_trace_v2(
        database->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) -> int {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            if (sql.startsWith("SELECT") && sql.contains("Titles"))
                static_cast<QStringList*>(ctx)->append(sql);
            return 0;
        },
        &statements);
    for (const char* index : {"ByComposer", "ByTitle"}) {
        titles->setIndexName(index);
        walk();
        ASSERT_EQ(order.size(), 3072u) << index;
        for (int n : {3072, 3000, 1536, 1400, 1401, 2, 700, 650, 3071}) {
            titles->setRecNo(n);
            EXPECT_EQ(titles->bookmark(), order[size_t(n - 1)]) << index << " jump to " << n;
            EXPECT_EQ(titles->recNo(), n) << index;
        }
        for (int start : {3008, 2900, 1436, 1300, 70})
            expectWindow(start, 64);
        std::vector<Bookmark> back;
        for (titles->last(); !titles->bof(); titles->prior())
            back.push_back(titles->bookmark());
        EXPECT_EQ(back, std::vector<Bookmark>(order.rbegin(), order.rend())) << index;
    }
    sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
    statements.removeDuplicates();
    for (const QString& sql : statements) {
        QStringList plan;
        sq::Stmt explain(database->handle(), "EXPLAIN QUERY PLAN " + sql);
        while (explain.step())
            plan << explain.raw(3).toString();
        const QString text = plan.join(" / ");
        EXPECT_FALSE(text.contains("MULTI-INDEX OR") || text.contains("TEMP B-TREE"))
            << sql.toStdString() << "\n  " << text.toStdString();
    }
}

// A table in row-id order, as a result table is: positions are read as row ids
// while the ids run without gaps, and by key once a delete or a filter breaks that.
TEST_F(EngineTest, RunsOfATableInRowIdOrderMatchItsOrderWithAndWithoutGaps)
{
    createParts({{1, "Flute"}, {2, "Oboe"}, {3, "Horn"}});
    for (int i = 0; i < 7; ++i)
        database->execSql("INSERT INTO Parts (ReferenceNum, Part) SELECT ReferenceNum + 3, Part FROM Parts");
    auto parts = openTable("Parts");
    const std::vector<std::pair<int, int>> runs{{10, 5}, {200, 3}, {0, 2}, {380, 10}, {500, 2}, {199, 3}};
    auto check = [&](const char* when) {
        std::vector<Bookmark> order;
        for (parts->first(); !parts->eof(); parts->next())
            order.push_back(parts->bookmark());
        const auto read = parts->readWindows(runs);
        ASSERT_EQ(read.size(), runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto [start, count] = runs[i];
            std::vector<Bookmark> want, got, window;
            for (int p = start; p < std::min(int(order.size()), start + count); ++p)
                want.push_back(order[size_t(p)]);
            for (const RowData& r : read[i]) {
                got.push_back(r.bookmark);
                EXPECT_EQ(r.values.size(), 3) << when;
            }
            for (const RowData& r : parts->readWindow(start, count))
                window.push_back(r.bookmark);
            EXPECT_EQ(got, want) << when << ", run at " << start;
            EXPECT_EQ(window, want) << when << ", window at " << start;
        }
        // Fields asked for: their values, in that order, as whole rows hold them.
        const auto full = parts->readWindows(runs);
        const auto some = parts->readWindows(runs, {1, 2});
        for (size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(some[i].size(), full[i].size()) << when;
            const auto window = parts->readWindow(runs[i].first, runs[i].second, {1, 2});
            ASSERT_EQ(window.size(), full[i].size()) << when;
            for (size_t r = 0; r < full[i].size(); ++r) {
                const QVariantList want{full[i][r].values.value(1), full[i][r].values.value(2)};
                EXPECT_EQ(some[i][r].values, want) << when;
                EXPECT_EQ(window[r].values, want) << when;
            }
        }
        const int size = int(order.size());
        for (int n : {size, 1, size / 2, size / 2 + 1}) {
            parts->setRecNo(n);
            EXPECT_EQ(parts->bookmark(), order[size_t(n - 1)]) << when << ", jump to " << n;
        }
    };
    check("ids without gaps");
    // A field list out of order, repeated or past the fields is refused by name.
    parts->setObjectName("tblParts");
    const auto refusal = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const Error& e) {
            return e.message();
        }
        return QString("no error");
    };
    const QString refused = "Fields to read must be ascending indexes of tblParts's fields";
    EXPECT_EQ(refusal([&] { parts->readWindow(0, 5, {1, 0}); }), refused);
    EXPECT_EQ(refusal([&] { parts->readWindow(0, 5, {1, 1}); }), refused);
    EXPECT_EQ(refusal([&] { parts->readWindow(0, 5, {-1}); }), refused);
    EXPECT_EQ(refusal([&] { parts->readWindows(runs, {3}); }), refused);
    database->execSql("DELETE FROM Parts WHERE ReferenceNum = 5 OR ReferenceNum = 200");
    check("after a delete");
    parts->setFilter("Part = 'Horn'");
    parts->setFiltered(true);
    check("filtered");
}
