#include "reportengine/Device.h"

namespace rpt {

bool Device::setup(const PageDocument&)
{
    return true;
}

} // namespace rpt
