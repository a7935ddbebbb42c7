#pragma once

#include <QString>

namespace rpt {

struct PageDocument;

// An output of generated pages. Devices read only the page model, never data.
class Device {
public:
    virtual ~Device() = default;

    // Runs the device's own set-up dialog where it has one (the printer's print
    // dialog); returns false when the user cancelled it. The report calls it only
    // when it is asked to show a print dialog.
    virtual bool setup(const PageDocument& document);
    // Writes or shows `document`; `fileName` is the output file of a file device
    // (empty for the screen and the printer).
    virtual void render(const PageDocument& document, const QString& fileName) = 0;
};

} // namespace rpt
