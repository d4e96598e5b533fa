// The freehand tools and quick curves: the sample filter and the corner
// rule, thinning at 1/16 pixel and of collinear points, the fit (closed
// within 4 window pixels, a turn past a right angle split, no handle past
// its chord, neighbours never split), a stroke drawn with the pointer (one
// undo step, quick_curve_data recorded and replayed to the same points, a
// click making nothing), closing and the point steps, and the bytes and
// text of tokens 187 and 188 with their damaged forms refused.
#include "shapes/vector/freehand_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/selection_commands.h"
#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/text_form_import.h"
#include "shapes/paths/path_services.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_chunk.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/toolbox.h"
#include "tests/shapes/vector/point_tool_fixture.h"
#include "toolkit/circular_list.h"

namespace freehand_curve_test {

using recorder_test::Bytes;
using recorder_test::hex;

using point_tool_test::kContent;
using point_tool_test::kOne;
// The 2 by 2 matrix that turns and scales nothing, in 16.16. The fitting test hands it to
// view_transform_set so that the zoom alone relates picture pixels to window pixels.
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};

// Rounds to the nearest 16.16 unit instead of truncating, so 203.9 becomes 13362790 (from
// 13362790.4) and a computed value just under a whole pixel still lands on it. The result must fit
// in 32 bits, which limits coordinates to just under 32768 pixels either way.
FixedPoint px(double x, double y)
{
    return {int32_t(std::lround(x * kOne)), int32_t(std::lround(y * kOne))};
}

// The rows sit right beside the thresholds, so exchanging a strict comparison for a loose one
// breaks at least one row. The last row has negative deltas and no time passed, yet its d² of 10
// is enough to be kept: the sign of a delta does not matter.
TEST(FreehandSamples, RefusedCloseOrQuick)
{
    struct Case {
        int32_t dx, dy, ticks;
        bool refused;
    } cases[] = {
        {1, 0, 60, true},  // d² 1 < 2
        {1, 1, 60, false}, // d² 2
        {1, 1, 2, true},   // within 3 ticks and d² < 10
        {3, 0, 2, true},   // d² 9
        {3, 1, 2, false},  // d² 10
        {3, 0, 3, false},  // 3 ticks are not quick
        {-3, -1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sample_refused(c.dx, c.dy, c.ticks), c.refused) << c.dx << "," << c.dy << " " << c.ticks;
}

TEST(FreehandSamples, MiddleSampleSmoothedUnlessACorner)
{
    // Both neighbours lie on y = 0, so the offset given to b is exactly its distance from the
    // chord. Its x is the midpoint of theirs, so x comes out as 10 pixels whether b is smoothed or
    // kept.
    const PenSample a{0, 0, 0, 0x8000}, c{20 * kOne, 0, 0, 0x10000};
    struct Case {
        int32_t offset; // of b from the chord, 16.16
        // True when b must keep its position. The limit is 5 pixels, 0x50000 in 16.16, and belongs
        // to the corners: one unit less is still smoothed.
        bool corner;
    } cases[] = {{4 * kOne, false}, {0x50000 - 1, false}, {0x50000, true}, {6 * kOne, true}};
    for (const Case& k : cases) {
        const PenSample b{10 * kOne, k.offset, 0, 0x4000, 7, 8, 9};
        const PenSample out = smooth_pen_sample(a, b, c);
        EXPECT_EQ(out.x, 10 * kOne);
        // Smoothing weighs the samples 1, 2, 1 over 4. With both neighbours at y = 0 that halves
        // the offset: 4 pixels become 2. At a corner the position passes through untouched, so
        // sharp turns are not rounded off.
        EXPECT_EQ(out.y, k.corner ? k.offset : k.offset / 2) << k.offset;
        // (0x8000 + 0x8000 + 0x10000) / 4 = 0x8000, in the corner rows as well: the corner rule
        // holds back the position and not the pressure.
        EXPECT_EQ(out.pressure, (0x8000 + 2 * 0x4000 + 0x10000) / 4) << "always averaged";
        // The neighbours leave these fields at zero, so an averaged tilt would be 3 and not 7.
        // Both values must be taken from the middle sample as they are.
        EXPECT_EQ(out.tilt, 7);
        EXPECT_EQ(out.wheel, 9);
    }
}

// Nearness is judged on each axis by itself: (4095, 4095) is about 5791 units away along the
// diagonal and still counts as near, while 4096 on one axis is enough to stay. In the collinear
// case, the point that moves into a freed place has to be tested too, or (2, 2) would survive.
TEST(FreehandThinning, NearAndCollinearPointsGo)
{
    struct Case {
        const char* name;
        std::vector<FixedPoint> in, out;
    } cases[] = {
        {"within 1/16 pixel the earlier goes",
         {{0, 0}, {4095, 4095}, {10 * kOne, 3 * kOne}},
         {{4095, 4095}, {10 * kOne, 3 * kOne}}},
        {"4096 apart both stay",
         {{0, 0}, {4096, 0}, {10 * kOne, 3 * kOne}},
         {{0, 0}, {4096, 0}, {10 * kOne, 3 * kOne}}},
        {"collinear middles go, tested again in place",
         {px(0, 0), px(1, 1), px(2, 2), px(3, 3), px(3, 7)},
         {px(0, 0), px(3, 3), px(3, 7)}},
        {"a turn stays", {px(0, 0), px(5, 0), px(5, 5)}, {px(0, 0), px(5, 0), px(5, 5)}},
    };
    for (Case& c : cases) {
        // Thinning takes the pressures as a parallel array that needs one entry per point, so each
        // case supplies one, even though only the points are compared here.
        std::vector<int32_t> pressures(c.in.size());
        for (size_t i = 0; i < pressures.size(); ++i)
            pressures[i] = int32_t(i);
        // The arrays are edited in place and the return value is the new count. That is why the
        // cases are not const, and why only the first n entries are compared.
        const int32_t n = thin_freehand_points(c.in.data(), pressures.data(), int32_t(c.in.size()));
        ASSERT_EQ(n, int32_t(c.out.size())) << c.name;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(c.in[size_t(i)], c.out[size_t(i)]) << c.name << " " << i;
    }
    // Pressures follow their points.
    std::vector<FixedPoint> line{px(0, 0), px(1, 1), px(2, 2), px(2, 9)};
    // Dropping (1, 1) must drop its pressure 11 as well. The later entries move down by one and
    // the last slot keeps its old 13, so what lies beyond the returned count is left over and must
    // not be read.
    std::vector<int32_t> pressures{10, 11, 12, 13};
    ASSERT_EQ(thin_freehand_points(line.data(), pressures.data(), 4), 3);
    EXPECT_EQ(pressures, (std::vector<int32_t>{10, 12, 13, 13}));
}

// Fixture for the tests that need a document. It selects the quick curve tool, since the tool's
// mouse handler is called directly and what it makes depends on the global current_tool: the lasso
// test changes only that variable and gets a selection in place of a shape.
class Freehand : public point_tool_test::PointToolTest {
  protected:
    // The base class sets up first. The shape defaults are then initialised again for each test,
    // because the stroke test checks fill, stroke and colour against them.
    void SetUp() override
    {
        PointToolTest::SetUp();
        init_default_shape_attributes();
        saved_tool_ = current_tool;
        current_tool = kQuickCurveTool;
    }
    // current_tool is global and outlives the fixture, so it is put back for whichever test runs
    // next.
    void TearDown() override
    {
        current_tool = saved_tool_;
        PointToolTest::TearDown();
    }

    // Walks the document's circular list, whose head is embedded in the document and is not a
    // floater itself: reaching it again ends the walk, and an empty list gives an empty result.
    // The document keeps ownership of the records, so callers must not free them.
    std::vector<ShapeRecord*> shapes() const
    {
        std::vector<ShapeRecord*> out;
        for (CircularList* node = document_->floaters.next; node != &document_->floaters; node = node->next)
            if (static_cast<FloaterRecord*>(node)->type == kFloaterShape)
                out.push_back(static_cast<ShapeRecord*>(node));
        return out;
    }
    // Draws the points with the pointer: pressed at the first, moved through
    // the others a tick or more apart, released at the last.
    void stroke(const std::vector<OktPoint>& path)
    {
        OktEventRecord press = button_down({path[0].h, path[0].v});
        // The whole gesture is queued before the tool is called, because the tool takes the moves
        // and the release from the event queue while it runs. Posted positions are offset by the
        // content area's corner. A failed ASSERT here leaves only this helper, not the calling
        // test.
        for (size_t i = 1; i < path.size(); ++i)
            ASSERT_TRUE(
                OktHeadlessPostMove(int16_t(kContent.left + path[i].h), int16_t(kContent.top + path[i].v)));
        // The release repeats the position of the last move, so it adds no new place to the
        // stroke. The path must not be empty, since its first and last entries are read without a
        // check.
        ASSERT_TRUE(OktHeadlessPostMouse(int16_t(kContent.left + path.back().h),
                                         int16_t(kContent.top + path.back().v), 1, false));
        freehand_tool_mouse_down(&press, 0);
    }
    // A circle of radius r about (cx, cy), every 10 degrees, ending where it began.
    static std::vector<OktPoint> circle(int cx, int cy, int r)
    {
        std::vector<OktPoint> out;
        // Includes 360 as well as 0, giving 37 points whose last rounds to the same pixel as the
        // first. OktPoint takes v before h, so the sine with cy comes first in each entry.
        for (int degrees = 0; degrees <= 360; degrees += 10) {
            const double a = degrees * 3.14159265358979 / 180.0;
            out.push_back(
                {int16_t(std::lround(cy + r * std::sin(a))), int16_t(std::lround(cx + r * std::cos(a)))});
        }
        return out;
    }
    // An open shape of straight segments through the points.
    ShapeRecord* add_open_shape(std::initializer_list<FixedPoint> anchors)
    {
        return add_outline(anchors, false);
    }
    // Projects each handle on its segment's chord, the first measured from the start and the
    // second back from the end, and checks that neither reaches further than the chord is long.
    // The slack of 2 is in 16.16 units and covers rounding. Two coincident anchors give a zero
    // chord and a NaN, which fails the check.
    static void expect_handles_within_chords(ShapeRecord* shape)
    {
        const ShapePoint* p = shape_points(shape);
        const bool open = (shape->flags & kShapeOpenPath) != 0;
        // An open shape's last point starts no segment, so the loop stops one short. A closed
        // shape's last segment reads the entry at index point_count, which repeats the start.
        for (int i = 0; i + (open ? 1 : 0) < shape->point_count; ++i) {
            const FixedPoint a = p[i].anchor, b = p[i + 1].anchor;
            const double cx = b.x - a.x, cy = b.y - a.y, chord = std::hypot(cx, cy);
            const double first =
                ((p[i].first_control.x - a.x) * cx + (p[i].first_control.y - a.y) * cy) / chord;
            const double second =
                ((b.x - p[i].second_control.x) * cx + (b.y - p[i].second_control.y) * cy) / chord;
            EXPECT_LE(first, chord + 2) << i;
            EXPECT_LE(second, chord + 2) << i;
        }
    }

    int16_t saved_tool_ = 0;
};

// Points of a fitting input along the given positions; tangents and turns as the test sets them.
std::vector<FitPoint> fit_input(const std::vector<FixedPoint>& at)
{
    // Allocates one element more than there are positions; the extra one stays zeroed. Positions
    // are in pixels as doubles, and every tangent is the unit vector along x, with no turn until a
    // test sets s.
    std::vector<FitPoint> fit(at.size() + 1);
    for (size_t i = 0; i < at.size(); ++i) {
        fit[i] = {};
        fit[i].x = at[i].x / 65536.0;
        fit[i].y = at[i].y / 65536.0;
        fit[i].in_x = fit[i].out_x = 1.0;
    }
    return fit;
}

TEST_F(Freehand, SegmentSplitsPastARightAngleDownToNeighbours)
{
    ShapeRecord* shape = alloc_shape_record();
    std::vector<FitPoint> fit = fit_input({px(0, 0), px(10, 0), px(20, 0), px(30, 0), px(40, 0)});
    struct Case {
        double turn; // of each inner point
        int16_t segments;
    } cases[] = {
        {0.5, 1},  // 1.5 in all: below pi / 2
        {0.53, 2}, // 1.59: halved at point 2, each half turning 1.06 at most
        {1.6, 4},  // each inner point alone past pi / 2: down to single steps
    };
    // Only points 1 to 3 receive the turn, and the sum over the inner points decides: 3 * 0.5 =
    // 1.5 stays below pi / 2 (about 1.571), while 3 * 0.53 = 1.59 passes it and splits the run.
    for (const Case& c : cases) {
        for (int k = 1; k < 4; ++k)
            fit[size_t(k)].s = c.turn;
        // The fit adds its segments to the shape, so each case starts from an empty one; otherwise
        // point_count would include the segments of the case before.
        OktDisposeHandle(shape->points);
        shape->points = nullptr;
        shape->point_count = 0;
        fit_bezier_segment(shape, fit.data(), 0, 4);
        EXPECT_EQ(shape->point_count, c.segments) << c.turn;
    }
    // Neighbours never split, whatever their turn.
    OktDisposeHandle(shape->points);
    shape->points = nullptr;
    shape->point_count = 0;
    // Far past a right angle at both ends, yet points 0 and 1 have nothing between them to split
    // at. This is what ends the recursion.
    fit[0].s = fit[1].s = 100.0;
    fit_bezier_segment(shape, fit.data(), 0, 1);
    EXPECT_EQ(shape->point_count, 1);
    const ShapePoint& p = shape_points(shape)[0];
    EXPECT_EQ(p.flags, kShapePointCubic);
    EXPECT_EQ(p.anchor, px(0, 0));
    // One third of the chord along each tangent.
    EXPECT_EQ(p.first_control.x, int32_t(10.0 * 0.33333334 * 65536.0 + 0.5));
    EXPECT_EQ(p.second_control.x, int32_t((10.0 - 10.0 * 0.33333334) * 65536.0 + 0.5));
    free_shape_floater(shape);
}

// The gap is measured in window pixels, picture distance times zoom, and has to be strictly below
// 4: 4.0 at zoom 1 stays open, while 6.0 at zoom 1/2 is only 3 and closes.
TEST_F(Freehand, FittedCurvesCloseWithinFourWindowPixels)
{
    struct Case {
        const char* name;
        double end_offset; // of the last point from the first, picture pixels
        int32_t zoom;
        bool closed;
    } cases[] = {
        {"3.9 pixels off", 3.9, kOne, true},
        {"4 pixels off", 4.0, kOne, false},
        {"6 pixels off at zoom 1/2 (3 window pixels)", 6.0, kOne / 2, true},
    };
    for (const Case& c : cases) {
        // The zoom is stored both in the document and in its view transform. The two are set
        // together so that they agree whichever one is read.
        document_->zoom = c.zoom;
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, c.zoom, kIdentity);
        // A circle of radius 50 about (150, 150) from (200, 150), every 10
        // degrees, its last point beside its first.
        std::vector<FixedPoint> points;
        for (int degrees = 0; degrees <= 350; degrees += 10) {
            const double a = degrees * 3.14159265358979 / 180.0;
            points.push_back(px(150 + 50 * std::cos(a), 150 + 50 * std::sin(a)));
        }
        points.push_back(px(200 + c.end_offset, 150));
        std::vector<int32_t> pressures(points.size(), kOne);
        ShapeRecord* shape = fit_freehand_curve(points.data(), pressures.data(), int32_t(points.size()));
        ASSERT_NE(shape, nullptr) << c.name;
        EXPECT_EQ((shape->flags & kShapeOpenPath) == 0, c.closed) << c.name;
        EXPECT_EQ(shape->shape_kind, kShapeKindDefault);
        expect_closing_entry(shape);
        expect_handles_within_chords(shape);
        const ShapePoint* p = shape_points(shape);
        if (c.closed) {
            EXPECT_EQ(shape_orientation(shape), 1) << "clockwise on the screen";
        } else {
            // In an open shape the end point is counted in point_count although no segment leaves
            // it, so it is the entry at point_count - 1, with both handles resting on its anchor.
            const ShapePoint& end = p[shape->point_count - 1];
            EXPECT_EQ(end.flags, 0u) << "the end point has no segment";
            EXPECT_EQ(end.first_control, end.anchor);
            EXPECT_EQ(end.second_control, end.anchor);
            EXPECT_EQ(end.anchor, points.back());
        }
        EXPECT_EQ(p[0].anchor, points[0]);
        // The fitted shape is linked into a list, so it has to come out before it is freed, or the
        // list would keep a dangling node. The shape in the split test was never linked and is
        // freed directly.
        list_unlink(shape);
        free_shape_floater(shape);
    }
}

TEST_F(Freehand, StrokeIsOneStepRecordedAndReplayedToTheSamePoints)
{
    const int32_t steps = undo_steps();
    // Emptied so that the stroke's own token starts at byte 0, where the offsets below expect it.
    recorded_.got.clear();
    stroke(circle(200, 150, 60));
    std::vector<ShapeRecord*> made = shapes();
    ASSERT_EQ(made.size(), 1u);
    ShapeRecord* shape = made[0];
    EXPECT_EQ(shape->flags & kShapeOpenPath, 0u) << "the loop ends where it began";
    EXPECT_NE(shape->flags & kFloaterFillOn, 0u) << "closed shapes are filled (switch 0x4)";
    EXPECT_EQ(shape->flags & kFloaterStrokeOn, 0u) << "and not stroked (no switch 0x8)";
    EXPECT_EQ(shape->fill_color, default_shape_fill_color());
    EXPECT_GE(shape->point_count, 4);
    EXPECT_NE(shape_points(shape)[shape->point_count - 1].flags & kShapePointSelected, 0u)
        << "the last anchor is selected";
    expect_closing_entry(shape);
    // Every anchor lies on the circle drawn.
    for (int i = 0; i < shape->point_count; ++i) {
        // Whole-pixel pointer positions can lie 0.7 pixel off the circle, and smoothing over
        // neighbours 10 degrees away pulls a sample in by 60 * (1 - cos 10°) / 2, about 0.46. The
        // tolerance of 2.5 leaves room for both and for the fit.
        const FixedPoint a = shape_points(shape)[i].anchor;
        EXPECT_NEAR(std::hypot(a.x / 65536.0 - 200, a.y / 65536.0 - 150), 60.0, 2.5) << i;
    }
    EXPECT_EQ(undo_steps(), steps + 1);

    // The recording: quick_curve_data with the shape's entry, then control_point_scan.
    ASSERT_GE(recorded_.got.size(), 12u);
    const Bytes& got = recorded_.got;
    EXPECT_EQ(got[0] << 8 | got[1], kTokenQuickCurveData);
    // Words are big-endian. The cast before the shift by 24 keeps a high byte of 0x80 or more from
    // overflowing a signed int. The length counts the whole token: 2 bytes of id, 2 more, the two
    // 4-byte words and then the data, hence size + 12.
    const uint32_t length = uint32_t(got[4]) << 24 | got[5] << 16 | got[6] << 8 | got[7];
    const uint32_t size = uint32_t(got[8]) << 24 | got[9] << 16 | got[10] << 8 | got[11];
    EXPECT_EQ(length, size + 12);
    EXPECT_EQ(size, shape_list_data_size(shape, 1));
    ASSERT_EQ(got.size(), length + 8u);
    EXPECT_EQ(Bytes(got.begin() + length, got.end()), hex("00FF 0000 00000008"));

    // Undone, the shape goes; replayed, the same points come back.
    const std::vector<ShapePoint> drawn(shape_points(shape), shape_points(shape) + shape->point_count + 1);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(shapes().empty());
    ASSERT_TRUE(redo_perform());
    ASSERT_EQ(shapes().size(), 1u);
    // Undone a second time so that the replay starts without a shape, and the one found afterwards
    // can only come from the token.
    ASSERT_TRUE(undo_perform(0));
    recorded_.got.clear();
    // Passes the first length bytes only, leaving out the control_point_scan token recorded after
    // the curve.
    EXPECT_EQ(run(kScriptOpExecute, Bytes(got.begin(), got.begin() + length)), 1);
    made = shapes();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->point_count, int16_t(drawn.size() - 1));
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(shape_points(made[0])[i].anchor, drawn[i].anchor) << i;
        EXPECT_EQ(shape_points(made[0])[i].first_control, drawn[i].first_control) << i;
        EXPECT_EQ(shape_points(made[0])[i].second_control, drawn[i].second_control) << i;
    }
    EXPECT_EQ(made[0]->flags, shape->flags);
    EXPECT_EQ(recorded_.got, Bytes(got.begin(), got.begin() + length))
        << "the replay records the token again";
}

TEST_F(Freehand, ClickMakesNoShapeAndDeselects)
{
    ShapeRecord* open = add_open_shape({px(10, 10), px(60, 10)});
    shape_points(open)[1].flags |= kShapePointSelected;
    const int32_t steps = undo_steps();
    // One pixel of travel gives d² = 1, under the minimum of 2, so the move is refused and no
    // curve arises. The press is also far from the selected end at (60, 10). Deselecting that
    // point costs no undo step.
    stroke({{100, 100}, {100, 101}});
    EXPECT_EQ(shapes().size(), 1u);
    EXPECT_EQ(undo_steps(), steps);
    EXPECT_EQ(shape_points(open)[1].flags & kShapePointSelected, 0u);
}

TEST_F(Freehand, StrokeFromASelectedEndExtendsAndClosesTheShape)
{
    ShapeRecord* open = add_open_shape({px(100, 100), px(200, 100), px(200, 200)});
    // Marks the last point of the open shape, the very place where the stroke begins. Both matter:
    // a stroke elsewhere would not continue this shape.
    shape_points(open)[2].flags |= kShapePointSelected;
    // From the end (200, 200) round to the start (100, 100).
    std::vector<OktPoint> path;
    for (int i = 0; i <= 20; ++i)
        path.push_back({int16_t(200 - 2 * i), int16_t(200 - 5 * i)}); // v, h: to (100, 160)
    for (int i = 1; i <= 20; ++i)
        path.push_back({int16_t(160 - 3 * i), int16_t(100)}); // up to (100, 100)
    const int32_t steps = undo_steps();
    stroke(path);
    ASSERT_EQ(shapes().size(), 1u) << "the stroke joined the open shape";
    EXPECT_EQ(open->flags & kShapeOpenPath, 0u) << "ending at its start closes it";
    EXPECT_GT(open->point_count, 3);
    EXPECT_EQ(shape_points(open)[0].anchor, px(100, 100));
    // Index 2 is still the old end, so the new points were added after it and the three existing
    // anchors kept their places.
    EXPECT_EQ(shape_points(open)[2].anchor, px(200, 200)) << "the old end continues";
    expect_closing_entry(open);
    EXPECT_EQ(undo_steps(), steps + 1);
    ASSERT_TRUE(undo_perform(0));
    // Undo restores the points in the same record, so the pointer taken before the stroke still
    // reaches the shape.
    EXPECT_EQ(open->point_count, 3);
    EXPECT_NE(open->flags & kShapeOpenPath, 0u);
}

TEST_F(Freehand, CloseSelectionClosesWithAStraightSegment)
{
    ShapeRecord* open = add_open_shape({px(10, 10), px(60, 10), px(60, 60)});
    ShapeRecord* single = add_open_shape({px(100, 100)});
    // Closing goes by the shapes' own selected field, and no point flags are set here. The
    // one-point shape is selected too, to show that it is passed over without stopping the other
    // from closing.
    open->selected = single->selected = 1;
    const int32_t steps = undo_steps();
    recorded_.got.clear();
    close_selection();
    EXPECT_EQ(open->flags & kShapeOpenPath, 0u);
    EXPECT_NE(single->flags & kShapeOpenPath, 0u) << "one point does not close";
    // A straight segment is stored as a cubic with its handles on its ends: the first on the last
    // anchor (60, 60), the second on the start (10, 10).
    const ShapePoint& last = shape_points(open)[2];
    EXPECT_EQ(last.flags & kShapePointKindMask, kShapePointCubic);
    EXPECT_EQ(last.first_control, last.anchor);
    EXPECT_EQ(last.second_control, px(10, 10));
    EXPECT_NE(open->flags & kFloaterFillOn, 0u);
    expect_closing_entry(open);
    // 0xBC is token 188. Its length of 8 covers just the header: the token names no shape, so the
    // replay below acts on what is selected at that time.
    EXPECT_EQ(recorded_.got, hex("00BC 0000 00000008"));
    EXPECT_EQ(undo_steps(), steps + 1);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_NE(open->flags & kShapeOpenPath, 0u);
    EXPECT_EQ(run(kScriptOpExecute, hex("00BC 0000 00000008")), 1);
    EXPECT_EQ(open->flags & kShapeOpenPath, 0u) << "replayed";
}

TEST_F(Freehand, PointStepsMoveTheOneSelectedAnchor)
{
    ShapeRecord* shape = add_open_shape({px(10, 10), px(60, 10), px(60, 60), px(10, 60)});
    auto selected = [&] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (shape_points(shape)[i].flags & kShapePointSelected)
                out.push_back(i);
        return out;
    };
    shape_points(shape)[1].flags |= kShapePointSelected;
    // The steps run in order, each from the selection the one before left. Stepping past either
    // end does not wrap: next at 3 stays at 3 and previous at 0 stays at 0, and both still return
    // true.
    struct Step {
        bool (*step)();
        std::vector<int> after;
    } steps[] = {
        {select_next_shape_point, {2}},     {select_next_shape_point, {3}},
        {select_next_shape_point, {3}},     {select_first_shape_point, {0}},
        {select_previous_shape_point, {0}}, {select_last_shape_point, {3}},
        {select_previous_shape_point, {2}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(s.step());
        EXPECT_EQ(selected(), s.after);
        expect_closing_entry(shape);
    }
    // Point 2 is still selected from the last step, so this makes two. With no single point to
    // step from, the call returns false and leaves both selected.
    shape_points(shape)[0].flags |= kShapePointSelected;
    EXPECT_FALSE(select_next_shape_point()) << "two selected";
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
}

TEST_F(Freehand, FreehandModeKeepsOnlyItsThreeValues)
{
    // The valid 2 comes first, so that 3 and -1 have something to disturb: a value out of range
    // must leave the mode as it was, neither clamped nor reset.
    for (int16_t mode : {int16_t(2), int16_t(3), int16_t(-1)})
        set_freehand_mode(mode);
    EXPECT_EQ(freehand_mode(), 2);
    set_freehand_mode(0);
    EXPECT_EQ(freehand_mode(), 0);
}

// The list blob of one rectangle of 4 points, without a link text: 314 bytes.
Bytes square_entry(DocumentRecord* document)
{
    // The shape serves only to produce the bytes. It is not in the document's list, so it can be
    // freed without unlinking, and the tests that use the entry still start with no shapes.
    ShapeRecord* shape = new_shape_floater(document, OktRect{10, 10, 20, 20}, kShapeKindRectangle, 4, -1);
    const size_t size = shape_list_data_size(shape, 1);
    Bytes data(size);
    (void)write_shape_list_data(data.data(), shape, 1);
    free_shape_floater(shape);
    return data;
}

// Upper-case hex of the bytes from `from` up to but not including `to`. The buffer holds two
// digits and the terminating zero that snprintf writes.
std::string hex_of(const Bytes& bytes, size_t from, size_t to)
{
    std::string out;
    char two[3];
    for (size_t i = from; i < to; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        out += two;
    }
    return out;
}

TEST_F(Freehand, QuickCurveDataBytesAndText)
{
    const Bytes data = square_entry(document_);
    ASSERT_EQ(data.size(), 314u);

    // 0xBB is token 187; 0x13A is 314, the size of the entry, and 0x146 is 326, that size plus the
    // 12 header bytes.
    Bytes token = hex("00BB 0000 00000146 0000013A");
    token.insert(token.end(), data.begin(), data.end());

    std::string text = "quick_curve_data size 314\n";
    // The text form breaks the data every 64 bytes: 314 gives four full lines and a last one of
    // 58. The text must match exactly, as it is compared with the printer's output and also
    // imported back to the same token.
    for (size_t at = 0; at < data.size(); at += 64)
        text += "  hex_data  " + hex_of(data, at, std::min(data.size(), at + 64)) + "\n";
    EXPECT_EQ(print_tokens(token), text);
    EXPECT_EQ(import_text(text), token);

    // Replayed: one new shape of the entry's four corners.
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_EQ(shapes()[0]->point_count, 4);
    EXPECT_EQ(shape_points(shapes()[0])[2].anchor, px(20, 20));
}

TEST_F(Freehand, DamagedQuickCurvesAreRefused)
{
    const Bytes data = square_entry(document_);
    // Takes length and size separately from the body, so that a case can make them disagree. The
    // last three cases keep all of them consistent, so that only the entry's content can be the
    // reason for the refusal.
    auto token_of = [&](uint32_t length, uint32_t size, const Bytes& body) {
        Bytes t = hex("00BB 0000");
        for (uint32_t v : {length, size})
            for (int shift = 24; shift >= 0; shift -= 8)
                t.push_back(uint8_t(v >> shift));
        t.insert(t.end(), body.begin(), body.end());
        return t;
    };
    Bytes truncated(data.begin(), data.end() - 40);
    Bytes two_shapes = data;
    two_shapes.insert(two_shapes.end(), data.begin(), data.end());
    Bytes bad_version = data;
    bad_version[3] = 3;
    struct Case {
        const char* name;
        Bytes token;
    } cases[] = {
        {"size past the length", token_of(326, 316, data)},
        {"size short of the length", token_of(326, 312, data)},
        {"no size word", hex("00BB 0000 00000008")},
        {"entry cut short", token_of(12 + 274, 274, truncated)},
        {"two shapes", token_of(12 + 628, 628, two_shapes)},
        {"version 3", token_of(326, 314, bad_version)},
    };
    for (const Case& c : cases) {
        // A refusal has to leave nothing behind: the result is 0 and no half-read shape is in the
        // document.
        EXPECT_EQ(run(kScriptOpExecute, c.token), 0) << c.name;
        EXPECT_TRUE(shapes().empty()) << c.name;
    }
    struct TextCase {
        const char* name;
        std::string text;
        // The parse error expected; 0 means that the code is not checked, only that the import
        // gives no bytes.
        int16_t error;
    } texts[] = {
        {"a bad byte", "quick_curve_data size 2\n  hex_data  0#\n", kParseBadData},
        {"an odd size", "quick_curve_data size 3\n  hex_data  000102\n", kParseBadData},
        {"past the limit", "quick_curve_data size 100000002\n", 0},
        {"missing bytes", "quick_curve_data size 4\n  hex_data  0001\n", 0},
    };
    for (const TextCase& c : texts) {
        // Cleared before each text so that an error left by the previous one cannot satisfy the
        // check.
        script_parse_clear();
        EXPECT_TRUE(import_text(c.text).empty()) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(script_parse_state().error, c.error) << c.name;
        }
    }
    // quick_curve_close takes no arguments in either form: a trailing word in the text and two
    // extra bytes in the token are both refused, even though the token's length of 10 matches its
    // bytes.
    EXPECT_TRUE(parse_line("quick_curve_close now").empty());
    EXPECT_EQ(run(kScriptOpExecute, hex("00BC 0000 0000000A 0000")), 0);
}

// The Lasso's loop: no shape stays; the mask is selected (0) inside the
// loop and not (255) outside, as one step that Undo takes back (and brings
// no shape back); in mode 2 after Select All the loop's inside leaves the
// selection.
TEST_F(Freehand, LassoSelectsTheLoopOrTakesItOut)
{
    current_tool = kLassoTool;
    // Reads one pixel of the colour plane and returns its top byte, which holds the mask. The row
    // comes before the column in the call. A failed read is reported by EXPECT, since ASSERT
    // cannot be used in a lambda that returns a value.
    auto mask_at = [&](int16_t x, int16_t y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &pixel));
        return pixel >> 24;
    };
    clear_selection_mask_rect(document_, OktRect{0, 0, 300, 500}); // nothing selected, as a new picture
    const std::vector<OktPoint> square{{100, 100}, {100, 200}, {200, 200}, {200, 100}, {100, 100}};
    stroke(square);
    EXPECT_TRUE(shapes().empty()) << "the outline became the selection";
    EXPECT_NE(document_->has_selection, 0);
    EXPECT_EQ(mask_at(150, 150), 0u);
    EXPECT_EQ(mask_at(50, 50), 255u);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(document_->has_selection, 0) << "undone, nothing is selected";
    EXPECT_TRUE(shapes().empty()) << "undone, no shape comes back";

    (void)select_all(0);
    ASSERT_EQ(mask_at(50, 50), 0u);
    // The gesture is built by hand because stroke() passes mode 0 and this one needs 2. The press
    // is posted and taken off the queue again before the moves are posted, so the tool finds only
    // moves and the release.
    ASSERT_TRUE(OktHeadlessPostMouse(int16_t(kContent.left + 100), int16_t(kContent.top + 100), 1, true));
    OktEventRecord press{};
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &press));
    // Replaces the event's position with the one relative to the content area, the form the loop's
    // points have before kContent is added.
    press.where = {100, 100};
    press.modifiers = 0;
    for (const OktPoint& p : square)
        ASSERT_TRUE(OktHeadlessPostMove(int16_t(kContent.left + p.h), int16_t(kContent.top + p.v)));
    ASSERT_TRUE(OktHeadlessPostMouse(int16_t(kContent.left + 100), int16_t(kContent.top + 100), 1, false));
    freehand_tool_mouse_down(&press, 2);
    // The mode handed to the mouse handler stays in force as the current freehand mode after the
    // stroke.
    EXPECT_EQ(freehand_mode(), 2);
    EXPECT_EQ(mask_at(150, 150), 255u) << "the loop's inside left the selection";
    EXPECT_EQ(mask_at(50, 50), 0u) << "what lies outside it stays selected";
}

} // namespace freehand_curve_test
