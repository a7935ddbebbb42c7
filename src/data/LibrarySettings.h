#pragma once

#include <QString>

namespace db {
class Session;
}
namespace platform {
class IniFile;
}

// The settings file beside the program file: its name, sections, keys and
// defaults, and the rules that turn values into the program's choices.
namespace settings {

inline const QString ProgramName = QStringLiteral("Tamblor");

inline const QString NetworkSection = QStringLiteral("Network");
inline const QString MyDocAsTempKey = QStringLiteral("MyDocAsTemp");
inline const QString MyDocAsTempDefault = QStringLiteral("TRUE");

inline const QString StartupSection = QStringLiteral("Startup");
inline const QString BannerTitleKey = QStringLiteral("BannerTitle");
inline const QString BannerTitleDefault = QStringLiteral("Music Library");
inline const QString AutoEditKey = QStringLiteral("AutoEdit");
inline const QString AutoEditDefault = QStringLiteral("False");

// The password that keys the encrypted library and security tables. Kept in the
// settings file so that each library can have its own; a file without the key
// falls back to the built-in value, which every older library was made with. An
// empty one stands for no key: no library was made with it.
inline const QString SecuritySection = QStringLiteral("Security");
inline const QString TablePasswordKey = QStringLiteral("TablePassword");

// "<folder>/<program file name without its extension>.INI"
QString iniFileNameFor(const QString& programFilePath);

QString tablePassword(const platform::IniFile& ini);
QString builtInTablePassword();
// Adds the table password to `session`, with the sentence that names the
// settings file and its key, which a table that does not open with it shows.
void addTablePassword(db::Session& session, const platform::IniFile& ini);

// "AutoEdit": anything but "false" (in any case) switches automatic editing on.
bool autoEditMode(const platform::IniFile& ini);
QString libraryTitle(const platform::IniFile& ini);

// The temporary folder: the documents folder only on NT 4 or earlier, 2000 and XP
// (codes 4, 6, 7), only when "MyDocAsTemp" upper-cased is "TRUE" and only when the
// documents folder is known; "c:\temp" otherwise. Neither path keeps a trailing separator.
QString chooseResultsPath(quint8 osVersionCode, const QString& myDocAsTemp, const QString& documentsFolder,
                          const QString& tempFolder);

} // namespace settings
