#include "dbengine/TextFile.h"

#include "dbengine/Error.h"
#include "dbengine/PrivateFiles.h"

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
    // Exports carry borrowers' names and addresses: for the owner's eyes only.
    prepareOwnerOnlyFile(fileName);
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

TextReader::TextReader(const QString& fileName, const TextFormat& format)
    : fmt(format), dateFormat(qtDateFormat(format.dateFormat)), timeFormat(qtTimeFormat(format.timeFormat)),
      isoDates(dateFormat == "yyyy-MM-dd")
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
    const QChar* data = text.constData();
    // Blank lines hold no record.
    while (pos < n && (data[pos] == '\n' || data[pos] == '\r')) {
        if (data[pos] == '\n')
            ++lineNo;
        ++pos;
    }
    if (pos >= n)
        return false;
    line = lineNo;
    const QChar delim = fmt.delimiter;
    for (;;) {
        qsizetype start = pos;
        while (start < n && data[start] == ' ')
            ++start;
        if (start < n && data[start] == '"') {
            // Quoted: doubled quotes stand for one; line breaks belong to the value.
            QString cell;
            pos = start + 1;
            while (pos < n) {
                if (data[pos] == '"') {
                    if (pos + 1 < n && data[pos + 1] == '"') {
                        cell += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (data[pos] == '\n')
                    ++lineNo;
                cell += data[pos++];
            }
            while (pos < n && data[pos] != delim && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
            values << cell;
        } else {
            qsizetype end = pos;
            while (end < n && data[end] != delim && data[end] != '\n' && data[end] != '\r')
                ++end;
            values << text.mid(pos, end - pos);
            pos = end;
        }
        if (pos >= n)
            return true;
        if (data[pos] == delim) {
            ++pos;
            continue;
        }
        if (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n')
            ++pos;
        ++pos;
        ++lineNo;
        return true;
    }
}

namespace {

// "yyyy-mm-dd" without the cost of a general date parser.
QDate isoDate(const QString& s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return {};
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            if (!s[i].isDigit())
                return {};
            parts[k] = parts[k] * 10 + s[i].digitValue();
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

} // namespace

bool TextReader::parseValue(const QString& raw, const FieldDef& f, QVariant& out) const
{
    const FieldType t = f.type;
    const bool text = t == FieldType::String || t == FieldType::Memo || t == FieldType::FixedChar;
    const QString s = text ? raw : raw.trimmed();
    out = QVariant();
    if (s.isEmpty())
        return true;
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        const int v = s.toInt(&ok);
        out = qint64(v);
        return ok;
    }
    case FieldType::Float: {
        QString n = s;
        if (fmt.decimalSeparator != '.')
            n.replace(fmt.decimalSeparator, '.');
        bool ok = false;
        const double v = n.toDouble(&ok);
        out = v;
        return ok;
    }
    case FieldType::Boolean: {
        for (const char* yes : {"True", "T", "1", "Yes"}) {
            if (s.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
                out = qint64(1);
                return true;
            }
        }
        for (const char* no : {"False", "F", "0", "No"}) {
            if (s.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
                out = qint64(0);
                return true;
            }
        }
        return false;
    }
    case FieldType::Date: {
        const QDate d = isoDates ? isoDate(s) : QDate::fromString(s, dateFormat);
        out = isoDates ? s : d.toString("yyyy-MM-dd");
        return d.isValid();
    }
    case FieldType::Time: {
        const QTime tm = QTime::fromString(s.toUpper(), timeFormat);
        out = tm.toString("HH:mm:ss.zzz");
        return tm.isValid();
    }
    case FieldType::DateTime: {
        const qsizetype sp = s.indexOf(' ');
        const QString datePart = sp < 0 ? s : s.left(sp);
        const QDate d = isoDates ? isoDate(datePart) : QDate::fromString(datePart, dateFormat);
        const QTime tm = sp < 0 ? QTime(0, 0) : QTime::fromString(s.mid(sp + 1).trimmed().toUpper(), timeFormat);
        out = QDateTime(d, tm).toString("yyyy-MM-dd HH:mm:ss.zzz");
        return d.isValid() && tm.isValid();
    }
    case FieldType::FixedChar: {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == ' ')
            --n;
        if (f.size > 0)
            n = std::min<qsizetype>(n, f.size);
        if (n > 0)
            out = s.left(n);
        return true;
    }
    case FieldType::String:
        out = f.size > 0 && s.size() > f.size ? s.left(f.size) : s;
        return true;
    default:
        out = s;
        return true;
    }
}

} // namespace db
