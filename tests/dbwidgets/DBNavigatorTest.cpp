#include "WidgetFixture.h"

#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DBNavigator.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using dbw::DBNavigator;
using dbw::NavButton;

namespace {

class DBNavigatorTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}, {3, "Mozart", "Requiem"}});
        nav.setDataSource(dsTitles.get());
        nav.setButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
                        NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Next});
    }

    void press(const QString& name)
    {
        auto* b = nav.findChild<dbw::NavigatorButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    bool enabled(const QString& name) const { return nav.findChild<dbw::NavigatorButton*>(name)->isEnabled(); }

    DBNavigator nav;
};

} // namespace

TEST_F(DBNavigatorTest, ButtonsAreNamedByKindWithDuplicatesNumbered)
{
    QStringList names;
    for (auto* b : nav.buttons())
        names << b->objectName();
    EXPECT_EQ(names, QStringList({"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                  "nbCancel", "nbNext2"}));
    EXPECT_EQ(nav.button("nbEdit")->toolTip(), "Edit current record");
}

// Glyphs grow with the navigator's font, as a window scales it, and never shrink
// below the style's size.
TEST_F(DBNavigatorTest, GlyphsFollowTheFont)
{
    auto glyphAt = [&](int pixels) {
        QFont f("Arial");
        f.setPixelSize(pixels);
        nav.setFont(f);
        return nav.button(NavButton::First)->iconSize();
    };
    const QSize tiny = glyphAt(1), small = glyphAt(6), designed = glyphAt(12), large = glyphAt(24);
    EXPECT_EQ(small, tiny);
    EXPECT_GE(designed.height(), small.height());
    EXPECT_GE(large.height(), designed.height() * 17 / 10);
    EXPECT_EQ(large.width(), large.height());
}

TEST_F(DBNavigatorTest, HandlerRunsBeforeTheActionAndCanStopIt)
{
    QString seenByHandler;
    nav.button("nbNext")->onClick = [&](bool&) { seenByHandler = current("Composer"); };
    press("nbNext");
    EXPECT_EQ(seenByHandler, "Bach");        // the handler ran while the cursor was still on the first row
    EXPECT_EQ(current("Composer"), "Brahms");

    nav.button("nbNext")->onClick = [](bool& doAction) { doAction = false; };
    press("nbNext");
    EXPECT_EQ(current("Composer"), "Brahms");

    nav.button("nbNext")->onClick = [](bool&) { throw std::runtime_error("No further"); };
    press("nbNext");
    EXPECT_EQ(current("Composer"), "Brahms");
    EXPECT_EQ(dialogs.lastMessage(), "No further");

    // The duplicate keeps its own action.
    press("nbNext2");
    EXPECT_EQ(current("Composer"), "Mozart");
}

TEST_F(DBNavigatorTest, CustomButtonRunsOnlyItsHandler)
{
    int runs = 0;
    QPixmap plus(16, 16);
    plus.fill(Qt::green);
    nav.setImageList({QIcon(plus)});   // glyphs from the window's image list
    dbw::NavigatorButton* custom = nav.addCustomButton("nbNew", "New", [&](bool&) { ++runs; });
    custom->setImageIndex(0);
    EXPECT_EQ(custom->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
    press("nbNew");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(current("Composer"), "Bach");
}

TEST_F(DBNavigatorTest, EnablingFollowsTheStateButAStickyDisableStays)
{
    EXPECT_FALSE(enabled("nbPrior"));
    EXPECT_TRUE(enabled("nbNext"));
    EXPECT_FALSE(enabled("nbPost"));

    nav.button("nbEdit")->setStickyDisabled(true);
    nav.button("nbInsert")->setStickyDisabled(true);
    titles->edit();
    EXPECT_TRUE(enabled("nbPost"));
    EXPECT_TRUE(enabled("nbCancel"));
    press("nbCancel");
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_FALSE(enabled("nbPost"));
    EXPECT_FALSE(enabled("nbEdit"));      // browsing would enable it
    EXPECT_FALSE(enabled("nbInsert"));

    press("nbLast");
    EXPECT_FALSE(enabled("nbNext"));
    EXPECT_TRUE(enabled("nbPrior"));

    titles->close();
    EXPECT_FALSE(enabled("nbFirst"));
    titles->open();
    EXPECT_TRUE(enabled("nbDelete"));
    EXPECT_FALSE(enabled("nbEdit"));
}

TEST_F(DBNavigatorTest, DeleteAsksFirst)
{
    dialogs.answerMessage(platform::mbCancel);
    press("nbDelete");
    EXPECT_EQ(dialogs.lastMessage(), "Delete record?");
    EXPECT_EQ(titles->recordCount(), 3);

    dialogs.answerMessage(platform::mbOK);
    press("nbDelete");
    EXPECT_EQ(titles->recordCount(), 2);
    EXPECT_EQ(current("Composer"), "Brahms");
}

TEST_F(DBNavigatorTest, EditInsertPostAndCancelDriveTheDataSet)
{
    press("nbEdit");
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    titles->fieldByName("Title").setValue("Air on G");
    press("nbPost");
    EXPECT_EQ(current("Title"), "Air on G");

    press("nbInsert");
    EXPECT_EQ(titles->state(), db::DataSetState::Insert);
    press("nbCancel");
    EXPECT_EQ(titles->recordCount(), 3);
}

// A navigator button takes no focus, so the pick list the user typed into still
// holds it: the typed value must reach the row before Post saves it.
TEST_F(DBNavigatorTest, PostTakesAValueStillBeingTypedIntoAPickList)
{
    auto composers = createList("Composers", {"Bach", "Mozart"});
    db::DataSource dsComposers(composers.get(), false);
    QWidget window;
    auto* bar = new DBNavigator(&window);
    bar->setDataSource(dsTitles.get());
    bar->setButtons({NavButton::Edit, NavButton::Post});
    auto* pick = new dbw::DBLookupComboBox(&window);
    pick->setDataSource(dsTitles.get());
    pick->setDataField("Composer");
    pick->setLookupSource(&dsComposers, "Name");
    pick->move(0, 40);
    showAndFocus(window, pick);

    bar->press(bar->button(NavButton::Edit));
    pick->lineEdit()->clear();
    QTest::keyClicks(pick->lineEdit(), "Mozart");
    bar->press(bar->button(NavButton::Post));
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    titles->refresh();
    EXPECT_EQ(current("Composer"), "Mozart");
}

// Opening a window builds a dozen navigators: their glyphs are decoded once and shared.
TEST_F(DBNavigatorTest, NavigatorsShareTheirBuiltInGlyphs)
{
    DBNavigator other;
    other.setButtons({NavButton::Next});
    EXPECT_FALSE(nav.button(NavButton::Next)->icon().isNull());
    EXPECT_EQ(other.button(NavButton::Next)->icon().cacheKey(), nav.button(NavButton::Next)->icon().cacheKey());
    EXPECT_NE(nav.button(NavButton::Prior)->icon().cacheKey(), nav.button(NavButton::Next)->icon().cacheKey());
}

// A disabled caption stays readable on a silver window: a user must see which
// buttons the navigator has even while they cannot be pressed.
TEST_F(DBNavigatorTest, DisabledCaptionsStayReadableOnASilverWindow)
{
    QWidget window;
    QPalette silver = window.palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    silver.setColor(QPalette::Button, QColor(192, 192, 192));
    window.setPalette(silver);
    nav.setParent(&window);
    nav.setShowCaptions(true);
    dbw::NavigatorButton* prior = nav.button("nbPrior");
    ASSERT_FALSE(prior->isEnabled());
    const QColor text = prior->palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QColor ground = prior->palette().color(QPalette::Disabled, QPalette::Window);
    EXPECT_EQ(ground, QColor(192, 192, 192));
    EXPECT_GE(std::abs(text.lightness() - ground.lightness()), 60) << text.name().toStdString();
    nav.setParent(nullptr);
}
