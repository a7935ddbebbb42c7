#include "security/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHashTest, StoresArgon2idAndComparesWithRegardToCase)
{
    const QString stored = sec::hashPassword("Tuba-42");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("Tuba-42"));
    EXPECT_TRUE(sec::verifyPassword(stored, "Tuba-42"));
    EXPECT_FALSE(sec::verifyPassword(stored, "tuba-42"));
    EXPECT_FALSE(sec::verifyPassword(stored, ""));
    // A row holding a password in the clear never logs in, not even with that text.
    EXPECT_FALSE(sec::verifyPassword("Tuba-42", "Tuba-42"));
    EXPECT_FALSE(sec::verifyPassword("", ""));
}
