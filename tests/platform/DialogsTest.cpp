#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

TEST(DialogsTest, InputBoxCancelReturnsDefault)
{
    ScriptedDialogs script;
    script.answerInput(false);
    script.answerInput(true, "7");
    EXPECT_EQ(inputBox("Copy", "Copy number?", "1"), "1");
    EXPECT_EQ(inputBox("Copy", "Copy number?", "1"), "7");
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].text, "Copy number?");
}

TEST(DialogsTest, GuardShowsEscapingErrorAndConfirmFollowsAnswer)
{
    ScriptedDialogs script;
    EXPECT_FALSE(guarded([] { throw std::runtime_error("Table is busy"); }));
    EXPECT_EQ(script.lastMessage(), "Table is busy");
    EXPECT_EQ(script.shown().last().type, MsgType::Error);

    script.answerMessage(mbNo);
    EXPECT_FALSE(confirm("Delete record?"));
    EXPECT_TRUE(confirm("Delete record?"));  // unscripted: the positive button
}
