/*
 * Checks what a text placement draws: shadow and fill, directly or through blurred masks, plus
 * coverage, transparency and shape output. Most tests add a box glyph, set the style, render into
 * a small view and compare single pixels or whole pictures. The mask helpers are then run on tiny
 * hand-made masks, where each byte can be worked out. The last test compares a laid-out line of
 * real text with ImageMagick's drawing of it. In the 32-bit views the top byte is transparency, 0
 * being opaque.
 */
#include "text/placement_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"
#include "tests/support/command_output.h"
#include "tests/support/silent_alerts.h"
#include "tests/text/placement_fixture.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/circular_list.h"

namespace placement_render_test {
namespace {

using placement_fixture::add_box_glyph;
using placement_fixture::add_text;
using placement_fixture::FontPlacementTest;
using placement_fixture::PlacementTest;
using placement_fixture::polygon_contour;
using placement_fixture::View;

constexpr IntRect kTarget{0, 0, 64, 64};
constexpr uint32_t kPaper = 0x00FFFFFF; // opaque white
constexpr uint32_t kInk = 0x00204080;   // the fixture's fill colour
constexpr uint32_t kShade = 0x00C01010;

class Render : public PlacementTest {
  protected:
    // A 20 x 20 box at (10, 10), the placement's bounds brought up to date as the text
    // object does after every change.
    void Box()
    {
        add_box_glyph(placement_, 'x', 10, 10, 20, 20);
        placement_.UpdateBounds();
    }
    // Turns the shadow on as a drop shadow or, with drop false, an inner one. Blur and opacity are
    // left as they were, so they carry over between calls in one test. The flags are updated after
    // both bytes are set because they derive from the pair.
    void Shadow(bool drop, const FloatVector2& offset)
    {
        placement_.SetShadowOn(true);
        placement_.SetDropShadow(drop);
        (void)placement_.UpdateShadowFlags();
        placement_.SetShadowColor(kShade);
        placement_.SetShadowOffset(offset);
    }
    FloatAffine identity_;
};

TEST_F(Render, NothingIsDrawnWhenFillAndShadowAreBothInvisible)
{
    Box();
    Shadow(true, {4, 4});
    placement_.SetFillOpacity(0);
    placement_.SetShadowOpacity(0);
    View v(64, 64, 32, kPaper), blank(64, 64, 32, kPaper);
    // Having nothing to draw counts as success, so the return value alone does not tell whether
    // pixels changed.
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    EXPECT_TRUE(v.SameAs(blank));
}

TEST_F(Render, UnblurredTextIsTheShadowGlyphsThenTheFillGlyphsWithoutMasks)
{
    Box();
    Shadow(true, {4, 3});
    placement_.SetShadowOpacity(0.5f);
    View v(64, 64, 32, kPaper), by_hand(64, 64, 32, kPaper);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    EXPECT_EQ(placement_.fill_mask(), nullptr);
    EXPECT_EQ(placement_.shadow_mask(), nullptr);

    // The box's corners moved by the shadow offset (4, 3). polygon_contour hands over a new
    // object, so the test owns it.
    std::unique_ptr<GlyphContour> shadow(polygon_contour({{14, 13}, {34, 13}, {34, 33}, {14, 33}}));
    shadow->fill_colour = kShade;
    shadow->fill_opacity = 0.5f;
    std::unique_ptr<GlyphContour> fill(polygon_contour({{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
    fill->fill_colour = kInk;
    ASSERT_TRUE(
        render_contour(g_scan_converter, shadow.get(), 0, {}, identity_, by_hand.view, kTarget, false));
    // Drawn second, because the fill has to cover the shadow where they overlap.
    ASSERT_TRUE(render_contour(g_scan_converter, fill.get(), 0, {}, identity_, by_hand.view, kTarget, false));
    EXPECT_TRUE(v.SameAs(by_hand));
    // Half the shadow over the paper: each channel a + ((b - a) x 0x8000 + 0x8000) >> 16.
    EXPECT_EQ(v.At(32, 31) & 0xFFFFFF, 0xE08888u);
    // Inside both boxes the opaque fill hides the shadow completely.
    EXPECT_EQ(v.At(20, 20), kInk);
}

TEST_F(Render, ABlurredFillGoesThroughItsMaskGrownByTheMargin)
{
    Box();
    placement_.SetFillBlur(4); // margin 6
    View v(64, 64, 32, kPaper);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    ASSERT_NE(placement_.fill_mask(), nullptr);
    // The box 10..30 grows by 6 on each side to 4..36.
    EXPECT_EQ(placement_.fill_mask_rect(), (IntRect{4, 4, 36, 36}));
    EXPECT_EQ(v.At(20, 20) & 0xFFFFFF, kInk) << "the middle stays solid";
    EXPECT_EQ(v.At(2, 20), kPaper) << "beyond the margin nothing";
    // The low byte is blue, which runs from 0x80 in solid ink to 0xFF on bare paper, so a larger
    // value means less ink. x = 10 is the box's edge and x = 6 lies in the blurred rim.
    const uint32_t edge = v.At(10, 20) & 0xFF, outside = v.At(6, 20) & 0xFF;
    EXPECT_GT(edge, 0x80u);
    EXPECT_LT(edge, 0xFFu);
    EXPECT_GT(outside, edge) << "the blur fades outward";
    // Compared by address: a second Composite with unchanged settings must not allocate another
    // mask.
    const PixelMapView* first = placement_.fill_mask();
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    EXPECT_EQ(placement_.fill_mask(), first) << "a mask of the same size is reused";
}

TEST_F(Render, TextOutsideTheTargetReleasesItsMaskAndDrawsNothing)
{
    Box();
    placement_.SetFillBlur(2);
    View v(64, 64, 32, kPaper), blank(64, 64, 32, kPaper);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    ASSERT_NE(placement_.fill_mask(), nullptr);
    // The box now spans 210 to 230, well past the 64-pixel target.
    placement_.Move({200, 0});
    // A new view, since the first already holds the visible drawing.
    View w(64, 64, 32, kPaper);
    ASSERT_TRUE(placement_.Composite(w.view, kTarget, identity_));
    EXPECT_EQ(placement_.fill_mask(), nullptr);
    EXPECT_TRUE(w.SameAs(blank));
}

// The inner shadow, unblurred (drawn glyph by glyph in two colours) and with a blurred fill
// (through the fill mask): moved clear of the glyphs it tints the whole fill; not moved, the
// fill keeps its colour where the moved copy covers it fully.
TEST_F(Render, AnInnerShadowTintsTheFillWhereItsMovedCopyDoesNotCover)
{
    Box();
    // Both drawing paths must agree at (20, 20), which is ten pixels from each side of the box and
    // out of reach of a blur of 1.
    for (float blur : {0.0f, 1.0f}) {
        placement_.SetFillBlur(blur);
        // Set again on each pass, since the end of the pass puts the offset back to zero. At 40
        // the moved copy spans 50 to 70 and misses the box.
        Shadow(false, {40, 0});
        View clear(64, 64, 32, kPaper);
        ASSERT_TRUE(placement_.Composite(clear.view, kTarget, identity_));
        EXPECT_EQ(clear.At(20, 20) & 0xFFFFFF, kShade) << blur;
        EXPECT_EQ(clear.At(45, 20), kPaper) << blur << ": an inner shadow shows only inside the fill";

        placement_.SetShadowOffset({0, 0});
        View covered(64, 64, 32, kPaper);
        ASSERT_TRUE(placement_.Composite(covered.view, kTarget, identity_));
        EXPECT_EQ(covered.At(20, 20) & 0xFFFFFF, kInk) << blur;
    }
}

TEST_F(Render, CoverageOfAnInnerShadowIsTheKnockedOutMask)
{
    Box();
    Shadow(false, {5, 0});
    // Filled with 7, so that bytes which are not cleared before rendering would show.
    View fill(64, 64, 8, 7), shadow(64, 64, 8, 7);
    bool separate = true;
    ASSERT_TRUE(placement_.RenderCoverage(fill.view, shadow.view, kTarget, identity_, &separate));
    // False tells the caller that the shadow coverage has already been cut down to the fill and is
    // not a shadow shape of its own.
    EXPECT_FALSE(separate);
    EXPECT_EQ(fill.At8(20, 20), 255);
    EXPECT_EQ(fill.At8(5, 5), 0) << "cleared first";
    // The fill spans 10..30 and its moved copy 15..35: x = 12 is in the fill alone, 20 in both, 32
    // in the copy alone.
    EXPECT_EQ(shadow.At8(12, 20), 255) << "inside the fill, outside its moved copy";
    EXPECT_EQ(shadow.At8(20, 20), 0) << "under the moved copy";
    EXPECT_EQ(shadow.At8(32, 20), 0) << "outside the fill";

    // A drop shadow is its own coverage, moved.
    Shadow(true, {5, 0});
    ASSERT_TRUE(placement_.RenderCoverage(fill.view, shadow.view, kTarget, identity_, &separate));
    EXPECT_TRUE(separate);
    EXPECT_EQ(shadow.At8(32, 20), 255);
    // The inner shadow left 255 here, so a 0 also shows that a reused view is cleared.
    EXPECT_EQ(shadow.At8(12, 20), 0);
}

TEST_F(Render, TransparencyIsTheCoverageInvertedInTheTopByte)
{
    Box();
    for (float blur : {0.0f, 2.0f}) {
        placement_.SetFillBlur(blur);
        View v(64, 64, 32, 0xFF123456);
        ASSERT_TRUE(placement_.RenderFillTransparency(v.view, kTarget, identity_));
        // Full coverage 255 becomes transparency 0 and no coverage stays 0xFF, while the colour
        // bytes keep what was there.
        EXPECT_EQ(v.At(20, 20), 0x00123456u) << blur;
        EXPECT_EQ(v.At(0, 0), 0xFF123456u) << blur;
    }
    Shadow(true, {30, 0});
    placement_.SetFillBlur(0);
    View v(64, 64, 32, 0xFF123456);
    ASSERT_TRUE(placement_.RenderShadowTransparency(v.view, kTarget, identity_));
    // The shadow spans 40..60. The fill at (20, 20) must leave no trace in the shadow's
    // transparency.
    EXPECT_EQ(v.At(50, 20), 0x00123456u);
    EXPECT_EQ(v.At(20, 20), 0xFF123456u);
}

TEST_F(Render, ARadiusBeyondSixteenDotSixteenMakesNoMask)
{
    Box();
    // 16.16 fixed point ends just below 32,768, so this radius cannot be expressed. Composite
    // still succeeds but leaves the text out.
    placement_.SetFillBlur(1e9f);
    View v(64, 64, 32, kPaper), blank(64, 64, 32, kPaper);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    EXPECT_EQ(placement_.fill_mask(), nullptr);
    EXPECT_TRUE(v.SameAs(blank));
    OwnedMaskView mask;
    IntRect rect;
    uint8_t clipped = 0;
    // BuildMask, in contrast, reports the failure to its caller, here for NaN.
    EXPECT_FALSE(placement_.BuildMask(mask, &rect, identity_, &clipped, {}, NAN, nullptr));
}

// ---- The mask helpers on masks made by hand

struct KnockCase {
    uint8_t fill, shadow, want;
};
class KnockOut : public testing::TestWithParam<KnockCase> {};
TEST_P(KnockOut, EachShadowByteBecomesFillTimesItsInverse)
{
    const KnockCase& c = GetParam();
    View fill(2, 1, 8, c.fill), shadow(2, 1, 8, c.shadow);
    // The result replaces the shadow bytes in place. The rectangles say where each mask lies, so
    // equal ones pair the bytes up one to one.
    ASSERT_TRUE(KnockOutShadowMask(&fill.view, {10, 10, 12, 11}, &shadow.view, {10, 10, 12, 11}));
    EXPECT_EQ(shadow.At8(0, 0), c.want); // (fill x (255 - shadow) + 127) / 255
}
// Adding 127 rounds to the nearest: 200 and 100 give (200 x 155 + 127) / 255 = 122, and a fill of
// 1 with no shadow stays 1.
INSTANTIATE_TEST_SUITE_P(Cases, KnockOut,
                         testing::Values(KnockCase{255, 0, 255}, KnockCase{255, 255, 0}, KnockCase{0, 0, 0},
                                         KnockCase{200, 100, 122}, KnockCase{128, 128, 64},
                                         KnockCase{1, 0, 1}));

TEST(MaskHelpers, KnockOutReadsTheFillOnlyWhereTheRectanglesOverlap)
{
    View fill(4, 1, 8, 255), shadow(4, 1, 8, 0);
    // The fill covers x = 2..6 and the shadow 0..4. Shadow bytes 0 and 1 have no fill under them
    // and become 0; bytes 2 and 3 become 255 x 255 / 255 = 255.
    ASSERT_TRUE(KnockOutShadowMask(&fill.view, {2, 0, 6, 1}, &shadow.view, {0, 0, 4, 1}));
    EXPECT_EQ(shadow.At8(1, 0), 0);
    EXPECT_EQ(shadow.At8(2, 0), 255);
    // Works on the bytes the call above left behind, so the 255 at index 2 has to be cleared here.
    ASSERT_TRUE(KnockOutShadowMask(&fill.view, {10, 0, 14, 1}, &shadow.view, {0, 0, 4, 1}));
    EXPECT_EQ(shadow.At8(2, 0), 0) << "apart: the shadow is cleared";
    // Without a fill mask there is nothing to cut against, and the call fails.
    EXPECT_FALSE(KnockOutShadowMask(nullptr, {}, &shadow.view, {0, 0, 4, 1}));
}

TEST(MaskHelpers, MasksAreUsedOnlyInsideTheTargetRect)
{
    View mask(4, 4, 8, 255), v(8, 8, 32, 0xFF000000);
    // Drawing is limited to the overlap of mask and target, x 2..4 and y 2..6. Right and bottom
    // edges are exclusive, so x = 4 is already outside.
    CompositeColorThroughMask(&mask.view, {2, 2, 6, 6}, v.view, {0, 0, 4, 8}, 0x00FFFFFF, 1.0f, 0);
    EXPECT_EQ(v.At(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(v.At(4, 3), 0xFF000000u) << "outside the target rect";
    EXPECT_EQ(v.At(1, 3), 0xFF000000u) << "outside the mask";
    // The target now ends at y = 3, which leaves row 2 as the only row written.
    WriteMaskAsTransparency(&mask.view, {2, 2, 6, 6}, v.view, {0, 0, 8, 3});
    EXPECT_EQ(v.At(4, 2), 0x00000000u);
    EXPECT_EQ(v.At(4, 3), 0xFF000000u);
    View copy(8, 8, 8, 9);
    // The copy covers 3..6 both ways and does not clear the rest: byte (2, 3) keeps its 9 although
    // the mask reaches it.
    CopyMask(&mask.view, {2, 2, 6, 6}, copy.view, {3, 3, 8, 8});
    EXPECT_EQ(copy.At8(3, 3), 255);
    EXPECT_EQ(copy.At8(2, 3), 9);
    // A null mask leaves the destination as it is.
    CopyMask(nullptr, {2, 2, 6, 6}, copy.view, {0, 0, 8, 8});
    EXPECT_EQ(copy.At8(0, 0), 9);
}

TEST(MaskHelpers, TheInnerShadowFillPutsTheFillBackUnderTheShadowMask)
{
    View fill(4, 1, 8, 255), shadow(2, 1, 8, 255), v(4, 1, 32, 0x00FFFFFF);
    InnerShadowFill f;
    // Here the shadow mask holds the coverage of the moved copy, not the knocked-out result: where
    // it is 255 the fill colour returns, and where it is absent the shadow colour stays.
    f.fill_mask = &fill.view;
    f.fill_rect = {0, 0, 4, 1};
    f.fill_colour = 0x00000080;
    f.shadow_mask = &shadow.view;
    f.shadow_rect = {2, 0, 4, 1};
    f.shadow_colour = 0x00800000;
    ASSERT_TRUE(CompositeFillWithInnerShadow(f, v.view, {0, 0, 4, 1}));
    // x = 0 is covered by the fill mask alone and so keeps the shadow colour; x = 3 lies under
    // both and gets the fill colour back.
    EXPECT_EQ(v.At(0, 0) & 0xFFFFFF, 0x800000u);
    EXPECT_EQ(v.At(3, 0) & 0xFFFFFF, 0x000080u);
    // False tells the caller that nothing was composited, as it does below for a missing fill
    // mask.
    EXPECT_FALSE(CompositeFillWithInnerShadow(f, v.view, {8, 0, 9, 1})) << "the mask misses the target";
    f.fill_mask = nullptr;
    EXPECT_FALSE(CompositeFillWithInnerShadow(f, v.view, {0, 0, 4, 1}));
}

// ---- Shapes

TEST_F(Render, EveryGlyphBecomesANamedShapeInTheGroup)
{
    add_box_glyph(placement_, 'x', 10, 10, 20, 20);
    add_box_glyph(placement_, 'y', 40, 10, 10, 20);
    placement_.SetFillMethod(3);
    Shadow(true, {4, 4});
    placement_.SetShadowMethod(5);
    FloaterRecord group;
    // Links the list head to itself. The loop below ends on returning to the head, so the list
    // must be a ring before anything is inserted.
    list_init(&group.floaters);
    ASSERT_TRUE(placement_.ToShapes(&group));
    ASSERT_TRUE(placement_.ToShadowShapes(&group));
    std::vector<ShapeRecord*> shapes;
    // The casts go down from list node to floater to shape, which holds because this list receives
    // shapes only.
    for (CircularList* n = group.floaters.next; n != &group.floaters; n = n->next)
        shapes.push_back(static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(n)));
    // Must stop the test on a mismatch, since entries 0 and 3 are read next.
    ASSERT_EQ(shapes.size(), 4u);
    // Each is put first: the shadow of 'y' leads, the fill of 'x' ends the list.
    const ShapeRecord& y_shadow = *shapes[0];
    const ShapeRecord& x_fill = *shapes[3];
    // Names start with a length byte, here 1, followed by the glyph's character.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x_fill.name), 2), "\001x");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(y_shadow.name), 2), "\001y");
    // The fill method 3 and the shadow method 5 differ, so a mix-up between the two conversions
    // would show.
    EXPECT_EQ(shape_fill_method(x_fill), 3);
    EXPECT_EQ(shape_fill_method(y_shadow), 5);
    EXPECT_EQ(x_fill.fill_color, kInk);
    EXPECT_EQ(y_shadow.fill_color, kShade);
    EXPECT_EQ(shape_points(&x_fill)[0].anchor, (FixedPoint{10 << 16, 10 << 16}));
    // 'y' starts at (40, 10), and the shadow offset (4, 4) moves its first point to (44, 14),
    // stored in 16.16.
    EXPECT_EQ(shape_points(&y_shadow)[0].anchor, (FixedPoint{44 << 16, 14 << 16}));
    EXPECT_EQ(placement_.glyphs()[1]->shapes[0]->fill_colour, kInk) << "the glyph keeps its own colour";
    // The shapes belong to the caller. They are freed from the collected array, not while
    // following the links stored inside them.
    for (ShapeRecord* s : shapes)
        free_shape_floater(s);
}

// ---- Against an independent renderer

// "Lumen 24" in DejaVu Sans at 24 pixels to the em, laid out and composited black on white,
// beside ImageMagick's drawing of the same font file at the same size and baseline.
TEST_F(FontPlacementTest, LumenTwentyFourMatchesImageMagick)
{
    constexpr int kW = 140, kH = 40;
    std::string font_file;
    // Asks fontconfig for the font's file, so that ImageMagick opens it by path and does not
    // choose a font by name itself.
    ASSERT_TRUE(run_command("fc-match -f '%{file}' 'DejaVu Sans'", &font_file));
    std::vector<uint8_t> theirs;
    ASSERT_TRUE(run_command(
        "convert -size " + std::to_string(kW) + "x" + std::to_string(kH) + " xc:white -font '" + font_file +
            "' -pointsize 24 -fill black -draw \"text 10,30 'Lumen 24'\" " + "-depth 8 gray:- 2>/dev/null",
        &theirs))
        << "ImageMagick's convert is needed";
    // The raw grey output has one byte per pixel and no header: 140 x 40 = 5600 bytes.
    ASSERT_EQ(theirs.size(), size_t(kW * kH));

    add_text(placement_, "Lumen 24", font_);
    AffineParts parts;
    // Layout works at 36 units to the em, so this factor gives 24 pixels to the em.
    parts.scale = 24.0 / 36.0;
    placement_.SetTransformParts(parts);
    // The pen starts at the point given to ImageMagick, 10 across with the baseline at 30.
    placement_.SetOrigin({10, 30});
    placement_.SetFillColor(0);
    ASSERT_TRUE(placement_.SetFont(font_));
    View ours(kW, kH, 32, kPaper);
    FloatAffine identity;
    ASSERT_TRUE(placement_.Composite(ours.view, {0, 0, kW, kH}, identity));

    // Ink, and the first and last column and row with ink above a quarter, of each.
    struct Ink {
        double sum = 0;
        // Starts as an inverted box, so the first inked pixel sets all four sides.
        int32_t left = kW, right = -1, top = kH, bottom = -1;
        void Add(int x, int y, int v)
        {
            sum += v;
            // Faint antialiased fringes add to the sum but do not widen the box.
            if (v > 64)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    } a, b;
    double difference = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Ink is darkness, 0 on paper and 255 on solid black. Black on white is grey, so one
            // channel of our pixel is enough.
            const int ink_ours = 255 - int(ours.At(x, y) & 0xFF),
                      ink_theirs = 255 - int(theirs[size_t(y * kW + x)]);
            difference += std::abs(ink_ours - ink_theirs);
            a.Add(x, y, ink_ours);
            b.Add(x, y, ink_theirs);
        }
    // ImageMagick hints and sets glyphs on whole pixels; the outlines here are unhinted at
    // their exact pen positions. Measured: 0.958 of the ink, differences 0.255 of it (a
    // one-pixel shift of the same picture gives 0.65 and more), the same ink columns and rows.
    EXPECT_NEAR(a.sum / b.sum, 1.0, 0.06);
    // The limit lies between the measured 0.255 and the 0.65 of a one-pixel shift, so a misplaced
    // line fails while differences from hinting pass.
    EXPECT_LT(difference / b.sum, 0.35);
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
}

} // namespace
} // namespace placement_render_test
