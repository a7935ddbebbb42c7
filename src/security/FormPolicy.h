#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace sec {

// Named groups of a window's components that only holders of the matching
// permission see. Components are widgets, actions or menus (a menu is governed
// through its entry in the menu bar).
class FormPolicy {
public:
    void addPolicy(const QString& name, const QList<QObject*>& components);
    QStringList policyNames() const;

    // Hides every component any policy names.
    void hideAll();
    // Hides every governed component, then shows those of each policy whose name is
    // among the permissions (compared without regard to case).
    void apply(const QStringList& permissions);

private:
    struct Policy {
        QString name;
        QList<QPointer<QObject>> components;
    };
    static void setShown(QObject* component, bool shown);
    QList<Policy> policies;
};

} // namespace sec
