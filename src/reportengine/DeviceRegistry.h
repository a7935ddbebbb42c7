#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rpt {

class Device;

// Devices by their type name ("Screen", "Printer", "PDFFile", "ExcelFile",
// "QuattroFile", "RTFFile"). The standard devices are registered on first use.
class DeviceRegistry {
public:
    using Factory = std::function<std::unique_ptr<Device>()>;

    // `writesFile`: a file device, which gets an output file name and the
    // report's own print dialog showing that name. A second registration of a
    // name replaces the first.
    static void add(const QString& name, bool writesFile, Factory factory);
    static bool contains(const QString& name);
    static bool writesFile(const QString& name);
    static QStringList names();
    // Throws ReportError for a name nobody registered.
    static std::unique_ptr<Device> create(const QString& name);
};

} // namespace rpt
