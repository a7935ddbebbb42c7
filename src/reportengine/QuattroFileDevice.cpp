#include "reportengine/QuattroFileDevice.h"

#include "reportengine/PageToCells.h"
#include "reportengine/Wb1Writer.h"

namespace rpt {

void QuattroFileDevice::render(const PageDocument& document, const QString& fileName)
{
    Wb1Writer::write(PageToCells::convert(document, options.typedCells), fileName);
}

} // namespace rpt
