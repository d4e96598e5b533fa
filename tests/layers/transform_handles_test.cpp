// Transform handles: the handle squares and their hit order, the three drag
// steps' maths from the starting transform, and whole drags on a front
// document in a headless window (one undo step and one set_transform token
// for a drag that changed the transform, none for a click).
#include "layers/transform_handles.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/selection_fixture.h"
#include "tests/shell/pointer_path_hook.h"
#include "tests/shell/view_navigation_fixture.h"
#include "tests/shell/window_drag_fixture.h"
#include "toolkit/be_io.h"

namespace transform_handles_test {
namespace {

constexpr int32_t kOne = 0x10000;

int32_t fx(double value)
{
    return int32_t(std::lround(value * 65536.0));
}

FixedPoint at(double x, double y)
{
    return FixedPoint{fx(x), fx(y)};
}

FixedPoint forward(const FloaterTransform& t, FixedPoint p)
{
    FixedPoint out;
    map_point_affine(t, p.x, p.y, &out.x, &out.y);
    return out;
}

// Within `slack` 16.16 units on each axis (the matrix entries are truncated).
void expect_near_point(FixedPoint got, FixedPoint want, int32_t slack = 128)
{
    EXPECT_NEAR(got.x, want.x, slack);
    EXPECT_NEAR(got.y, want.y, slack);
}

// ---- The squares and the hit order

TEST(TransformHandleSquares, SevenBySevenAroundThePointAndNoPixelBeyond)
{
    EXPECT_EQ(transform_handle_square(OktPoint{60, 100}), (OktRect{57, 97, 64, 104}));
    // Eight handles far apart; a click on each point finds it, one pixel
    // past any side of its square finds none.
    OktPoint points[kTransformHandleCount];
    for (int16_t id = 0; id < kTransformHandleCount; ++id)
        points[id] = OktPoint{int16_t(100 + 40 * (id % 3)), int16_t(100 + 40 * id)};
    for (int16_t id = 0; id < kTransformHandleCount; ++id) {
        SCOPED_TRACE(id);
        const OktPoint p = points[id];
        EXPECT_EQ(transform_handle_in_points(points, p), id);
        EXPECT_EQ(transform_handle_in_points(points, OktPoint{int16_t(p.v - 3), int16_t(p.h + 3)}), id);
        for (const OktPoint beyond : {OktPoint{p.v, int16_t(p.h - 4)}, OktPoint{p.v, int16_t(p.h + 4)},
                                      OktPoint{int16_t(p.v - 4), p.h}, OktPoint{int16_t(p.v + 4), p.h}})
            EXPECT_EQ(transform_handle_in_points(points, beyond), kNoTransformHandle);
    }
}

TEST(TransformHandleSquares, WhereSquaresOverlapCornersWinInTheOrder2_4_0_6_3_1_5_7)
{
    // All eight on one point: each id in turn is removed (moved far away),
    // and the next one of the order answers.
    const std::vector<int16_t> order{2, 4, 0, 6, 3, 1, 5, 7};
    OktPoint points[kTransformHandleCount];
    for (OktPoint& p : points)
        p = OktPoint{50, 50};
    for (const int16_t expected : order) {
        EXPECT_EQ(transform_handle_in_points(points, OktPoint{50, 50}), expected);
        points[expected] = OktPoint{1000, 1000};
    }
    EXPECT_EQ(transform_handle_in_points(points, OktPoint{50, 50}), kNoTransformHandle);
}

// ---- The steps

// A source rectangle at (50, 50) and its identity transform as Free
// Transform makes it.
constexpr OktRect kSource{50, 50, 100, 150}; // 100 wide, 50 high

FloaterTransform start_of(const OktRect& r)
{
    return identity_floater_transform(int32_t(r.left) << 16, int32_t(r.top) << 16);
}

TEST(TransformScaleStep, RightMiddleFiftyPixelsRightOfAHundredGivesOnePointFiveWithTheLeftSideKept)
{
    const FloaterTransform start = start_of(kSource);
    FloaterTransform out{};
    ASSERT_TRUE(transform_scale_step(start, kSource, kHandleRight, false, at(150, 75), at(200, 75), &out));
    EXPECT_EQ(out.forwards_xx, 0x18000);
    EXPECT_EQ(out.forwards_yy, kOne);
    EXPECT_EQ(out.forwards_xy, 0);
    EXPECT_EQ(out.forwards_yx, 0);
    EXPECT_EQ(out.backwards_xx, 0xAAAA); // 1 / 1.5 truncated
    EXPECT_EQ(forward(out, at(50, 60)), at(50, 60)) << "the left side stays";
    EXPECT_EQ(forward(out, at(150, 60)), at(200, 60)) << "the right side follows the pointer";
}

TEST(TransformScaleStep, ShiftMakesTheLongerSidesFactorDriveBoth)
{
    // A 200 x 100 source, bottom-right dragged to factors 1.5 and 1.2.
    const OktRect source{0, 0, 100, 200};
    struct Case {
        const char* name;
        OktRect source;
        bool shift;
        FixedPoint s, p;
        int32_t xx, yy;
    };
    const Case cases[] = {
        {"plain", source, false, at(200, 100), at(300, 120), 0x18000, fx(1.2)},
        {"shift, wider", source, true, at(200, 100), at(300, 120), 0x18000, 0x18000},
        {"shift, the sign of each axis kept", source, true, at(200, 100), at(300, -120), 0x18000, -0x18000},
        {"shift, taller", OktRect{0, 0, 200, 100}, true, at(100, 200), at(120, 300), 0x18000, 0x18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloaterTransform out{};
        ASSERT_TRUE(
            transform_scale_step(start_of(c.source), c.source, kHandleBottomRight, c.shift, c.s, c.p, &out));
        EXPECT_NEAR(out.forwards_xx, c.xx, 1);
        EXPECT_NEAR(out.forwards_yy, c.yy, 1);
        EXPECT_EQ(forward(out, at(0, 0)), at(0, 0)) << "the top-left anchor stays";
    }
}

TEST(TransformScaleStep, TheStepIsSkippedOnTheAnchorAndForAZeroFactor)
{
    const FloaterTransform start = start_of(kSource);
    const FloaterTransform untouched = start_of(OktRect{0, 0, 1, 1});
    struct Case {
        const char* name;
        int16_t id;
        FixedPoint s, p;
    };
    const Case cases[] = {
        {"start on the anchor", kHandleBottomRight, at(50, 50), at(80, 90)},
        {"pointer on the anchor's x", kHandleRight, at(150, 70), at(50, 70)},
        {"side handle, the unscaled axis factor 0", kHandleRight, at(150, 70), at(160, 75)},
        {"corner, pointer on the anchor's y", kHandleBottomRight, at(150, 100), at(170, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloaterTransform out = untouched;
        EXPECT_FALSE(transform_scale_step(start, kSource, c.id, false, c.s, c.p, &out));
        EXPECT_EQ(out, untouched);
    }
}

TEST(TransformScaleStep, ScalingATurnedFloaterEqualsScalingTheSourceFirst)
{
    // The starting transform turns by 90 degrees; the corner drag in source
    // space doubles both axes about the top-left anchor.
    FloaterTransform start = start_of(kSource);
    start.forwards_xx = 0;
    start.forwards_xy = -kOne;
    start.forwards_yx = kOne;
    start.forwards_yy = 0;
    update_backwards_matrix(&start);
    FloaterTransform out{};
    ASSERT_TRUE(
        transform_scale_step(start, kSource, kHandleBottomRight, false, at(150, 100), at(250, 150), &out));
    for (const FixedPoint source_point : {at(50, 50), at(150, 50), at(150, 100), at(80, 70)}) {
        const FixedPoint scaled{fx(50 + (source_point.x / 65536.0 - 50) * 2),
                                fx(50 + (source_point.y / 65536.0 - 50) * 2)};
        expect_near_point(forward(out, source_point), forward(start, scaled), 2);
    }
}

TEST(TransformRotateStep, AQuarterTurnAboutTheCentreKeepsTheCentre)
{
    const FloaterTransform start = start_of(kSource);
    const FixedPoint centre = at(100, 75);
    FloaterTransform out{};
    // From right of the centre to below it: +90 degrees in picture space.
    ASSERT_TRUE(transform_rotate_step(start, centre, at(140, 75), at(100, 115), &out));
    EXPECT_NEAR(out.forwards_xx, 0, 2);
    EXPECT_NEAR(std::abs(out.forwards_yx), kOne, 2);
    EXPECT_NEAR(out.forwards_xy, -out.forwards_yx, 2);
    EXPECT_NEAR(out.forwards_yy, 0, 2);
    // Within 1/256 pixel: cos and sin are 2.30 fractions.
    expect_near_point(forward(out, centre), centre, 256);
    EXPECT_EQ(out.source_x, start.source_x);
    EXPECT_EQ(out.source_y, start.source_y);
}

TEST(TransformRotateStep, APointerOnTheCentreIsPassedOver)
{
    const FloaterTransform start = start_of(kSource);
    FloaterTransform out = start;
    out.dest_x = 12345;
    EXPECT_FALSE(transform_rotate_step(start, at(100, 75), at(140, 75), at(100, 75), &out));
    EXPECT_EQ(out.dest_x, 12345);
}

TEST(TransformSkewStep, EachSideMovesWithThePointerAndTheOppositeSideStays)
{
    const FloaterTransform start = start_of(kSource);
    const FixedPoint d = at(10, 4);
    struct Case {
        const char* name;
        int16_t id;
        FixedPoint moved_from, kept;
    };
    // Corners of the source: (50, 50) top-left, (150, 100) bottom-right.
    const Case cases[] = {
        {"top", kHandleTop, at(50, 50), at(50, 100)},
        {"bottom", kHandleBottom, at(150, 100), at(150, 50)},
        {"left", kHandleLeft, at(50, 100), at(150, 50)},
        {"right", kHandleRight, at(150, 50), at(50, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloaterTransform out{};
        ASSERT_TRUE(transform_skew_step(start, kSource, c.id, d, &out));
        expect_near_point(forward(out, c.moved_from), FixedPoint{c.moved_from.x + d.x, c.moved_from.y + d.y});
        expect_near_point(forward(out, c.kept), c.kept);
    }
    // The top midpoint 10 pixels right: the exact matrix entries.
    FloaterTransform out{};
    ASSERT_TRUE(transform_skew_step(start, kSource, kHandleTop, at(10, 0), &out));
    EXPECT_EQ(out.forwards_xy, -fx(10) / 50);
    EXPECT_EQ(out.dest_x, fx(60));
    EXPECT_EQ(out.forwards_yy, kOne);
}

TEST(TransformSkewStep, EmptySourceCornerAndSingularMatrixAreRefused)
{
    const FloaterTransform start = start_of(kSource);
    struct Case {
        const char* name;
        OktRect source;
        int16_t id;
        FixedPoint d;
    };
    const Case cases[] = {
        {"empty width", OktRect{50, 50, 100, 50}, kHandleRight, at(10, 0)},
        {"empty height", OktRect{50, 50, 50, 150}, kHandleTop, at(10, 0)},
        {"a corner", kSource, kHandleTopLeft, at(10, 0)},
        // The right side dragged onto the left: forwards_xx 0, determinant 0.
        {"singular", kSource, kHandleRight, at(-100, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloaterTransform out = start;
        out.dest_y = 777;
        EXPECT_FALSE(transform_skew_step(start, c.source, c.id, c.d, &out));
        EXPECT_EQ(out.dest_y, 777);
    }
}

// ---- Whole drags in a window

class TransformHandleDrag : public WindowDragTest {
  protected:
    void SetUp() override
    {
        WindowDragTest::SetUp();
        if (HasFatalFailure())
            return;
        recorder_.attach();
        g_transform_drag = TransformDragState{};
    }
    // A transformed floater of an opaque source over `rect`, current and
    // selected, with the identity transform Free Transform gives it.
    FloaterRecord* transformed(const OktRect& rect)
    {
        FloaterRecord* source =
            layer_new_image(int16_t(rect.bottom - rect.top), int16_t(rect.right - rect.left), 0x00AA0000u);
        EXPECT_NE(source, nullptr);
        source->h = rect.left;
        source->v = rect.top;
        source->bounds = rect;
        source->opacity = 0xFFFF;
        FloaterRecord* floater = new_transformed_floater(source, nullptr, start_of(rect), 0, 0);
        EXPECT_NE(floater, nullptr);
        --source->use_count; // in no tree: the floater is its only holder
        if (document_->current_floater != nullptr)
            document_->current_floater->selected = 0;
        floater->selected = 1;
        list_insert_after(&document_->floaters, floater);
        document_->current_floater = floater;
        g_front_current_floater = floater;
        return floater;
    }
    // A press at `from` with the modifiers, the moves of `path`, the release.
    bool drag(OktPoint from, std::vector<OktPoint> path, uint16_t modifiers = 0)
    {
        PointerPathHook::start(std::move(path));
        OktEventRecord down = press(from);
        down.modifiers = uint16_t(down.modifiers | modifiers);
        OktHeadlessSetIdleHook(&PointerPathHook::run);
        int16_t out = -1;
        const bool hit = transform_handle_hit(&down, &out);
        OktHeadlessSetIdleHook(nullptr);
        take_input();
        if (hit) {
            EXPECT_EQ(out, 0);
        }
        return hit;
    }
    int16_t newest_label() const { return undo_record_of(document_->undo_list.next)->label; }
};

TEST_F(TransformHandleDrag, HandlesSitOnTheTransformedSourceAndHiddenOrLockedFloatersHaveNone)
{
    FloaterRecord* floater = transformed(kSource);
    int16_t id = 99;
    // Top-left (50, 50); bottom-right at the last pixel (149, 99); right middle (149, 75).
    EXPECT_TRUE(transform_handle_at(OktPoint{50, 50}, &id));
    EXPECT_EQ(id, kHandleTopLeft);
    EXPECT_TRUE(transform_handle_at(OktPoint{99, 149}, &id));
    EXPECT_EQ(id, kHandleBottomRight);
    EXPECT_TRUE(transform_handle_at(OktPoint{75, 152}, &id));
    EXPECT_EQ(id, kHandleRight);
    EXPECT_FALSE(transform_handle_at(OktPoint{50, 46}, &id)) << "one pixel beyond the top-left square";
    EXPECT_EQ(id, kNoTransformHandle);
    for (const uint32_t flag : {kFloaterHidden, kFloaterLocked}) {
        SCOPED_TRACE(flag);
        floater->flags |= flag;
        EXPECT_FALSE(transform_handle_at(OktPoint{50, 50}, &id));
        floater->flags &= ~flag;
    }
    // A quarter turn about (50, 50): the top-right corner goes below it.
    floater->transform.forwards_xx = 0;
    floater->transform.forwards_xy = -kOne;
    floater->transform.forwards_yx = kOne;
    floater->transform.forwards_yy = 0;
    update_backwards_matrix(&floater->transform);
    EXPECT_TRUE(transform_handle_at(OktPoint{149, 50}, &id));
    EXPECT_EQ(id, kHandleTopRight);
    // Without a current floater nothing is hit.
    document_->current_floater = nullptr;
    EXPECT_FALSE(transform_handle_at(OktPoint{50, 50}, &id));
}

TEST_F(TransformHandleDrag, ARightMiddleDragIsOneStepAndOneSetTransformToken)
{
    FloaterRecord* floater = transformed(kSource);
    ASSERT_TRUE(drag(OktPoint{75, 150}, {{75, 170}, {76, 190}, {75, 200}}));
    EXPECT_EQ(floater->transform.forwards_xx, 0x18000);
    EXPECT_EQ(floater->bounds, (OktRect{50, 50, 100, 200})) << "rendered at the release";
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(newest_label(), kUndoLabelTransformScale);
    // {183, 0, 60}, retain 0, interpolation 0, source 0 0, the matrices and
    // the destination point.
    const std::vector<uint8_t> token{
        0x00, 0xB7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C,
        0x00, 0x00, 0x00, 0x00,                         // header, retain, interpolation
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // source_x, source_y
        0x00, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, // forwards_xx, _xy
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // forwards_yx, _yy
        0x00, 0x00, 0xAA, 0xAA, 0x00, 0x00, 0x00, 0x00, // backwards_xx, _xy
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // backwards_yx, _yy
        0x00, 0x32, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, // dest_x, dest_y
    };
    EXPECT_EQ(recorder_.bytes(), token);
}

TEST_F(TransformHandleDrag, AClickWithoutAChangeLeavesNoStepAndNoToken)
{
    FloaterRecord* floater = transformed(kSource);
    const FloaterTransform before = floater->transform;
    ASSERT_TRUE(drag(OktPoint{50, 50}, {}));
    EXPECT_EQ(floater->transform, before);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(recorder_.bytes().empty());
    EXPECT_FALSE(drag(OktPoint{20, 20}, {})) << "no handle there";
}

TEST_F(TransformHandleDrag, ADragBackToItsStartIsStillOneStepAndOneToken)
{
    FloaterRecord* floater = transformed(kSource);
    const FloaterTransform before = floater->transform;
    ASSERT_TRUE(drag(OktPoint{99, 149}, {{120, 170}, {110, 160}, {99, 149}}));
    EXPECT_EQ(floater->transform.forwards_xx, before.forwards_xx);
    EXPECT_EQ(floater->transform.forwards_yy, before.forwards_yy);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(recorder_.headers(), (std::vector<RecordedHeader>{{183, 0}}));
}

TEST_F(TransformHandleDrag, CommandDragsRotateByACornerAndSkewByASide)
{
    struct Case {
        const char* name;
        OktPoint from;
        std::vector<OktPoint> path;
        int16_t label;
    };
    const Case cases[] = {
        // From the top-right corner (149, 50) around the centre (100, 75).
        {"rotate", OktPoint{50, 149}, {{75, 150}, {100, 140}, {124, 125}}, kUndoLabelTransformRotate},
        // The top midpoint 10 pixels to the right.
        {"skew", OktPoint{50, 100}, {{50, 105}, {50, 110}}, kUndoLabelTransformSkew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloaterRecord* floater = transformed(kSource);
        ASSERT_TRUE(drag(c.from, c.path, kHandleCommandKey));
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(newest_label(), c.label);
        EXPECT_EQ(floater->mask_in_use, 1);
        if (c.label == kUndoLabelTransformRotate) {
            EXPECT_NEAR(floater->transform.forwards_xx, 0, 2) << "a quarter turn";
            EXPECT_NEAR(std::abs(floater->transform.forwards_yx), kOne, 2);
            // The token carries the turned matrices and the moved destination.
            ASSERT_EQ(recorder_.bytes().size(), 60u);
            EXPECT_EQ(load_be32(&recorder_.bytes()[20]), uint32_t(floater->transform.forwards_xx));
            EXPECT_EQ(load_be32(&recorder_.bytes()[52]), uint32_t(floater->transform.dest_x));
        } else {
            EXPECT_EQ(floater->transform.forwards_xy, -fx(10) / 50);
            expect_near_point(forward(floater->transform, at(50, 100)), at(50, 100));
            const std::vector<uint8_t> token{
                0x00, 0xB7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C,
                0x00, 0x00, 0x00, 0x00,                         // header, retain, interpolation
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // source_x, source_y
                0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xCC, 0xCD, // forwards_xx, _xy (-0.2)
                0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // forwards_yx, _yy
                0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x33, 0x33, // backwards_xx, _xy
                0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // backwards_yx, _yy
                0x00, 0x3C, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, // dest_x 60, dest_y 50
            };
            EXPECT_EQ(recorder_.bytes(), token);
        }
        // Undo puts the transform back.
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(floater->transform, start_of(kSource));
        recorder_.clear();
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
    }
}

TEST_F(TransformHandleDrag, APointerOnTheAnchorOrTheCentreIsIgnoredAndTheDragGoesOn)
{
    // Scale by the right middle: the pointer passes the anchor's x (50),
    // then ends at 200.
    FloaterRecord* floater = transformed(kSource);
    ASSERT_TRUE(drag(OktPoint{75, 150}, {{75, 50}, {75, 200}}));
    EXPECT_EQ(floater->transform.forwards_xx, 0x18000);
    EXPECT_EQ(steps(), 1);
    // Rotate: the pointer passes the centre (100, 75), then a quarter turn.
    FloaterRecord* turned = transformed(kSource);
    ASSERT_TRUE(drag(OktPoint{50, 149}, {{75, 100}, {124, 125}}, kHandleCommandKey));
    EXPECT_NEAR(turned->transform.forwards_xx, 0, 2);
    EXPECT_EQ(steps(), 2);
}

} // namespace
} // namespace transform_handles_test

namespace transform_handles_test {
namespace {

TEST_F(TransformHandleDrag, ADragThenCommitUndoneTwiceGivesBackTheTransformBeforeTheDrag)
{
    FloaterRecord* floater = transformed(kSource);
    ASSERT_TRUE(drag(OktPoint{75, 150}, {{75, 200}}));
    ASSERT_EQ(floater->transform.forwards_xx, 0x18000);
    ASSERT_TRUE(commit_floater_transform(floater));
    FloaterRecord* committed = document_->current_floater;
    ASSERT_NE(committed, floater);
    ASSERT_TRUE(undo_perform(0));
    ASSERT_EQ(document_->current_floater, floater) << "undo of the commit puts the transformed floater back";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(floater->transform, start_of(kSource));
    EXPECT_EQ(floater->bounds, kSource);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(floater->transform.forwards_xx, 0x18000);
    EXPECT_EQ(floater->bounds, (OktRect{50, 50, 100, 200}));
}

} // namespace
} // namespace transform_handles_test
