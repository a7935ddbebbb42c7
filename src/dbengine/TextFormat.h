#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Options of the text import and export.
struct TextFormat {
    QChar delimiter = ',';
    QChar decimalSeparator = '.';
    QString timeFormat = "hh:mm:ss.zzz ampm";
    QString dateFormat = "yyyy-mm-dd";
    bool titleLine = false;     // import: first line holds titles; export: write one
    QStringList fields;         // export: field list (empty: all fields)
    // Import: the fields of a key; a record whose key a row of the table (or an
    // earlier record) already holds is skipped, the others are appended.
    QStringList keyFields;
    // Import: called now and then with the bytes of the file read so far and its size.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The rows an import added: it holds the table's write lock from its first
// row to its commit, so their row numbers follow one another.
struct ImportedRows {
    qint64 count = 0;
    qint64 firstRowid = 0;
    qint64 lastRowid = 0;
};

} // namespace db
