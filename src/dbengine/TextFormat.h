#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace db {

// Options of the text import and export.
struct TextFormat {
    QChar delimiter = ',';
    QChar decimalSeparator = '.';
    QString timeFormat = "hh:mm:ss.zzz ampm";
    QString dateFormat = "yyyy-mm-dd";
    bool titleLine = false;     // import: first line holds titles; export: write one
    QStringList fields;         // export: field list (empty: all fields)
};

} // namespace db
