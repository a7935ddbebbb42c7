#pragma once

#include "reportengine/Container.h"

namespace rpt {

// A band: its components sit at positions relative to its top left corner.
class Band : public Container {
public:
    explicit Band(BandKind kind) : kind(kind) {}
    BandKind kind;
    QString name;
    Length height = 0;
    bool growing = false;   // height follows the contents (and shrinks when parts are hidden)
    bool visible = true;
};

} // namespace rpt
