#pragma once

#include "reportengine/Device.h"

namespace rpt {

// "Screen": the preview window, maximised at 100 %, run modally through the
// dialog seam.
class ScreenDevice : public Device {
public:
    void render(const PageDocument& document, const QString& fileName) override;
};

} // namespace rpt
