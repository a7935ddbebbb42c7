#include "dbengine/Literals.h"
#include "dbengine/Sqlite.h"
#include "dbengine/StoredValue.h"

#include <gtest/gtest.h>

using namespace db;

TEST(LiteralsTest, QuotedStrDoublesEveryQuote)
{
    EXPECT_EQ(quotedStr(""), "''");
    EXPECT_EQ(quotedStr("Catalog of St. Mary's"), "'Catalog of St. Mary''s'");
    EXPECT_EQ(quotedStr("''"), "''''''");
}

TEST(LiteralsTest, DateLiteralIsIsoWithZeroFill)
{
    EXPECT_EQ(dateLiteral(QDate(2007, 3, 9)), "2007-03-09");
    EXPECT_EQ(dateLiteral(QDate(1899, 12, 30)), "1899-12-30");
}

TEST(LiteralsTest, TimeLiteralTable)
{
    const struct {
        QTime time;
        const char* literal;
    } cases[] = {
        {QTime(0, 0), "12:00 AM"},            // hour 0 is 12
        {QTime(0, 5, 0, 250), "12:05 AM"},    // milliseconds need seconds too
        {QTime(9, 5), "09:05 AM"},
        {QTime(11, 59, 59), "11:59:59 AM"},
        {QTime(12, 0), "12:00 PM"},
        {QTime(13, 5, 7, 5), "01:05:07.5 PM"}, // milliseconds unpadded
        {QTime(13, 5, 7, 120), "01:05:07.120 PM"},
        {QTime(23, 0, 30), "11:00:30 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(timeLiteral(c.time), c.literal);
    }
}

// A value set from a time literal is the time the literal was written from: the
// unpadded milliseconds are a count, so ".5" is 5 ms and ".50" is 50 ms.
TEST(LiteralsTest, TimeLiteralReadsBackAsItsTime)
{
    for (const QTime& t : {QTime(13, 5, 7, 5), QTime(13, 5, 7, 50), QTime(0, 0, 1, 120), QTime(11, 59, 59, 999),
                           QTime(12, 30, 15), QTime(9, 5)}) {
        SCOPED_TRACE(timeLiteral(t).toStdString());
        EXPECT_EQ(sq::parseText(timeLiteral(t), FieldType::Time).toTime(), t);
    }
    EXPECT_FALSE(sq::parseText("13:05 PM", FieldType::Time).isValid());
}
