#include "layout/ElasticMath.h"

#include <gtest/gtest.h>

using namespace layout;

TEST(ElasticMathTest, RoundingRulesDifferOnHalves)
{
    const struct {
        double x;
        int even, trunc, elastic;
    } cases[] = {
        {2.5, 2, 2, 2},   {2.51, 3, 2, 3}, {3.5, 4, 3, 3},    {8.08, 8, 8, 8},
        {-2.7, -3, -2, -2}, {-2.5, -2, -2, -2}, {0.5, 0, 0, 0}, {7.5, 8, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(roundEven(c.x), c.even);
        EXPECT_EQ(truncToZero(c.x), c.trunc);
        EXPECT_EQ(elasticRound(c.x), c.elastic);
    }
}

TEST(ElasticMathTest, TargetBoundsScaleCentreAndStayOnScreen)
{
    const double h = 1920.0 / 1448, v = 1050.0 / 908;
    const struct {
        const char* name;
        PlacementInput in;
        QRect expected;
    } cases[] = {
        {"screen centre", {{303, 145, 800, 600}, h, v, {1920, 1050}, FormPosition::ScreenCenter, {}},
         {429, 178, 1061, 694}},
        {"designed place scaled", {{428, 132, 800, 600}, h, v, {1920, 1050}, FormPosition::Designed, {}},
         {568, 153, 1061, 694}},
        {"past the right and bottom edges: centred", {{1200, 800, 800, 600}, 1, 1, {1440, 900}, FormPosition::Designed, {}},
         {320, 150, 800, 600}},
        {"larger than the screen: never negative", {{10, 10, 1600, 1000}, 1, 1, {1440, 900}, FormPosition::Designed, {}},
         {0, 0, 1600, 1000}},
        {"main form centre", {{0, 0, 400, 300}, 1, 1, {1440, 900}, FormPosition::MainFormCenter, {100, 50, 800, 600}},
         {300, 200, 400, 300}},
        {"same screen: design bounds", {{581, 250, 800, 609}, 1, 1, {1440, 900}, FormPosition::Other, {}},
         {581, 250, 800, 609}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(targetBounds(c.in), c.expected);
    }
}

TEST(ElasticMathTest, MaximizedOffsetsAndProportionalMaximum)
{
    EXPECT_EQ(maximizedOffset(40, 1440), 40);
    EXPECT_EQ(maximizedOffset(-10, 1445), 144);   // 144.5, halves to even
    EXPECT_EQ(maximizedOffset(0, 1440), 0);
    // A wide design form is bounded by the screen's width, a tall one by its height.
    EXPECT_EQ(proportionalMaximum({800, 600}, {1920, 1050}), QSize(1393, 1045));
    EXPECT_EQ(proportionalMaximum({800, 400}, {1440, 900}), QSize(1434, 717));
    EXPECT_EQ(proportionalMaximum({0, 400}, {1440, 900}), QSize());
}

TEST(ElasticMathTest, PassFontScaleTakesTheSmallerAxis)
{
    // On the design screen the outer width against the client width is the smaller
    // term, so a font of reference size 8 stays 8.
    const double s = passFontScale({800, 600}, {792, 534}, 8);
    EXPECT_NEAR(s / 8, 1.0101, 1e-4);
    EXPECT_EQ(elasticRound(8 * s / 8), 8);
    EXPECT_DOUBLE_EQ(passFontScale({1000, 600}, {792, 534}, 10), 6000.0 / 534);
}

TEST(ElasticMathTest, GridRowFloors)
{
    const struct {
        int row;
        double ratio;
        int text, expected;
    } rows[] = {{10, 0.79, 16, 11}, {12, 0.79, 16, 12}, {10, 0.8, 16, 10}, {11, 0.5, 16, 11}};
    for (const auto& c : rows) {
        SCOPED_TRACE(testing::Message() << c.row << " at " << c.ratio);
        EXPECT_EQ(rowHeightFloor(c.row, c.ratio, c.text), c.expected);
    }
    EXPECT_EQ(titleRowFloor(24, 20, 1.25), 26);
    EXPECT_EQ(titleRowFloor(25, 20, 1.25), 25);
    EXPECT_EQ(titleRowFloor(24, 0, 1.25), 24);
}

TEST(ElasticMathTest, KeepProportionsLetsTheSideThatMovedMoreLead)
{
    const struct {
        const char* name;
        QSize start, dragged, expected;
    } cases[] = {
        {"wider: the height follows", {800, 600}, {900, 620}, {900, 675}},
        {"taller: the width follows", {800, 600}, {820, 700}, {933, 700}},
        {"narrower: the height follows", {800, 600}, {700, 590}, {700, 525}},
        {"lower: the width follows", {800, 600}, {790, 450}, {600, 450}},
        {"both by the same: unchanged", {800, 600}, {850, 650}, {850, 650}},
        {"no height at the start: unchanged", {800, 0}, {900, 620}, {900, 620}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(keepProportions(k.start, k.dragged), k.expected);
    }
}

TEST(ElasticMathTest, TrackingLimitsArePixelsOrPercentOfTheScreen)
{
    EXPECT_EQ(trackLimit(0, 1280), 0);
    EXPECT_EQ(trackLimit(500, 1280), 500);
    EXPECT_EQ(trackLimit(-50, 1280), 640);
    EXPECT_EQ(trackLimit(-75, 1050), 788);   // 787.5: halves to even

    // A maximised form stores its size the other way round.
    EXPECT_EQ(maximizedTrackPercent(1440, 1440), 0);
    EXPECT_EQ(maximizedTrackPercent(1080, 1440), -75);
    EXPECT_EQ(maximizedTrackPercent(1500, 1440), 0);
}

TEST(ElasticMathTest, OnlyChangesOfMoreThanFivePixelsCount)
{
    EXPECT_FALSE(sizeChanged({805, 600}, {800, 600}));
    EXPECT_FALSE(sizeChanged({800, 595}, {800, 600}));
    EXPECT_TRUE(sizeChanged({806, 600}, {800, 600}));
    EXPECT_TRUE(sizeChanged({800, 594}, {800, 600}));
}

TEST(ElasticMathTest, TilesOverlapByOnePixelAndCoverTheArea)
{
    QList<QPoint> expected;
    for (int y : {0, 49, 98})
        for (int x : {0, 99, 198, 297}) expected << QPoint(x, y);
    EXPECT_EQ(tilePositions({100, 50}, {350, 120}), expected);
    EXPECT_TRUE(tilePositions({0, 50}, {350, 120}).isEmpty());
}

TEST(ElasticMathTest, PlacementIsKeptAsFractionsOfTheScreen)
{
    const double left = screenFraction(100, 1000);
    EXPECT_DOUBLE_EQ(left, 0.1);
    EXPECT_EQ(fromScreenFraction(left, 1600), 160);
    EXPECT_DOUBLE_EQ(screenFraction(100, 0), 0.0);

    // A change of screen scales the bounds on each axis.
    EXPECT_EQ(rescaled({0, 0, 1440, 900}, {1440, 900}, {1024, 738}), QRect(0, 0, 1024, 738));
    EXPECT_EQ(rescaled({144, 90, 720, 450}, {1440, 900}, {1024, 738}), QRect(102, 74, 512, 369));
}
