#include "dbwidgets/EditGate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace dbw {

EditGate::EditGate(std::function<bool()> r, QObject* parent) : QObject(parent), request(std::move(r)) {}

bool EditGate::changesText(const QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return !(e->modifiers() & Qt::ControlModifier) || e->key() == Qt::Key_Backspace;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

bool EditGate::allowsChange(const QObject* control)
{
    for (const EditGate* gate : control->findChildren<EditGate*>(Qt::FindDirectChildrenOnly))
        if (gate->request && !gate->request())
            return false;
    return true;
}

bool EditGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && changesText(static_cast<QKeyEvent*>(event)) && request && !request())
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace dbw
