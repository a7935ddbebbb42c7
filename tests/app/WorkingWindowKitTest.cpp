#include "app/AppFixture.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/SharedActions.h"
#include "platform/ShellOpenAction.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// A working window built as every window of the program is: it knows the main
// window only through sharedActions() (no src/app header), takes its Edit and Help
// menus from there and shows the library's title from the banner.
class TfrmKitSample : public QDialog {
public:
    explicit TfrmKitSample(QWidget* parent = nullptr) : QDialog(parent)
    {
            setObjectName("frmKitSample");
            const SharedActions& shared = sharedActions();
            auto* bar = new QMenuBar(this);
            Edit1 = bar->addMenu("&Edit");
            dbw::addSharedActions(Edit1, {shared.EditUndo1, nullptr, shared.EditCut1, shared.EditCopy1, shared.EditPaste1});
            Help1 = bar->addMenu("Help");
            dbw::addSharedActions(Help1, {shared.HelpContents1, shared.HelpTopicSearch1});
            lblTitle = dbw::place<QLabel>(this, "lblTitle", {8, 32, 400, 20});
            lblTitle->setText(shared.bannerTitle());
    }

    QMenu* Edit1 = nullptr;
    QMenu* Help1 = nullptr;
    QLabel* lblTitle = nullptr;
};

class WorkingWindowKitTest : public AppFixture {};

TEST_F(WorkingWindowKitTest, AWindowFindsTheMainWindowsComponentsThroughSharedActions)
{
    setIniLine("Startup", "BannerTitle=Riverside Winds");
    loginAs("admin", AdminPassword);
    EXPECT_EQ(&sharedActions(), static_cast<SharedActions*>(frmMain));

    {
        TfrmKitSample window(frmMain);
        const QList<QAction*> edit = window.Edit1->actions();
        ASSERT_EQ(edit.size(), 5);
        EXPECT_EQ(edit[0], frmMain->EditUndo1);
        EXPECT_TRUE(edit[1]->isSeparator());
        EXPECT_EQ(edit.mid(2), (QList<QAction*>{frmMain->EditCut1, frmMain->EditCopy1, frmMain->EditPaste1}));
        EXPECT_EQ(window.lblTitle->text(), "Riverside Winds");

        // The help item is the main window's action, with the target the main window gave it.
        window.Help1->actions().first()->trigger();
        EXPECT_EQ(opened, QStringList{frmMain->HelpFile});
    }

    // Without the main window, the built-in set stands in: no dangling actions.
    TamblorProgram::finish();
    EXPECT_EQ(frmMain, nullptr);
    TfrmKitSample alone;
    EXPECT_EQ(alone.Edit1->actions().at(2)->objectName(), "EditCut1");
    EXPECT_TRUE(alone.lblTitle->text().isEmpty());
}

} // namespace
