/*
 * Shared fixture for the data-aware widget tests, built on the engine tests' fixture. It adds
 * scripted dialogs that capture messages, and helpers that define, create and fill small tables
 * through the engine. A test must call createTitleList before it uses titles, dsTitles or
 * current(). TearDown releases the data source before the table it wraps, then disconnects the
 * database. showAndFocus gives a widget real keyboard focus for tests that drive it through keys
 * or focused-widget actions.
 */
#pragma once

#include "dbengine/DataSource.h"
#include "dbengine/EngineFixture.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <memory>

// The engine tests' connected database, with a small catalogue: titles, their
// parts (a detail on ReferenceNum) and a composer pick list; scripted dialogs.
class WidgetTest : public EngineTest {
protected:
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<db::Table> titles;
    std::unique_ptr<db::DataSource> dsTitles;

    struct TitleRow {
        int ref;
        QString composer;
        QString title;
        // An invalid (default) date leaves DueDate unset.
        QDate due = {};
    };

    void TearDown() override
    {
        dsTitles.reset();
        titles.reset();
        database->disconnect();
    }

    void createTitleList(const QList<TitleRow>& rows, bool autoEdit = false)
    {
        db::TableDef def;
        def.name = "Titles";
        def.encrypted = false;
        def.fields = {{"ReferenceNum", db::FieldType::Integer},
                      {"Composer", db::FieldType::String, 30},
                      {"Title", db::FieldType::String, 55},
                      {"Rental", db::FieldType::Boolean},
                      {"CompositionYear", db::FieldType::String, 4},
                      {"DueDate", db::FieldType::Date},
                      {"Notes", db::FieldType::Memo}};
        // An unnamed unique index on ReferenceNum, and a named "ByComposer" index on Composer then
        // Title.
        def.indexes = {{{}, {"ReferenceNum"}, true}, {"ByComposer", {"Composer", "Title"}}};
        database->createTable(def);
        // Opened on Composer then Title, the fields of ByComposer.
        titles = openTable("Titles", "Composer;Title");
        for (const TitleRow& r : rows) {
            titles->append();
            titles->fieldByName("ReferenceNum").setValue(r.ref);
            titles->fieldByName("Composer").setValue(r.composer);
            titles->fieldByName("Title").setValue(r.title);
            if (r.due.isValid())
                titles->fieldByName("DueDate").setValue(r.due);
            titles->post();
        }
        // Back on the first row, so the data source starts on it.
        titles->first();
        dsTitles = std::make_unique<db::DataSource>(titles.get(), autoEdit);
    }

    // Parts: ReferenceNum, Part; ordered by title then part.
    void createParts(const QList<std::pair<int, QString>>& rows)
    {
        db::TableDef def;
        def.name = "Parts";
        def.encrypted = false;
        def.fields = {{"ReferenceNum", db::FieldType::Integer}, {"Part", db::FieldType::String, 25}};
        def.indexes = {{"BySection", {"ReferenceNum", "Part"}}};
        database->createTable(def);
        // The table handle is dropped at the end of this function; the rows stay in the database.
        auto t = openTable("Parts");
        for (const auto& [ref, part] : rows) {
            t->append();
            t->fieldByName("ReferenceNum").setValue(ref);
            t->fieldByName("Part").setValue(part);
            t->post();
        }
    }

    // A one-field pick list table "Name" in the given order.
    std::unique_ptr<db::Table> createList(const QString& table, const QStringList& names)
    {
        db::TableDef def;
        def.name = table;
        def.encrypted = false;
        def.fields = {{"Name", db::FieldType::String, 30}};
        def.indexes = {{{}, {"Name"}, true}};
        database->createTable(def);
        auto t = openTable(table);
        for (const QString& n : names) {
            t->append();
            t->fieldByName("Name").setValue(n);
            t->post();
        }
        // Positioned on the first name before the handle is returned; the caller owns it.
        t->first();
        return t;
    }

    // Reads the current row's field, including a value written during an unposted edit.
    QString current(const QString& field) const { return titles->fieldByName(field).asString(); }
};

// Shows a widget and gives it the focus, as a user's window would have it.
inline void showAndFocus(QWidget& window, QWidget* focus)
{
    window.show();
    window.activateWindow();
    // Focus takes effect only in the active window, so the window is made active directly as well
    // as asked to activate. processEvents lets the focus change arrive.
    QApplication::setActiveWindow(&window);
    focus->setFocus();
    QApplication::processEvents();
}
