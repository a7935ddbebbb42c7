#include "reportengine/Device.h"

namespace rpt {

bool Device::setup(const PageDocument&)
{
    return true;
}

PageSink* Device::streamTo(const QString&, PageReplay)
{
    return nullptr;
}

} // namespace rpt
