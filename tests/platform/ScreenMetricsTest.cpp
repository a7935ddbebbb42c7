#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(ScreenMetricsTest, OverrideAnswersWhileItLivesAndNestsBack)
{
    const platform::ScreenMetrics real = platform::screenMetrics();
    ASSERT_EQ(real.maximized, QGuiApplication::primaryScreen()->availableGeometry().size());
    {
        platform::ScopedScreenMetrics outer({QSize(1920, 1050), QSize(1920, 1080), 96});
        {
            platform::ScopedScreenMetrics inner({QSize(1440, 900), QSize(1440, 900), 120});
            EXPECT_EQ(platform::screenMetrics().maximized, QSize(1440, 900));
            EXPECT_EQ(platform::screenMetrics().pixelsPerInch, 120);
        }
        EXPECT_EQ(platform::screenMetrics().maximized, QSize(1920, 1050));
        EXPECT_EQ(platform::screenMetrics().resolution, QSize(1920, 1080));
    }
    EXPECT_EQ(platform::screenMetrics().maximized, real.maximized);
}
