#pragma once

#include "catalogue/TfrmMusicMain.h"
#include "common/LibraryFixture.h"
#include "common/RecordedOpener.h"

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <memory>

// The catalogue window over a library of the program folder. The files the window
// asks the desktop to open are only recorded, in `opened`.
class CatalogueWindowTest : public ProgramFolderTest {
protected:
    RecordedOpener opener;
    QStringList& opened = opener.opened;
    std::unique_ptr<TfrmMusicMain> form;

    void TearDown() override
    {
        form.reset();
        ProgramFolderTest::TearDown();
    }

    // The library tables, with the sample titles or empty, and the data module over them.
    void openLibrary(bool sample = true)
    {
        makeLibrary(false, sample);
        openModule();
    }

    // The window, shown and painted once.
    TfrmMusicMain& open()
    {
        form = std::make_unique<TfrmMusicMain>();
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // Runs the window's menu item `name`; a missing item fails the test instead of crashing it.
    void trigger(const char* name)
    {
        QAction* item = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
};
