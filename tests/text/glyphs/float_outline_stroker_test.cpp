/*
 * Checks that a contour's stroke is turned into the edges of a band around its line. polygon
 * builds the contour, the stroker walks it and hands its edges to a Recorder, and stroke passes
 * those to a scan converter whose coverage is probed pixel by pixel. With the default width of 4
 * the band reaches 2 to either side. Two tests read the recorded edges themselves.
 */
#include "text/glyphs/float_outline_stroker.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/raster/scan_converter.h"
#include "text/glyph_contour.h"
#include "text/glyphs/float_curve_flattener.h"

namespace float_outline_stroker_test {
namespace {

constexpr int kSide = 40;
// Cap and join share the stroke_style byte, the join in the high half; a test that passes just one
// leaves the other at 0, a butt cap or a miter.
constexpr uint8_t kButt = 0, kRoundCap = 1, kSquareCap = 2;
constexpr uint8_t kMiter = 0x00, kRoundJoin = 0x10, kBevel = 0x20;

// A polygon of straight elements, closed unless `open`.
std::unique_ptr<GlyphContour> polygon(const std::vector<FloatVector2>& points, bool open, uint8_t style,
                                      float width = 4)
{
    auto c = std::make_unique<GlyphContour>();
    c->flags = kGlyphContourStroked | (open ? kGlyphContourOpen : 0);
    c->stroke_style = style;
    c->stroke_width = width;
    c->miter_limit = 4;
    for (const FloatVector2& p : points)
        (void)c->segments.Append(ContourSegment{0, p, p, p});
    if (!open)
        (void)c->segments.Append(c->segments[0]);
    // The repeated first element closes the ring but is not counted: a closed square has 5
    // segments and a count of 4.
    c->count = int16_t(points.size());
    return c;
}

struct Recorder : FloatEdgeSink {
    std::vector<std::pair<FloatVector2, FloatVector2>> edges;
    size_t refuse_at = SIZE_MAX;
    bool AddEdge(const FloatVector2& a, const FloatVector2& b) override
    {
        if (edges.size() == refuse_at)
            return false;
        edges.push_back({a, b});
        return true;
    }
};

// The band's coverage (0 .. 0x10000 per pixel), filled by the nonzero rule.
struct Coverage {
    std::vector<int32_t> cells = std::vector<int32_t>(kSide * kSide, 0);
    int32_t At(int x, int y) const { return cells[size_t(y * kSide + x)]; }
};

Coverage stroke(const GlyphContour& c, const IntRect& clip = {0, 0, kSide, kSide})
{
    Recorder sink;
    FloatOutlineStroker stroker(&sink, shared_float_flattener(), c, FloatAffine{}, clip);
    EXPECT_TRUE(stroker.Run());
    CScanConverter converter;
    EXPECT_TRUE(converter.Begin(kScanNonZero, kSide, kSide));
    for (const auto& [a, b] : sink.edges)
        (void)converter.AddEdgeFloat(a.x, a.y, b.x, b.y);
    Coverage out;
    converter.Render(&out, [](void* record, int32_t row, int32_t x, int32_t n, const int32_t* cov) {
        auto* o = static_cast<Coverage*>(record);
        for (int32_t i = 0; i < n; ++i)
            o->cells[size_t(row * kSide + x + i)] = std::clamp(cov[i], 0, 0x10000);
    });
    return out;
}

TEST(FloatOutlineStroker, ArcStepsFollowTheHalfWidth)
{
    // The count has a floor of 8 and a ceiling of 100, and between them grows about as the root of
    // the half width: four times 2 takes 12 to 25. A chord's distance from its arc goes with
    // radius / steps squared, so it stays nearly level.
    const std::pair<float, int32_t> cases[] = {{0, 8}, {0.25f, 8}, {2, 12}, {8, 25}, {10000, 100}};
    for (const auto& [h, steps] : cases)
        EXPECT_EQ(float_stroke_arc_steps(h), steps) << h;
}

TEST(FloatOutlineStroker, ASquareIsBandedAndItsCornersFollowTheJoin)
{
    struct Case {
        uint8_t join;
        bool corner_full, corner_touched;
    };
    for (const Case& k :
         {Case{kMiter, true, true}, Case{kRoundJoin, false, true}, Case{kBevel, false, false}}) {
        // The sides' outer edges run at 8 and 32, the inner at 12 and 28. A right angle has a
        // miter ratio of about 1.41, under the limit of 4. An arc of radius 2 about (10, 10)
        // covers (9, 9) but not (8, 8).
        const Coverage c = stroke(*polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, false, k.join));
        EXPECT_EQ(c.At(20, 9), 0x10000) << k.join; // inside the band, 8 to 12
        EXPECT_EQ(c.At(20, 11), 0x10000) << k.join;
        EXPECT_EQ(c.At(31, 20), 0x10000) << k.join; // the right side
        EXPECT_EQ(c.At(20, 20), 0) << k.join;       // the hole
        EXPECT_EQ(c.At(20, 13), 0) << k.join;
        EXPECT_EQ(c.At(20, 6), 0) << k.join;
        // The outer corner pixel 8..9 x 8..9: the miter squares it, the arc reaches into it,
        // the bevel's cut x + y = 18 passes beside it.
        EXPECT_EQ(c.At(8, 8) == 0x10000, k.corner_full) << k.join;
        EXPECT_EQ(c.At(8, 8) > 0, k.corner_touched) << k.join;
    }
}

TEST(FloatOutlineStroker, OpenLinesEndByTheirCaps)
{
    struct Case {
        uint8_t cap;
        int32_t beyond; // the pixel 31..32 x 18..19, past the end at x 30: -1 partly covered
    };
    for (const Case& k : {Case{kButt, 0}, Case{kSquareCap, 0x10000}, Case{kRoundCap, -1}}) {
        // The band runs from y 18 to 22, and a square cap carries it 2 on, to x 32, filling the
        // probed pixel. The round cap holds the pixel's near corner (31, 19), 1.41 from the end,
        // but not (32, 18) at 2.83.
        const Coverage c = stroke(*polygon({{10, 20}, {30, 20}}, true, k.cap));
        EXPECT_EQ(c.At(20, 19), 0x10000) << int(k.cap);
        EXPECT_EQ(c.At(20, 22), 0) << int(k.cap);
        if (k.beyond >= 0)
            EXPECT_EQ(c.At(31, 18), k.beyond) << int(k.cap);
        else
            EXPECT_TRUE(c.At(31, 18) > 0 && c.At(31, 18) < 0x10000) << int(k.cap);
        EXPECT_NEAR(c.At(8, 18), c.At(31, 18), 8) << "both ends alike";
    }
}

TEST(FloatOutlineStroker, EdgesAreRelativeToTheClipAndRepeatedPointsAddNothing)
{
    Recorder plain, shifted, repeated;
    auto square = polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, false, kMiter);
    // The second (30, 10) makes a side of no length, which has no direction to offset by and must
    // be passed over.
    auto twice = polygon({{10, 10}, {30, 10}, {30, 10}, {30, 30}, {10, 30}}, false, kMiter);
    ASSERT_TRUE(FloatOutlineStroker(&plain, shared_float_flattener(), *square, {}, {0, 0, 40, 40}).Run());
    ASSERT_TRUE(FloatOutlineStroker(&shifted, shared_float_flattener(), *square, {}, {5, 7, 40, 40}).Run());
    ASSERT_TRUE(FloatOutlineStroker(&repeated, shared_float_flattener(), *twice, {}, {0, 0, 40, 40}).Run());
    ASSERT_FALSE(plain.edges.empty());
    ASSERT_EQ(shifted.edges.size(), plain.edges.size());
    for (size_t i = 0; i < plain.edges.size(); ++i) {
        EXPECT_EQ(shifted.edges[i].first.x, plain.edges[i].first.x - 5);
        EXPECT_EQ(shifted.edges[i].second.y, plain.edges[i].second.y - 7);
    }
    ASSERT_EQ(repeated.edges.size(), plain.edges.size());
    for (size_t i = 0; i < plain.edges.size(); ++i)
        EXPECT_TRUE(repeated.edges[i].first == plain.edges[i].first &&
                    repeated.edges[i].second == plain.edges[i].second);
}

TEST(FloatOutlineStroker, ACurveIsFlattenedAndARefusingSinkEndsTheStroke)
{
    auto c = polygon({{10, 30}, {30, 30}}, true, kRoundCap);
    // A cubic from (10, 30) through these controls to the next element's (30, 30). Its middle is
    // at y (30 + 3 x 5 + 3 x 5 + 30) / 8 = 11.25, so the band there spans about 9.25 to 13.25.
    c->segments[0] = ContourSegment{0x10000, {10, 30}, {10, 5}, {30, 5}};
    Recorder all;
    ASSERT_TRUE(FloatOutlineStroker(&all, shared_float_flattener(), *c, {}, {0, 0, 40, 40}).Run());
    // The arch rises to y 11.25 at its middle: the band passes there, not at the chord.
    const Coverage cov = stroke(*c);
    EXPECT_EQ(cov.At(20, 11), 0x10000);
    EXPECT_EQ(cov.At(20, 29), 0);
    Recorder refusing;
    refusing.refuse_at = 3;
    EXPECT_FALSE(FloatOutlineStroker(&refusing, shared_float_flattener(), *c, {}, {0, 0, 40, 40}).Run());
    EXPECT_EQ(refusing.edges.size(), 3u);
    // The full stroke has more than three edges, so the refusal of the fourth really came into
    // play.
    EXPECT_GT(all.edges.size(), 3u);
}

} // namespace
} // namespace float_outline_stroker_test
