#pragma once

#include "reportengine/PageModel.h"

#include <functional>

namespace rpt {

// A printable item of a band or region. Geometry is relative to the band (or
// region) that holds it. Event handlers run every time the component prints
// (a report may lay a page out more than once), so they must set every property
// they depend on rather than rely on the state a previous call left.
class Component {
public:
    enum class Kind { Label, DataText, Memo, SystemVariable, Line, Region, SubReport };

    Component(Kind kind, QString name, QRect geometry) : componentKind(kind), name(std::move(name)), geometry(geometry) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Kind kind() const { return componentKind; }
    bool isText() const { return componentKind <= Kind::SystemVariable; }

private:
    Kind componentKind;

public:
    QString name;
    QRect geometry;
    bool visible = true;
    // Placed below this component of the same band or region, keeping the design
    // gap; when that one is hidden this one takes its place.
    Component* shiftBelow = nullptr;
    // Before each print; may change visibility, font, colour.
    std::function<void(Component&)> onPrint;
};

} // namespace rpt
