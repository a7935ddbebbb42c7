/*
 * Gives every window the same building steps: named controls at design coordinates, a maximised
 * modal run under the hourglass, menu actions borrowed from another window, OK and Cancel buttons,
 * and a closing step that saves or drops the rows still being edited.
 */
#include "dbwidgets/FormHelpers.h"

#include "dbengine/DataSet.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/TypedText.h"

#include <QBoxLayout>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

namespace dbw {

void placeAt(QWidget* control, const char* name, const QRect& rect)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
}

int execMaximized(const std::function<std::unique_ptr<QDialog>()>& create)
{
    std::unique_ptr<QDialog> window;
    {
        // The guard lives in its own block, so the normal cursor is back before the dialog starts
        // its modal run.
        platform::HourglassGuard hourglass;
        window = create();
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // The window is freed when `window` leaves scope, once execDialog returns.
    return platform::dialogs().execDialog(*window);
}

void addSharedActions(QMenu* menu, const QList<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

bool saveForClosing(const QList<db::DataSet*>& dataSets)
{
    // Closing leaves the control being typed into as a click elsewhere would: a text it
    // refuses keeps the window open on it, and a grid cell's exit rules run.
    if (!TypedText::takeFocused())
        return false;
    DBGrid::finishFocusedCell();
    bool saved = true;
    for (db::DataSet* ds : dataSets) {
        if (!ds->isActive() || !ds->isEditing())
            continue;
        // `saved` comes after the call in the `&&`, so every data set is still tried after a
        // failure; the other order would skip the rest.
        saved = platform::guarded([ds] {
                    // A new row with nothing typed is cancelled rather than posted, so an empty
                    // record is never stored.
                    if (ds->state() == db::DataSetState::Insert && !ds->modified())
                        ds->cancel();
                    else
                        ds->post();
                }) && saved;
    }
    if (saved)
        return true;
    // Enter keeps the window and its typing: throwing the changes away takes a deliberate Yes.
    if (platform::messageDlg(QStringLiteral("The changes could not be saved. Close without saving them?"),
                             platform::MsgType::Confirmation, platform::mbYes | platform::mbNo, platform::mbNo)
        != platform::mbYes)
        return false;
    // After Yes, each row still being edited is cancelled, each in its own guard, so one failing
    // cancel does not stop the rest.
    for (db::DataSet* ds : dataSets)
        if (ds->isActive() && ds->isEditing())
            platform::guarded([ds] { ds->cancel(); });
    return true;
}

OkCancelRow addOkCancelRow(QDialog& dialog, QBoxLayout& layout)
{
    OkCancelRow row;
    row.ok = new QPushButton(QStringLiteral("OK"), &dialog);
    row.ok->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is pressed by Enter.
    row.ok->setDefault(true);
    row.cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    row.cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(row.ok);
    buttons->addWidget(row.cancel);
    layout.addLayout(buttons);
    QObject::connect(row.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return row;
}

} // namespace dbw
