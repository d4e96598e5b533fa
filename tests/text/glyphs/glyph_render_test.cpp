/*
 * Draws contours, quads, frames and the baseline curve into a small half-transparent white layer
 * and reads pixels back. A contour goes through a PlacementMapper, which can bend it along a
 * curve, and a FloatAffine, and is then filled by the shared scan converter within the clip. SetUp
 * makes that converter, so fixture tests can use g_scan_converter at once. The top byte of a pixel
 * is transparency: full coverage turns it to 0. The float curve flattener is tested by itself.
 */
#include "text/glyphs/glyph_render.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"
#include "shapes/raster/scan_converter.h"
#include "text/glyph_contour.h"
#include "text/glyphs/baseline_curve.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/float_curve_flattener.h"
#include "text/text_placement.h"

namespace glyph_render_test {
namespace {

constexpr uint32_t kWhite = 0x80FFFFFF; // a half-transparent white layer pixel
constexpr int kSide = 40;

struct View {
    PixelMapView view;
    View()
    {
        view.Clear();
        view.Create32({0, 0, kSide, kSide});
        for (int i = 0; i < kSide * kSide; ++i)
            static_cast<uint32_t*>(view.base)[i] = kWhite;
    }
    ~View() { view.Release(); }
    uint32_t At(int x, int y) const { return static_cast<const uint32_t*>(view.base)[y * kSide + x]; }
    // Compares all 32 bits, so a change to the transparency alone counts too.
    int Changed() const
    {
        int n = 0;
        for (int i = 0; i < kSide * kSide; ++i)
            n += static_cast<const uint32_t*>(view.base)[i] != kWhite;
        return n;
    }
};

// A polygon as a contour of straight segments, closed unless `open`.
GlyphContour* polygon(const std::vector<FloatVector2>& points, bool open = false, uint32_t flags = 0)
{
    // The caller owns the contour; the tests wrap it in a unique_ptr.
    auto* c = new GlyphContour;
    c->flags = kGlyphContourFilled | flags | (open ? kGlyphContourOpen : 0);
    c->fill_colour = 0x00102030;
    for (const FloatVector2& p : points) {
        (void)c->segments.Append(ContourSegment{0x10000, p, p, p});
        c->bounds.ExtendToPoint(p);
    }
    // Closing repeats the first segment at the end, so a closed contour needs at least one point.
    // count below leaves the repeat out, and is therefore the same for open and closed contours.
    if (!open)
        (void)c->segments.Append(c->segments[0]);
    c->count = int16_t(points.size());
    return c;
}

class GlyphRender : public testing::Test {
  protected:
    // A failed ASSERT in SetUp keeps the test body from running without a converter.
    void SetUp() override { ASSERT_TRUE(make_shared_scan_converter()); }
    const IntRect clip_{0, 0, kSide, kSide};
    const PlacementMapper straight_{};
    FloatAffine identity_;
};

TEST_F(GlyphRender, AnOpenContourIsFilledAsIfClosed)
{
    for (bool open : {false, true}) {
        View v;
        std::unique_ptr<GlyphContour> c(polygon({{5, 5}, {35, 5}, {35, 35}, {5, 35}}, open));
        ASSERT_TRUE(render_contour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_, false));
        EXPECT_EQ(v.At(20, 20), 0x00102030u) << open; // fully covered: the colour word, opaque
        EXPECT_EQ(v.At(2, 2), kWhite) << open;
        // The edges lie on whole pixels, so exactly 900 pixels are touched and none is partly
        // covered.
        EXPECT_EQ(v.Changed(), 30 * 30) << open;
    }
}

TEST_F(GlyphRender, TheEvenOddBitChoosesTheRule)
{
    // The square walked round twice: winding 2 inside.
    const std::vector<FloatVector2> twice = {{5, 5}, {35, 5}, {35, 35}, {5, 35},
                                             {5, 5}, {35, 5}, {35, 35}, {5, 35}};
    // Without the bit a winding of 2 is not zero and fills; with it 2 is even and the inside stays
    // empty.
    for (uint32_t flags : {0u, kGlyphContourEvenOdd}) {
        View v;
        std::unique_ptr<GlyphContour> c(polygon(twice, false, flags));
        ASSERT_TRUE(render_contour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_, false));
        EXPECT_EQ(v.At(20, 20) != kWhite, flags == 0) << flags;
    }
}

TEST_F(GlyphRender, MaskOnlyWritesTheTopByteAlone)
{
    View v;
    std::unique_ptr<GlyphContour> c(polygon({{5, 5}, {35.5f, 5}, {35.5f, 35}, {5, 35}}));
    ASSERT_TRUE(render_contour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_, true));
    EXPECT_EQ(v.At(20, 20), 0x00FFFFFFu); // full coverage: opaque
    // The byte is replaced and not blended with the 0x80 already there, which at half coverage
    // would have come to about 0x40.
    EXPECT_EQ(v.At(35, 20), 0x7FFFFFFFu); // half covered: 255 - 128
    EXPECT_EQ(v.At(2, 2), kWhite);        // outside the area: untouched
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(v.At(x, y) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GlyphRender, ZeroOpacityDrawsNothing)
{
    View v;
    std::unique_ptr<GlyphContour> c(polygon({{5, 5}, {35, 5}, {35, 35}, {5, 35}}));
    c->fill_opacity = 0;
    for (bool mask : {false, true})
        ASSERT_TRUE(render_contour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_, mask));
    ASSERT_TRUE(render_contour_two_colour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_,
                                          nullptr, {}, 0x00FF0000, 1.0f, 0));
    EXPECT_EQ(v.Changed(), 0);
    // The coverage render ignores the opacities.
    PixelMapView cov;
    cov.Clear();
    cov.Create8({0, 0, kSide, kSide});
    // Zeroed first, because the check at (2, 2) expects 0 where the contour does not reach.
    cov.Fill8(0);
    ASSERT_TRUE(render_contour_coverage8(g_scan_converter, c.get(), straight_, identity_, cov, clip_));
    // Coverage is stored directly here: 255 is full, the reverse of the transparency in a layer
    // pixel.
    EXPECT_EQ(cov.RowPointer8(20)[20], 255);
    EXPECT_EQ(cov.RowPointer8(2)[2], 0);
    cov.Release();
}

TEST_F(GlyphRender, TwoColoursMeetAtTheMask)
{
    View v;
    // Covers the whole view, so the mask alone decides which colour a pixel gets.
    std::unique_ptr<GlyphContour> c(polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}}));
    PixelMapView mask;
    mask.Clear();
    mask.Create8({0, 0, 10, 10});
    mask.Fill8(255);
    // The 10 x 10 mask lies over x and y 10 to 20, so (15, 15) is beneath it and (30, 30) is not.
    ASSERT_TRUE(render_contour_two_colour(g_scan_converter, c.get(), 0, straight_, identity_, v.view, clip_,
                                          &mask, {10, 10, 20, 20}, 0x00FF0000, 1.0f, 0));
    EXPECT_EQ(v.At(15, 15) & 0xFFFFFF, 0x102030u) << "the base colour under the mask";
    EXPECT_EQ(v.At(30, 30) & 0xFFFFFF, 0xFF0000u) << "the second colour elsewhere";
    mask.Release();
}

TEST_F(GlyphRender, QuadsOffTheClipAndFramesThatOverlap)
{
    View v;
    const FloatRect off{50, 50, 60, 60};
    // A quad wholly outside the clip still counts as success.
    EXPECT_TRUE(fill_quad(g_scan_converter, off, off.TopLeft(), off.TopRight(), off.BottomRight(),
                          off.BottomLeft(), 0, 1.0f, 0, identity_, v.view, clip_));
    EXPECT_EQ(v.Changed(), 0);

    // Thicker than half the rectangle: the strips overlap, and where they do the colour goes twice.
    ASSERT_TRUE(draw_frame_through_curve(g_scan_converter, {0, 0, 40, 40}, straight_, 25, 4, 0x00000000, 0.5f,
                                         0, identity_, v.view, clip_));
    // The strip from the left reaches x = 25 and the one from the right starts at x = 15, so x =
    // 20 lies in both. Black at half opacity takes 255 to about 127 and a second pass to about 63.
    const uint32_t once = v.At(5, 20) & 0xFF, twice = v.At(20, 20) & 0xFF;
    EXPECT_LT(twice, once);
}

TEST_F(GlyphRender, ContoursFollowTheCurve)
{
    DTCurveTransformation curve;
    curve.SetCurveMode(3);
    curve.MoveTo({0, 30});
    const CTextPlacement placement(nullptr, nullptr, 0, &curve);
    PlacementMapper along;
    // The mapper holds a pointer to the placement, which was given a pointer to the curve, so both
    // must outlive the render call.
    along.placement = &placement;
    // A bar 6 high standing on the baseline y = 0. With the curve starting at (0, 30) its left end
    // falls at about y 24 to 30, so (3, 26) is inked and (3, 10) is not.
    std::unique_ptr<GlyphContour> c(polygon({{0, -6}, {20, -6}, {20, 0}, {0, 0}}));
    View v;
    ASSERT_TRUE(render_contour(g_scan_converter, c.get(), 0, along, identity_, v.view, clip_, false));
    // The default arch rises from (0, 30): the bar's start lies on it, and it climbs.
    EXPECT_NE(v.At(3, 26), kWhite);
    EXPECT_EQ(v.At(3, 10), kWhite);
    // The bar has an area of 20 x 6 = 120; half of that leaves room for the bend.
    EXPECT_GT(v.Changed(), 60);
}

TEST(FloatCurveFlattener, ReservesFlattensAndStopsAtItsDepth)
{
    FloatCurveFlattener f;
    // The depth limits the halvings, so 9 allows at most 2^9 = 512 pieces, or 513 points.
    ASSERT_TRUE(f.Reserve(9));
    f.Flatten({0, 0}, {0, 0}, {10, 10}, {10, 10}, 0.25f);
    EXPECT_EQ(f.count(), 2) << "controls on the ends: just the ends";
    f.Flatten({0, 0}, {0, 100}, {100, 100}, {100, 0}, 0.25f);
    EXPECT_GT(f.count(), 8);
    EXPECT_LE(f.count(), (1 << 9) + 1);
    // Compared exactly: the end points must come through as given, or neighbouring curves would
    // not meet.
    EXPECT_EQ(f.points()[0], (FloatVector2{0, 0}));
    EXPECT_EQ(f.points()[f.count() - 1], (FloatVector2{100, 0}));
    // The midpoint is ((0 + 30 + 60 + 30) / 8, (0 + 30 - 30 + 0) / 8) = (15, 0), right on the
    // chord. A flatness test that looked at the midpoint alone would stop at two points.
    f.Flatten({0, 0}, {10, 10}, {20, -10}, {30, 0}, 0.25f); // an S whose middle is on its chord
    EXPECT_GT(f.count(), 4);
    f.Flatten({0, 0}, {NAN, 1}, {1e30f, 1}, {1, 0}, 0.25f); // never settles: stops at the depth
    EXPECT_LE(f.count(), (1 << 9) + 1);
    EXPECT_NE(shared_float_flattener(), nullptr);
}

} // namespace
} // namespace glyph_render_test

namespace glyph_render_test {
namespace {

TEST_F(GlyphRender, TheCurveDrawsItsLineAndHandlesInBlue)
{
    DTCurveTransformation curve;
    curve.MoveTo({-180, 30}); // the arch's right end at (20, 30)
    View v;
    FloatAffine m;
    EXPECT_TRUE(curve.Draw(v.view, clip_, m));
    // A new curve starts in straight mode, and drawing it still reports success.
    EXPECT_EQ(v.Changed(), 0) << "straight mode draws nothing";
    curve.SetCurveMode(3);
    EXPECT_TRUE(curve.Draw(v.view, clip_, m));
    // The joint at (20, 30) gets a square of half-size 2 in opaque blue.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(v.At(20 + dx, 30 + dy), 0x000000FFu) << dx << ", " << dy;
    const int with_squares = v.Changed();

    // A mirroring transform keeps the lines and draws no squares.
    View mirrored;
    FloatAffine flip;
    // Maps x to 40 - x, so the joint at x = 20 stays where it is. (20, 30) is thus the very place
    // where a square would show.
    flip.Set(-1, 0, 0, 1, 40, 0);
    EXPECT_TRUE(curve.Draw(mirrored.view, clip_, flip));
    EXPECT_GT(mirrored.Changed(), 0);
    EXPECT_LT(mirrored.Changed(), with_squares);
    EXPECT_NE(mirrored.At(20, 30), 0x000000FFu);
}

} // namespace
} // namespace glyph_render_test
