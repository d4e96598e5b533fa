// Filling outlines into pixel maps: what is drawn where, what is left alone,
// coverage united into bytes, ovals by their segment counts, and strokes.
#include "shapes/raster/outline_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "outline_test_support.h"
#include "raster/pixel_map_view.h"
#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/stroke_outliner.h"
#include "toolkit/fixed_affine.h"

namespace outline_fill_test {
namespace {

using namespace outline_test;

// Untouched pixels must differ from kRed and from zero, so a fill that draws too far and a fill
// that wipes the view both show up.
constexpr uint32_t kBackgroundPixel = 0xFF102030;
// at() masks the top byte off before comparing, so the expected background has to drop it as well.
constexpr uint32_t kBackground = kBackgroundPixel & 0xFFFFFF;
constexpr uint32_t kRed = 0x00FF0000;

// The view is created and filled on construction and released on destruction, so a View32 has to
// outlive each fill that draws into it.
struct View32 {
    PixelMapView view;
    explicit View32(int32_t w, int32_t h)
    {
        view.Create32(IntRect{0, 0, w, h});
        view.Fill32(kBackgroundPixel);
    }
    ~View32() { view.Release(); }
    // The colour channels (what the fills are asked to change).
    uint32_t at(int32_t x, int32_t y) const { return view.GetPixel32(int16_t(x), int16_t(y)) & 0xFFFFFF; }
};

struct View8 {
    PixelMapView view;
    explicit View8(int32_t w, int32_t h)
    {
        view.Create8(IntRect{0, 0, w, h});
        // Coverage is united into the bytes already present, so starting from 0 lets a test read
        // one fill's coverage straight back.
        view.Fill8(0);
    }
    ~View8() { view.Release(); }
    uint8_t at(int32_t x, int32_t y) const { return view.GetPixel8(int16_t(x), int16_t(y)); }
};

FixedAffine identity()
{
    FixedAffine t;
    t.SetIdentity();
    return t;
}

// Each point maps to (2x + 3, 2y + 1), so the square from (0, 0) to (2, 2) lands on x 3 to 7 and y
// 1 to 5.
TEST(FillGlyphOutline, FillsTheTransformedOutline)
{
    CScanConverter sc;
    View32 v(12, 10);
    std::unique_ptr<CShape> s(rectangle(0, 0, 2, 2));
    s->fill_color = kRed;
    FixedAffine t;
    t.Set(2 * kOne, 0, 0, 2 * kOne, 3 * kOne, 1 * kOne); // twice the size, moved by (3, 1)
    fill_glyph_outline(&sc, s.get(), 0, t, v.view, IntRect{0, 0, 12, 10});
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // The right and bottom edges are exclusive: pixel 7 begins where the shape ends and
            // gets no coverage.
            const bool inside = x >= 3 && x < 7 && y >= 1 && y < 5;
            EXPECT_EQ(v.at(x, y), inside ? kRed : kBackground) << x << "," << y;
        }
}

TEST(FillGlyphOutline, ClipAndOutsideOutlinesLeaveEveryOtherPixel)
{
    CScanConverter sc;
    View32 v(8, 8);
    std::unique_ptr<CShape> s(rectangle(0, 0, 8, 8));
    s->fill_color = kRed;
    // The shape covers the whole view, so the clip alone decides what changes: columns 2 to 4 and
    // rows 3 to 5, its right and bottom being exclusive.
    fill_glyph_outline(&sc, s.get(), 0, identity(), v.view, IntRect{2, 3, 5, 6});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(v.at(x, y) == kBackground, !(x >= 2 && x < 5 && y >= 3 && y < 6)) << x << "," << y;

    // Three fills that should draw nothing share this view: a shape past the edge, an empty shape
    // and one of zero opacity. A stray pixel from one of them fails the loop at the end.
    View32 w(8, 8);
    std::unique_ptr<CShape> far(rectangle(20, 20, 30, 30));
    far->fill_color = kRed;
    fill_glyph_outline(&sc, far.get(), 0, identity(), w.view, IntRect{0, 0, 8, 8});
    std::unique_ptr<CShape> empty(new CShape);
    fill_glyph_outline(&sc, empty.get(), 0, identity(), w.view, IntRect{0, 0, 8, 8});
    // This square covered the view in the clip check above, so here only the zero opacity can keep
    // the pixels as they were.
    s->fill_opacity = 0;
    fill_glyph_outline(&sc, s.get(), 0, identity(), w.view, IntRect{0, 0, 8, 8});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(w.at(x, y), kBackground);
}

TEST(FillGlyphOutline, OpenContourIsFilledAsIfClosed)
{
    CScanConverter sc;
    View8 v(8, 8);
    std::unique_ptr<CShape> s(new CShape);
    s->Begin();
    // The first LineTo after Begin sets the starting point. Each CurveTo below has its control
    // points on its two ends, which makes it a straight segment.
    s->LineTo(px(1, 1));
    s->CurveTo(px(1, 1), px(7, 1), px(7, 1));
    s->CurveTo(px(7, 1), px(7, 7), px(7, 7));
    s->UpdateBounds();
    // If the contour were closed, the checks below would say nothing about the edge the fill has
    // to supply from (7, 7) back to (1, 1).
    ASSERT_TRUE(s->IsOpen());
    fill_glyph_bitmap(&sc, s.get(), identity(), v.view, IntRect{0, 0, 8, 8});
    // The supplied edge lies on the line y = x. Pixel (5, 2) is on the filled side and (2, 5) is
    // on the other.
    EXPECT_EQ(v.at(5, 2), 255);
    EXPECT_EQ(v.at(2, 5), 0);
    EXPECT_EQ(v.at(3, 3), 128); // the diagonal halves the pixel
}

TEST(FillGlyphBitmap, OverlapsUniteAndCurvesMatchSampling)
{
    CScanConverter sc;
    View8 v(10, 4);
    // The right edge at 6.5 leaves column 6 half covered, which gives 255 / 2 = 127.5, stored as
    // 128.
    std::unique_ptr<CShape> a(rectangle(0, 0, 6.5, 4));
    std::unique_ptr<CShape> b(rectangle(3, 0, 10, 4));
    // Were this opacity applied, column 6 would read about 32 and not 128.
    a->fill_opacity = 0x4000; // a bitmap fill counts full opacity
    fill_glyph_bitmap(&sc, a.get(), identity(), v.view, IntRect{0, 0, 10, 4});
    EXPECT_EQ(a->fill_opacity, 0x4000);
    EXPECT_EQ(v.at(6, 0), 128);
    // The second fill goes into the same view without clearing it, so column 6 takes full coverage
    // on top of the 128 it already holds.
    fill_glyph_bitmap(&sc, b.get(), identity(), v.view, IntRect{0, 0, 10, 4});
    EXPECT_EQ(v.at(1, 1), 255);
    EXPECT_EQ(v.at(8, 1), 255);
    EXPECT_EQ(v.at(6, 1), 255); // half and full: full

    // A circle of cubics against the sampled disc: the chords lie within the
    // quarter-pixel flatness inside it.
    View8 c(24, 24);
    std::unique_ptr<CShape> disc(new CShape);
    // The box from 2 to 22 gives centre 12 and radius 10, the figures used by the sampling
    // function below.
    disc->SetOval(IntRect{2 * kOne, 2 * kOne, 22 * kOne, 22 * kOne});
    disc->flags &= ~kShapeOutlineOpen;
    disc->SetOrientation(0);
    disc->UpdateBounds();
    fill_glyph_bitmap(&sc, disc.get(), identity(), c.view, IntRect{0, 0, 24, 24});
    // With 32 x 32 samples a pixel's coverage moves in steps of 1/1024. The comparison scales it
    // from 16.16 to a byte and allows 20 of 255, about 8% of a pixel.
    const Grid ref = sampled(24, 24, 32, [](double x, double y) { return std::hypot(x - 12, y - 12) < 10; });
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            EXPECT_NEAR(c.at(x, y), ref.at(x, y) * 255.0 / 65536, 20) << x << "," << y;
}

// The part of the byte still missing is filled in proportion to coverage times opacity. From 55,
// half coverage adds half of the remaining 200 and gives 155; half of a half from 0 gives 63.75,
// stored as 64. Zero or negative coverage leaves the byte as it was.
TEST(ScaleCoverageRow, UnitesCoverageIntoBytes)
{
    struct Case {
        int32_t opacity, coverage;
        uint8_t before, after;
    } const cases[] = {
        {0x10000, 0x10000, 10, 255}, {0x10000, 0, 10, 10},       {0x10000, -5, 10, 10},
        {0x10000, 0x8000, 55, 155},  {0x8000, 0x10000, 55, 155}, {0x8000, 0x10000, 0, 128},
        {0x8000, 0x8000, 0, 64},     {0, 0x10000, 10, 10},
    };
    for (const Case& c : cases) {
        uint8_t byte = c.before;
        scale_coverage_row(c.opacity, &byte, &c.coverage, 1);
        EXPECT_EQ(byte, c.after) << c.opacity << " " << c.coverage << " " << int(c.before);
    }
    EXPECT_EQ(union_coverage_byte(7, 0x10000), 255);
    EXPECT_EQ(union_coverage_byte(7, 0), 7);
}

// Counts the oval's edges on their way into a real conversion.
class CountingConverter : public CScanConverter {
  public:
    bool AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override
    {
        // Counted before forwarding, so edges that the base class drops as outside the target
        // still count. The large ovals reach far beyond the 100 x 100 target and depend on this.
        ++edges;
        return CScanConverter::AddEdge(x0, y0, x1, y1);
    }
    // Begin does not reset this count, so each case needs a converter of its own.
    int32_t edges = 0;
};

// The table fits about 8.886 times the root of the radius, cut to a whole number: 8.886 gives 8,
// 17.77 gives 17 and radius 1140 gives 300.02. Radius 3000 would give 486, so only the cap
// explains its 300.
TEST(FillOval, SegmentsGrowWithTheRootOfTheRadiusUpToThreeHundred)
{
    struct Case {
        double radius;
        int32_t segments;
    } const cases[] = {{1, 8}, {4, 17}, {1140, 300}, {3000, 300}};
    for (const Case& c : cases) {
        CountingConverter sc;
        ASSERT_TRUE(sc.Begin(kScanNonZero, 100, 100));
        // The box is 2r wide, and even radius 3000 gives 393216000 in 16.16, which fits in 32
        // bits.
        const int32_t r = int32_t(c.radius * kOne);
        add_oval_edges(&sc, IntRect{0, 0, 2 * r, 2 * r}, identity(), IntRect{0, 0, 100, 100});
        EXPECT_EQ(sc.edges, c.segments) << c.radius;
    }
}

TEST(FillOval, FillsTheInscribedEllipseOfTheTransformedRectangle)
{
    CScanConverter sc;
    View32 v(40, 20);
    fill_oval(&sc, IntRect{2 * kOne, 2 * kOne, 38 * kOne, 18 * kOne}, kRed, kOne, 0, identity(), v.view,
              IntRect{0, 0, 40, 20});
    EXPECT_EQ(v.at(20, 10), kRed);
    EXPECT_EQ(v.at(3, 10), kRed);
    EXPECT_EQ(v.at(1, 10), kBackground);
    EXPECT_EQ(v.at(3, 3), kBackground); // outside the ellipse, inside its box
    EXPECT_EQ(v.at(20, 1), kBackground);
}

// The stroke band's coverage over the whole 8-bit view.
void stroke_into(View8& v, CShape* shape)
{
    CScanConverter sc;
    // Begin has to come before Run adds the edges, and Render after it. Under the nonzero rule,
    // parts of the band that overlap in the same direction unite, where even-odd would cancel
    // them. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(sc.Begin(kScanNonZero, int16_t(v.view.width), int16_t(v.view.height)));
    outline_stroke::StrokeOutliner o;
    o.Init(&sc, path_flattener(), shape, identity(), IntRect{0, 0, v.view.width, v.view.height});
    o.Run();
    CoverageSpanTarget target{&v.view, kOne};
    sc.Render(&target, coverage_span_proc);
}

TEST(StrokeShapeOutline, ButtAndSquareCapsOfAStraightSegment)
{
    struct Case {
        uint8_t cap;
        // Half the width of 4 is 2, so the band covers y 4 to 8. A butt cap stops at the segment's
        // ends, 4 and 16, and a square cap goes 2 further at each end.
        double left, right;
    } const cases[] = {{kCapButt, 4, 16}, {kCapSquare, 2, 18}};
    for (const Case& c : cases) {
        View8 v(20, 12);
        std::unique_ptr<CShape> s(new CShape);
        s->Begin();
        s->LineTo(px(4, 6));
        s->CurveTo(px(4, 6), px(16, 6), px(16, 6));
        s->stroke_width = 4 * kOne;
        s->line_styles = c.cap;
        s->UpdateBounds();
        stroke_into(v, s.get());
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= 4 && y < 8;
                EXPECT_EQ(v.at(x, y), inside ? 255 : 0) << int(c.cap) << " " << x << "," << y;
            }
    }
}

TEST(StrokeShapeOutline, RoundCapsAndArcSteps)
{
    // The values fit 2 pi times the root of the radius, cut to a whole number and held between 8
    // and 100. Radius 4 gives 12.57 and so 12; radius 1.59 gives 7.92 and is lifted to 8.
    EXPECT_EQ(outline_stroke::stroke_arc_steps(0.5), 8);
    EXPECT_EQ(outline_stroke::stroke_arc_steps(1.59), 8);
    EXPECT_EQ(outline_stroke::stroke_arc_steps(4), 12);
    EXPECT_EQ(outline_stroke::stroke_arc_steps(1000), 100);
    CScanConverter sc;
    View32 v(30, 16);
    std::unique_ptr<CShape> s(new CShape);
    s->Begin();
    s->LineTo(px(8, 8));
    s->CurveTo(px(8, 8), px(22, 8), px(22, 8));
    // The radius is 5, so the band covers y 3 to 13 and the caps reach x 3 and 27. The centre of
    // pixel (3, 3) is 6.4 from the cap's centre at (8, 8), inside the square corner but outside
    // the arc.
    s->stroke_width = 10 * kOne;
    s->line_styles = kCapRound;
    s->stroke_color = kRed;
    s->flags |= kShapeOutlineStroked;
    s->UpdateBounds();
    stroke_shape_outline(&sc, s.get(), 0, identity(), v.view, IntRect{0, 0, 30, 16});
    EXPECT_EQ(v.at(4, 8), kRed);        // inside the start's half circle
    EXPECT_EQ(v.at(25, 8), kRed);       // and the end's
    EXPECT_EQ(v.at(3, 3), kBackground); // beyond the rounding
    EXPECT_EQ(v.at(15, 4), kRed);
    EXPECT_EQ(v.at(15, 2), kBackground);
}

// A closed square stroked with miter joins: the limit decides between sharp
// and bevelled corners (the square's miter ratio is 1.414).
TEST(StrokeShapeOutline, MiterLimitBevelsOrKeepsTheCorners)
{
    // The limits 1 and 2 lie on either side of the square's ratio, so the first bevels and the
    // second keeps the point.
    for (int32_t limit : {kOne, 2 * kOne}) {
        View8 v(20, 20);
        std::unique_ptr<CShape> s(rectangle(5, 5, 15, 15));
        // The band reaches 2 to each side of the outline: from 3 to 17 outside, with a hole from 7
        // to 13. A bevel cuts the outer corner from (3, 5) to (5, 3), and pixel (3, 3) touches
        // that line only at its own corner, so its coverage is exactly 0.
        s->stroke_width = 4 * kOne;
        s->miter_limit = limit;
        stroke_into(v, s.get());
        EXPECT_EQ(v.at(10, 3), 255);                    // the band along the top
        EXPECT_EQ(v.at(10, 10), 0);                     // the inside stays empty
        EXPECT_EQ(v.at(3, 3), limit == kOne ? 0 : 255); // the outer corner
        EXPECT_EQ(v.at(6, 6), 255);                     // the inner corner
    }
}

} // namespace
} // namespace outline_fill_test
