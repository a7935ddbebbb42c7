#pragma once

#include "reportengine/Device.h"

namespace rpt {

// "ExcelFile": writes an Excel 97-2003 workbook (.xls), one worksheet of the report's text laid out
// by PageToCells.
class ExcelFileDevice : public Device {
public:
    void render(const PageDocument& document, const QString& fileName) override;
};

} // namespace rpt
