#pragma once

#include "reportengine/Component.h"
#include "reportengine/Container.h"

namespace rpt {

// Groups components: they move and hide as one, and a region is never split
// across pages.
class Region : public Component, public Container {
public:
    Region(QString name, QRect geometry) : Component(Kind::Region, std::move(name), geometry) {}
    bool stretch = false;   // grows (and shrinks) with its contents
};

} // namespace rpt
