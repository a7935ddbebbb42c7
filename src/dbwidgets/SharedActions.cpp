#include "dbwidgets/SharedActions.h"

#include "dbwidgets/FindReplaceDialog.h"
#include "platform/ShellOpenAction.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

SharedActions* installed = nullptr;
SharedActions builtInSet;
QPointer<QObject> builtInOwner;

// Runs while the application object is still whole, so actions and pixmaps are
// freed before the window system goes.
void freeBuiltIn()
{
    delete builtInOwner.data();
    builtInSet = SharedActions{};
}

SharedActions& builtIn()
{
    if (!builtInOwner) {
        builtInOwner = new QObject;
        builtInSet = SharedActions{};
        builtInSet.createSharedActions(builtInOwner);
        qAddPostRoutine(freeBuiltIn);
    }
    return builtInSet;
}

enum class Glyph { Funnel, Magnifier, NewRecord };

QIcon glyph(Glyph kind)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    switch (kind) {
    case Glyph::Magnifier:
        painter.drawEllipse(QRectF(2, 2, 8, 8));
        painter.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case Glyph::Funnel: {
        const QPointF funnel[] = {{2, 3}, {14, 3}, {9, 9}, {9, 14}, {7, 14}, {7, 9}};
        painter.drawPolygon(funnel, 6);
        break;
    }
    case Glyph::NewRecord:
        // A sheet with a plus: a record to be added.
        painter.drawRect(QRectF(2, 2, 9, 12));
        painter.setPen(QPen(Qt::darkGreen, 2));
        painter.drawLine(QPointF(12, 8), QPointF(12, 15));
        painter.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        break;
    }
    return QIcon(p);
}

} // namespace

void SharedActions::createSharedActions(QObject* owner)
{
    auto action = [owner](const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
        auto* a = new QAction(caption, owner);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        return a;
    };
    // The edit actions work on whichever editor has the focus in the window that shows them.
    auto onFocus = [](QAction* a, const char* method) {
        QObject::connect(a, &QAction::triggered, a, [method] {
            if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, method);
        });
    };
    auto shellOpen = [owner](const char* name, const QString& caption) {
        auto* a = new ShellOpenAction(caption, owner);
        a->setObjectName(name);
        return a;
    };

    FileExit1 = action("FileExit1", "E&xit");
    EditCut1 = action("EditCut1", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    onFocus(EditCut1, "cut");
    EditCopy1 = action("EditCopy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    onFocus(EditCopy1, "copy");
    EditPaste1 = action("EditPaste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    onFocus(EditPaste1, "paste");
    EditUndo1 = action("EditUndo1", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    onFocus(EditUndo1, "undo");
    SearchFind1 = action("SearchFind1", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchReplace1 = action("SearchReplace1", "&Replace");
    using dbw::FindReplaceDialog;
    QObject::connect(SearchFind1, &QAction::triggered, SearchFind1,
                     [] { FindReplaceDialog::openForFocus(FindReplaceDialog::Mode::Find); });
    QObject::connect(SearchReplace1, &QAction::triggered, SearchReplace1,
                     [] { FindReplaceDialog::openForFocus(FindReplaceDialog::Mode::Replace); });

    HelpContents1 = shellOpen("HelpContents1", "&Contents");
    HelpTopicSearch1 = shellOpen("HelpTopicSearch1", "&Topic Search");
    FileRun1 = shellOpen("FileRun1", "&Run...");
    BrowseMailTo = shellOpen("BrowseMailTo", "Mail");

    SaveDialog1.save = true;
    ImageList1 = {glyph(Glyph::Funnel), glyph(Glyph::Magnifier), glyph(Glyph::NewRecord)};
}

QString SharedActions::bannerTitle() const { return lblBanner ? lblBanner->text() : QString(); }

SharedActions& sharedActions() { return installed ? *installed : builtIn(); }

void installSharedActions(SharedActions* actions) { installed = actions; }
