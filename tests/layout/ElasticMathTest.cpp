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
