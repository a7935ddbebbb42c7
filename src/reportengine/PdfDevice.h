#pragma once

#include "reportengine/Device.h"

namespace rpt {

// "PDFFile": writes the pages to a PDF file.
class PdfDevice : public Device {
public:
    void render(const PageDocument& document, const QString& fileName) override;
};

} // namespace rpt
