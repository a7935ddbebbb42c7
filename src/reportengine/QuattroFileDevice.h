#pragma once

#include "reportengine/Device.h"

namespace rpt {

// "QuattroFile": writes a Quattro Pro for Windows notebook (.wb1), one page of the report's text
// laid out by PageToCells.
class QuattroFileDevice : public Device {
public:
    void render(const PageDocument& document, const QString& fileName) override;
};

} // namespace rpt
