#include "reportengine/PdfTextLayer.h"

#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <vector>

namespace rpt {

namespace {

// The glyphs of one face in the order the painter first used them, which is the
// order of the face's subset in the PDF (glyph 0, the missing-glyph box, first), with
// the characters beyond the basic plane that some of them show.
struct FaceUse {
    std::vector<quint32> order{0};
    std::map<quint32, char32_t> supplementary;  // glyph -> character

    void use(quint32 glyph)
    {
        if (std::find(order.begin(), order.end(), glyph) == order.end())
            order.push_back(glyph);
    }
    int cid(quint32 glyph) const { return int(std::find(order.begin(), order.end(), glyph) - order.begin()); }
};

// The PostScript name of a face, from its naming table (name 6, in the Windows or
// the Macintosh encoding); empty when the face has none.
QString postScriptName(const QRawFont& font)
{
    const QByteArray table = font.fontTable("name");
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= table.size() ? unsigned(uchar(table[at])) << 8 | uchar(table[at + 1]) : 0u;
    };
    const unsigned count = u16(2), strings = u16(4);
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const unsigned platform = u16(record), nameId = u16(record + 6);
        const qsizetype length = u16(record + 8), offset = strings + u16(record + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        if (platform == 1)
            return QString::fromLatin1(table.mid(offset, length));
        if (platform == 3 || platform == 0) {
            QString name;
            for (qsizetype k = 0; k + 1 < length; k += 2)
                name += QChar(char16_t(u16(offset + k)));
            return name;
        }
    }
    return {};
}

// The name the PDF gives a face: its PostScript name ("LiberationSans-Bold",
// "Euterpe" whose style is "Medium"), else its family without spaces and "-Style"
// unless it is the regular one.
QString pdfFontName(const QRawFont& font)
{
    QString name = postScriptName(font).remove(u' ');
    if (!name.isEmpty())
        return name;
    name = font.familyName().remove(u' ');
    const QString style = font.styleName().remove(u' ');
    static const QStringList regular = {QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal"),
                                        QString()};
    if (!regular.contains(style))
        name += u'-' + style;
    return name;
}

// Lays every text out as paintPage draws it and records, face by face, which glyphs
// were used in which order.
std::map<QString, FaceUse> faceUses(const PageDocument& document)
{
    std::map<QString, FaceUse> faces;
    for (const Page& page : document.pages)
        for (const TextItem& item : page.texts) {
            if (item.text.isEmpty())
                continue;
            QString text = shownText(item);
            text.replace(u'\n', QChar::LineSeparator);
            QTextLayout layout(text, qtFont(item.font));
            QTextOption option;
            option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(item.rect.width());
            layout.endLayout();
            const QList<uint> characters = text.toUcs4();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                FaceUse& face = faces[pdfFontName(run.rawFont())];
                const QList<quint32> glyphs = run.glyphIndexes();
                for (quint32 g : glyphs)
                    face.use(g);
                for (uint c : characters) {
                    if (c < 0x10000)
                        continue;
                    const char32_t ch = c;
                    const QList<quint32> g = run.rawFont().glyphIndexesForString(QString::fromUcs4(&ch, 1));
                    if (g.size() == 1 && g[0] != 0 && glyphs.contains(g[0]))
                        face.supplementary[g[0]] = ch;
                }
            }
        }
    return faces;
}

QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

struct Edit {
    qsizetype from, to;
    QByteArray with;
};

// Applies `edits` (sorted, not overlapping) and moves the cross-reference table's
// offsets by what the edits before each object added.
QByteArray applyEdits(const QByteArray& pdf, const std::vector<Edit>& edits)
{
    auto shifted = [&](qsizetype offset) {
        qsizetype moved = offset;
        for (const Edit& e : edits)
            if (e.from < offset)
                moved += e.with.size() - (e.to - e.from);
        return moved;
    };
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (xref <= 0 || startxref < xref)
        return pdf;

    QByteArray out;
    qsizetype at = 0;
    for (const Edit& e : edits) {
        out += pdf.mid(at, e.from - at) + e.with;
        at = e.to;
    }
    out += pdf.mid(at, xref - at);
    static const QRegularExpression entry(QStringLiteral("(\\d{10}) (\\d{5} [nf])"));
    QString table = QString::fromLatin1(pdf.mid(xref, startxref - xref));
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).endsWith(u'n'))
            table.replace(m.capturedStart(1), 10,
                          QString::number(shifted(m.captured(1).toLongLong())).rightJustified(10, u'0'));
    }
    out += table.toLatin1();
    out += "startxref\n" + QByteArray::number(shifted(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray withSupplementaryCharacters(const QByteArray& pdf, const PageDocument& document)
{
    // Laying every text out again costs as much as painting it, so a document without
    // a character beyond the basic plane, nearly every one, skips the whole pass.
    const auto beyondBasicPlane = [](const TextItem& item) {
        return std::any_of(item.text.begin(), item.text.end(), [](QChar c) { return c.isHighSurrogate(); });
    };
    if (std::none_of(document.pages.begin(), document.pages.end(), [&](const Page& page) {
            return std::any_of(page.texts.begin(), page.texts.end(), beyondBasicPlane);
        }))
        return pdf;

    const std::map<QString, FaceUse> faces = faceUses(document);
    if (std::none_of(faces.begin(), faces.end(), [](const auto& f) { return !f.second.supplementary.empty(); }))
        return pdf;

    const QString text = QString::fromLatin1(pdf);
    std::vector<Edit> edits;
    static const QRegularExpression font(
        QStringLiteral(R"(/Subtype /Type0\s*/BaseFont /(?:[A-Z]{6}\+)?([^\s/]+)[^>]*?/ToUnicode (\d+) 0 R)"));
    for (auto it = font.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const auto face = faces.find(m.captured(1));
        if (face == faces.end() || face->second.supplementary.empty())
            continue;
        const QRegularExpression object(
            QStringLiteral(R"(\n%1 0 obj\s*<<\s*/Length (\d+)\s*>>\s*stream\r?\n)").arg(m.captured(2)));
        const auto o = object.match(text);
        if (!o.hasMatch())
            continue;
        const qsizetype start = o.capturedEnd(0);
        const qsizetype length = o.captured(1).toLongLong();
        QByteArray cmap = pdf.mid(start, length);
        const qsizetype end = cmap.indexOf("endcmap");
        if (end < 0)
            continue;
        // Each glyph maps to its character in UTF-16, a surrogate pair here, in blocks
        // of at most 100 entries as character maps allow.
        QByteArray chars;
        std::vector<QByteArray> entries;
        for (const auto& [glyph, ch] : face->second.supplementary) {
            const QString utf16 = QString::fromUcs4(&ch, 1);
            entries.push_back('<' + hex4(uint(face->second.cid(glyph))) + "> <" + hex4(utf16.at(0).unicode())
                              + hex4(utf16.at(1).unicode()) + ">\n");
        }
        for (size_t i = 0; i < entries.size(); i += 100) {
            const size_t n = std::min<size_t>(100, entries.size() - i);
            chars += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k)
                chars += entries[k];
            chars += "endbfchar\n";
        }
        cmap.insert(end, chars);
        edits.push_back({o.capturedStart(1), o.capturedEnd(1), QByteArray::number(cmap.size())});
        edits.push_back({start, start + length, cmap});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    return edits.empty() ? pdf : applyEdits(pdf, edits);
}

} // namespace rpt
