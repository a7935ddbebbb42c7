/*
 * Tests the engine's case folding. It checks foldCase and compareFolded directly: case variants of
 * every script fold alike, and texts order by folded code points, agreeing with sqlite3_stricmp on
 * ASCII. It then runs the folding through a table of four composers, covering locates, user
 * filters, UPPER, LOWER, TEXTSEARCH and COLLATE NOCASE. The last tests check that a
 * case-insensitive locate is planned on its index, that a file indexed under SQLite's ASCII-only
 * NOCASE is rebuilt on attach, and that files are marked in user_version so later attaches skip
 * the rebuild.
 */
#include "EngineFixture.h"

#include "dbengine/Query.h"
#include "dbengine/Sqlite.h"
#include "dbengine/TextFold.h"

#include <QDir>
#include <sqlite3.h>

using namespace db;

namespace {

// Reduces a comparison result to -1, 0 or 1, e.g. sign(-7) = 0 - 1 = -1, so only the order
// compareFolded gives is checked, not its magnitude.
int sign(int v) { return (v > 0) - (v < 0); }

// Hands compareFolded UTF-8 bytes with explicit lengths, so strings need no terminator and a
// shorter prefix such as "ab" against "abc" is decided by length.
int compareUtf8(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return compareFolded(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

} // namespace

TEST(TextFoldTest, CaseVariantsOfEveryScriptFoldAlike)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Édouard", "ÉDOUARD", true},     {"Édouard", "édouard", true},   {"ØRSTED", "ørsted", true},
        {"ΣΟΦΙΑ", "σοφια", true},         {"ДМИТРИЙ", "дмитрий", true},   {"\u212Aelvin", "kelvin", true},
        {"\U00010400", "\U00010428", true}, // a letter outside the basic plane
        {"Édouard", "Edouard", false},    {"a", "b", false},               {"abc", "ab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(foldCase(a) == foldCase(b), c.same);
        EXPECT_EQ(compareUtf8(a, b) == 0, c.same);
        // Folding keeps the UTF-16 length: Kelvin sign U+212A and "k" are one unit each, and
        // U+10400 folds to U+10428, both surrogate pairs.
        EXPECT_EQ(foldCase(a).size(), a.size());
    }
}

TEST(TextFoldTest, OrderIsThatOfFoldedCodePointsAndSqlitesOwnForAscii)
{
    const QStringList texts = {"", "a", "A", "ab", "AB_", "a_b", "[", "Zeta", "zz", "Éa", "éb", "eb", "à",
                               "\uFFFD", "\U00010400x", "\U00010428", "Ø", "ø1"};
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            SCOPED_TRACE((a + " | " + b).toStdString());
            // Compares as UCS-4 because UTF-8 byte order equals code point order; UTF-16 order
            // would not.
            const QList<uint> x = foldCase(a).toUcs4(), y = foldCase(b).toUcs4();
            // Nested conditional: lexicographically smaller gives -1, equal gives 0, otherwise 1.
            const int byCodePoints = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1
                                     : x == y                                                                ? 0
                                                                                                              : 1;
            EXPECT_EQ(sign(compareUtf8(a, b)), byCodePoints);
            // Index files whose texts are ASCII keep the order SQLite's NOCASE gave them.
            bool ascii = true;
            for (QChar c : a + b)
                ascii = ascii && c.unicode() < 0x80;
            // The pair "[" and "A" pins the folding direction: folded to lower, 'a' (0x61) sorts
            // after '[' (0x5B), as sqlite3_stricmp has it; folded to upper, 'A' (0x41) would sort
            // before it.
            if (ascii)
                EXPECT_EQ(sign(compareUtf8(a, b)), sign(sqlite3_stricmp(a.toUtf8().constData(), b.toUtf8().constData())));
        }
    }
}

namespace {

class TextFoldEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // "Édouard" and "Edouard" differ only by the accent, so a match on "OUARD" finds both rows
        // while one on "ÉDOUARD" finds only row 1: folding changes case, not accents.
        createTitles({{1, "Édouard", "Symphonie espagnole"}, {2, "Dvořák", "Rusalka"}, {3, "Øvergaard", "Suite"},
                      {4, "Edouard", "Namouna"}});
    }

    QStringList refs(DataSet& ds) { return column(ds, "ReferenceNum"); }
};

} // namespace

TEST_F(TextFoldEngineTest, UpperLocateFilterAndTextSearchFoldAllOfUnicode)
{
    auto t = openTable("Titles");
    const struct {
        const char* value;
        LocateOptions options;
        int found; // 0: none
    } locates[] = {
        {"ÉDOUARD", LocateCaseInsensitive, 1},
        {"édouard", LocateCaseInsensitive, 1},
        {"édouard", LocateExact, 0},
        {"øvergaard", LocateCaseInsensitive, 3},
        {"DVOŘ", LocateCaseInsensitive | LocatePartialKey, 2},
        {"DVOŘ", LocatePartialKey, 0},
    };
    for (const auto& l : locates) {
        SCOPED_TRACE(l.value);
        t->first();
        // "DVOŘ" with LocatePartialKey alone finds nothing: the prefix matches only once case is
        // ignored.
        EXPECT_EQ(t->locate("Composer", QString::fromUtf8(l.value), l.options), l.found != 0);
        if (l.found)
            EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), l.found);
    }

    using M = UserFilterCondition::Match;
    const struct {
        M match;
        const char* value;
        QStringList refs;
    } filters[] = {
        {M::Equals, "ÉDOUARD", {"1"}},
        {M::StartsWith, "øVER", {"3"}},
        {M::Contains, "ŘÁ", {"2"}},
        {M::EndsWith, "OUARD", {"1", "4"}},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.value);
        t->setUserFilter({{"Composer", f.match, QString::fromUtf8(f.value), true}});
        EXPECT_EQ(refs(*t), f.refs);
    }
    t->close();

    Query q;
    q.setDatabase(database.get());
    const struct {
        const char* where;
        QStringList refs;
    } statements[] = {
        {"UPPER(Composer) = 'ÉDOUARD'", {"1"}},
        {"LOWER(Composer) = 'øvergaard'", {"3"}},
        {"TEXTSEARCH ('ÉDOUARD' IN Composer)", {"1"}},
        {"TEXTSEARCH ('dvořák' IN Composer)", {"2"}},
        {"TEXTSEARCH ('dvo' IN Composer)", {}},   // letters of every script belong to the word
        {"Composer = 'ÉDOUARD' COLLATE NOCASE", {"1"}},
    };
    for (const auto& s : statements) {
        SCOPED_TRACE(s.where);
        // The query is reopened for each statement, so it is closed before its SQL changes.
        q.close();
        q.setSql({"SELECT ReferenceNum FROM Titles WHERE " + QString::fromUtf8(s.where) + " ORDER BY ReferenceNum"});
        q.open();
        EXPECT_EQ(refs(q), s.refs);
    }
}

TEST_F(TextFoldEngineTest, IgnoreCaseLocateUsesTheCaseInsensitiveIndex)
{
    // Adds rows 5 to 20000 (19996 rows), so a full scan would be costly and the plan has to use
    // the index.
    database->execSql("INSERT INTO Titles (ReferenceNum, Title) WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL"
                      " SELECT i + 1 FROM n WHERE i < 20000) SELECT i, 'Title ' || i FROM n");
    // The statements the locates run, with their values, for the planner to explain.
    QStringList located;
    // The callback gets each statement as it starts; sqlite3_expanded_sql puts the bound values
    // into the text, so the text can be explained on its own, and it must be released with
    // sqlite3_free. Only text with NOCASE and WHERE, the locate lookups, is kept.
    sqlite3_trace_v2(
        database->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) -> int {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            const QString text = QString::fromUtf8(sql);
            sqlite3_free(sql);
            if (text.contains("NOCASE") && text.contains("WHERE"))
                static_cast<QStringList*>(ctx)->append(text);
            return 0;
        },
        &located);
    for (const QString& order : {QString(), QString("Title")}) {
        SCOPED_TRACE(order.toStdString());
        auto t = openTable("Titles", order);
        located.clear();
        ASSERT_TRUE(t->locate("Title", "TITLE 12345", LocateCaseInsensitive));
        EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 12345);
        ASSERT_FALSE(located.isEmpty());
        for (const QString& sql : located) {
            SCOPED_TRACE(sql.toStdString());
            sq::Stmt plan(database->handle(), "EXPLAIN QUERY PLAN " + sql);
            QStringList steps;
            while (plan.step())
                steps << plan.raw(3).toString();
            // Column 3 of EXPLAIN QUERY PLAN is the detail text naming the index used.
            EXPECT_TRUE(steps.join('\n').contains("USING INDEX ByTitle (Title=?)")) << steps.join('\n').toStdString();
        }
    }
    // The callback holds a pointer to the local list, so tracing is switched off before that list
    // goes out of scope.
    sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
}

TEST_F(TextFoldEngineTest, IndexWrittenUnderAsciiFoldingIsRebuiltOnAttach)
{
    // A table file as SQLite's own NOCASE orders it: "Édouard" before every "à…",
    // where folding all of Unicode puts it after them.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path("Older.dat").toUtf8().constData(), &raw), SQLITE_OK);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> older(raw, &sqlite3_close_v2);
        // SQLite's NOCASE folds only ASCII and compares the rest as bytes: É is C3 89 and à is C3
        // A0, so "Édouard" sorts first. Folded, é is C3 A9, so it sorts after all 2998 "àa…" rows.
        QString sql = "BEGIN; CREATE TABLE Older (ReferenceNum INTEGER, Composer VARCHAR(50));"
                      "CREATE INDEX ByComposer ON Older (Composer COLLATE NOCASE);"
                      "INSERT INTO Older VALUES (1, 'Édouard');";
        for (int i = 2; i < 3000; ++i)
            sql += QString("INSERT INTO Older VALUES (%1, 'àa%1');").arg(i);
        sql += "COMMIT;";
        ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // While another workstation writes to the file it cannot be rebuilt: it opens as
    // it is, and the next attach rebuilds it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path("Older.dat").toUtf8().constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> writer(raw, &sqlite3_close_v2);
    // BEGIN IMMEDIATE takes the write lock on the file, so the attach below cannot rewrite the
    // index and user_version stays 0.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto t = openTable("Older", "Composer");
    EXPECT_EQ(sq::scalar(database->handle(), "PRAGMA Older.user_version").toInt(), 0);
    t->close();
    // Detaching makes the next open attach afresh, now that the writer's lock is released.
    database->detachTable("Older");
    writer.reset();

    t->open();
    ASSERT_TRUE(t->locate("Composer", "ÉDOUARD", LocateCaseInsensitive));
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 1);
    // An "ok" here shows the rebuilt index agrees with its rows under the new folding.
    EXPECT_EQ(sq::scalar(database->handle(), "PRAGMA Older.integrity_check").toString(), "ok");
    t->last();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 1);   // folded "é" after "à"
    const QVariant rules = sq::scalar(database->handle(), "PRAGMA Older.user_version");
    EXPECT_NE(rules.toInt(), 0);
    // A table the engine creates is marked at once, so its next attach rebuilds nothing.
    EXPECT_EQ(sq::scalar(database->handle(), "PRAGMA Titles.user_version"), rules);
}

// A text index made on a table without case-insensitive indexes (a new library's
// part table) marks the file at once: else the first attach after an import
// would rebuild the index over every row.
TEST_F(TextFoldEngineTest, TextIndexMadeOnATableMarksItsFile)
{
    TableDef def;
    def.name = "Parts";
    def.fields = {{"ReferenceNum", FieldType::Integer}, {"Part", FieldType::String, 50}};
    def.indexes = {{{}, {"ReferenceNum", "Part"}, true}};
    database->createTable(def);
    // Created with no case-insensitive index, the file is still unmarked; adding the text index
    // gives it the same mark as Titles.
    EXPECT_EQ(sq::scalar(database->handle(), "PRAGMA Parts.user_version").toInt(), 0);
    database->execSql("ALTER TABLE Parts\nTEXT INDEX (Part)");
    EXPECT_EQ(sq::scalar(database->handle(), "PRAGMA Parts.user_version"),
              sq::scalar(database->handle(), "PRAGMA Titles.user_version"));
    EXPECT_NE(sq::scalar(database->handle(), "PRAGMA Parts.user_version").toInt(), 0);
}
