#pragma once

#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class QIODevice;

namespace rpt {

// Qt's PDF writer tells readers which character each glyph shows only for characters
// of the basic plane, so a clef (U+1D11E) or an emoji prints but is missing from the
// text a reader copies, searches or extracts. The repair adds the missing glyphs to
// the fonts' character maps; it needs the order in which the painter first used each
// glyph of each face, which GlyphUse records from the pages as paintPage drew them.

// Whether a page prints a character beyond the basic plane.
bool printsSupplementaryCharacters(const Page& page);

// The glyphs of each face in the order the painter first used them, which is the
// order of the face's subset in the PDF, with the characters beyond the basic plane
// that some of them show. Memory grows with the glyphs used, not with the pages.
class GlyphUse : public PageSink {
public:
    struct Face {
        std::vector<quint32> order{0};   // glyph 0, the missing-glyph box, comes first
        std::map<quint32, char32_t> supplementary;  // glyph -> character

        void use(quint32 glyph);
        int cid(quint32 glyph) const;
    };

    void begin(const PageDocument&) override {}
    void addPage(const Page& page) override;
    void end() override {}

    const std::map<QString, Face>& faces() const { return byName; }

private:
    std::map<QString, Face> byName;
    TextMetricsSet fonts;
};

// Copies the PDF `in`, as paintPages wrote it, to `out` with the characters `use`
// recorded added to the fonts' character maps, reading and writing a piece at a
// time. Returns false when there is nothing to add or it cannot follow the PDF;
// the caller then discards `out` and keeps `in` as it is.
bool copyWithSupplementaryCharacters(QIODevice& in, QIODevice& out, const GlyphUse& use);

} // namespace rpt
