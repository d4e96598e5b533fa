/*
 * Lays out short strings and hand-built box glyphs, then checks positions, carets, bounds, colours
 * and text against values worked out separately. The TextLayout cases use a real font: Lay adds
 * the text, resets the origin and sets the font, and the expected positions are rebuilt from
 * Advance and Kern at 36 layout units to the em. The PlacementTest cases use boxes of known size,
 * so their rectangles can be compared exactly. A change of leading or justification has to show in
 * the glyph positions without a separate relayout call.
 */
#include "text/text_placement.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_fixmath.h"
#include "platform/plat_fonts.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"
#include "tests/text/placement_fixture.h"
#include "text/glyphs/float_affine.h"
#include "text/outline_capture.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_font.h"

namespace text_placement_test {
namespace {

using placement_fixture::add_box_glyph;
using placement_fixture::add_text;
using placement_fixture::FontPlacementTest;
using placement_fixture::PlacementTest;

constexpr float kTol = 1e-3f;

class TextLayout : public FontPlacementTest {
  protected:
    // The character's advance in layout units, from the font file through the platform.
    float Advance(char c)
    {
        PlatGlyphOutline o;
        EXPECT_EQ(plat_glyph_outline(font_->toolkit_font()->SystemFace(), uint8_t(c), &o),
                  PlatOutlineStatus::kOk);
        return 36.0f * float(o.advance_x) / float(o.em_square);
    }
    // The font's pair kerning as the layout steps it: the 16.16 product with 36.
    float Kern(char a, char b)
    {
        return float(OktFixMul(font_->GetKerning(uint8_t(a), uint8_t(b)), 36 << 16)) / 65536;
    }
    const PlacedGlyph& Glyph(uint32_t i) { return *placement_.glyphs()[i]; }
    void Lay(const char* text)
    {
        add_text(placement_, text, font_);
        placement_.SetOrigin({0, 0});
        ASSERT_TRUE(placement_.SetFont(font_));
    }
};

TEST_F(TextLayout, ALineBreakStartsTheNextLineOneLeadingDown)
{
    placement_.SetOrigin({0, 0});
    add_text(placement_, "A\rB", font_);
    placement_.SetOrigin({0, 0}); // the caret after the last character
    ASSERT_TRUE(placement_.SetTracking(0.25f));
    ASSERT_TRUE(placement_.SetFont(font_));
    // Tracking is a fraction of the size: 0.25 of 36 adds 9 units after a character.
    const float a = Advance('A'), b = Advance('B'), tracking = 36 * 0.25f;
    EXPECT_EQ(Glyph(0).position, (FloatVector2{0, 0}));
    EXPECT_NEAR(Glyph(1).position.x, a + tracking + Kern('A', '\r'), kTol);
    EXPECT_EQ(Glyph(1).position.y, 0);
    EXPECT_EQ(Glyph(2).position, (FloatVector2{0, 36}));
    EXPECT_NEAR(placement_.caret_position().x, b + tracking, kTol);
    EXPECT_EQ(placement_.caret_position().y, 36);
    EXPECT_EQ(placement_.pen(), placement_.caret_position());
    EXPECT_EQ(Glyph(1).shapes.Count(), 0u);
    EXPECT_GT(Glyph(2).shapes.Count(), 0u);

    ASSERT_TRUE(placement_.SetLeading(1.5f));
    EXPECT_EQ(Glyph(2).position, (FloatVector2{0, 54}));
}

TEST_F(TextLayout, PairsAreKernedWithinALineOnly)
{
    ASSERT_NE(font_->GetKerning('A', 'V'), 0) << "the font kerns A V";
    // The break is a glyph too, number 2, so glyph 3 is the V that opens the second line.
    Lay("AV\rV");
    EXPECT_NEAR(Glyph(1).position.x, Advance('A') + Kern('A', 'V'), kTol);
    EXPECT_EQ(Glyph(3).position.x, 0) << "nothing across the break";
    EXPECT_EQ(Glyph(0).position.x, 0) << "nothing before the first glyph";
}

TEST_F(TextLayout, JustificationMovesEachLineAndItsBreakButNotAnEmptyLine)
{
    // Glyphs 0 to 4 are A, B, the first break, the second break and C; the second line holds
    // nothing but its break.
    Lay("AB\r\rC");
    const float ab = Glyph(1).position.x + Advance('B');
    ASSERT_TRUE(placement_.SetJustification(2));
    EXPECT_NEAR(Glyph(0).position.x, -ab, kTol);
    EXPECT_NEAR(Glyph(1).position.x + Advance('B'), 0, kTol);
    EXPECT_NEAR(Glyph(2).position.x, Glyph(1).position.x + Advance('B') + Kern('B', '\r'), kTol);
    EXPECT_EQ(Glyph(3).position, (FloatVector2{0, 36})) << "the empty line's break stays";
    EXPECT_NEAR(Glyph(4).position.x, -Advance('C'), kTol);
    EXPECT_EQ(curve_.centering(), 1.0f);

    // The moved outline goes with its glyph.
    FloatRect b = placement_.GlyphBounds(*placement_.glyphs()[4]);
    // The line now ends at x = 0, so the ink must lie left of it. The lower limit catches an
    // outline that was shifted twice.
    EXPECT_LE(b.right, 0.01f);
    EXPECT_GT(b.right, -Advance('C'));

    ASSERT_TRUE(placement_.SetJustification(1));
    EXPECT_NEAR(Glyph(0).position.x, -ab / 2, kTol);
    EXPECT_EQ(curve_.centering(), 0.5f);
    ASSERT_TRUE(placement_.SetJustification(0));
    EXPECT_EQ(Glyph(0).position.x, 0);
    EXPECT_EQ(Glyph(4).position.x, 0);
}

TEST_F(TextLayout, ATrailingBreakPutsTheCaretOnTheEmptyLastLineInTheBox)
{
    Lay("A\r");
    EXPECT_EQ(placement_.caret_position(), (FloatVector2{0, 36}));
    FloatRect box;
    placement_.GetTextBox(&box); // no text object: a pixel size of one layout unit
    // The last baseline is at 36; 9 below it is a quarter of the size and 3 is the margin, giving
    // 48. The top is measured from the first baseline instead: 27 up, then the margin, giving -30.
    EXPECT_NEAR(box.bottom, 36 + 9 + 3, kTol);
    EXPECT_NEAR(box.top, -27 - 3, kTol);
    EXPECT_NEAR(box.left, -3, kTol);
    EXPECT_NEAR(box.right, Advance('A') + Kern('A', '\r') + 3, kTol);
}

TEST_F(PlacementTest, AnEmptyTextsBoxIsOneLineFromTheOriginToOnePixelBeyond)
{
    placement_.SetOrigin({30, 40});
    ASSERT_TRUE(placement_.Relayout());
    EXPECT_EQ(placement_.caret_position(), placement_.layout_origin());
    EXPECT_EQ(placement_.pen(), placement_.layout_origin());
    FloatRect box;
    placement_.GetTextBox(&box);
    // The origin of (30, 40) does not appear in the box. One pixel of width plus the margins of 3
    // makes an empty text's box run from -3 to 4.
    EXPECT_EQ(box, (FloatRect{-3, -27 - 3, 1 + 3, 9 + 3}));
}

TEST_F(PlacementTest, GlyphBoundsAreItsMappedPointsAndTheirUnion)
{
    AffineParts parts;
    parts.scale = 2;
    placement_.SetTransformParts(parts);
    placement_.SetCurveOrigin(FloatVector2{10, 0});
    // A point maps to twice its value plus the curve origin, so x from 0 to 5 becomes 10 to 20,
    // and the second box, 5 to 10, becomes 20 to 30.
    add_box_glyph(placement_, 'x', 0, -10, 5, 10);
    add_box_glyph(placement_, 'y', 5, -10, 5, 10);
    FloatRect b;
    placement_.GetGlyphBounds(&b);
    EXPECT_EQ(b, (FloatRect{10, -20, 30, 0}));
    EXPECT_EQ(placement_.glyphs()[0]->bounds, (FloatRect{10, -20, 20, 0}));

    // Fill bounds grow by the fill's blur margin; shadow bounds move by the offset first.
    placement_.SetFillBlur(4);
    placement_.GetFillBounds(&b);
    // A blur of 4 gives a margin of 6 on each side: 10 - 6 = 4 and 30 + 6 = 36.
    EXPECT_EQ(b, (FloatRect{4, -26, 36, 6}));
    placement_.GetShadowBounds(&b);
    // The test leaves the shadow offset at its default, which moves the box by 4 both ways. The
    // size stays the same, so the fill's blur does not reach the shadow.
    EXPECT_EQ(b, (FloatRect{14, -16, 34, 4}));
}

TEST_F(PlacementTest, UnitScaleIsLayoutUnitsPerDocumentUnitAtTheOrigin)
{
    AffineParts parts;
    parts.scale = 4;
    parts.xScale = 0.5;
    placement_.SetTransformParts(parts);
    float ux = 0, uy = 0;
    placement_.GetUnitScale(&ux, &uy);
    // x is scaled by 4 * 0.5 = 2, so a document unit is 1/2 layout unit; y is scaled by 4 and
    // gives 1/4.
    EXPECT_FLOAT_EQ(ux, 0.5f);
    EXPECT_FLOAT_EQ(uy, 0.25f);
}

TEST_F(PlacementTest, ColourAndOpacityReachEveryGlyphAndShape)
{
    add_box_glyph(placement_, 'x', 0, 0, 5, 5);
    placement_.SetFillColor(0x00ABCDEF);
    placement_.SetFillOpacity(0.25f);
    const PlacedGlyph& g = *placement_.glyphs()[0];
    EXPECT_EQ(g.colour, 0x00ABCDEFu);
    EXPECT_EQ(g.shapes[0]->fill_colour, 0x00ABCDEFu);
    EXPECT_EQ(g.shapes[0]->fill_opacity, 0.25f);
}

TEST_F(PlacementTest, TextComesOutAsACStringWithinItsBuffer)
{
    // The flag is global, so it is put back at the end. The checks in between are non-fatal, so a
    // failed one still reaches that last line.
    const int8_t saved = g_isJapanese;
    add_box_glyph(placement_, 'H', 0, 0, 1, 1);
    add_box_glyph(placement_, 0x8A9F, 0, 0, 1, 1);
    add_box_glyph(placement_, 'i', 0, 0, 1, 1);
    char text[8];
    g_isJapanese = 1;
    EXPECT_EQ(placement_.GetText(text, sizeof text), 4u);
    EXPECT_EQ(std::memcmp(text, "H\x8A\x9Fi", 5), 0);
    EXPECT_EQ(placement_.GetText(text, 3), 1u) << "a double-byte code is never split";
    EXPECT_STREQ(text, "H");
    g_isJapanese = 0;
    EXPECT_EQ(placement_.GetText(text, sizeof text), 3u);
    // With the flag clear a code gives its low byte alone: 0x8A9F becomes 0x9F.
    EXPECT_EQ(std::memcmp(text, "H\x9Fi", 4), 0);
    g_isJapanese = saved;
}

TEST_F(TextLayout, AnOutlineThatFailsStopsThePenAndIsAnnouncedOncePerFont)
{
    const auto shown = [] {
        int n = 0;
        for (const AlertLogEntry& e : alert_log())
            n += e.index == 164;
        return n;
    };
    clear_alert_log();
    Lay("AB");
    EXPECT_EQ(shown(), 0);
    placement_.glyphs()[0]->font = nullptr; // no outline can be had for it
    ASSERT_TRUE(placement_.Relayout());
    EXPECT_EQ(Glyph(1).position.x, 0) << "the pen did not move past it";
    ASSERT_TRUE(placement_.Relayout());
    EXPECT_EQ(shown(), 1);
    // SetFont gives the glyphs a usable font again, so this pass adds no alert. The next failure
    // counts as a new one and is again announced once over two passes.
    ASSERT_TRUE(placement_.SetFont(font_));
    EXPECT_EQ(shown(), 1);
    placement_.glyphs()[1]->font = nullptr;
    ASSERT_TRUE(placement_.Relayout());
    ASSERT_TRUE(placement_.Relayout());
    EXPECT_EQ(shown(), 2);
}

} // namespace
} // namespace text_placement_test

namespace text_placement_test {
namespace {

// Each layout pass captures a character once and copies the outline to its other glyphs:
// every copy holds what capturing at its own pen gives.
TEST_F(TextLayout, ARepeatedCharacterHasTheOutlineItsOwnCaptureWouldGive)
{
    Lay("O\rOO");
    // Glyph 1 is the break. Glyph 0 starts the text, 2 starts a new line and 3 follows another O,
    // so the pens differ in both y and x.
    for (uint32_t i : {0u, 2u, 3u}) {
        const PlacedGlyph& laid = Glyph(i);
        PlacedGlyph own;
        FloatAffine matrix;
        matrix.Set(36, 0, 0, 36, laid.position.x, laid.position.y);
        ASSERT_TRUE(BuildOutline(&own, 'O', matrix, font_));
        EXPECT_EQ(own.advance, laid.advance);
        ASSERT_EQ(own.shapes.Count(), laid.shapes.Count());
        for (uint32_t k = 0; k < own.shapes.Count(); ++k) {
            const GlyphContour& a = *own.shapes[k];
            const GlyphContour& b = *laid.shapes[k];
            ASSERT_EQ(a.segments.Count(), b.segments.Count());
            ASSERT_EQ(a.children.Count(), b.children.Count());
            EXPECT_EQ(a.flags, b.flags);
            for (uint32_t s = 0; s < a.segments.Count(); ++s) {
                EXPECT_EQ(a.segments[s].flags, b.segments[s].flags);
                // An x here and a y on the next line cover both directions of the shift. The
                // tolerance is there because a shifted copy and a fresh capture may round
                // differently.
                EXPECT_NEAR(a.segments[s].anchor.x, b.segments[s].anchor.x, 1e-4f);
                EXPECT_NEAR(a.segments[s].control_2.y, b.segments[s].control_2.y, 1e-4f);
            }
            // The hole of the O is a child of its outer contour, so a copy that moved just the top
            // level would fail here.
            const GlyphContour& hole_a = *a.children[0];
            const GlyphContour& hole_b = *b.children[0];
            EXPECT_NEAR(hole_a.bounds.left, hole_b.bounds.left, 1e-4f) << "children's bounds move too";
            EXPECT_NEAR(hole_a.segments[1].anchor.y, hole_b.segments[1].anchor.y, 1e-4f);
        }
    }
}

} // namespace
} // namespace text_placement_test
