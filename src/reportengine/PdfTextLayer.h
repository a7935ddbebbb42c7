#pragma once

#include <QByteArray>

namespace rpt {

struct PageDocument;

// Qt's PDF writer tells readers which character each glyph shows only for characters
// of the basic plane, so a clef (U+1D11E) or an emoji prints but is missing from the
// text a reader copies, searches or extracts. Given the PDF that paintPages wrote for
// `document`, this adds the missing glyphs to the fonts' character maps. A PDF it
// cannot follow is returned unchanged.
QByteArray withSupplementaryCharacters(const QByteArray& pdf, const PageDocument& document);

} // namespace rpt
