#include <QDate>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

// Every test file prints Qt's strings and variants as text in a failure's message,
// without including anything for it: the test targets supply the printers.
TEST(QtPrintersTest, FailuresShowQtValuesAsText)
{
    EXPECT_EQ(testing::PrintToString(QString("Dvo\u0159\u00e1k")), "\"Dvo\u0159\u00e1k\"");
    EXPECT_EQ(testing::PrintToString(QStringList{"Flute", "Oboe"}), "{ \"Flute\", \"Oboe\" }");
    EXPECT_EQ(testing::PrintToString(QVariant(7)), "QVariant(int, 7)");
    EXPECT_EQ(testing::PrintToString(QVariant("7")), "QVariant(QString, \"7\")");
    EXPECT_EQ(testing::PrintToString(QVariant(QDate(2024, 5, 1))), "QVariant(QDate, QDate(\"2024-05-01\"))");
    EXPECT_EQ(testing::PrintToString(QVariant()), "QVariant(Invalid)");
}
