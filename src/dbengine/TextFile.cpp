#include "dbengine/TextFile.h"

#include "dbengine/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

QString qtDateFormat(const QString& format)
{
    QString f = format;
    // In a date format "m" is the month.
    f.replace("mm", "MM");
    if (!f.contains("MM"))
        f.replace('m', 'M');
    return f;
}

QString qtTimeFormat(const QString& format)
{
    QString f = format;
    f.replace("ampm", "AP", Qt::CaseInsensitive);
    f.replace("am/pm", "AP", Qt::CaseInsensitive);
    return f;
}

TextWriter::TextWriter(const QString& fileName, const TextFormat& format) : file(fileName), fmt(format)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QString("Cannot write file %1: %2").arg(fileName, file.errorString()));
    out.setDevice(&file);
    out.setEncoding(QStringConverter::Utf8);
}

QString TextWriter::formatValue(const QVariant& v, FieldType t, const TextFormat& format)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case FieldType::Date:
        return v.toDate().toString(qtDateFormat(format.dateFormat));
    case FieldType::Time:
        return v.toTime().toString(qtTimeFormat(format.timeFormat));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(qtDateFormat(format.dateFormat)) + ' ' +
               dt.time().toString(qtTimeFormat(format.timeFormat));
    }
    case FieldType::Boolean:
        return v.toBool() ? "True" : "False";
    case FieldType::Float: {
        QString s = QString::number(v.toDouble(), 'g', 15);
        if (format.decimalSeparator != '.')
            s.replace('.', format.decimalSeparator);
        return s;
    }
    default:
        return v.toString();
    }
}

void TextWriter::writeRecord(const QStringList& values)
{
    QStringList cells;
    for (const QString& v : values) {
        if (v.contains(fmt.delimiter) || v.contains('"') || v.contains('\n') || v.contains('\r')) {
            QString q = v;
            cells << '"' + q.replace("\"", "\"\"") + '"';
        } else {
            cells << v;
        }
    }
    out << cells.join(fmt.delimiter) << "\r\n";
}

void TextWriter::writeTitles(const QStringList& titles)
{
    writeRecord(titles);
}

void TextWriter::writeRow(const QList<FieldDef>& defs, const QVariantList& values)
{
    QStringList cells;
    for (int i = 0; i < defs.size(); ++i)
        cells << formatValue(values.value(i), defs[i].type, fmt);
    writeRecord(cells);
}

void TextWriter::finish()
{
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush())
        throw Error(QString("Cannot write file %1").arg(file.fileName()));
    file.close();
}

TextReader::TextReader(const QString& fileName, QChar delimiter) : delim(delimiter)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QString("Cannot open file %1: %2").arg(fileName, f.errorString()));
    text = QString::fromUtf8(f.readAll());
}

bool TextReader::next(QStringList& values, int& line)
{
    values.clear();
    const qsizetype n = text.size();
    // Blank lines hold no record.
    while (pos < n && (text[pos] == '\n' || text[pos] == '\r')) {
        if (text[pos] == '\n')
            ++lineNo;
        ++pos;
    }
    if (pos >= n)
        return false;
    line = lineNo;
    QString cell;
    bool quoted = false;
    for (;;) {
        if (pos >= n) {
            values << cell;
            return true;
        }
        const QChar c = text[pos];
        if (quoted) {
            if (c == '"') {
                if (pos + 1 < n && text[pos + 1] == '"') {
                    cell += '"';
                    pos += 2;
                    continue;
                }
                quoted = false;
                ++pos;
                continue;
            }
            if (c == '\n')
                ++lineNo;
            cell += c;
            ++pos;
            continue;
        }
        if (c == '"' && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
            ++pos;
        } else if (c == delim) {
            values << cell;
            cell.clear();
            ++pos;
        } else if (c == '\r' || c == '\n') {
            values << cell;
            if (c == '\r' && pos + 1 < n && text[pos + 1] == '\n')
                ++pos;
            ++pos;
            ++lineNo;
            return true;
        } else {
            cell += c;
            ++pos;
        }
    }
}

bool TextReader::parseValue(const QString& raw, FieldType t, const TextFormat& format, QVariant& out)
{
    const QString s = (t == FieldType::String || t == FieldType::Memo || t == FieldType::FixedChar) ? raw : raw.trimmed();
    out = QVariant();
    if (s.isEmpty())
        return true;
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        int v = s.toInt(&ok);
        out = v;
        return ok;
    }
    case FieldType::Float: {
        QString n = s;
        if (format.decimalSeparator != '.')
            n.replace(format.decimalSeparator, '.');
        bool ok = false;
        double v = n.toDouble(&ok);
        out = v;
        return ok;
    }
    case FieldType::Boolean: {
        const QString u = s.toUpper();
        if (u == "TRUE" || u == "T" || u == "1" || u == "YES") {
            out = true;
            return true;
        }
        if (u == "FALSE" || u == "F" || u == "0" || u == "NO") {
            out = false;
            return true;
        }
        return false;
    }
    case FieldType::Date: {
        QDate d = QDate::fromString(s, qtDateFormat(format.dateFormat));
        out = d;
        return d.isValid();
    }
    case FieldType::Time: {
        QTime tm = QTime::fromString(s.toUpper(), qtTimeFormat(format.timeFormat));
        out = tm;
        return tm.isValid();
    }
    case FieldType::DateTime: {
        const qsizetype sp = s.indexOf(' ');
        QDate d = QDate::fromString(sp < 0 ? s : s.left(sp), qtDateFormat(format.dateFormat));
        QTime tm = sp < 0 ? QTime(0, 0) : QTime::fromString(s.mid(sp + 1).trimmed().toUpper(), qtTimeFormat(format.timeFormat));
        out = QDateTime(d, tm);
        return d.isValid() && tm.isValid();
    }
    default:
        out = s;
        return true;
    }
}

} // namespace db
