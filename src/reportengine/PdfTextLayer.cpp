/*
 * Makes a PDF written by Qt's engine give back characters beyond the basic plane when its text is
 * extracted. GlyphUse lays each page's texts out again and records, per PDF font name, the glyphs
 * in first-use order (a glyph's cid is its index there) and which glyph draws which supplementary
 * character. copyWithSupplementaryCharacters then finds each composite font and the object of its
 * character map through the cross-reference table, and adds a bfchar entry for each such glyph. It
 * copies the file with those edits, moving the table's offsets and the startxref value to match.
 * Whenever the file is not laid out as expected, it returns false and writes nothing.
 */
#include "reportengine/PdfTextLayer.h"

#include "reportengine/PagePainter.h"

#include <QGlyphRun>
#include <QIODevice>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace rpt {

namespace {

// The PostScript name of a face, from its naming table (name 6, in the Windows or
// the Macintosh encoding); empty when the face has none.
QString postScriptName(const QRawFont& font)
{
    // The naming table holds the record count at byte 2 and the string storage offset at byte 4,
    // followed by 12-byte records from byte 6. Each record holds platform, encoding, language,
    // name id, length and offset; a read past the end gives 0, so a truncated table yields no
    // records.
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
        // Platform 1 stores one byte per character; platforms 3 and 0 store big-endian UTF-16, and
        // an odd trailing byte is dropped.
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
    // The empty string in this list keeps a face with no style name from gaining a trailing "-".
    static const QStringList regular = {QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal"),
                                        QString()};
    if (!regular.contains(style))
        name += u'-' + style;
    return name;
}

// For example, 0x3A becomes "003A"; a value above 0xFFFF keeps all its digits.
QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

constexpr qint64 Piece = 1 << 20;   // what is read or copied at a time

// Returns an empty array when the seek fails, and a shorter one near the end of the device.
QByteArray readAt(QIODevice& in, qint64 from, qint64 n)
{
    return in.seek(from) ? in.read(n) : QByteArray();
}

// Fails on any short read or write; an empty range copies nothing and succeeds.
bool copyRange(QIODevice& in, QIODevice& out, qint64 from, qint64 to)
{
    if (!in.seek(from))
        return false;
    while (from < to) {
        const QByteArray piece = in.read(std::min(Piece, to - from));
        if (piece.isEmpty() || out.write(piece) != piece.size())
            return false;
        from += piece.size();
    }
    return true;
}

struct FontRef {
    QString face;
    int toUnicode = 0;   // object number of the font's character map
};

// The composite fonts with the objects of their character maps. Their dictionaries
// are short, so each lies whole in a piece read with some overlap.
std::vector<FontRef> compositeFonts(QIODevice& in)
{
    // The optional six capitals and "+" of a subset prefix are dropped, so the captured name
    // compares with pdfFontName; the lazy [^>]* stops the match from leaving the dictionary.
    static const QRegularExpression font(
        QStringLiteral(R"(/Subtype /Type0\s*/BaseFont /(?:[A-Z]{6}\+)?([^\s/]+)[^>]*?/ToUnicode (\d+) 0 R)"));
    constexpr qint64 overlap = 4096;
    std::vector<FontRef> fonts;
    // Chunks overlap by 4096 bytes, so a dictionary that starts near a chunk's end is still read
    // whole. Matches starting at or past Piece are skipped, because the next chunk sees them and
    // would otherwise count them twice.
    for (qint64 at = 0; at < in.size(); at += Piece) {
        const QByteArray chunk = readAt(in, at, Piece + overlap);
        for (qsizetype i = chunk.indexOf("/Subtype /Type0"); i >= 0 && i < Piece;
             i = chunk.indexOf("/Subtype /Type0", i + 1)) {
            const auto m = font.match(QString::fromLatin1(chunk.mid(i, overlap)), 0, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch())
                fonts.push_back({m.captured(1), m.captured(2).toInt()});
        }
    }
    return fonts;
}

// The cross-reference table: one section from object 0, entries of 20 bytes.
struct Xref {
    qint64 at = -1;          // "xref"
    qint64 entries = -1;     // the first entry
    qint64 count = 0;
    qint64 startxref = -1;   // "startxref", which the trailer ends with

    qint64 entry(qint64 object) const { return entries + 20 * object; }
};

Xref readXref(QIODevice& in)
{
    Xref x;
    // The number after the last "startxref" within the final 1024 bytes is the table's offset.
    const qint64 tailAt = std::max<qint64>(0, in.size() - 1024);
    const QByteArray tail = readAt(in, tailAt, 1024);
    const qsizetype s = tail.lastIndexOf("startxref");
    if (s < 0)
        return x;
    const qint64 at = tail.mid(s + 9).trimmed().split('\n').first().trimmed().toLongLong();
    // Only a single section starting at object 0 is accepted. Example: at 5000 with the header
    // "xref\n0 12\n" (10 bytes), entries start at 5010 and entry(3) is at 5070.
    static const QRegularExpression head(QStringLiteral("^xref\\r?\\n0 (\\d+)\\r?\\n"));
    const auto m = head.match(QString::fromLatin1(readAt(in, at, 64)));
    if (!m.hasMatch())
        return x;
    x.at = at;
    x.entries = at + m.capturedLength(0);
    x.count = m.captured(1).toLongLong();
    x.startxref = tailAt + s;
    // A count whose entries would run past startxref marks the table as unusable.
    if (x.entry(x.count) > x.startxref)
        x.at = -1;
    return x;
}

qint64 objectOffset(QIODevice& in, const Xref& x, int object)
{
    // Each 20-byte entry holds a 10-digit offset, a space, a 5-digit generation, a space, and then
    // 'n' (in use) or 'f' at byte 17; only in-use objects have an offset.
    if (object <= 0 || object >= x.count)
        return -1;
    const QByteArray e = readAt(in, x.entry(object), 20);
    return e.size() == 20 && e[17] == 'n' ? e.left(10).toLongLong() : -1;
}

struct Edit {
    qint64 from, to;
    QByteArray with;
};

// The character map of `face` with its supplementary characters added, as two edits:
// the stream's length and the stream itself.
bool addToCharacterMap(QIODevice& in, qint64 offset, const GlyphUse::Face& face, std::vector<Edit>& edits)
{
    // Accepts only a stream whose dictionary holds nothing but a direct /Length; any other form
    // yields false and adds no edits.
    static const QRegularExpression object(QStringLiteral(R"(^\d+ 0 obj\s*<<\s*/Length (\d+)\s*>>\s*stream\r?\n)"));
    const auto o = object.match(QString::fromLatin1(readAt(in, offset, 128)));
    if (!o.hasMatch())
        return false;
    const qint64 start = offset + o.capturedEnd(0);
    const qint64 length = o.captured(1).toLongLong();
    QByteArray cmap = readAt(in, start, length);
    const qsizetype end = cmap.indexOf("endcmap");
    // A short read, or a map without "endcmap", is left untouched.
    if (cmap.size() != length || end < 0)
        return false;
    // Each glyph maps to its character in UTF-16, a surrogate pair here, in blocks
    // of at most 100 entries as character maps allow.
    QByteArray chars;
    std::vector<QByteArray> entries;
    // Example: glyph cid 5 drawing U+1D11E, whose UTF-16 form is D834 DD1E, gives "<0005>
    // <D834DD1E>".
    for (const auto& [glyph, ch] : face.supplementary) {
        const QString utf16 = QString::fromUcs4(&ch, 1);
        entries.push_back('<' + hex4(uint(face.cid(glyph))) + "> <" + hex4(utf16.at(0).unicode())
                          + hex4(utf16.at(1).unicode()) + ">\n");
    }
    // For example, 250 entries are written as blocks of 100, 100 and 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        chars += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            chars += entries[k];
        chars += "endbfchar\n";
    }
    cmap.insert(end, chars);
    // The length edit lies before the stream edit, so sorting by start keeps the two in order.
    edits.push_back({offset + o.capturedStart(1), offset + o.capturedEnd(1), QByteArray::number(cmap.size())});
    edits.push_back({start, start + length, cmap});
    return true;
}

// Copies `in` to `out` with `edits` (sorted, not overlapping) applied, moving the
// cross-reference table's offsets by what the edits before each object added.
bool applyEdits(QIODevice& in, QIODevice& out, const Xref& x, const std::vector<Edit>& edits)
{
    // Adds the net growth of every edit that starts before the offset. Example: edits growing by 3
    // and by 120 before an object at 9000 move it to 9123.
    auto shifted = [&](qint64 offset) {
        qint64 moved = offset;
        for (const Edit& e : edits)
            if (e.from < offset)
                moved += e.with.size() - (e.to - e.from);
        return moved;
    };
    qint64 at = 0;
    for (const Edit& e : edits) {
        if (!copyRange(in, out, at, e.from) || out.write(e.with) != e.with.size())
            return false;
        at = e.to;
    }
    // Everything up to the first entry, including the "xref" header, is copied unchanged, since
    // the count of objects stays the same.
    if (!copyRange(in, out, at, x.entries))
        return false;
    constexpr qint64 perPiece = Piece / 20;
    // Entries are rewritten piece by piece; free entries keep their bytes.
    for (qint64 first = 0; first < x.count; first += perPiece) {
        const qint64 n = std::min(perPiece, x.count - first);
        QByteArray entries = readAt(in, x.entry(first), 20 * n);
        if (entries.size() != 20 * n)
            return false;
        for (qint64 i = 0; i < n; ++i) {
            char* e = entries.data() + 20 * i;
            if (e[17] == 'n') {
                const QByteArray moved = QByteArray::number(shifted(QByteArray(e, 10).toLongLong())).rightJustified(10, '0');
                std::copy(moved.begin(), moved.end(), e);
            }
        }
        if (out.write(entries) != entries.size())
            return false;
    }
    // The trailer is copied as it is, and the closing startxref then points at the table's moved
    // position.
    if (!copyRange(in, out, x.entry(x.count), x.startxref))
        return false;
    const QByteArray end = "startxref\n" + QByteArray::number(shifted(x.at)) + "\n%%EOF\n";
    return out.write(end) == end.size();
}

} // namespace

bool printsSupplementaryCharacters(const Page& page)
{
    return std::any_of(page.texts.begin(), page.texts.end(), [](const TextItem& item) {
        // A high surrogate in the text means it holds at least one character beyond the basic
        // plane.
        return std::any_of(item.text.begin(), item.text.end(), [](QChar c) { return c.isHighSurrogate(); });
    });
}

void GlyphUse::Face::use(quint32 glyph)
{
    // Keeps first-use order, which cid relies on; each glyph appears only once.
    if (std::find(order.begin(), order.end(), glyph) == order.end())
        order.push_back(glyph);
}

int GlyphUse::Face::cid(quint32 glyph) const
{
    // A glyph that was never used gives order.size().
    return int(std::find(order.begin(), order.end(), glyph) - order.begin());
}

void GlyphUse::addPage(const Page& page)
{
    // Every text laid out as paintPage draws it.
    for (const TextItem& item : page.texts) {
        if (item.text.isEmpty())
            continue;
        const TextMetrics& metrics = fonts.of(item.font);
        QString text = shownText(item, metrics);
        // Hard line breaks become line separators, which QTextLayout breaks at without starting a
        // new paragraph.
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, metrics.font());
        QTextOption option;
        option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(fontPixelBox(item.rect).width());
        layout.endLayout();
        const QList<uint> characters = text.toUcs4();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Faces are keyed by pdfFontName so they meet the BaseFont names that compositeFonts
            // reads from the file.
            Face& face = byName[pdfFontName(run.rawFont())];
            const QList<quint32> glyphs = run.glyphIndexes();
            for (quint32 g : glyphs)
                face.use(g);
            // Every supplementary character of the whole text is checked against each run. It is
            // recorded only when that run's font maps it to one real glyph that the run actually
            // drew.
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
}

bool copyWithSupplementaryCharacters(QIODevice& in, QIODevice& out, const GlyphUse& use)
{
    const auto& faces = use.faces();
    // With no supplementary glyph anywhere there is nothing to add, and the caller keeps the file
    // as written.
    if (std::none_of(faces.begin(), faces.end(), [](const auto& f) { return !f.second.supplementary.empty(); }))
        return false;
    const Xref xref = readXref(in);
    if (xref.at < 0)
        return false;
    std::vector<Edit> edits;
    for (const FontRef& font : compositeFonts(in)) {
        const auto face = faces.find(font.face);
        if (face == faces.end() || face->second.supplementary.empty())
            continue;
        const qint64 offset = objectOffset(in, xref, font.toUnicode);
        // A font whose character map cannot be found or edited is skipped, and the others are
        // still edited.
        if (offset >= 0)
            addToCharacterMap(in, offset, face->second, edits);
    }
    if (edits.empty())
        return false;
    // applyEdits copies in one forward pass, so it needs the edits in file order.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    return applyEdits(in, out, xref, edits);
}

} // namespace rpt
