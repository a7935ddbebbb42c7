#pragma once

#include <QString>
#include <functional>

namespace rpt {

struct PageDocument;
class PageSink;

// Lays a run's pages out again into a sink, for a device that must read them twice.
using PageReplay = std::function<void(PageSink&)>;

// The export settings of the file devices; each device reads those that concern it.
struct FileDeviceOptions {
    int pdfResolution = 1200;   // dots per inch the PDF's pages are painted at
    QString pdfTitle;           // the PDF's document title; empty: the report's name
    bool typedCells = true;     // spreadsheets: numbers and dates as such, else the printed text
};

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
    // A device that writes each page as it comes returns the sink taking the pages
    // of a run writing `fileName`, so that the report never holds them all; the
    // others return null and are given the whole document by render().
    virtual bool streamsPages() const { return false; }
    virtual PageSink* streamTo(const QString& fileName, PageReplay replay);

    void setOptions(const FileDeviceOptions& o) { options = o; }

protected:
    FileDeviceOptions options;
};

} // namespace rpt
