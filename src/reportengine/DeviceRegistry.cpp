#include "reportengine/DeviceRegistry.h"

#include "reportengine/Device.h"
#include "reportengine/ExcelFileDevice.h"
#include "reportengine/PdfDevice.h"
#include "reportengine/PrinterDevice.h"
#include "reportengine/QuattroFileDevice.h"
#include "reportengine/ReportError.h"
#include "reportengine/RtfFileDevice.h"
#include "reportengine/ScreenDevice.h"

#include <QMap>

namespace rpt {

namespace {

struct Entry {
    bool writesFile = false;
    DeviceRegistry::Factory factory;
};

QMap<QString, Entry>& table()
{
    static QMap<QString, Entry> t;
    return t;
}

// Registration is explicit: a static initialiser in a static library is dropped
// by the linker when nothing else in its object file is used.
void registerStandardDevices()
{
    DeviceRegistry::add(QStringLiteral("Screen"), false, [] { return std::make_unique<ScreenDevice>(); });
    DeviceRegistry::add(QStringLiteral("Printer"), false, [] { return std::make_unique<PrinterDevice>(); });
    DeviceRegistry::add(QStringLiteral("PDFFile"), true, [] { return std::make_unique<PdfDevice>(); });
    DeviceRegistry::add(QStringLiteral("QuattroFile"), true, [] { return std::make_unique<QuattroFileDevice>(); });
    DeviceRegistry::add(QStringLiteral("ExcelFile"), true, [] { return std::make_unique<ExcelFileDevice>(); });
    DeviceRegistry::add(QStringLiteral("RTFFile"), true, [] { return std::make_unique<RtfFileDevice>(); });
}

QMap<QString, Entry>& registry()
{
    static const bool initialised = [] {
        registerStandardDevices();
        return true;
    }();
    (void)initialised;
    return table();
}

} // namespace

void DeviceRegistry::add(const QString& name, bool writesFile, Factory factory)
{
    table().insert(name, Entry{writesFile, std::move(factory)});
}

bool DeviceRegistry::contains(const QString& name)
{
    return registry().contains(name);
}

bool DeviceRegistry::writesFile(const QString& name)
{
    return registry().value(name).writesFile;
}

QStringList DeviceRegistry::names()
{
    return registry().keys();
}

std::unique_ptr<Device> DeviceRegistry::create(const QString& name)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !it->factory)
        throw ReportError(QStringLiteral("Unknown report device \"%1\"").arg(name));
    return it->factory();
}

} // namespace rpt
