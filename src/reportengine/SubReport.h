#pragma once

#include "reportengine/Component.h"
#include "reportengine/Layout.h"

namespace rpt {

// Runs its layout once per row of the master of the layout's pipeline, below
// whatever the band printed above it, continuing onto further pages as needed.
class SubReport : public Component {
public:
    SubReport(QString name, Pipeline* pipeline, QRect geometry)
        : Component(Kind::SubReport, std::move(name), geometry), report(pipeline) {}
    Layout report;
};

} // namespace rpt
