/*
 * Checks that FormPolicy hides every component registered under any policy, then shows only the
 * components whose policy names are granted, comparing names without regard to case. Plain widgets
 * are shown and hidden directly, a menu through its menu action, and a menu item through its own
 * action.
 */
#include "security/FormPolicy.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(FormPolicyTest, HidesEveryGovernedComponentThenShowsGrantedPolicies)
{
    QMainWindow window;
    auto* button = new QPushButton("Requests", &window);
    auto* other = new QPushButton("Contents", &window);
    QMenu* tools = window.menuBar()->addMenu("Tools");
    QAction* item = window.menuBar()->addMenu("Administration")->addAction("User Manager");

    sec::FormPolicy policy;
    policy.addPolicy("StudentPolicy", {button});
    policy.addPolicy("LibrarianPolicy", {tools, other});
    policy.addPolicy("AdminPolicy", {item});

    policy.hideAll();
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(other->isHidden());
    EXPECT_FALSE(tools->menuAction()->isVisible());
    EXPECT_FALSE(item->isVisible());

    // Names match without regard to case; an unknown permission grants nothing.
    policy.apply({"studentpolicy", "Nothing"});
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(other->isHidden());
    EXPECT_FALSE(tools->menuAction()->isVisible());

    // The button shown by the previous call is hidden again because StudentPolicy is no longer in
    // the granted list, so each apply follows only the names it is given.
    policy.apply({"LibrarianPolicy", "AdminPolicy"});
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(other->isHidden());
    EXPECT_TRUE(tools->menuAction()->isVisible());
    EXPECT_TRUE(item->isVisible());
}
