#include "reportengine/PagePainter.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <vector>

using namespace rpt;

namespace {

// A text set as paintPage sets it in a box `width` page lengths wide: where each
// line starts in the text, and each glyph's x in page lengths.
struct SetText {
    std::vector<int> lineStarts;
    std::vector<double> x;
};

SetText setText(const QFont& font, double lengthsPerPixel, const QString& text, Length width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    SetText set;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width / lengthsPerPixel);
        set.lineStarts.push_back(line.textStart());
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const QPointF& p : run.positions())
            set.x.push_back(p.x() * lengthsPerPixel);
    return set;
}

// The font as it was sized before, in pixels of a thousandth of a millimetre.
QFont formerFont(const FontSpec& spec)
{
    QFont f = qtFont(spec);
    f.setPixelSize(fromPoints(spec.pointSize));
    return f;
}

} // namespace

TEST(PagePainterTest, GlyphsStandWhereTheyStoodInTheFinerUnit)
{
    // Fonts sized in hundredths of a millimetre set every glyph, and break every
    // line, where fonts sized in thousandths did: layout, painting and the PDF's text
    // layer all measure with qtFont, so they keep in step.
    struct Case {
        FontSpec font;
        QString text;
        Length width;
    };
    const QString notes = QStringLiteral("Parts in good order; the second violins need new copies of the "
                                         "finale, and the horn in F part is missing its last page. ");
    const Case cases[] = {
        {{QStringLiteral("Arial"), 9}, QStringLiteral("Symphony No. 9 \u201cFrom the New World\u201d"), 150000},
        {{QStringLiteral("Arial"), 11, true, true}, QStringLiteral("Tschaikowsky: Nussknacker-Suite, Op. 71a"), 152929},
        {{QStringLiteral("Times New Roman"), 9, true}, QStringLiteral("# of Copies Missing"), 37571},
        {{QStringLiteral("Times New Roman"), 14, true, true}, QStringLiteral("Complete Listing"), 191347},
        {{QStringLiteral("Arial"), 9}, notes.repeated(3).trimmed(), 162772},
        {{QStringLiteral("Courier New"), 10}, QStringLiteral("Dvo\u0159\u00e1k: Slavonic Dances 1-8"), 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const SetText before = setText(formerFont(c.font), 1, c.text, c.width);
        const SetText after = setText(qtFont(c.font), LengthsPerFontPixel, c.text, c.width);
        EXPECT_EQ(after.lineStarts, before.lineStarts);
        ASSERT_EQ(after.x.size(), before.x.size());
        for (size_t i = 0; i < before.x.size(); ++i)
            // A font pixel is a whole number of hundredths: the size may differ by
            // half of one, under 0.2 % at 9 points.
            EXPECT_NEAR(after.x[i], before.x[i], 20 + before.x[i] * 0.002) << "glyph " << i;
        const double advance = QFontMetricsF(formerFont(c.font)).horizontalAdvance(c.text);
        EXPECT_NEAR(TextMetrics(c.font).horizontalAdvance(c.text), advance, 20 + advance * 0.002);
    }
}

// A text that surely fits one line is not set to learn so: its height and what it
// shows are those of setting it, whatever the text, its font or its box.
TEST(PagePainterTest, TextsTakenAsFittingWithoutSettingThemAreThoseThatFit)
{
    struct Case {
        FontSpec font;
        QString text;
        Length width;
    };
    const QString longTitle = QStringLiteral("Selections from the Suite for Large Orchestra, arranged for Winds");
    const Case cases[] = {
        {{QStringLiteral("Arial"), 9}, QStringLiteral("Part 1"), 93663},
        {{QStringLiteral("Arial"), 11, true, true}, QStringLiteral("Title number 17"), 152929},
        {{QStringLiteral("Arial"), 11, true, true}, longTitle, 60000},                       // wraps
        {{QStringLiteral("Arial"), 9}, QStringLiteral("WWWWWWWWWW"), 30000},                 // wide glyphs, cut
        {{QStringLiteral("Arial"), 9}, QStringLiteral("Flute\tOboe"), 93663},                // a tab moves the pen
        {{QStringLiteral("Arial"), 9}, QStringLiteral("\u5F26 Violin \U0001D11E"), 93663},      // other fonts
        {{QStringLiteral("Times New Roman"), 9, true}, QStringLiteral("Caf\u00e9 M\u00fcller"), 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TextMetrics metrics(c.font);
        for (bool wrap : {false, true}) {
            const int flags = textFlags(Align::Left, wrap);
            EXPECT_EQ(metrics.height(c.width, flags, c.text), metrics.boundingRect(c.width, flags, c.text).height());
            TextItem item;
            item.font = c.font;
            item.text = c.text;
            item.rect = QRect(0, 0, c.width, 4000);
            item.wordWrap = wrap;
            QString measured = c.text;
            if (!wrap)
                while (!measured.isEmpty() && metrics.horizontalAdvance(measured) > c.width)
                    measured.chop(1);
            EXPECT_EQ(shownText(item, metrics), measured);
        }
    }
}

// Kerning may widen a pair past the widest glyph: a text is taken as fitting
// unmeasured only with one widest glyph to spare, and the box one length
// narrower than that is measured.
TEST(PagePainterTest, ATextFitsUnmeasuredOnlyWithOneWidestGlyphToSpare)
{
    for (const FontSpec& font : {FontSpec{QStringLiteral("Arial"), 9}, FontSpec{QStringLiteral("Times New Roman"), 14, true}}) {
        SCOPED_TRACE(font.family.toStdString());
        const TextMetrics metrics(font);
        const double widest = QFontMetricsF(qtFont(font)).maxWidth() * LengthsPerFontPixel;
        const QString text = QStringLiteral("Part 1");
        const double spared = double(text.size() + 1) * widest;
        EXPECT_TRUE(metrics.surelyFits(text, spared));
        EXPECT_FALSE(metrics.surelyFits(text, spared - 1));
        EXPECT_FALSE(metrics.surelyFits(text, double(text.size()) * widest));
    }
}
