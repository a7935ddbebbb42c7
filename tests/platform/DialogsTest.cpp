#include "platform/Dialogs.h"
#include "platform/ProgressWindow.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>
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

// The real boxes: a text with markup in it (a title typed by a user) is shown as it
// was typed, never as formatted text.
TEST(DialogsTest, MessageAndInputBoxesShowTheirTextsAsPlainText)
{
    const QString typed = "You have rented <b>x</b> from Ricordi. Correct?";
    QStringList shown;
    // Reads the labels of the box the next call shows, then closes the box.
    const auto readAndClose = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == typed)
                    shown << (label->textFormat() == Qt::PlainText ? "plain" : "guessed");
            if (auto* message = qobject_cast<QMessageBox*>(box))
                message->buttons().first()->click();
            else
                qobject_cast<QDialog*>(box)->reject();
        });
    };
    readAndClose();
    confirm(typed);
    readAndClose();
    showError(typed);
    readAndClose();
    EXPECT_EQ(inputBox("Copy", typed, "1"), "1");
    EXPECT_EQ(shown, (QStringList{"plain", "plain", "plain"}));
}

// Enter presses the button a question names as its default, and the first positive
// one when it names none.
TEST(DialogsTest, EnterPressesTheDefaultButton)
{
    const auto pressEnter = [] {
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    EXPECT_EQ(messageDlg("Close without saving?", MsgType::Confirmation, mbYes | mbNo, mbNo), mbNo);
    pressEnter();
    EXPECT_EQ(messageDlg("Close without saving?", MsgType::Confirmation, mbYes | mbNo), mbYes);
}

// A window manager cuts a caption its title bar has no room for ("Tamb...lvane"): a box
// with a short text and an input box are as wide as their captions need, and the box's
// text and buttons keep their own sizes.
TEST(DialogsTest, BoxesAreWideEnoughForTheirWholeCaptions)
{
    const QString caption = "Tamblor Folvane Library Manager";
    QApplication::setApplicationDisplayName(caption);
    int boxWidth = 0, inputWidth = 0;
    int textHeight = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxWidth = box->width();
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == "Delete record?")
                textHeight = label->height();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(messageDlg("Delete record?", MsgType::Confirmation, mbOK | mbCancel), mbCancel);
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            inputWidth = dialog->width();
            dialog->reject();
        }
    });
    inputBox(caption, "Copy number?", "1");
    QApplication::setApplicationDisplayName(QString());
    EXPECT_GE(boxWidth, captionRoom(caption));
    EXPECT_GE(inputWidth, captionRoom(caption));
    EXPECT_EQ(textHeight, QLabel("Delete record?").sizeHint().height());   // one line, as before
}

// The progress window of an export is captioned with the file's name: the title bar
// showed "Exporti... ing.XLS" of a window sized to its label alone.
TEST(DialogsTest, ProgressWindowIsWideEnoughForItsWholeCaption)
{
    const QString caption = "Exporting SheetMusicListing.XLS";
    ProgressWindow progress("ExportProgress", caption, 10);
    progress.setValue(5);
    QProgressDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ExportProgress" && w->isVisible())
            shown = qobject_cast<QProgressDialog*>(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), caption);
    EXPECT_GE(shown->width(), captionRoom(caption));
    EXPECT_EQ(shown->labelText(), caption);
}
