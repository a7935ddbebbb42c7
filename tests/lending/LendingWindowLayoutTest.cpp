#include "LendingFixture.h"

#include "common/ElasticLayoutCheck.h"
#include "lending/TfrmCheckedOutBB.h"

#include <QRadioButton>

namespace {

// What each window was designed on: the screen, the form and its place.
template <class Window>
struct Design;

template <>
struct Design<TfrmCheckedOutBB> {
    static QList<QPair<const char*, int>> values()
    {
        return {{"DesignScreenWidth", 1440}, {"DesignScreenHeight", 900}, {"DesignPixelsPerInch", 120},
                {"DesignFormWidth", 800},     {"DesignFormHeight", 600},   {"DesignFormClientWidth", 792},
                {"DesignFormClientHeight", 534}, {"DesignFormLeft", 192}, {"DesignFormTop", 114}};
    }
    // Choices whose captions must stay whole as their font grows.
    static QList<QRadioButton*> choices(TfrmCheckedOutBB& w) { return {w.rbShowOnlyActive, w.rbShowAll}; }
};

template <class Window>
class LendingWindowLayoutTest : public LendingTest {
protected:
    void TearDown() override
    {
        window.reset();
        LendingTest::TearDown();
    }

    platform::ScopedScreenMetrics screen{LargeScreen};
    std::unique_ptr<Window> window;
};

using Windows = ::testing::Types<TfrmCheckedOutBB>;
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
    for (QRadioButton* choice : Design<TypeParam>::choices(*this->window))
        EXPECT_GE(choice->width(), choice->sizeHint().width()) << qPrintable(choice->text());
}

} // namespace
