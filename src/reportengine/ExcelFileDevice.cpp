#include "reportengine/ExcelFileDevice.h"

#include "reportengine/PageToCells.h"
#include "reportengine/XlsWriter.h"

namespace rpt {

void ExcelFileDevice::render(const PageDocument& document, const QString& fileName)
{
    XlsWriter::write(PageToCells::convert(document, options.typedCells), fileName);
}

} // namespace rpt
