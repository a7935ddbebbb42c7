#pragma once

// A program folder with a new library in a temporary folder, for the benchmarks that
// run the program's own windows and commands on it (they link setup and platform).

#include "BenchSupport.h"
#include "data/LibrarySchema.h"
#include "dbengine/Database.h"
#include "dbengine/Session.h"
#include "dbengine/TextFile.h"
#include "platform/Folders.h"
#include "setup/NewLibrary.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace bench {

// Makes `dir` the program folder (its mapped drives with the results folder,
// "Databases", the settings file naming `password`), creates every library table
// keyed with `password`, and lets `fill` write rows before the tables are closed.
inline void createProgramFolder(const QTemporaryDir& dir, const char* password,
                                const std::function<void(db::Database&)>& fill = {})
{
    platform::setProgramFilePath(dir.filePath("Tamblor"));
    platform::setWindowsRoot(dir.filePath("drives"));
    QDir().mkpath(platform::mapWindowsPath("c:\\temp"));
    QDir().mkpath(dir.filePath("Databases"));
    setup::writeSettingsFile(dir.filePath("Tamblor.INI"), password);
    db::Session session("BenchBuild");
    session.open();
    session.addPassword(password);
    db::Database library(session, "dbnBenchBuild");
    library.setDirectory(dir.filePath("Databases"));
    library.connect();
    setup::createLibraryTables(library);
    if (fill)
        fill(library);
    library.disconnect();
}

// Unencrypted tables in `folder` (made if missing), which the sqlite3 shell reads.
struct PlainDatabase {
    explicit PlainDatabase(const QString& folder)
    {
        QDir().mkpath(folder);
        session.open();
        database = std::make_unique<db::Database>(session, "dbnPlain");
        database->setDirectory(folder);
        database->connect();
    }

    db::Session session{"PlainTables"};
    std::unique_ptr<db::Database> database;
};

// A text file of `titles` titles as the title import reads it: every field of the
// title layout, quoted values, dates and Booleans as exports write them.
inline void writeTitlesFile(const QString& file, int titles)
{
    const QList<db::FieldDef> fields = schema::libraryFields("SheetMusicMain");
    db::TextWriter out(file, db::TextFormat());
    for (int i = 1; i <= titles; ++i) {
        QVariantList v;
        for (const db::FieldDef& f : fields) {
            const QString n = f.name;
            v << (n == "ReferenceNum"             ? QVariant(i)
                  : n == "Composer"               ? QVariant(Composers[i % Composers.size()])
                  : n == "Title"                  ? QVariant(QString("Suite No. %1, \"Op. %2\"").arg(titles - i).arg(i % 90))
                  : n == "GeneralInstrumentation" ? QVariant("Full orchestra")
                  : n == "Style"                  ? QVariant("Classical")
                  : n == "CompositionYear"        ? QVariant(1700 + i % 300)
                  : n == "Genre"                  ? QVariant("Concert")
                  : n == "MtceDate"               ? QVariant(QDate(2024, 1, 1 + i % 28))
                  : n == "MtceBy"                 ? QVariant("admin")
                  : n == "CatalogNum"             ? QVariant(QString("C-%1").arg(i))
                  : n == "Rental"                 ? QVariant(i % 7 == 0)
                  : n == "Notes"                  ? QVariant(i % 10 == 0 ? "Score missing,\r\nparts copied" : "")
                                                  : QVariant());
        }
        out.writeRow(fields, v);
    }
    out.finish();
}

} // namespace bench
