/*
 * Tests the window helpers and the shared action set. guardedSlot wraps a signal handler so that
 * an exception it throws is shown as an error message instead of leaving the slot. place creates a
 * named child at a fixed design rectangle, and addOkCancelRow adds OK and Cancel buttons that
 * accept or reject the dialog. execMaximized builds a dialog under the busy cursor, runs it
 * maximised and deletes it. sharedActions() returns a built-in set until another is installed;
 * installing nullptr brings the built-in set back.
 */
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/SharedActions.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ShellOpenAction.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(WindowKitTest, GuardedSlotShowsWhatAHandlerThrowsAndPassesTheSignalsArguments)
{
    platform::ScriptedDialogs script;
    QSpinBox box;
    QList<int> seen;
    // The handler still gets the spin box's int. Its exception for 3 is caught and shown, and
    // delivery goes on, so 4 is seen too.
    QObject::connect(&box, &QSpinBox::valueChanged, &box, dbw::guardedSlot([&seen](int value) {
        seen << value;
        if (value == 3) throw std::runtime_error("Value 3 is not allowed");
    }));
    // A handler that takes nothing serves a signal that passes something.
    int clicks = 0;
    QPushButton button;
    // clicked passes a bool that this handler does not take.
    QObject::connect(&button, &QPushButton::clicked, &button, dbw::guardedSlot([&clicks] { ++clicks; }));

    box.setValue(3);
    box.setValue(4);
    button.click();
    EXPECT_EQ(seen, (QList<int>{3, 4}));
    EXPECT_EQ(clicks, 1);
    // Exactly one message: the throw for 3, and nothing for 4 or for the click.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].type, platform::MsgType::Error);
    EXPECT_EQ(script.lastMessage(), "Value 3 is not allowed");
}

TEST(WindowKitTest, PlacedControlIsANamedChildThatKeepsItsDesignPlace)
{
    QWidget client;
    client.resize(400, 300);
    auto* edit = dbw::place<QLineEdit>(&client, "edTitle", {24, 40, 200, 21});
    EXPECT_EQ(edit->parentWidget(), &client);
    EXPECT_EQ(client.findChild<QLineEdit*>("edTitle"), edit);
    EXPECT_EQ(edit->geometry(), QRect(24, 40, 200, 21));
    // No layout manages the child, so growing and showing the client leaves its rectangle as
    // placed.
    client.resize(900, 700);
    client.show();
    QApplication::processEvents();
    EXPECT_EQ(edit->geometry(), QRect(24, 40, 200, 21));
}

TEST(WindowKitTest, OkCancelRowClosesTheDialogWithAcceptOrReject)
{
    struct Case {
        const char* button;
        int result;
    };
    // The buttons are found by these object names.
    for (const Case& c : {Case{"OKBtn", QDialog::Accepted}, Case{"CancelBtn", QDialog::Rejected}}) {
        SCOPED_TRACE(c.button);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLineEdit(&dialog));
        const dbw::OkCancelRow row = dbw::addOkCancelRow(dialog, *layout);
        EXPECT_EQ(row.ok->text(), "OK");
        EXPECT_EQ(row.cancel->text(), "Cancel");
        EXPECT_TRUE(row.ok->isDefault());
        dialog.show();
        QApplication::processEvents();
        // The row sits at the foot, OK left of Cancel.
        EXPECT_LT(row.ok->x(), row.cancel->x());
        EXPECT_GT(row.ok->y(), dialog.findChild<QLineEdit*>()->y());
        dialog.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(WindowKitTest, ExecMaximizedCreatesUnderTheHourglassShowsMaximisedAndFrees)
{
    platform::ScriptedDialogs script;
    bool hourglassWhileCreating = false;
    QPointer<QDialog> window;
    // Takes the place of running the dialog. It checks that the dialog is the one the factory
    // built, that it is maximised and that the busy cursor is gone by then, and returns 7 as the
    // result.
    script.answerDialog([&](QDialog& d) {
        EXPECT_EQ(&d, window.data());
        EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return 7;
    });
    // The factory runs while an override cursor is set and hands over ownership of the dialog.
    const int result = dbw::execMaximized([&] {
        hourglassWhileCreating = QApplication::overrideCursor() != nullptr;
        auto d = std::make_unique<QDialog>();
        window = d.get();
        return d;
    });
    EXPECT_TRUE(hourglassWhileCreating);
    EXPECT_EQ(result, 7);
    // The QPointer is null, so execMaximized deleted the dialog after returning its result.
    EXPECT_TRUE(window.isNull());
}

TEST(SharedActionsTest, BuiltInSetStandsInUntilOneIsInstalled)
{
    SharedActions& builtIn = sharedActions();
    ASSERT_NE(builtIn.EditCut1, nullptr);
    const QList<std::pair<QAction*, const char*>> named{
        {builtIn.FileExit1, "FileExit1"},         {builtIn.EditCut1, "EditCut1"},
        {builtIn.EditCopy1, "EditCopy1"},         {builtIn.EditPaste1, "EditPaste1"},
        {builtIn.EditUndo1, "EditUndo1"},         {builtIn.SearchFind1, "SearchFind1"},
        {builtIn.SearchReplace1, "SearchReplace1"}, {builtIn.HelpContents1, "HelpContents1"},
        {builtIn.HelpTopicSearch1, "HelpTopicSearch1"}, {builtIn.FileRun1, "FileRun1"},
        {builtIn.BrowseMailTo, "BrowseMailTo"}};
    for (const auto& [action, name] : named) {
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->objectName(), name);
    }
    EXPECT_EQ(builtIn.EditCut1->shortcut(), QKeySequence(QKeySequence::Cut));
    EXPECT_EQ(builtIn.ImageList1.size(), 3);
    EXPECT_TRUE(builtIn.SaveDialog1.save);
    EXPECT_TRUE(builtIn.bannerTitle().isEmpty());

    QObject owner;
    SharedActions mine;
    // createSharedActions makes the actions children of owner.
    mine.createSharedActions(&owner);
    installSharedActions(&mine);
    EXPECT_EQ(&sharedActions(), &mine);
    EXPECT_EQ(mine.EditCut1->parent(), &owner);
    // Installing nullptr restores the built-in set, whose actions are the same objects as before.
    installSharedActions(nullptr);
    EXPECT_EQ(&sharedActions(), &builtIn);
    EXPECT_EQ(sharedActions().EditCut1, builtIn.EditCut1);
}

TEST(SharedActionsTest, EditActionsWorkOnTheFocusedEditorOfAnyWindow)
{
    QWidget window;
    auto* edit = new QLineEdit("Symphony No. 5", &window);
    window.show();
    window.activateWindow();
    // The edit actions work on the focused editor, so the window must really be active before the
    // edit takes focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    edit->selectAll();
    sharedActions().EditCut1->trigger();
    EXPECT_TRUE(edit->text().isEmpty());
    sharedActions().EditPaste1->trigger();
    sharedActions().EditPaste1->trigger();
    EXPECT_EQ(edit->text(), "Symphony No. 5Symphony No. 5");
    // Undo takes back only the second paste.
    sharedActions().EditUndo1->trigger();
    EXPECT_EQ(edit->text(), "Symphony No. 5");
}

} // namespace
