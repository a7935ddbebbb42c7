#include "data/LibrarySettings.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace settings {
namespace {

QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\'))) path.chop(1);
    return path;
}

} // namespace

QString iniFileNameFor(const QString& programFilePath)
{
    const QFileInfo program(programFilePath);
    return program.absolutePath() + "/" + program.completeBaseName() + ".INI";
}

QString builtInTablePassword() { return QStringLiteral("fovnek"); }

QString tablePassword(const platform::IniFile& ini)
{
    const QString value = ini.readString(SecuritySection, TablePasswordKey, QString());
    return value.isEmpty() ? builtInTablePassword() : value;
}

bool autoEditMode(const platform::IniFile& ini)
{
    return ini.readString(StartupSection, AutoEditKey, AutoEditDefault).toUpper() != QLatin1String("FALSE");
}

QString libraryTitle(const platform::IniFile& ini)
{
    return ini.readString(StartupSection, BannerTitleKey, BannerTitleDefault);
}

QString chooseResultsPath(quint8 osVersionCode, const QString& myDocAsTemp, const QString& documentsFolder,
                          const QString& tempFolder)
{
    const QString temp = withoutTrailingSeparator(tempFolder);
    if (osVersionCode < 4 || osVersionCode == 5) return temp;
    if (myDocAsTemp.toUpper() != QLatin1String("TRUE")) return temp;
    if (documentsFolder.isEmpty()) return temp;
    return withoutTrailingSeparator(documentsFolder);
}

} // namespace settings
