#pragma once

#include "reportengine/Device.h"
#include "reportengine/PageModel.h"

#include <memory>

namespace rpt {

// "PDFFile": writes the pages to a PDF file, each page as it comes, into a file
// beside the output that replaces it once complete: memory does not grow with the
// pages, and a failed write leaves an earlier file of that name intact.
class PdfDevice : public Device, private PageSink {
public:
    PdfDevice();
    ~PdfDevice() override;

    void render(const PageDocument& document, const QString& fileName) override;
    bool streamsPages() const override { return true; }
    PageSink* streamTo(const QString& fileName, PageReplay replay) override;

private:
    void begin(const PageDocument& head) override;
    void addPage(const Page& page) override;
    void end() override;
    void finish();

    struct Writing;
    QString target;
    PageReplay replay;
    PageDocument head;
    std::unique_ptr<Writing> writing;   // from the first page on
};

} // namespace rpt
