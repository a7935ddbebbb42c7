/*
 * Shared setup for the engine tests. SetUp sets short lock retries, opens the session, adds the
 * table password, and connects a database in the test's temporary folder. createTitles and
 * createParts define the two sample tables and fill them from tuples, openTable hands the caller
 * an open table, optionally ordered by fields, and column collects one field from every record.
 * ageSuperJournals backdates the hidden super-journal files of a folder.
 */
#pragma once

#include "common/TempDir.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <memory>

// Dates the super-journals of `folder` a minute back, as if their commits were
// interrupted that long ago; returns how many there are.
inline int ageSuperJournals(const QString& folder)
{
    // Super-journal files start with a dot, so hidden files must be listed.
    const QStringList files = QDir(folder).entryList({".commit-mj*"}, QDir::Files | QDir::Hidden);
    for (const QString& f : files) {
        QFile file(QDir(folder).filePath(f));
        // QFile only changes a file's time while it is open.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    // Returns the number of files found, even if setting a time failed.
    return int(files.size());
}

// A session with the table password and a connected database in a fresh folder.
class EngineTest : public TempDirTest {
protected:
    db::Session session{"TestSession"};
    std::unique_ptr<db::Database> database;

    void SetUp() override
    {
        // Two retries with 10 ms waits make lock errors arrive quickly.
        session.setLockRetryCount(2);
        session.setLockWaitMs(10);
        session.open();
        // Tables created after this are encrypted with this password unless their definition turns
        // encryption off.
        session.addPassword("abcdef");
        database = std::make_unique<db::Database>(session, "dbnTest");
        database->setDirectory(path());
        database->connect();
    }

    // Titles: ReferenceNum, Composer text 50, Title text 100, Rental Boolean,
    // ReturnedDate date; indexes ByComposer and ByTitle.
    void createTitles(const QList<std::tuple<int, QString, QString>>& rows = {})
    {
        db::TableDef def;
        def.name = "Titles";
        def.fields = {{"ReferenceNum", db::FieldType::Integer},
                      {"Composer", db::FieldType::String, 50},
                      {"Title", db::FieldType::String, 100},
                      {"Rental", db::FieldType::Boolean},
                      {"ReturnedDate", db::FieldType::Date}};
        // An unnamed index on ReferenceNum with the primary flag set, ByComposer over two fields,
        // and ByTitle with the case-insensitive flag set.
        def.indexes = {{{}, {"ReferenceNum"}, true},
                       {"ByComposer", {"Composer", "Title"}},
                       {"ByTitle", {"Title"}, false, false, true}};
        database->createTable(def);
        // With no rows the table is created but never opened.
        if (rows.isEmpty())
            return;
        db::Table t;
        t.setDatabase(database.get());
        t.setTableName("Titles");
        t.open();
        // Rental and ReturnedDate are left unset in each row.
        for (const auto& [ref, composer, title] : rows) {
            t.append();
            t.fieldByName("ReferenceNum").setValue(ref);
            t.fieldByName("Composer").setValue(composer);
            t.fieldByName("Title").setValue(title);
            t.post();
        }
    }

    // Parts of titles: ReferenceNum, Part text 50, NumOfCopies; index BySection.
    void createParts(const QList<std::tuple<int, QString>>& rows = {})
    {
        db::TableDef def;
        def.name = "Parts";
        def.fields = {{"ReferenceNum", db::FieldType::Integer},
                      {"Part", db::FieldType::String, 50},
                      {"NumOfCopies", db::FieldType::Integer}};
        def.indexes = {{"BySection", {"ReferenceNum", "Part"}}};
        database->createTable(def);
        // Unlike createTitles, Parts is opened even when no rows are given.
        db::Table t;
        t.setDatabase(database.get());
        t.setTableName("Parts");
        t.open();
        for (const auto& [ref, part] : rows) {
            t.append();
            t.fieldByName("ReferenceNum").setValue(ref);
            t.fieldByName("Part").setValue(part);
            t.post();
        }
    }

    std::unique_ptr<db::Table> openTable(const QString& name, const QString& order = {})
    {
        auto t = std::make_unique<db::Table>();
        t->setDatabase(database.get());
        t->setTableName(name);
        // An empty order keeps the table's default ordering.
        if (!order.isEmpty())
            t->setIndexFieldNames(order);
        t->open();
        return t;
    }

    static QStringList column(db::DataSet& ds, const QString& field)
    {
        QStringList out;
        // Starts from the first record and leaves the cursor at the end, losing any earlier
        // position.
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field).asString();
        return out;
    }
};
