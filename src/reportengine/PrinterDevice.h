#pragma once

#include "reportengine/Device.h"

#include <memory>

class QPrinter;

namespace rpt {

// "Printer": the system print dialog (through the dialog seam), then the printer.
class PrinterDevice : public Device {
public:
    PrinterDevice();
    ~PrinterDevice() override;

    bool setup(const PageDocument& document) override;
    void render(const PageDocument& document, const QString& fileName) override;

private:
    void configure(const PageDocument& document);

    std::unique_ptr<QPrinter> printer;
    bool configured = false;
};

} // namespace rpt
