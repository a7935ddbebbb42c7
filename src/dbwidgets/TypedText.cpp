#include "dbwidgets/TypedText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dbw {
namespace {

// Eats the next mouse press, or nothing once the events of the moment are handled.
class PressEater : public QObject {
public:
    PressEater()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        qApp->removeEventFilter(this);
        deleteLater();
        return true;
    }
};

} // namespace

TypedText* TypedText::of(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* t = dynamic_cast<TypedText*>(w))
            return t;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool TypedText::takeFocused()
{
    TypedText* t = of(QApplication::focusWidget());
    return !t || t->takeTyped();
}

bool TypedText::refusedOnLeaving(const QFocusEvent* e)
{
    if (!leavesText(e) || takeTyped())
        return false;
    dropClickOf(e);
    return true;
}

bool TypedText::leavesText(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

void TypedText::dropClickOf(const QFocusEvent* leaving)
{
    if (leaving->reason() == Qt::MouseFocusReason)
        new PressEater;
}

} // namespace dbw
