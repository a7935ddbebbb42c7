#include "common/LibraryFixture.h"

#include "data/LibrarySchema.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "setup/NewLibrary.h"
#include "setup/TableRows.h"

#include <QDate>
#include <QDir>

namespace {

using UpdateDatabaseTablesTest = ProgramFolderTest;

QString column(const QString& table, const db::FieldDef& f)
{
    return QString("%1.%2 type %3 size %4").arg(table, f.name).arg(int(f.type)).arg(f.size);
}

// Name, type and width of every column of every library table, as the files hold them;
// with `full`, also required flags, defaults and every index.
QStringList layoutOf(db::Database& database, bool full = false)
{
    QStringList layout;
    for (const db::TableDef& t : schema::libraryTables()) {
        if (!database.tableExists(t.name)) {
            layout << t.name + ": missing";
            continue;
        }
        for (const db::FieldDef& f : database.tableFields(t.name))
            layout << column(t.name, f) + (full ? QString(" required %1 default '%2'").arg(f.required).arg(f.defaultExpr)
                                                : QString());
        if (!full) continue;
        for (const db::IndexDef& ix : database.tableIndexes(t.name))
            layout << QString("%1 index '%2' on %3 unique %4 nocase %5")
                          .arg(t.name, ix.name, ix.fields.join(';'))
                          .arg(ix.unique)
                          .arg(ix.caseInsensitive);
    }
    return layout;
}

// The complete layout of a library that the new-library tool would create today.
QStringList newLibraryLayout(const QString& folder)
{
    QDir().mkpath(folder);
    db::Session session("Reference");
    session.open();
    db::Database database(session, "dbnReference");
    database.setDirectory(folder);
    database.connect();
    setup::createLibraryTables(database);
    const QStringList layout = layoutOf(database, true);
    database.disconnect();
    return layout;
}

QStringList expectedLayout()
{
    QStringList layout;
    for (const db::TableDef& t : schema::libraryTables())
        for (const db::FieldDef& f : t.fields) layout << column(t.name, f);
    return layout;
}

TEST_F(UpdateDatabaseTablesTest, OlderLayoutEndsAtTheCurrentLayoutKeepingItsRows)
{
    makeLibrary(true);
    TdmTamblorMain& m = openModule();
    setup::appendRows(*m.dbTamblorMain, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"},
                      {{1, "Verdi", "Requiem"}});
    setup::appendRows(*m.dbTamblorMain, "SheetMusicDetail", {"ReferenceNum", "Part"},
                      {{1, "Violin I"}, {1, "Flute"}});
    EXPECT_ANY_THROW(m.tbSheetMusicMain->open());   // the declared "Nationality" is missing

    m.UpdateDatabaseTables();
    EXPECT_EQ(layoutOf(*m.dbTamblorMain), expectedLayout());
    // Keys, defaults and indexes end as a new library has them.
    EXPECT_EQ(layoutOf(*m.dbTamblorMain, true), newLibraryLayout(path("Reference")));
    EXPECT_TRUE(script.messages().isEmpty());

    m.tbSheetMusicMain->open();
    ASSERT_EQ(m.tbSheetMusicMain->recordCount(), 1);
    EXPECT_EQ(m.tbSheetMusicMain->fieldByName("Title").asString(), "Requiem");
    EXPECT_TRUE(m.tbSheetMusicMain->fieldByName("Notes").isNull());
    m.tbSheetMusicMain->close();
    for (db::Table* t : {m.tblkParts, m.tblkNationality, m.tbPerformanceDetail}) {
        EXPECT_NO_THROW(t->open()) << t->objectName().toStdString();
        t->close();
    }

    // A performance entered without a date is dated today.
    m.tbSheetMusicMain->open();
    m.tbPerformanceDetail->open();
    m.tbPerformanceDetail->append();
    m.tbPerformanceDetail->fieldByName("PerformanceLoc").setAsString("Town Hall");
    m.tbPerformanceDetail->post();
    m.tbPerformanceDetail->close();
    m.tbPerformanceDetail->open();
    ASSERT_EQ(m.tbPerformanceDetail->recordCount(), 1);
    EXPECT_EQ(m.tbPerformanceDetail->fieldByName("ReferenceNum").asInteger(), 1);
    EXPECT_EQ(m.tbPerformanceDetail->fieldByName("PerformanceDate").asDate(), QDate::currentDate());
    m.tbPerformanceDetail->close();
    m.tbSheetMusicMain->close();

    // The two tables the upgrade creates carry no encryption; the older ones keep theirs.
    db::Session keyless("Keyless");
    keyless.open();
    db::Database plain(keyless, "dbnKeyless");
    plain.setDirectory(m.DatabasePath);
    for (const auto& [table, encrypted] : {std::pair{"lkNationality", false}, {"PerformanceDetail", false},
                                           {"SheetMusicMain", true}, {"lkParts", true}}) {
        SCOPED_TRACE(table);
        if (encrypted)
            EXPECT_ANY_THROW(plain.tableFields(table));
        else
            EXPECT_NO_THROW(plain.tableFields(table));
    }

    // The text index serves the part search.
    db::Query& q = *m.qrySheetMusicDetail;
    q.setSql({"select Part from SheetMusicDetail", "where TEXTSEARCH('Violin' IN Part)"});
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    q.close();
}

TEST_F(UpdateDatabaseTablesTest, UpToDateLibraryIsLeftAsItWas)
{
    makeLibrary(false, true);
    TdmTamblorMain& m = openModule();
    ASSERT_EQ(layoutOf(*m.dbTamblorMain), expectedLayout());
    const QStringList before = layoutOf(*m.dbTamblorMain, true);
    m.UpdateDatabaseTables();
    m.UpdateDatabaseTables();
    EXPECT_EQ(layoutOf(*m.dbTamblorMain, true), before);
    m.tbSheetMusicMain->open();
    EXPECT_EQ(m.tbSheetMusicMain->recordCount(), 12);
}

TEST_F(UpdateDatabaseTablesTest, MissingNationalityListIsCreatedEvenWhenPerformancesExist)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    m.dbTamblorMain->dropTable("lkNationality");
    ASSERT_FALSE(m.tblkNationality->exists());
    m.UpdateDatabaseTables();
    EXPECT_TRUE(m.tblkNationality->exists());
    EXPECT_EQ(layoutOf(*m.dbTamblorMain), expectedLayout());
}

} // namespace
