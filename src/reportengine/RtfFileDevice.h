#pragma once

#include "reportengine/Device.h"

namespace rpt {

// "RTFFile": writes a rich-text file (.rtf), page by page, each text in a frame at its place.
class RtfFileDevice : public Device {
public:
    void render(const PageDocument& document, const QString& fileName) override;
};

} // namespace rpt
