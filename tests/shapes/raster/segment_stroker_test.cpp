/*
 * Thick line segments are drawn into a layer and compared with coverage worked out from plain
 * distances. The profile and deposit tests make a stroker on a bare layer record and look at its
 * falloff tables, its coverage and the blending of one pixel. The drawing tests get theirs from
 * new_segment_stroker, pass segments to AddSegment, call Finish and then read the canvas. Finish
 * must come before the pixels are read, because the last body and the end cap are laid there.
 */
#include "shapes/raster/segment_stroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/undo/undo_engine.h"
#include "tests/brush/engine_helpers_fixture.h"
#include "tests/brush/spray_engine_fixture.h"

namespace {

// The top byte is 0, yet drawn pixels read 0xFFFFFFFF, because a deposit keeps the top byte of the
// pixel it lands on.
constexpr uint32_t kWhite = 0x00FFFFFFu;

struct Segment {
    StrokerPoint a, b;
};

// Distance from q to the segment a -> b (its capsule's axis).
double segment_distance(StrokerPoint q, const Segment& s)
{
    // The projection onto the segment is clamped to 0..1, which rounds the ends. For a segment
    // from (0, 0) to (10, 0) and q at (13, 4), t is 1.3, clamped to 1, and the distance is 5. The
    // two ends must differ, because the squared length is the divisor.
    const double dx = double(s.b.x) - s.a.x, dy = double(s.b.y) - s.a.y;
    const double t = std::clamp(((q.x - s.a.x) * dx + (q.y - s.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(q.x - (s.a.x + t * dx), q.y - (s.a.y + t * dy));
}

// Black moved toward white by one deposit of `coverage` at full opacity.
uint32_t grey_for(int32_t coverage)
{
    // The product for coverage 255 is about 4.29e9 and needs 64 bits. The weight runs up to 32767:
    // 255 * 257 = 65535, halved.
    const int32_t weight = int32_t((int64_t(coverage) * 65536 * 257) >> 16) >> 1;
    // Adding 0x4000, half of 1 << 15, rounds to the nearest level. Coverage 128 has weight 16448
    // and gives level 128.
    const auto level = uint32_t((255 * weight + 0x4000) >> 15);
    return 0xFF000000u | level << 16 | level << 8 | level;
}

class SegmentStrokerTest : public SprayEngineTest {
  protected:
    std::unique_ptr<SegmentStroker> stroker(int16_t kind, float opacity = 1.0f)
    {
        auto made = new_segment_stroker(document_, kind, kWhite, opacity);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Strokes the polyline through `points` at one width.
    void stroke(SegmentStroker& s, const std::vector<StrokerPoint>& points, float width)
    {
        // The touched rectangle is passed because the calls take one, and its contents are not
        // used here.
        IntRect touched;
        for (size_t i = 1; i < points.size(); ++i)
            s.AddSegment(points[i - 1], points[i], width, width, &touched);
        // Without this the last segment's body and the end cap would be missing from the canvas.
        s.Finish(&touched);
    }
    // Every pixel against one deposit of the coverage its distance from the
    // nearest segment gives (each channel within 1), the rest untouched;
    // inside `area` only when given.
    void expect_single_deposit(const std::vector<StrokerPoint>& points, float radius,
                               int32_t (*coverage)(double distance, double radius),
                               IntRect area = {0, 0, kWidth, kHeight})
    {
        std::vector<Segment> segments;
        for (size_t i = 1; i < points.size(); ++i)
            segments.push_back({points[i - 1], points[i]});
        const std::vector<uint32_t> pixels = canvas();
        int32_t wrong = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const StrokerPoint q{float(x) + 0.5f, float(y) + 0.5f};
                // The start value is larger than any distance on the canvas, so the first segment
                // always replaces it.
                double nearest = 1e9;
                for (const Segment& s : segments)
                    nearest = std::min(nearest, segment_distance(q, s));
                // Only the nearest segment counts, and only once. At coverage 128 a second deposit
                // would raise the level from 128 to about 192, far beyond the tolerance of 1.
                const uint32_t expected = grey_for(coverage(nearest, radius));
                const uint32_t got = pixels[size_t(y * kWidth + x)];
                const int32_t diff = std::abs(int32_t(got & 0xFF) - int32_t(expected & 0xFF));
                if ((got & 0xFF000000u) != 0xFF000000u || diff > 1) {
                    // Every wrong pixel is counted but only the first four are printed, so a
                    // broken stroke does not flood the log.
                    if (++wrong < 5)
                        ADD_FAILURE()
                            << "(" << x << ", " << y << ") " << std::hex << got << " not " << expected;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
};

int32_t linear_coverage(double distance, double radius)
{
    const double d = distance / radius;
    // The cast cuts the fraction off: distance 5 at radius 10 gives 127.5 and so 127.
    return d < 1.0 ? int32_t((1.0 - d) * 255.0) : 0;
}

int32_t solid_coverage(double distance, double radius)
{
    // The rim is a ramp one pixel wide, centred on the radius. At radius 10, distance 9.5 gives
    // 255, 10 gives 127.5 rounded to 128, and 10.5 gives 0.
    return int32_t(std::lround(std::clamp(radius + 0.5 - distance, 0.0, 1.0) * 255.0));
}

// The index runs from 0 at the rim to 4096 on the axis. With t = i / 4096 the entries fit t^2 for
// kind 1, 3t^2 - 2t^3 for kind 2 and 1 - (1 - t)^2 for kind 4, times 255. Index 1024 of kind 2
// gives 0.15625 * 255 = 39.8, stored as 40.
TEST(SegmentProfile, EntriesFollowTheFalloffCurves)
{
    struct Case {
        int16_t kind;
        int32_t i;
        uint8_t entry;
    };
    for (const Case c :
         {Case{1, 0, 0}, Case{1, 2048, 64}, Case{1, 4096, 255}, Case{2, 0, 0}, Case{2, 1024, 40},
          Case{2, 2048, 128}, Case{2, 4096, 255}, Case{4, 0, 0}, Case{4, 2048, 191}, Case{4, 4096, 255}})
        EXPECT_EQ(segment_profile_entry(c.kind, c.i), c.entry) << c.kind << " " << c.i;
}

TEST(SegmentProfile, TablesAreBuiltForTheCurvedKindsOnlyAndKeptForTheSameKind)
{
    FloaterRecord layer;
    SegmentStroker s(&layer, kWhite, 1.0f);
    EXPECT_EQ(s.profile_kind(), -1);
    EXPECT_EQ(s.profile(), nullptr);
    s.SetProfile(kSegmentProfileSquare);
    ASSERT_NE(s.profile(), nullptr);
    const uint8_t* table = s.profile();
    EXPECT_EQ(table[2048], 64);
    s.SetProfile(kSegmentProfileSquare);
    // The same pointer shows that the table was kept; equal contents alone would not.
    EXPECT_EQ(s.profile(), table);
    s.SetProfile(kSegmentProfileRound);
    ASSERT_NE(s.profile(), nullptr);
    EXPECT_EQ(s.profile()[2048], 191);
    for (const int16_t kind : {kSegmentProfileLinear, kSegmentProfileSolid}) {
        // A curved kind is set first so that there is a table to give up. Otherwise the null
        // pointer could be left over from an earlier pass.
        s.SetProfile(kSegmentProfileSmooth);
        s.SetProfile(kind);
        EXPECT_EQ(s.profile(), nullptr) << kind;
        EXPECT_EQ(s.profile_kind(), kind);
    }
}

TEST(SegmentProfile, CoverageByKind)
{
    FloaterRecord layer;
    SegmentStroker s(&layer, kWhite, 1.0f);
    s.SetProfile(kSegmentProfileLinear);
    EXPECT_EQ(s.Coverage(0.0f, 10.0f), 255);
    // Halfway out, the linear kind cuts 127.5 to 127, while the square kind below reads a quarter
    // of 255 from its table.
    EXPECT_EQ(s.Coverage(5.0f, 10.0f), 127);
    EXPECT_EQ(s.Coverage(10.0f, 10.0f), 0);
    s.SetProfile(kSegmentProfileSquare);
    EXPECT_EQ(s.Coverage(5.0f, 10.0f), 64); // table[2048]
    s.SetProfile(kSegmentProfileSolid);
    EXPECT_EQ(s.Coverage(9.5f, 10.0f), 255);
    EXPECT_EQ(s.Coverage(10.0f, 10.0f), 128); // the anti-aliased rim
    EXPECT_EQ(s.Coverage(10.5f, 10.0f), 0);
}

TEST(SegmentDeposit, MixesTowardTheColourByCoverageTimesOpacityKeepingTheTopByte)
{
    FloaterRecord layer;
    layer.width = 10;
    layer.height = 10;
    const SegmentStroker full(&layer, 0x00FF8040u, 1.0f);
    // At full coverage the three colour channels are replaced, and the top byte 0x7F comes from
    // the old pixel and not from the colour.
    EXPECT_EQ(full.DepositPixel(255, 0x7F000000u, 0, 0, 0), 0x7FFF8040u);
    EXPECT_EQ(full.DepositPixel(128, 0xFF000000u, 0, 0, 0), 0xFF804020u);
    const SegmentStroker half(&layer, kWhite, 0.5f);
    // Coverage 255 becomes 65535, opacity 0.5 brings it to 32767, and the final halving to 16383,
    // so the channels reach 127, or 0x7F.
    EXPECT_EQ(half.DepositPixel(255, 0x00000000u, 0, 0, 0), 0x007F7F7Fu);
    // An opacity that is not a number acts as 0 and leaves the pixel as it was.
    const SegmentStroker none(&layer, kWhite, std::nanf(""));
    EXPECT_EQ(none.DepositPixel(255, 0x12345678u, 0, 0, 0), 0x12345678u);
}

TEST_F(SegmentStrokerTest, AStraightSolidSegmentIsACapsuleWithAOnePixelRim)
{
    auto s = stroker(kSegmentProfileSolid);
    // Two rectangles are kept, because AddSegment and Finish each report only what they laid
    // themselves.
    IntRect cap, rest;
    s->AddSegment({100.5f, 100.5f}, {200.5f, 100.5f}, 20.0f, 20.0f, &cap);
    s->Finish(&rest);
    // The start cap's box, then the body's and the end cap's.
    EXPECT_EQ(cap, (IntRect{90, 90, 111, 111}));
    // Right and bottom are exclusive. The end cap's last column is 210, whose centre at 210.5 is
    // exactly the radius of 10 from the end point.
    EXPECT_EQ(rest, (IntRect{90, 90, 211, 111}));
    EXPECT_EQ(pixel(150, 91), 0xFFFFFFFFu);
    // This pixel's centre is at y 90.5, exactly 10 from the axis, so it gets the half coverage of
    // the rim. Row 91 is at distance 9 and full.
    EXPECT_EQ(pixel(150, 90), grey_for(128));
    EXPECT_EQ(pixel(150, 89), kCanvasBlack);
    EXPECT_EQ(pixel(150, 111), kCanvasBlack);
    EXPECT_EQ(pixel(90, 100), grey_for(128)); // round caps reach the radius
    EXPECT_EQ(pixel(89, 100), kCanvasBlack);
    EXPECT_EQ(pixel(210, 100), grey_for(128));
    EXPECT_EQ(pixel(211, 100), kCanvasBlack);
    expect_single_deposit({{100.5f, 100.5f}, {200.5f, 100.5f}}, 10.0, solid_coverage);
}

TEST_F(SegmentStrokerTest, PolylinesLayEveryPixelOnceAtJoinsAndTurns)
{
    // A right angle, a sharp turn and a gentle bend, each with a linear
    // falloff, where a pixel laid twice or missed differs from one deposit of
    // its nearest segment's coverage.
    const std::vector<std::vector<StrokerPoint>> polylines = {
        {{100.5f, 100.5f}, {300.5f, 100.5f}, {300.5f, 300.5f}},
        {{100.5f, 300.5f}, {400.3f, 300.2f}, {250.0f, 340.0f}},
        {{50.0f, 500.0f}, {250.0f, 450.0f}, {450.0f, 470.0f}, {650.0f, 520.0f}},
    };
    for (const auto& points : polylines) {
        SCOPED_TRACE(points[1].x);
        // The comparison covers the whole canvas, so the previous polyline has to be gone first.
        clear_canvas();
        auto s = stroker(kSegmentProfileLinear);
        stroke(*s, points, 30.0f);
        // The stroke is 30 wide, so the radius is 15.
        expect_single_deposit(points, 15.0, linear_coverage);
    }
}

TEST_F(SegmentStrokerTest, AReversalLaysItsSharedBandOnceAndRoundsTheTurn)
{
    // Back along itself: the overlap goes to the later band, the turn gets a
    // half disc. (The end cap lands on the earlier band, as a stroke that
    // crosses itself does, so the check stays clear of it.)
    const std::vector<StrokerPoint> points = {{100.5f, 300.5f}, {400.5f, 300.5f}, {250.5f, 300.5f}};
    auto s = stroker(kSegmentProfileLinear);
    stroke(*s, points, 30.0f);
    // The end cap reaches x 250.5 + 15 = 265.5, so starting at column 270 keeps clear of it. Rows
    // 270 to 330 take in the whole band and a margin on both sides.
    expect_single_deposit(points, 15.0, linear_coverage, {270, 270, kWidth, 331});
}

TEST_F(SegmentStrokerTest, TheRadiusRunsFromTheStartWidthToTheEndWidth)
{
    auto s = stroker(kSegmentProfileLinear);
    IntRect touched;
    // The widths give radii from 2 to 20. Column 110 is a twentieth of the way along, so its
    // radius is 2 + 18 * 0.05 = 2.9, and column 200 is halfway, at 11.
    s->AddSegment({100.5f, 300.5f}, {300.5f, 300.5f}, 4.0f, 40.0f, &touched);
    s->Finish(&touched);
    // Radius 11 halfway: distance 10 covers, 11 does not.
    EXPECT_NE(pixel(200, 310), kCanvasBlack);
    EXPECT_EQ(pixel(200, 311), kCanvasBlack);
    EXPECT_EQ(pixel(200, 300), 0xFFFFFFFFu);
    // Radius 2.9 near the start.
    EXPECT_NE(pixel(110, 302), kCanvasBlack);
    EXPECT_EQ(pixel(110, 303), kCanvasBlack);
}

TEST_F(SegmentStrokerTest, DegenerateSegmentsDrawNothingAndHairlinesKeepHalfAPixel)
{
    auto s = stroker(kSegmentProfileLinear);
    // It starts out non-empty, so the checks show that a rejected segment overwrites the rectangle
    // with an empty one.
    IntRect touched{1, 2, 3, 4};
    const float nan = std::nanf(""), inf = INFINITY;
    struct Bad {
        StrokerPoint a, b;
        float w0, w1;
    };
    // A segment of no length, then a start, an end and two widths that are not finite, each in
    // turn.
    for (const Bad& bad :
         {Bad{{50, 50}, {50, 50}, 4, 4}, Bad{{nan, 50}, {60, 50}, 4, 4}, Bad{{50, 50}, {inf, 50}, 4, 4},
          Bad{{50, 50}, {60, 50}, nan, 4}, Bad{{50, 50}, {60, 50}, 4, inf}}) {
        s->AddSegment(bad.a, bad.b, bad.w0, bad.w1, &touched);
        EXPECT_EQ(touched, IntRect{});
    }
    // Finish finds nothing waiting, since a rejected segment must not be kept for it to complete.
    s->Finish(&touched);
    EXPECT_EQ(touched, IntRect{});
    EXPECT_TRUE(painted().empty());

    // Outside the layer: nothing, an empty rectangle.
    s->AddSegment({-100, -100}, {-50, -100}, 10, 10, &touched);
    s->Finish(&touched);
    EXPECT_EQ(touched, IntRect{});
    EXPECT_TRUE(painted().empty());

    // Width 0 draws a hairline of radius 0.5: the pixels on the axis only.
    s->AddSegment({20.5f, 40.5f}, {30.5f, 40.5f}, 0.0f, 0.0f, &touched);
    s->Finish(&touched);
    // The axis runs through the pixel centres of row 40, where distance 0 gives full coverage.
    // Rows 39 and 41 are 1 away, beyond the radius of 0.5.
    EXPECT_EQ(pixel(25, 40), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(25, 39), kCanvasBlack);
    EXPECT_EQ(pixel(25, 41), kCanvasBlack);
}

TEST_F(SegmentStrokerTest, AGradationSourceRunsAlongTheSegment)
{
    // Each ramp colour is its own position x 4096.
    ASSERT_TRUE(choose_ramp_gradation());
    current_variant.brush_source = kBrushSourceGradient;
    auto s = stroker(kSegmentProfileSolid);
    stroke(*s, {{100.5f, 100.5f}, {300.5f, 100.5f}}, 10.0f);
    // The centre at 200.5 is half of the 200 pixels along, giving 4096 / 2 = 2048. The next check
    // lies two rows off the axis and still reads 1024, a quarter, so the position depends only on
    // the distance along the segment.
    EXPECT_EQ(pixel(200, 100), 0xFF000000u | 2048);
    EXPECT_EQ(pixel(150, 102), 0xFF000000u | 1024);
    EXPECT_EQ(pixel(95, 100), 0xFF000000u);         // the start cap: position 0
    EXPECT_EQ(pixel(304, 100), 0xFF000000u | 4096); // the end cap: position 1
}

TEST_F(SegmentStrokerTest, StrokesAcrossTileSeamsAreUndone)
{
    auto s = stroker(kSegmentProfileSmooth, 0.75f);
    stroke(*s, {{200.0f, 200.0f}, {500.0f, 260.0f}, {300.0f, 450.0f}}, 24.0f);
    // Both pixels lie on the first leg. They prove that something was drawn, without which the
    // empty canvas after the undo would mean nothing.
    EXPECT_NE(pixel(240, 208), kCanvasBlack);
    EXPECT_NE(pixel(480, 256), kCanvasBlack);
    // The step is closed only after the whole stroke, so a single undo has to take back both
    // segments and their caps.
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(painted().empty());
}

} // namespace
