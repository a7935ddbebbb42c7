#pragma once

#include "dbengine/FieldDef.h"
#include "dbengine/TextFormat.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db {

// The page cache of an import's table, in KiB: a bulk load wants the whole
// index working set in memory.
inline constexpr int ImportCacheKiB = 65536;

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

// Reads the records of a delimited text file as a stream: the file is read in
// blocks, so memory stays the same whatever the file's size.
class TextReader {
public:
    // `tableName` is the import's target, named in error messages. A file that is
    // UTF-8 throughout (a byte-order mark is skipped) is read as UTF-8, one without
    // any UTF-8 sequence beyond ASCII as Windows-1252; one holding both is refused
    // (ImportLineError naming the line of its first byte that is not UTF-8).
    TextReader(const QString& fileName, const TextFormat& format, const QString& tableName);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Reads the next record; false at the end of the file. A quote that is never
    // closed, text after a closing quote and a record of more than 64 MiB raise
    // ImportLineError naming the file, the line and the table.
    bool next();
    // The values of the record read last, UTF-8, valid until the next call of next().
    const std::vector<std::string_view>& values() const { return cells; }
    int line() const { return recordLine; }   // the line the record starts on
    qint64 bytesRead() const { return file.pos(); }
    qint64 size() const { return file.size(); }

    // ImportLineError naming the file, `line` and the table.
    [[noreturn]] void fail(int line, const QString& problem) const;
    // The same as ConversionError: a value that is no value of its field's type.
    [[noreturn]] void failConversion(int line, const QString& problem) const;

private:
    enum class Parse { Record, NeedMore, End };
    Parse parseRecord();
    void fill();
    QString lineMessage(int line, const QString& problem) const;
    // Reads the whole file: true when it is UTF-8 throughout, false when it holds
    // no UTF-8 beyond ASCII at all; one holding both fails, naming its first bad line.
    bool validUtf8();
    int lineAt(qint64 offset);   // the line of a byte of the file (moves the read position)


    QFile file;
    QString table;
    std::vector<char> buf;
    qsizetype pos = 0;          // next unread byte of buf
    qsizetype end = 0;          // end of the bytes read into buf
    bool atEof = false;
    bool latin = false;         // the file is read as Windows-1252
    std::vector<char> raw;      // bytes of the Windows code page before conversion
    int lineNo = 1;             // line of buf[pos]
    int recordLine = 0;
    std::string scratch;        // quoted values with doubled quotes, unescaped
    struct Span {
        qsizetype offset;
        qsizetype size;
        bool inScratch;
    };
    std::vector<Span> spans;
    std::vector<std::string_view> cells;
    std::string delim;          // the delimiter in UTF-8
    bool stops[256] = {};       // bytes that end an unquoted value
};

// Appends the records of a text file to a table of the connection (attached as
// `tableName`), all in one transaction: a bad line anywhere leaves the table as
// it was and raises ImportLineError naming the file, the line and the table. A
// bad line is one whose value does not convert to its field's type (then the
// error is a ConversionError), whose number of values is not the number of
// fields, whose text is longer than its field, or whose key another row already
// holds; a line whose values are all blank holds no record. With key fields in
// `format`, records whose key is already held are skipped. `added`, when given, learns of the rows
// added as they are committed, before anything that follows can fail.
void importText(sqlite3* conn, const QString& tableName, const QList<FieldDef>& fields, const QString& fileName,
                const TextFormat& format, ImportedRows* added = nullptr);

// The format notation of the import and export options ("yyyy-mm-dd",
// "hh:mm:ss.zzz ampm") in Qt's notation.
QString qtDateFormat(const QString& format);
QString qtTimeFormat(const QString& format);

} // namespace db
