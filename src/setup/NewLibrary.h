#pragma once

#include <QString>

namespace db {
class Database;
}

// Creates a new, empty library: the settings file beside the program, the
// "Databases" folder with every table at the current layout, and the security
// tables with one administrator account. The program never creates its tables;
// this is the installer's part.
namespace setup {

struct NewLibraryOptions {
    QString programFolder;         // the folder the program file "Tamblor" lives in
    QString adminPassword;         // empty: a generated one
    bool sample = false;           // fill a small sample catalogue
};

struct NewLibraryResult {
    QString adminUserName;
    QString adminPassword;         // as given or as generated
    bool passwordGenerated = false;
};

// Refuses (db::Error) a folder that already holds a settings file or library tables,
// so an existing library is never overwritten.
NewLibraryResult createLibrary(const NewLibraryOptions& options);

// The steps of createLibrary, for fixtures that need a library without its security part.
// The settings file with the program's defaults and, unless `tablePassword` is
// empty (the built-in key then applies), the key of the tables.
void writeSettingsFile(const QString& fileName, const QString& tablePassword);
// Every library table at the current layout with its indexes and the text index on
// part names, or (`olderLayout`) the tables as they were before the schema upgrade.
void createLibraryTables(db::Database& library, bool olderLayout = false);

inline const QString AdminUserName = QStringLiteral("admin");

// A random password of `length` characters that are easy to tell apart.
QString generatePassword(int length = 16);
// A random table key for a new library's settings file (never shown to anyone).
QString generateTableKey();

} // namespace setup
