#pragma once

#include "dbengine/FieldDef.h"
#include "dbengine/TextFormat.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

namespace db {

// Delimited text files of the engine's import and export: one record per line,
// values separated by the delimiter, a value holding the delimiter, a quote or a
// line break enclosed in double quotes (quotes inside doubled).
class TextWriter {
public:
    TextWriter(const QString& fileName, const TextFormat& format);
    void writeTitles(const QStringList& titles);
    void writeRow(const QList<FieldDef>& defs, const QVariantList& values);
    void finish();

    static QString formatValue(const QVariant& v, FieldType t, const TextFormat& format);

private:
    void writeRecord(const QStringList& values);
    QFile file;
    QTextStream out;
    TextFormat fmt;
};

class TextReader {
public:
    TextReader(const QString& fileName, const TextFormat& format);
    // The next record and the line it starts on; false at the end of the file.
    bool next(QStringList& values, int& line);

    // Parses one value of a field into the form the table file stores (see
    // sq::toStored; text cut to the field's width); false when the text is no
    // value of the field's type.
    bool parseValue(const QString& text, const FieldDef& field, QVariant& stored) const;

private:
    QString text;
    qsizetype pos = 0;
    int lineNo = 1;
    TextFormat fmt;
    QString dateFormat;   // in Qt's notation
    QString timeFormat;
    bool isoDates;
};

// The format notation of the import and export options ("yyyy-mm-dd",
// "hh:mm:ss.zzz ampm") in Qt's notation.
QString qtDateFormat(const QString& format);
QString qtTimeFormat(const QString& format);

} // namespace db
