#pragma once

#include <QByteArray>
#include <QString>

namespace rpt {

struct PageDocument;

// Writes generated pages as a rich-text document: one section per page carrying the
// paper size, orientation and margins, a page break between pages, and each text
// item as a paragraph in a frame placed absolutely on the page, with its font, size,
// bold, italic, underline, colour and alignment. Each printed line is a frame of its
// own, at the place the engine laid it out, so a word processor keeps the engine's
// line breaks. Frames come top to bottom, left to right, have exact heights, and get
// room to spare from the free space beside them (never over another frame, never past
// a margin) so a word processor measuring a little wider does not wrap them. Musical
// symbols are set in the music symbol font. Text beyond ASCII is written as \uN?
// escapes, so the file itself stays 7-bit. Each drawn line is a line shape placed on
// the page in front of the text, in its colour and weight.
class RtfWriter {
public:
    static QByteArray toBytes(const PageDocument& document);
    // Throws ReportError when the file cannot be written.
    static void write(const PageDocument& document, const QString& path);
};

} // namespace rpt
