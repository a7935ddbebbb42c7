#include "reportengine/TextComponent.h"

#include <gtest/gtest.h>

using namespace rpt;

TEST(TextComponentTest, ValuesFormatAsTheReportsPrintThem)
{
    struct Case {
        QVariant value;
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {QVariant(), {}, ""},
        {QVariant(QMetaType(QMetaType::QDate)), {}, ""},
        {QDate(2024, 3, 5), {}, "3/5/2024"},
        {QDate(2024, 3, 5), "dd.MM.yy", "05.03.24"},
        {QDateTime(QDate(2024, 12, 25), QTime(15, 4, 5)), {}, "12/25/2024 3:04:05 PM"},
        {true, {}, "True"},   // the listing's rental rule reads "True"
        {false, {}, "False"},
        {2.5, {}, "2.5"},
        {42, {}, "42"},
        {QString("O'Brien"), {}, "O'Brien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(formatValue(c.value, c.format), c.expected);
    }
}
