#include "data/LibrarySettings.h"

#include "dbengine/Session.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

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

namespace {

// The key as written, or nothing when the file names none.
std::optional<QString> writtenTablePassword(const platform::IniFile& ini)
{
    // No line of a profile file reads as this value.
    const QString absent = QStringLiteral("\n");
    const QString value = ini.readString(SecuritySection, TablePasswordKey, absent);
    return value == absent ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QString tablePassword(const platform::IniFile& ini)
{
    return writtenTablePassword(ini).value_or(builtInTablePassword());
}

void addTablePassword(db::Session& session, const platform::IniFile& ini)
{
    const std::optional<QString> written = writtenTablePassword(ini);
    const QString file = QDir::toNativeSeparators(ini.fileName());
    const QString key = QString("%1 in section [%2]").arg(TablePasswordKey, SecuritySection);
    if (!written)
        session.setPasswordOrigin(
            QString("The settings file %1 has no %2, so the built-in key was used").arg(file, key));
    else if (written->isEmpty())
        session.setPasswordOrigin(QString("The settings file %1 has an empty %2").arg(file, key));
    else
        session.setPasswordOrigin(QString("The key used is %1 of the settings file %2").arg(key, file));
    session.addPassword(written.value_or(builtInTablePassword()));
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
