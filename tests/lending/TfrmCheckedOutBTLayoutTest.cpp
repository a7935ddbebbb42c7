#include "LendingFixture.h"

#include "common/ElasticLayoutCheck.h"
#include "lending/TfrmCheckedOutBT.h"

namespace {

class TfrmCheckedOutBTLayoutTest : public LendingTest {
protected:
    void TearDown() override
    {
        window.reset();
        LendingTest::TearDown();
    }

    platform::ScopedScreenMetrics screen{LargeScreen};
    std::unique_ptr<TfrmCheckedOutBT> window;
};

TEST_F(TfrmCheckedOutBTLayoutTest, CarriesTheResizingComponentWithItsDesignValues)
{
    window = std::make_unique<TfrmCheckedOutBT>();
    expectDesignedComponent(*window, window->ElasticForm1,
                            {{"DesignScreenWidth", 1448}, {"DesignScreenHeight", 908}, {"DesignPixelsPerInch", 120},
                             {"DesignFormWidth", 800}, {"DesignFormHeight", 600}, {"DesignFormClientWidth", 792},
                             {"DesignFormClientHeight", 534}, {"DesignFormLeft", 205}, {"DesignFormTop", 159}});
}

TEST_F(TfrmCheckedOutBTLayoutTest, FillsAScreenLargerThanItsDesign)
{
    window = std::make_unique<TfrmCheckedOutBT>();
    expectFillsTheLargerScreen(*window, *window->ElasticForm1);
    // The filter's choices grow with their font, so their captions stay whole.
    for (QRadioButton* choice : {window->rbCurrent, window->rbAll})
        EXPECT_GE(choice->width(), choice->sizeHint().width()) << qPrintable(choice->text());
}

// Shown on a 1920 x 1050 work area, the window is centred at its design size scaled to
// the screen, as is the by-borrower window.
TEST_F(TfrmCheckedOutBTLayoutTest, FirstShowsCentredOnTheScreen)
{
    window = std::make_unique<TfrmCheckedOutBT>();
    window->show();
    EXPECT_EQ(window->frameGeometry(), QRect(429, 178, 1061, 694));
}

} // namespace
