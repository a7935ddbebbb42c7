#include "platform/ShellOpenAction.h"

#include "platform/Folders.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// Triggered from a menu or executed by a window (the About box's mail link, a report
// file), a target nothing opens is reported unless the caller asks for silence.
TEST(ShellOpenActionTest, ATargetNothingOpensIsReportedWhetherTriggeredOrExecuted)
{
    platform::ScriptedDialogs script;
    bool opens = false;
    platform::setShellOpenHandler([&](const QString&) { return opens; });
    ShellOpenAction action("Mail", nullptr);
    action.setTarget("mailto:support@example.org");

    EXPECT_FALSE(action.execute());
    action.trigger();
    EXPECT_EQ(script.messages(), QStringList(2, "Unable to open mailto:support@example.org"));

    // A caller that asks for silence hears only the answer.
    script.clear();
    EXPECT_FALSE(action.execute(ShellOpenAction::WhenUnopened::StaySilent));
    EXPECT_TRUE(script.messages().isEmpty());

    script.clear();
    opens = true;
    EXPECT_TRUE(action.execute());
    action.setTarget({});
    EXPECT_FALSE(action.execute());
    EXPECT_TRUE(script.messages().isEmpty());
    platform::setShellOpenHandler({});
}

} // namespace
