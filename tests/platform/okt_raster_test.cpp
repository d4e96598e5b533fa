#include "platform/okt_raster.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/okt_regions.h"

// A named namespace: the test files of this folder may be compiled together.
namespace okt_raster_test {

OktRect R(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

OktPoint P(int32_t h, int32_t v)
{
    return OktPoint{int16_t(v), int16_t(h)};
}

// The region's pixels inside `box`, one string a row, '#' set and '.' clear.
std::vector<std::string> art(const OktRegion& rgn, const OktRect& box)
{
    std::vector<std::string> rows;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        std::string row;
        for (int32_t x = box.left; x < box.right; ++x)
            row += OktPtInRgn(P(x, y), &rgn) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Pixels set in a window of the plane, for models built pixel by pixel.
struct PixelSet {
    OktRect box;
    std::vector<bool> on;

    explicit PixelSet(const OktRect& b)
        : box(b), on(size_t(b.bottom - b.top) * size_t(b.right - b.left), false)
    {
    }
    void set_rect(int32_t top, int32_t left, int32_t bottom, int32_t right)
    {
        for (int32_t y = std::max<int32_t>(top, box.top); y < std::min<int32_t>(bottom, box.bottom); ++y)
            for (int32_t x = std::max<int32_t>(left, box.left); x < std::min<int32_t>(right, box.right); ++x)
                on[size_t(y - box.top) * size_t(box.right - box.left) + size_t(x - box.left)] = true;
    }
    std::vector<std::string> art() const
    {
        std::vector<std::string> rows;
        const size_t w = size_t(box.right - box.left);
        for (size_t y = 0; y < size_t(box.bottom - box.top); ++y) {
            std::string row;
            for (size_t x = 0; x < w; ++x)
                row += on[y * w + x] ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

// Rows of the region that hold exactly one span, and that span's [left, right).
struct RowRun {
    int32_t left, right;
};
std::vector<RowRun> single_runs(const OktRegion& rgn, const OktRect& r)
{
    std::vector<RowRun> runs;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const auto spans = OktRgnRowSpans(&rgn, y);
        EXPECT_EQ(spans.size(), 1u) << "row " << y << " of a convex shape is one span";
        runs.push_back(spans.size() == 1 ? RowRun{spans[0].left, spans[0].right} : RowRun{0, 0});
    }
    return runs;
}

// --- ovals and round rectangles ---

struct OvalCase {
    const char* name;
    OktRect r;
    std::vector<std::string> want; // worked by hand from the pixel-centre rule
};

const OvalCase kOvalCases[] = {
    {"one_pixel", R(0, 0, 1, 1), {"#"}},
    {"two_by_two", R(0, 0, 2, 2), {"##", "##"}},
    // Centre (2.5, 2.5), radius 2.5: the corner pixels' centres lie 2 * sqrt(2) away.
    {"five_circle", R(0, 0, 5, 5), {".###.", "#####", "#####", "#####", ".###."}},
    // Radius 3.5: row 0's centre is 3 above the middle, reaching 1.8 either side.
    {"seven_circle",
     R(0, 0, 7, 7),
     {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
    {"eight_circle",
     R(0, 0, 8, 8),
     {"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."}},
    // Too thin for the rule alone: every row keeps its middle pixels and the
    // middle rows are whole, so the oval still touches all four sides.
    {"tall_thin", R(0, 0, 6, 2), {"##", "##", "##", "##", "##", "##"}},
    {"flat_wide", R(0, 0, 2, 9), {"#########", "#########"}},
    {"offset_wide", R(10, -20, 15, -11), {"..#####..", "#########", "#########", "#########", "..#####.."}},
};

class Oval : public testing::TestWithParam<OvalCase> {};

TEST_P(Oval, PixelsMatchTheWorkedShape)
{
    const OvalCase& c = GetParam();
    OktRegion rgn;
    OktRasterRoundRect(&rgn, c.r, kOktRasterOvalCorners);
    EXPECT_EQ(art(rgn, c.r), c.want);
    EXPECT_EQ(rgn.bounds, c.r) << "inscribed: touches every side, nothing outside";
}

INSTANTIATE_TEST_SUITE_P(Shapes, Oval, testing::ValuesIn(kOvalCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OvalProperties, SymmetricConvexAndTouchingForManySizes)
{
    for (int32_t h = 1; h <= 40; h += 3) {
        for (int32_t w = 1; w <= 40; w += 2) {
            const OktRect r = R(-7, 13, -7 + h, 13 + w);
            OktRegion rgn;
            OktRasterRoundRect(&rgn, r, kOktRasterOvalCorners);
            ASSERT_EQ(rgn.bounds, r) << w << " x " << h;
            const std::vector<RowRun> runs = single_runs(rgn, r);
            for (size_t k = 0; k < runs.size(); ++k) {
                const RowRun row = runs[k], mirror = runs[runs.size() - 1 - k];
                EXPECT_EQ(row.left - r.left, r.right - row.right) << w << " x " << h << " row " << k;
                EXPECT_EQ(row.left, mirror.left) << "top and bottom mirror each other";
                if (k > 0 && k <= runs.size() / 2) {
                    EXPECT_LE(row.left, runs[k - 1].left) << "widens towards the middle";
                }
            }
        }
    }
}

TEST(RoundRect, CornersOfEightByEight)
{
    // Corner oval 8 x 8: its rows reach in by 2, 1, 0 (see the eight_circle case).
    OktRegion rgn;
    OktRasterRoundRect(&rgn, R(0, 0, 10, 20), P(8, 8));
    const std::vector<std::string> rows = art(rgn, R(0, 0, 10, 20));
    EXPECT_EQ(rows[0], "..################..");
    EXPECT_EQ(rows[1], ".##################.");
    for (int y = 2; y < 8; ++y)
        EXPECT_EQ(rows[size_t(y)], "####################") << y;
    EXPECT_EQ(rows[8], rows[1]);
    EXPECT_EQ(rows[9], rows[0]);
}

TEST(RoundRect, NoCornersIsTheRectangleAndHugeCornersTheOval)
{
    const OktRect r = R(3, 4, 17, 30);
    OktRegion rrect, rect, oval, ovalRect;
    OktRasterRoundRect(&rrect, r, P(0, 0));
    OktRectRgn(&rect, &r);
    EXPECT_TRUE(OktEqualRgn(&rrect, &rect));
    OktRasterRoundRect(&oval, r, kOktRasterOvalCorners);
    OktRasterRoundRect(&ovalRect, r, P(26, 14));
    EXPECT_TRUE(OktEqualRgn(&oval, &ovalRect));
    OktRasterRoundRect(&ovalRect, r, P(500, 300));
    EXPECT_TRUE(OktEqualRgn(&oval, &ovalRect)) << "corners clamp to the rectangle";
}

TEST(RoundRect, EmptyAndInvertedRectanglesCoverNothing)
{
    for (const OktRect& r : {R(0, 0, 0, 10), R(5, 5, 4, 10), R(0, 10, 10, 10)}) {
        OktRegion rgn;
        OktRasterRoundRect(&rgn, r, kOktRasterOvalCorners);
        EXPECT_TRUE(OktEmptyRgn(&rgn));
        OktRasterRoundRectFrame(&rgn, r, P(0, 0), P(1, 1));
        EXPECT_TRUE(OktEmptyRgn(&rgn));
    }
}

// --- frames ---

TEST(Frame, SevenCircleWithAOnePixelPen)
{
    OktRegion rgn;
    OktRasterRoundRectFrame(&rgn, R(0, 0, 7, 7), kOktRasterOvalCorners, P(1, 1));
    // The seven_circle minus the five_circle one pixel in.
    const std::vector<std::string> want{"..###..", ".#...#.", "#.....#", "#.....#",
                                        "#.....#", ".#...#.", "..###.."};
    EXPECT_EQ(art(rgn, R(0, 0, 7, 7)), want);
}

struct FrameCase {
    const char* name;
    OktRect r;
    OktPoint corners, pen;
};

const FrameCase kFrameCases[] = {
    {"rect_pen_1", R(0, 0, 10, 12), P(0, 0), P(1, 1)},
    {"rect_pen_3x2", R(-4, -6, 10, 12), P(0, 0), P(3, 2)},
    {"oval_pen_1", R(0, 0, 21, 33), kOktRasterOvalCorners, P(1, 1)},
    {"oval_pen_4x2", R(5, 5, 26, 30), kOktRasterOvalCorners, P(4, 2)},
    {"round_rect_16_pen_3", R(0, 0, 40, 60), P(16, 16), P(3, 3)},
    {"round_rect_pen_larger_than_corner", R(0, 0, 30, 30), P(4, 6), P(5, 5)},
    {"pen_covers_all", R(0, 0, 6, 9), kOktRasterOvalCorners, P(5, 3)},
};

class Frame : public testing::TestWithParam<FrameCase> {};

// Framing and then painting the shape inset by the pen gives exactly the
// painted shape: the frame and the inner shape neither overlap nor leave a gap.
TEST_P(Frame, FramePlusInnerShapeIsTheShape)
{
    const FrameCase& c = GetParam();
    OktRegion frame, inner, shape, sum, overlap;
    OktRasterRoundRectFrame(&frame, c.r, c.corners, c.pen);
    OktRect in = c.r;
    in.top = int16_t(in.top + c.pen.v), in.bottom = int16_t(in.bottom - c.pen.v);
    in.left = int16_t(in.left + c.pen.h), in.right = int16_t(in.right - c.pen.h);
    const OktPoint innerCorners =
        c.corners == kOktRasterOvalCorners
            ? kOktRasterOvalCorners
            : P(std::max(c.corners.h - 2 * c.pen.h, 0), std::max(c.corners.v - 2 * c.pen.v, 0));
    OktRasterRoundRect(&inner, in, innerCorners);
    OktRasterRoundRect(&shape, c.r, c.corners);
    OktUnionRgn(&frame, &inner, &sum);
    EXPECT_TRUE(OktEqualRgn(&sum, &shape));
    OktSectRgn(&frame, &inner, &overlap);
    EXPECT_TRUE(OktEmptyRgn(&overlap));
    EXPECT_EQ(frame.bounds, shape.bounds);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Frame, testing::ValuesIn(kFrameCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Frame, RectangleFrameIsThePenWideBorder)
{
    OktRegion rgn;
    OktRasterRoundRectFrame(&rgn, R(0, 0, 5, 6), P(0, 0), P(2, 1));
    const std::vector<std::string> want{"######", "##..##", "##..##", "##..##", "######"};
    EXPECT_EQ(art(rgn, R(0, 0, 5, 6)), want);
}

TEST(Frame, NoPenNoFrame)
{
    OktRegion rgn;
    OktRasterRoundRectFrame(&rgn, R(0, 0, 5, 6), P(0, 0), P(0, 3));
    EXPECT_TRUE(OktEmptyRgn(&rgn));
}

// --- lines ---

TEST(Line, ThickPenHangsBelowAndRightOfThePath)
{
    // Path (0,0) (1,1) (2,1) (3,2) (4,2): dy / dx = 1/2 rounds half up at
    // x = 1 and x = 3. A 3 x 2 pen covers [x, x + 3) x [y, y + 2) at each.
    OktRegion rgn;
    OktRasterLine(&rgn, P(0, 0), P(4, 2), P(3, 2));
    const std::vector<std::string> want{"###....", "#####..", ".######", "...####", "......."};
    EXPECT_EQ(art(rgn, R(0, 0, 5, 7)), want);
}

TEST(Line, DiagonalAndSteepOnePixelLines)
{
    OktRegion rgn;
    OktRasterLine(&rgn, P(0, 0), P(3, 3), P(1, 1));
    EXPECT_EQ(art(rgn, R(0, 0, 4, 4)), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}));
    OktRasterLine(&rgn, P(2, 0), P(0, 4), P(1, 1));
    // x = 2 - i / 2 rounded half up: 2, 2, 1, 1, 0.
    EXPECT_EQ(art(rgn, R(0, 0, 5, 3)), (std::vector<std::string>{"..#", "..#", ".#.", ".#.", "#.."}));
}

TEST(Line, ZeroLengthPaintsThePenAndNoPenPaintsNothing)
{
    OktRegion rgn, pen;
    OktRasterLine(&rgn, P(5, 7), P(5, 7), P(3, 4));
    const OktRect penRect = R(7, 5, 11, 8);
    OktRectRgn(&pen, &penRect);
    EXPECT_TRUE(OktEqualRgn(&rgn, &pen));
    OktRasterLine(&rgn, P(0, 0), P(10, 3), P(0, 4));
    EXPECT_TRUE(OktEmptyRgn(&rgn));
    OktRasterLine(&rgn, P(0, 0), P(10, 3), P(2, -1));
    EXPECT_TRUE(OktEmptyRgn(&rgn));
}

// A thick line is the union of the pen rectangles on the one-pixel line's
// pixels, and does not depend on which end it starts from.
TEST(Line, RandomLinesMatchThePenSweepModelBothWays)
{
    std::mt19937 rng(8);
    std::uniform_int_distribution<int32_t> coord(-12, 12), pen(1, 5);
    const OktRect box = R(-12, -12, 18, 18);
    for (int i = 0; i < 300; ++i) {
        const OktPoint a = P(coord(rng), coord(rng)), b = P(coord(rng), coord(rng));
        const OktPoint size = P(pen(rng), pen(rng));
        OktRegion thin, thick, back;
        OktRasterLine(&thin, a, b, P(1, 1));
        OktRasterLine(&thick, a, b, size);
        OktRasterLine(&back, b, a, size);
        PixelSet model(box);
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                if (OktPtInRgn(P(x, y), &thin))
                    model.set_rect(y, x, y + size.v, x + size.h);
        ASSERT_EQ(art(thick, box), model.art()) << "line " << i;
        ASSERT_TRUE(OktEqualRgn(&thick, &back)) << "line " << i;
        // One pixel per step along the longer axis.
        const int32_t steps = std::max(std::abs(b.h - a.h), std::abs(b.v - a.v)) + 1;
        int32_t count = 0;
        for (const OktRgnBand& band : thin.bands)
            for (const OktRgnSpan& s : thin.spans_of(band))
                count += (band.bottom - band.top) * (s.right - s.left);
        ASSERT_EQ(count, steps) << "line " << i;
    }
}

TEST(Line, FarEndsAreCutToTheRegionRange)
{
    OktRegion rgn;
    OktRasterLine(&rgn, P(-32768, 0), P(32767, 0), P(4, 1));
    EXPECT_EQ(rgn.bounds, R(0, -32768, 1, 32767));
}

TEST(Polyline, JoinedLinesAreOneSetOfPixels)
{
    OktRegion rgn;
    const OktPoint square[] = {P(0, 0), P(4, 0), P(4, 3), P(0, 3), P(0, 0)};
    OktRasterPolyline(&rgn, square, P(1, 1));
    const std::vector<std::string> want{"#####", "#...#", "#...#", "#####"};
    EXPECT_EQ(art(rgn, R(0, 0, 4, 5)), want);
    OktRasterPolyline(&rgn, std::span<const OktPoint>(square, 1), P(1, 1));
    EXPECT_TRUE(OktEmptyRgn(&rgn)) << "one point is no line";
}

// --- polygons ---

TEST(Polygon, RectanglePolygonIsTheRectangle)
{
    const OktPoint corners[] = {P(-3, 2), P(9, 2), P(9, 7), P(-3, 7)};
    OktRegion poly, rect;
    OktRasterPolygon(&poly, corners);
    const OktRect r = R(2, -3, 7, 9);
    OktRectRgn(&rect, &r);
    EXPECT_TRUE(OktEqualRgn(&poly, &rect));
}

TEST(Polygon, TriangleSampledAtPixelCentres)
{
    // The hypotenuse x = 4 - y: row 0's centre line meets it at 3.5, where
    // pixel 3's centre lies on the edge and goes to the outside right of it.
    const OktPoint corners[] = {P(0, 0), P(4, 0), P(0, 4)};
    OktRegion rgn;
    OktRasterPolygon(&rgn, corners);
    const std::vector<std::string> want{"###..", "##...", "#....", ".....", "....."};
    EXPECT_EQ(art(rgn, R(0, 0, 5, 5)), want);
}

TEST(Polygon, EvenOddRuleLeavesOverlapsOut)
{
    // Two squares as one edge set: where they overlap the ray crosses four edges.
    const OktRasterEdge edges[] = {
        {P(0, 0), P(4, 0)}, {P(4, 0), P(4, 4)}, {P(4, 4), P(0, 4)}, {P(0, 4), P(0, 0)},
        {P(2, 2), P(6, 2)}, {P(6, 2), P(6, 6)}, {P(6, 6), P(2, 6)}, {P(2, 6), P(2, 2)},
    };
    OktRegion rgn;
    OktRasterEdges(&rgn, edges);
    const std::vector<std::string> want{"####..", "####..", "##..##", "##..##", "..####", "..####"};
    EXPECT_EQ(art(rgn, R(0, 0, 6, 6)), want);
}

TEST(Polygon, OpenOutlinesAndFlatOnesCoverNothing)
{
    OktRegion rgn;
    const OktRasterEdge open[] = {{P(0, 0), P(5, 5)}};
    OktRasterEdges(&rgn, open);
    EXPECT_TRUE(OktEmptyRgn(&rgn));
    const OktPoint flat[] = {P(0, 3), P(9, 3), P(4, 3)};
    OktRasterPolygon(&rgn, flat);
    EXPECT_TRUE(OktEmptyRgn(&rgn));
    OktRasterPolygon(&rgn, {});
    EXPECT_TRUE(OktEmptyRgn(&rgn));
}

TEST(Polygon, HugePolygonIsCutToTheRegionRange)
{
    const OktPoint corners[] = {P(-32768, -32768), P(32767, -32768), P(32767, 32767), P(-32768, 32767)};
    OktRegion rgn;
    OktRasterPolygon(&rgn, corners);
    EXPECT_EQ(rgn.bounds, R(-32768, -32768, 32767, 32767));
    EXPECT_EQ(rgn.bands.size(), 1u);
}

} // namespace okt_raster_test
