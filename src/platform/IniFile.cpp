#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace platform {

namespace {

// Blanks in the profile reader's sense: spaces and tabs (line ends are gone already).
QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && (s.front() == QLatin1Char(' ') || s.front() == QLatin1Char('\t')))
        s = s.mid(1);
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
    return s;
}

// One pair of matching surrounding quotes goes; what they enclose is kept as it is.
QString withoutQuotes(QStringView value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

} // namespace

IniFile::IniFile(const QString& fileName) : path(fileName) {}

bool IniFile::exists() const
{
    return QFileInfo(path).isFile();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // The Windows reader gives the default without its trailing blanks.
    QStringView fallback(defaultValue);
    while (!fallback.isEmpty() && fallback.back() == QLatin1Char(' '))
        fallback.chop(1);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback.toString();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());

    // Only the first section of a name counts, and in it the first line of a key.
    enum { Before, Inside, After } state = Before;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimmedBlanks(line);
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            if (state == Inside)
                state = After;
            else if (state == Before
                     && trimmedBlanks(line.mid(1, close - 1)).compare(section, Qt::CaseInsensitive) == 0)
                state = Inside;
            continue;
        }
        if (state == After)
            break;
        if (state != Inside)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (trimmedBlanks(line.left(eq)).compare(key, Qt::CaseInsensitive) == 0)
            return withoutQuotes(trimmedBlanks(line.mid(eq + 1)));
    }
    return fallback.toString();
}

} // namespace platform
