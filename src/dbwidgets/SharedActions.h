#pragma once

#include "platform/Dialogs.h"

#include <QIcon>
#include <QList>

class QAction;
class QLabel;
class QObject;
class ShellOpenAction;

// The components of the main window that working windows use: the Edit and Help
// actions of their menus, the navigator glyphs, the save dialog of spreadsheet
// exports, the shell-open action for report files and the banner label with the
// library's title. The main window is one (it installs itself while it lives), so a
// window reaches them through sharedActions() without knowing the main window.
// Until then, and in tests, a built-in set stands in.
struct SharedActions {
    QAction* FileExit1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditUndo1 = nullptr;
    QAction* SearchFind1 = nullptr;
    QAction* SearchReplace1 = nullptr;
    ShellOpenAction* HelpContents1 = nullptr;
    ShellOpenAction* HelpTopicSearch1 = nullptr;
    ShellOpenAction* FileRun1 = nullptr;  // set its target, then execute()
    ShellOpenAction* BrowseMailTo = nullptr;
    QList<QIcon> ImageList1;              // navigator glyphs: filter, find, new record
    platform::FileDialogRequest SaveDialog1;  // run through platform::dialogs().fileDialog
    QLabel* lblBanner = nullptr;          // the owner places it; null in the built-in set

    // Creates the actions, the glyphs and the save dialog's settings, the actions as
    // children of `owner`; the edit actions work on the focused editor of whichever
    // window shows them, Find and Replace through that window's non-modal dialogs.
    void createSharedActions(QObject* owner);

    // The library's title as the banner shows it (report titles); empty without a banner.
    QString bannerTitle() const;
};

// The installed set, or the built-in one (created on first use, freed with the application).
SharedActions& sharedActions();
// Installs `actions` (not owned); nullptr goes back to the built-in set.
void installSharedActions(SharedActions* actions);
