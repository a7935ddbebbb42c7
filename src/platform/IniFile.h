#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Read-only settings file with the semantics of the Windows profile reader:
// section and key names compared without regard to case, the default for an
// absent section or key, values trimmed of surrounding blanks and of one pair of
// surrounding quotes, nothing more.
class IniFile {
public:
    explicit IniFile(const QString& fileName);
    QString fileName() const { return path; }
    bool exists() const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

private:
    QString path;
};

} // namespace platform
