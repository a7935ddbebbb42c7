/*
 * Hands the generated pages to RtfWriter, which builds and saves the rich-text file.
 */
#include "reportengine/RtfFileDevice.h"

#include "reportengine/RtfWriter.h"

namespace rpt {

void RtfFileDevice::render(const PageDocument& document, const QString& fileName)
{
    RtfWriter::write(document, fileName);
}

} // namespace rpt
