/*
 * Checks that both lending windows carry a resizing component with the values they were designed
 * on, and that each stretches to fill a screen larger than that design. A typed suite runs the
 * same tests on both windows. Each window's design values and the radio choices that must stay
 * whole come from its Design specialisation. The fixture's screen metrics member holds LargeScreen
 * for the whole test, and TearDown destroys the window before the base fixture's teardown runs. A
 * plain fixture built on the same instantiation checks where the checked-out window first appears.
 */
#include "LendingFixture.h"

#include "common/ElasticLayoutCheck.h"
#include "lending/TfrmCheckedOutBB.h"
#include "lending/TfrmPartsRequested.h"

#include <QRadioButton>

namespace {

// What a lending window was designed on: the screen and its place there; the form
// (800 x 600, client 792 x 534) and the 120 pixels an inch are the same for all.
QList<QPair<const char*, int>> designValues(QSize screen, QPoint topLeft)
{
    return {{"DesignScreenWidth", screen.width()}, {"DesignScreenHeight", screen.height()},
            {"DesignPixelsPerInch", 120}, {"DesignFormWidth", 800}, {"DesignFormHeight", 600},
            {"DesignFormClientWidth", 792}, {"DesignFormClientHeight", 534}, {"DesignFormLeft", topLeft.x()},
            {"DesignFormTop", topLeft.y()}};
}

// Only the specialisations below are defined, so a window type added to Windows without one fails
// to compile.
template <class Window>
struct Design;

template <>
struct Design<TfrmCheckedOutBB> {
    static QList<QPair<const char*, int>> values() { return designValues({1440, 900}, {192, 114}); }
    // Choices whose captions must stay whole as their font grows.
    static QList<QRadioButton*> choices(TfrmCheckedOutBB& w) { return {w.rbShowOnlyActive, w.rbShowAll}; }
};

template <>
struct Design<TfrmPartsRequested> {
    static QList<QPair<const char*, int>> values() { return designValues({1448, 908}, {428, 132}); }
    // No radio choices, so the caption check in FillsAScreenLargerThanItsDesign loops over nothing
    // for this window.
    static QList<QRadioButton*> choices(TfrmPartsRequested&) { return {}; }
};

template <class Window>
class LendingWindowLayoutTest : public LendingTest {
protected:
    void TearDown() override
    {
        // The window goes first, so it is already gone when the base fixture's teardown runs.
        window.reset();
        LendingTest::TearDown();
    }

    // As a member initialiser it takes effect when the fixture is built, before any test body
    // creates a window.
    platform::ScopedScreenMetrics screen{LargeScreen};
    std::unique_ptr<Window> window;
};

using Windows = ::testing::Types<TfrmCheckedOutBB, TfrmPartsRequested>;
TYPED_TEST_SUITE(LendingWindowLayoutTest, Windows);

TYPED_TEST(LendingWindowLayoutTest, CarriesTheResizingComponentWithItsDesignValues)
{
    this->window = std::make_unique<TypeParam>();
    expectDesignedComponent(*this->window, this->window->ElasticForm1, Design<TypeParam>::values());
}

TYPED_TEST(LendingWindowLayoutTest, FillsAScreenLargerThanItsDesign)
{
    this->window = std::make_unique<TypeParam>();
    expectFillsTheLargerScreen(*this->window, *this->window->ElasticForm1);
    // A width below the size hint would cut off the caption once the font grows.
    for (QRadioButton* choice : Design<TypeParam>::choices(*this->window))
        EXPECT_GE(choice->width(), choice->sizeHint().width()) << qPrintable(choice->text());
}

// Deriving from the TfrmCheckedOutBB instantiation reuses its large screen and teardown for an
// ordinary TEST_F.
class TfrmCheckedOutBBPlacementTest : public LendingWindowLayoutTest<TfrmCheckedOutBB> {};

TEST_F(TfrmCheckedOutBBPlacementTest, FirstShowsCentredOnTheScreen)
{
    window = std::make_unique<TfrmCheckedOutBB>();
    window->show();
    EXPECT_EQ(window->frameGeometry(), QRect(426, 175, 1067, 700));
}

} // namespace
