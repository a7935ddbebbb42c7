/*
 * Checks that a fixed-width text field keeps a blank typed at the end while the user is still
 * typing, both in a grid cell and in a bound edit. It also checks that blanks left at the end are
 * dropped when the value is stored. The fixture builds a one-field table with one empty row and
 * binds a grid and an edit to the same data source. The focus starts on a plain line edit, so it
 * can later be moved away to end the editing.
 */
#include "WidgetFixture.h"

#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A fixed-width field (the engine keeps its values without trailing blanks), shown
// in a grid cell and in a bound edit.
class FixedWidthTextTest : public WidgetTest {
protected:
    QWidget window;
    dbw::DBGrid* grid = new dbw::DBGrid(&window);
    dbw::DBEdit* edLocation = new dbw::DBEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    std::unique_ptr<db::Table> places;
    std::unique_ptr<db::DataSource> dsPlaces;

    void SetUp() override
    {
        WidgetTest::SetUp();
        db::TableDef def;
        def.name = "Places";
        def.encrypted = false;
        def.fields = {{"Location", db::FieldType::FixedChar, 35}};
        database->createTable(def);
        places = openTable("Places");
        places->append();
        places->post();
        // true turns on auto-edit, as createTitleList's autoEdit does, so typing starts an edit of
        // the row.
        dsPlaces = std::make_unique<db::DataSource>(places.get(), true);

        auto* box = new QVBoxLayout(&window);
        box->addWidget(grid);
        box->addWidget(edLocation);
        box->addWidget(other);
        grid->setDataSource(dsPlaces.get());
        edLocation->setDataSource(dsPlaces.get());
        edLocation->setDataField("Location");
        showAndFocus(window, other);
    }

    void TearDown() override
    {
        // The widgets are unbound before the data source goes, and the data source is reset before
        // the table it was built on.
        grid->setDataSource(nullptr);
        edLocation->setDataSource(nullptr);
        dsPlaces.reset();
        places.reset();
        WidgetTest::TearDown();
    }
};

} // namespace

TEST_F(FixedWidthTextTest, ABlankTypedAtTheEndStaysUntilTheNextWord)
{
    for (const QString kind : {"grid cell", "bound edit"}) {
        SCOPED_TRACE(kind.toStdString());
        places->edit();
        // Each round starts from a stored empty value.
        places->fieldByName("Location").setValue(QVariant());
        places->post();
        QWidget* control = kind == "grid cell" ? static_cast<QWidget*>(grid) : edLocation;
        control->setFocus(Qt::TabFocusReason);
        // Focusing the grid puts the focus on its cell editor, so in both rounds a QLineEdit takes
        // the keys.
        auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(typing, nullptr);
        QTest::keyClicks(typing, "Town ");
        EXPECT_EQ(typing->text(), "Town ");
        QTest::keyClicks(typing, "Hall");
        EXPECT_EQ(typing->text(), "Town Hall");
        // The field follows the typed text before any post.
        EXPECT_EQ(places->fieldByName("Location").asString(), "Town Hall");

        // Blanks left at the end are dropped when the value is stored, as for every fixed-width value.
        QTest::keyClicks(typing, "  ");
        other->setFocus();
        places->post();
        EXPECT_EQ(places->fieldByName("Location").asString(), "Town Hall");
    }
}
