#include "security/FormPolicy.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace sec {

void FormPolicy::addPolicy(const QString& name, const QList<QObject*>& components)
{
    Policy p{name, {}};
    for (QObject* c : components) p.components.append(c);
    policies.append(p);
}

QStringList FormPolicy::policyNames() const
{
    QStringList names;
    for (const Policy& p : policies) names << p.name;
    return names;
}

void FormPolicy::setShown(QObject* component, bool shown)
{
    if (auto* menu = qobject_cast<QMenu*>(component))
        menu->menuAction()->setVisible(shown);
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setVisible(shown);
    else if (auto* widget = qobject_cast<QWidget*>(component))
        widget->setVisible(shown);
}

void FormPolicy::hideAll()
{
    for (const Policy& p : policies)
        for (const QPointer<QObject>& c : p.components)
            if (c) setShown(c, false);
}

void FormPolicy::apply(const QStringList& permissions)
{
    hideAll();
    for (const Policy& p : policies) {
        if (!permissions.contains(p.name, Qt::CaseInsensitive)) continue;
        for (const QPointer<QObject>& c : p.components)
            if (c) setShown(c, true);
    }
}

} // namespace sec
