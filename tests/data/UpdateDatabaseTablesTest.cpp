#include "LibraryFixture.h"

#include "data/LibrarySchema.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "setup/TableRows.h"

namespace {

using UpdateDatabaseTablesTest = LibraryTest;

QString column(const QString& table, const db::FieldDef& f)
{
    return QString("%1.%2 type %3 size %4").arg(table, f.name).arg(int(f.type)).arg(f.size);
}

// Name, type and width of every column of every library table, as the files hold them.
QStringList layoutOf(db::Database& database)
{
    QStringList layout;
    for (const db::TableDef& t : schema::libraryTables()) {
        if (!database.tableExists(t.name)) {
            layout << t.name + ": missing";
            continue;
        }
        for (const db::FieldDef& f : database.tableFields(t.name)) layout << column(t.name, f);
    }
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
    EXPECT_TRUE(dialogs.messages().isEmpty());

    m.tbSheetMusicMain->open();
    ASSERT_EQ(m.tbSheetMusicMain->recordCount(), 1);
    EXPECT_EQ(m.tbSheetMusicMain->fieldByName("Title").asString(), "Requiem");
    EXPECT_TRUE(m.tbSheetMusicMain->fieldByName("Notes").isNull());
    m.tbSheetMusicMain->close();
    for (db::Table* t : {m.tblkParts, m.tblkNationality, m.tbPerformanceDetail}) {
        EXPECT_NO_THROW(t->open()) << t->objectName().toStdString();
        t->close();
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
    const QStringList before = layoutOf(*m.dbTamblorMain);
    ASSERT_EQ(before, expectedLayout());
    m.UpdateDatabaseTables();
    m.UpdateDatabaseTables();
    EXPECT_EQ(layoutOf(*m.dbTamblorMain), before);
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
