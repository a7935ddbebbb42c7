#pragma once

// A small reader of the rich-text files the RTF device writes: it follows groups,
// control words and \uN escapes, and collects the font and colour tables, the page
// set-up of each section and every framed paragraph with its text and formatting.

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace rtftest {

struct Section {
    QMap<QString, int> words;  // pgwsxn, pghsxn, marglsxn... and lndscpsxn (1)
};

struct Frame {
    int section = 0;
    int posx = 0, posy = 0, absw = 0, absh = 0;
    QString font;
    double pointSize = 0;
    bool bold = false, italic = false, underline = false;
    QColor color;
    QString align;  // "ql", "qc" or "qr"
    QString text;
};

struct Document {
    bool valid = false;  // starts with {\rtf1 and every group is closed
    QStringList fonts;
    QList<QColor> colors;  // index 0 the automatic colour
    std::vector<Section> sections;
    std::vector<Frame> frames;
    int sectionBreaks = 0;
    bool asciiOnly = true;
};

inline Document readRtf(const QByteArray& data)
{
    Document doc;
    doc.asciiOnly = std::all_of(data.begin(), data.end(), [](char c) { return (unsigned char)c < 0x80; });
    doc.valid = data.startsWith("{\\rtf1");

    struct State {
        QString destination;
        int font = 0, halfPoints = 24, color = 0, uc = 1;
        bool bold = false, italic = false, underline = false;
    };
    std::vector<State> stack{State{}};
    QMap<QString, int> para;  // paragraph properties of the current paragraph
    QString text;
    QString fontName;
    int fontIndex = -1;
    int red = 0, green = 0, blue = 0;
    doc.sections.emplace_back();
    int skip = 0;

    auto endParagraph = [&] {
        if (para.contains(QStringLiteral("posx"))) {
            const State& st = stack.back();
            Frame f;
            f.section = int(doc.sections.size()) - 1;
            f.posx = para.value(QStringLiteral("posx"));
            f.posy = para.value(QStringLiteral("posy"));
            f.absw = para.value(QStringLiteral("absw"));
            f.absh = para.value(QStringLiteral("absh"));
            f.font = doc.fonts.value(st.font);
            f.pointSize = st.halfPoints / 2.0;
            f.bold = st.bold;
            f.italic = st.italic;
            f.underline = st.underline;
            f.color = doc.colors.value(st.color);
            for (const char* a : {"ql", "qc", "qr"})
                if (para.contains(QString::fromLatin1(a)))
                    f.align = QString::fromLatin1(a);
            f.text = text;
            doc.frames.push_back(f);
        }
        text.clear();
    };
    auto addText = [&](const QString& t) {
        State& st = stack.back();
        if (st.destination == QLatin1String("fonttbl"))
            fontName += t;
        else if (st.destination.isEmpty())
            text += t;
    };

    for (qsizetype i = 0; i < data.size();) {
        const char c = data[i];
        if (c == '{') {
            stack.push_back(stack.back());
            ++i;
        } else if (c == '}') {
            if (stack.back().destination == QLatin1String("fonttbl") && fontIndex >= 0 && !fontName.isEmpty()) {
                while (doc.fonts.size() <= fontIndex)
                    doc.fonts << QString();
                doc.fonts[fontIndex] = fontName.trimmed().chopped(fontName.trimmed().endsWith(u';') ? 1 : 0);
                fontName.clear();
                fontIndex = -1;
            }
            stack.pop_back();
            if (stack.empty()) {
                doc.valid = doc.valid && i == data.trimmed().size() - 1;
                break;
            }
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= data.size())
                break;
            const char n = data[i];
            if (n == '\\' || n == '{' || n == '}') {
                addText(QString(QChar(n)));
                ++i;
                continue;
            }
            if (n == '\'') {
                addText(QString(QChar(data.mid(i + 1, 2).toInt(nullptr, 16))));
                i += 3;
                continue;
            }
            if (!std::isalpha((unsigned char)n)) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < data.size() && std::isalpha((unsigned char)data[j]))
                ++j;
            const QString word = QString::fromLatin1(data.mid(i, j - i));
            qsizetype k = j;
            if (k < data.size() && (data[k] == '-' || std::isdigit((unsigned char)data[k]))) {
                ++k;
                while (k < data.size() && std::isdigit((unsigned char)data[k]))
                    ++k;
            }
            const bool hasArg = k > j;
            const int arg = hasArg ? data.mid(j, k - j).toInt() : 1;
            i = k;
            if (i < data.size() && data[i] == ' ')
                ++i;

            State& st = stack.back();
            if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") || word == QLatin1String("info"))
                st.destination = word;
            else if (st.destination == QLatin1String("fonttbl") && word == QLatin1String("f"))
                fontIndex = arg;
            else if (st.destination == QLatin1String("colortbl")) {
                if (word == QLatin1String("red"))
                    red = arg;
                else if (word == QLatin1String("green"))
                    green = arg;
                else if (word == QLatin1String("blue"))
                    blue = arg;
            } else if (word == QLatin1String("u")) {
                addText(QString(QChar(char16_t(int16_t(arg)))));
                skip = st.uc;
                while (skip > 0 && i < data.size()) {  // the stand-in characters
                    ++i;
                    --skip;
                }
            } else if (word == QLatin1String("uc"))
                st.uc = arg;
            else if (word == QLatin1String("par"))
                endParagraph();
            else if (word == QLatin1String("pard"))
                para.clear();
            else if (word == QLatin1String("plain")) {
                st.font = 0;
                st.halfPoints = 24;
                st.bold = st.italic = st.underline = false;
                st.color = 0;
            } else if (word == QLatin1String("f"))
                st.font = arg;
            else if (word == QLatin1String("fs"))
                st.halfPoints = arg;
            else if (word == QLatin1String("b"))
                st.bold = arg != 0;
            else if (word == QLatin1String("i"))
                st.italic = arg != 0;
            else if (word == QLatin1String("ul"))
                st.underline = arg != 0;
            else if (word == QLatin1String("cf"))
                st.color = arg;
            else if (word == QLatin1String("line"))
                addText(QStringLiteral("\n"));
            else if (word == QLatin1String("tab"))
                addText(QStringLiteral("\t"));
            else if (word == QLatin1String("sect")) {
                ++doc.sectionBreaks;
                doc.sections.emplace_back();
            } else if (word.endsWith(QLatin1String("sxn")))
                doc.sections.back().words[word] = arg;
            else
                para[word] = arg;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            if (c == ';' && stack.back().destination == QLatin1String("colortbl")) {
                doc.colors << QColor(red, green, blue);
                red = green = blue = 0;
            } else {
                addText(QString(QChar(c)));
            }
            ++i;
        }
    }
    if (!doc.colors.isEmpty())
        doc.colors[0] = QColor();  // the automatic colour
    return doc;
}

} // namespace rtftest
