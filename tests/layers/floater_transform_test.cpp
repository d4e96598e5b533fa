// Free transform: the affine map, its 64-bit bounds, the pyramid level a
// scale samples, the rectangle helpers, and transformed floaters made,
// re-rendered, committed, undone and redone on a real document.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/image_pyramid.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/layers/picture_document_fixture.h"
#include "tests/shapes/paths/path_test_support.h"
#include "tests/support/silent_alerts.h"

namespace {

constexpr uint32_t kTransparent = 0xFF000000;
constexpr uint32_t kInk = 0x00336699;

// A transform turning by `degrees` about (cx, cy) (16.16), backward matrix
// from the forward one as every editor computes it.
FloaterTransform turned(double degrees, int32_t cx, int32_t cy, double scale = 1.0)
{
    FloaterTransform t = identity_floater_transform(cx, cy);
    const double r = degrees * M_PI / 180.0;
    t.forwards_xx = int32_t(std::lround(std::cos(r) * scale * 65536.0));
    t.forwards_xy = int32_t(std::lround(-std::sin(r) * scale * 65536.0));
    t.forwards_yx = int32_t(std::lround(std::sin(r) * scale * 65536.0));
    t.forwards_yy = int32_t(std::lround(std::cos(r) * scale * 65536.0));
    update_backwards_matrix(&t);
    return t;
}

// ---- the map ------------------------------------------------------------------------

TEST(FloaterTransformMap, ForwardAndBackwardFollowTheRecordedFormulas)
{
    FloaterTransform t = identity_floater_transform(10 << 16, 20 << 16);
    t.forwards_xx = 0x20000; // x doubled
    t.forwards_xy = 0x8000;  // plus half of dy
    t.forwards_yy = 0x30000;
    t.dest_x = 100 << 16;
    t.dest_y = 200 << 16;
    update_backwards_matrix(&t);
    // det = 2 * 3 - 0.5 * 0 = 6: backwards 3/6, -0.5/6, 0, 2/6.
    EXPECT_EQ(t.backwards_xx, 0x8000);
    EXPECT_EQ(t.backwards_xy, -5461); // 0.5 / 6, truncated
    EXPECT_EQ(t.backwards_yx, 0);
    EXPECT_EQ(t.backwards_yy, 21845); // 2 / 6
    int32_t x = 0, y = 0;
    map_point_affine(t, 14 << 16, 22 << 16, &x, &y);
    EXPECT_EQ(x, (100 + 8 + 1) << 16); // 2 * 4 + 0.5 * 2
    EXPECT_EQ(y, (200 + 6) << 16);
    int32_t bx = 0, by = 0;
    map_point_inverse(t, x, y, &bx, &by);
    EXPECT_NEAR(bx, 14 << 16, 2);
    EXPECT_NEAR(by, 22 << 16, 2);
}

TEST(FloaterTransformMap, RectangleBoundsAreWideAndTheIntegerRectangleRoundsOutward)
{
    const OktRect r{0, 0, 50, 100}; // top, left, bottom, right
    const TransformBounds quarter = transform_rect_bounds(r, turned(90, 0, 0));
    // (x, y) -> (-y, x): the box is x in [-50, 0], y in [0, 100].
    EXPECT_EQ(quarter.left, -50LL << 16);
    EXPECT_EQ(quarter.right, 0);
    EXPECT_EQ(quarter.top, 0);
    EXPECT_EQ(quarter.bottom, 100LL << 16);

    TransformBounds box{-0x18000, 0x8000, 0x28001, 0x30000};
    OktRect out{};
    ASSERT_TRUE(transform_integer_rect(box, &out));
    EXPECT_EQ(out.left, -2);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.right, 3);
    EXPECT_EQ(out.bottom, 3);

    // A 1000 times enlargement of a 16382-pixel side leaves 16 bits: no
    // wrapped rectangle, the caller treats it as planes that cannot be made.
    const TransformBounds huge = transform_rect_bounds(OktRect{0, 0, 16382, 16382}, turned(0, 0, 0, 1000.0));
    EXPECT_EQ(huge.right, int64_t(16382) * 1000 << 16);
    OktRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(transform_integer_rect(huge, &untouched));
    EXPECT_EQ(untouched.right, 4);
}

TEST(FloaterTransformMap, RealsConvertOnlyInsideTheFixedRange)
{
    const struct {
        double value;
        bool accepted;
        int32_t fixed;
    } cases[] = {
        {1.5, true, 0x18000},
        {0.0, true, 0},
        {-0.5, true, -32768}, // floor(x 65536 + 0.5)
        {-1e-6, true, 0},
        {-32768.0, true, std::numeric_limits<int32_t>::min()},
        {32767.99998, true, 0x7FFFFFFF},
        {32768.0, false, 0},
        {-32768.5, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const auto& c : cases) {
        int32_t out = 12345;
        EXPECT_EQ(transform_real_to_fixed(c.value, &out), c.accepted) << c.value;
        EXPECT_EQ(out, c.accepted ? c.fixed : 12345) << c.value;
    }
}

TEST(FloaterTransformMap, PyramidLevelIsTheSmallestStillAsLargeAsTheOutput)
{
    const struct {
        double scale;
        int16_t levels;
        int16_t level;
        double level_scale;
    } cases[] = {
        {0.30, 10, 1, 0.60}, // 30 % samples the half-size level at 60 %
        {1.20, 10, 0, 1.20}, // enlargements sample level 0
        {0.50, 10, 0, 0.50}, // already in [0.5, 1) at level 0
        {0.10, 2, 0, 0.10},  // the walk stops at the last level and steps back
        {0.10, 10, 3, 0.80},
    };
    for (const auto& c : cases) {
        FloaterTransform w;
        const FloaterTransform t = turned(0, 0, 0, c.scale);
        EXPECT_EQ(choose_pyramid_level(t, c.levels, &w), c.level) << c.scale;
        EXPECT_NEAR(w.forwards_xx / 65536.0, c.level_scale, 1e-4) << c.scale;
        EXPECT_NEAR(w.backwards_xx / 65536.0, 1.0 / c.level_scale, 1e-2) << c.scale;
    }
}

TEST(FloaterTransformRects, HelpersClipMoveAndUnite)
{
    EXPECT_FALSE(rects_overlap(OktRect{0, 0, 10, 10}, OktRect{10, 0, 20, 10})); // touching edges
    EXPECT_TRUE(rects_overlap(OktRect{0, 0, 10, 10}, OktRect{9, 9, 20, 20}));

    OktRect a{-5, 2, 30, 50}, delta{1, 1, 1, 1};
    intersect_rects(&a, &delta, OktRect{0, 0, 20, 40});
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.bottom, 20);
    EXPECT_EQ(a.right, 40);
    EXPECT_EQ(delta.top, 6);
    EXPECT_EQ(delta.left, 1);
    EXPECT_EQ(delta.bottom, -9);
    EXPECT_EQ(delta.right, -9);

    OktRect r{10, 20, 30, 40};
    offset_rect(&r, 5, -5);
    inset_rect(&r, 2, 3);
    EXPECT_EQ(r.left, 27);
    EXPECT_EQ(r.right, 43);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.bottom, 22);
    OktRect b{0, 0, 1, 1};
    union_rect_into(r, &b);
    EXPECT_EQ(b.right, 43);
    EXPECT_EQ(b.bottom, 22);
    intersect_rect_into(OktRect{5, 30, 10, 100}, &b);
    EXPECT_EQ(b.left, 30);
    EXPECT_EQ(b.top, 5);
    EXPECT_EQ(b.bottom, 10);
    EXPECT_EQ(b.right, 43);
}

// ---- transformed floaters on a document -------------------------------------------------

class FloaterTransformDocument : public PictureDocumentTest<300, 400> {
  protected:
    // An image floater over `rect` of the document (transparent around it),
    // linked on top and current.
    FloaterRecord* add_floater(const OktRect& rect, uint32_t pixel = kInk)
    {
        FloaterRecord* f = layer_new_for_rect(document_, rect, kTransparent);
        EXPECT_NE(f, nullptr);
        f->h = int16_t(rect.left - f->content_h);
        f->v = int16_t(rect.top - f->content_v);
        f->bounds = rect;
        f->opacity = 0xFFFF;
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            for (int16_t x = rect.left; x < rect.right; ++x)
                put(f, x, y, pixel);
        list_insert_after(document_->floaters.previous, f);
        document_->current_floater = f;
        return f;
    }
    static uint32_t at(FloaterRecord* f, int32_t x, int32_t y)
    {
        uint32_t pixel = 0;
        EXPECT_TRUE(tile_grid_get_row(&f->color_plane, int16_t(y - f->v), int16_t(x - f->h), 1, &pixel));
        return pixel;
    }
    static void put(FloaterRecord* f, int32_t x, int32_t y, uint32_t pixel)
    {
        ASSERT_TRUE(tile_grid_put_row(&f->color_plane, int16_t(y - f->v), int16_t(x - f->h), 1, &pixel));
    }
    // The top-level floaters from the bottom up.
    std::vector<FloaterRecord*> stack() const
    {
        std::vector<FloaterRecord*> out;
        for (CircularList* n = document_->floaters.next; n != &document_->floaters; n = n->next)
            out.push_back(static_cast<FloaterRecord*>(n));
        return out;
    }
    static bool same_rect(const OktRect& a, const OktRect& b)
    {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }
};

TEST_F(FloaterTransformDocument, FreeThenCommitGivesThePlainFloaterInPlace)
{
    FloaterRecord* below = add_floater(OktRect{0, 0, 10, 10});
    const OktRect rect{30, 20, 90, 120};
    FloaterRecord* f = add_floater(rect);
    put(f, 25, 35, 0x00FF0000); // a marked pixel to follow
    FloaterRecord* above = add_floater(OktRect{200, 200, 210, 210});
    document_->current_floater = f;

    free_transform_command();
    FloaterRecord* t = document_->current_floater;
    ASSERT_NE(t, f);
    EXPECT_TRUE(floater_has_pending_transform(t));
    EXPECT_EQ(t->transform_kind, kTransformSource);
    EXPECT_EQ(t->transform_source, f);
    EXPECT_EQ(f->use_count, 2); // the undo step and the transformed floater
    EXPECT_EQ(t->transform_mark, 1);
    EXPECT_EQ(t->transform_interpolation, kTransformNearest);
    EXPECT_EQ(t->mask_in_use, 1);
    EXPECT_TRUE(same_rect(t->bounds, rect));
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, t, above}));
    EXPECT_EQ(at(t, 25, 35), 0x00FF0000u);
    EXPECT_EQ(at(t, 119, 89), kInk);
    EXPECT_EQ(at(t, 120, 89), kTransparent);

    ASSERT_TRUE(commit_floater_transform(t));
    FloaterRecord* c = document_->current_floater;
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, c, above}));
    EXPECT_EQ(c->transform_kind, kTransformNone);
    EXPECT_EQ(c->transform_source, nullptr);
    EXPECT_TRUE(same_rect(c->bounds, rect));
    EXPECT_EQ(at(c, 25, 35), 0x00FF0000u);
    EXPECT_EQ(at(c, 20, 30), kInk);
    EXPECT_EQ(f->use_count, 2); // the committed copy let go of its use

    // Undo both steps, redo both, undo one: every holder stays whole.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, t, above}));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, f, above}));
    ASSERT_TRUE(redo_perform());
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, c, above}));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{below, t, above}));
    // Teardown frees the document with the undo and redo records in this order.
}

TEST_F(FloaterTransformDocument, FreeTransformLeavesGroupsShapesAndTransformedFloatersAlone)
{
    FloaterRecord* f = add_floater(OktRect{10, 10, 40, 40});
    for (const int16_t type : {kFloaterGroup, kFloaterShape, kFloaterText}) {
        f->type = type;
        free_transform_command();
        EXPECT_EQ(document_->current_floater, f);
        EXPECT_EQ(f->use_count, 0);
    }
    f->type = kFloaterImage;
    free_transform_command();
    FloaterRecord* t = document_->current_floater;
    ASSERT_NE(t, f);
    free_transform_command(); // already transformed
    EXPECT_EQ(document_->current_floater, t);
    EXPECT_EQ(f->use_count, 2);
}

TEST_F(FloaterTransformDocument, TurnedFortyFiveDegreesLeavesTransparentCorners)
{
    FloaterRecord* f = add_floater(OktRect{100, 100, 200, 200});
    FloaterRecord* t = new_transformed_floater(f, nullptr, turned(45, 150 << 16, 150 << 16), 0, 0);
    ASSERT_NE(t, nullptr);
    // The 100-pixel square turned about its centre: about 141 pixels across.
    EXPECT_NEAR(t->bounds.right - t->bounds.left, 142, 1);
    EXPECT_NEAR(t->bounds.bottom - t->bounds.top, 142, 1);
    const OktRect b = t->bounds;
    for (const auto& [x, y] : {std::pair{b.left, b.top},
                               {b.right - 1, b.top},
                               {b.left, b.bottom - 1},
                               {b.right - 1, b.bottom - 1},
                               {b.left + 10, b.top + 10}})
        EXPECT_EQ(at(t, x, y), kTransparent) << x << "," << y;
    EXPECT_EQ(at(t, 150, 150), kInk);
    EXPECT_EQ(at(t, 150, b.top + 3), kInk); // the turned corner reaches the top edge

    FixedPoint outline[5];
    ASSERT_TRUE(transform_outline_points(t, outline));
    EXPECT_EQ(outline[0].x, outline[4].x);
    EXPECT_EQ(outline[0].y, outline[4].y);
    // The outline path: the turned corners, active and selected, named from
    // string 289 with the next number.
    ASSERT_EQ(list_count(&t->paths), 1);
    PathRecord* path = as_path(t->paths.next);
    EXPECT_EQ(path->flags, 0x2002);
    ASSERT_EQ(path->point_count, 4);
    const FixedPoint* p = path_points(path);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(p[i].x == outline[i].x && p[i].y == outline[i].y) << i;
    EXPECT_EQ(path->bounds.top, std::min({p[0].y, p[1].y, p[2].y, p[3].y}));
    uint8_t prefix[256] = {};
    OktGetIndString(prefix, kOutlinePathNameList, kOutlinePathNameIndex);
    ASSERT_GT(path->name[0], prefix[0]);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path->name) + 1, prefix[0]),
              std::string(reinterpret_cast<char*>(prefix) + 1, prefix[0]));
    EXPECT_EQ(f->use_count, 2);
    free_floater(t);
    EXPECT_EQ(f->use_count, 1);
}

TEST_F(FloaterTransformDocument, RetainingTheMaskCarriesTheSourcesPathsThroughTheTransform)
{
    FloaterRecord* f = add_floater(OktRect{100, 100, 200, 200});
    PathRecord* square = path_test::square(10, 20, 30, 40);
    list_insert_after(f->paths.previous, square);
    // Turned a quarter about (150, 150): (x, y) goes to (300 - y, x) in 16.16.
    FloaterRecord* t = new_transformed_floater(f, nullptr, turned(90, 150 << 16, 150 << 16), 1, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(list_count(&t->paths), 1);
    const std::vector<FixedPoint> before = path_test::points_of(square);
    const std::vector<FixedPoint> after = path_test::points_of(as_path(t->paths.next));
    ASSERT_EQ(after.size(), before.size());
    const int32_t h = int32_t(t->h) << 16, v = int32_t(t->v) << 16;
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, (300 << 16) - before[i].y - h, 2) << i;
        EXPECT_NEAR(after[i].y, before[i].x - v, 2) << i;
    }
    EXPECT_EQ(as_path(t->paths.next)->bounds.left,
              std::min({after[0].x, after[1].x, after[2].x, after[3].x}));
    // A source without paths leaves the transformed floater without any.
    free_path_list(&f->paths);
    FloaterRecord* bare = new_transformed_floater(f, nullptr, turned(90, 150 << 16, 150 << 16), 1, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(list_count(&bare->paths), 0);
    free_floater(bare);
    free_floater(t);
}

TEST_F(FloaterTransformDocument, SetTransformRendersAgainAndUndoRestoresTheState)
{
    FloaterRecord* f = add_floater(OktRect{50, 50, 100, 150});
    free_transform_command();
    FloaterRecord* t = document_->current_floater;
    const FloaterTransform before = t->transform;

    FloaterTransform doubled = before;
    doubled.forwards_xx = doubled.forwards_yy = 0x20000;
    update_backwards_matrix(&doubled);
    apply_set_transform(doubled, 0, kTransformBilinear);
    EXPECT_EQ(t->transform, doubled);
    EXPECT_EQ(t->transform_interpolation, kTransformBilinear);
    // Twice the size from the top-left corner that stays put.
    EXPECT_TRUE(same_rect(t->bounds, OktRect{50, 50, 150, 250}));
    EXPECT_EQ(at(t, 248, 148), kInk); // the last source pixel's centre

    // Interpolation 2 writes nothing: the fresh planes stay transparent.
    apply_set_transform(doubled, 0, 2);
    for (const auto& [x, y] : {std::pair{50, 50}, {150, 100}, {249, 149}})
        EXPECT_EQ(at(t, x, y), kTransparent);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(t->transform_interpolation, kTransformBilinear);
    EXPECT_EQ(at(t, 150, 100), kInk);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(t->transform, before);
    EXPECT_EQ(t->transform_interpolation, kTransformNearest);
    EXPECT_TRUE(same_rect(t->bounds, OktRect{50, 50, 100, 150}));
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(t->transform, doubled);
    EXPECT_TRUE(same_rect(t->bounds, OktRect{50, 50, 150, 250}));
    EXPECT_EQ(f->use_count, 2);
}

TEST_F(FloaterTransformDocument, AMapLeavingSixteenBitsKeepsTheFloaterAsItWas)
{
    FloaterRecord* f = add_floater(OktRect{0, 0, 100, 100});
    free_transform_command();
    FloaterRecord* t = document_->current_floater;
    const OktRect bounds = t->bounds;
    FloaterTransform huge = t->transform;
    huge.forwards_xx = huge.forwards_yy = 1000 << 16;
    update_backwards_matrix(&huge);
    EXPECT_EQ(new_transformed_floater(f, nullptr, huge, 0, 0), nullptr);
    t->transform = huge;
    EXPECT_FALSE(render_pending_transform(t)); // the alert sound, no planes made
    EXPECT_TRUE(same_rect(t->bounds, bounds));
    EXPECT_EQ(at(t, 50, 50), kInk);
    EXPECT_EQ(f->use_count, 2);
}

TEST_F(FloaterTransformDocument, CommitRefusesFloatersWithoutAPendingTransform)
{
    FloaterRecord* f = add_floater(OktRect{10, 10, 20, 20});
    EXPECT_FALSE(commit_floater_transform(f));
    EXPECT_FALSE(commit_floater_transform(nullptr));
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{f}));
    EXPECT_FALSE(current_floater_has_pending_transform());
    free_transform_command();
    EXPECT_TRUE(current_floater_has_pending_transform());
}

// A floater near the far edge of the 16-bit range: its transformed floater
// cannot be made, so Free Transform leaves it in place and says so (alert 11).
TEST_F(FloaterTransformDocument, FreeTransformThatCannotMakeItsFloaterKeepsTheOriginal)
{
    FloaterRecord* f = layer_new_image(10, 10, 0x00112233);
    ASSERT_NE(f, nullptr);
    f->h = 32740;
    f->bounds = OktRect{0, 32740, 10, 32750};
    f->opacity = 0xFFFF;
    list_insert_after(document_->floaters.previous, f);
    document_->current_floater = f;
    clear_alert_log();
    free_transform_command();
    EXPECT_EQ(document_->current_floater, f);
    EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{f}));
    EXPECT_EQ(f->use_count, 0);
    EXPECT_EQ(f->transform_kind, kTransformNone);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertOutOfMemory);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

// Free, commit, undo, redo and dropped steps in many orders: the source is
// held by each holder once and by nothing else (the document, freed at the
// end with its undo and redo records, frees it with its last holder). The
// counts are taken once the newest step is kept: until then the steps to
// redo that it set aside still hold what they hold.
TEST_F(FloaterTransformDocument, SourcesAreHeldOnceByEachHolderInEveryOrder)
{
    const struct {
        const char* ops; // F free, C commit, U undo, R redo, D undo and drop the step
        int16_t use_count;
        char current; // 'F' the source, 'T' the transformed floater, 'C' the committed copy
    } cases[] = {
        {"F", 2, 'T'},    {"FC", 2, 'C'},     {"FU", 2, 'F'},    {"FUR", 2, 'T'},   {"FCU", 2, 'T'},
        {"FCUU", 2, 'F'}, {"FCUURR", 2, 'C'}, {"FUF", 2, 'T'},   {"FCUUF", 2, 'T'}, {"FD", 1, 'F'},
        {"FCD", 2, 'T'},  {"FCDD", 1, 'F'},   {"FCUDF", 2, 'T'}, {"FCC", 2, 'C'},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        FloaterRecord* f = add_floater(OktRect{20, 20, 60, 80});
        FloaterRecord* t = nullptr;
        FloaterRecord* committed = nullptr;
        for (const char* op = c.ops; *op != 0; ++op) {
            switch (*op) {
            case 'F':
                free_transform_command();
                t = document_->current_floater;
                break;
            case 'C':
                (void)commit_floater_transform(document_->current_floater);
                committed = document_->current_floater;
                break;
            case 'U':
                ASSERT_TRUE(undo_perform(0)) << c.ops;
                break;
            case 'R':
                ASSERT_TRUE(redo_perform()) << c.ops;
                break;
            case 'D':
                ASSERT_TRUE(undo_perform(1)) << c.ops;
                break;
            }
        }
        undo_close_step();
        EXPECT_EQ(f->use_count, c.use_count) << c.ops;
        const FloaterRecord* want = c.current == 'F' ? f : c.current == 'T' ? t : committed;
        EXPECT_EQ(stack(), (std::vector<FloaterRecord*>{const_cast<FloaterRecord*>(want)})) << c.ops;
        EXPECT_EQ(at(const_cast<FloaterRecord*>(want), 50, 40), kInk) << c.ops;
    }
}

// A pyramid-backed floater samples the level the scale asks for.
TEST_F(FloaterTransformDocument, PyramidFloatersSampleTheChosenLevel)
{
    FloaterRecord* source = layer_new_image(500, 500, kTransparent);
    ASSERT_NE(source, nullptr);
    source->bounds = OktRect{0, 0, 500, 500};
    // Level 0 ink, and a level 1 of another colour to tell them apart.
    std::vector<uint32_t> row(500, kInk);
    for (int16_t y = 0; y < 500; ++y)
        ASSERT_TRUE(tile_grid_put_row(&source->color_plane, y, 0, 500, row.data()));
    ImagePyramid* pyramid = build_image_pyramid(source);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_GE(pyramid->count, 3); // 500, 250, 125, 63
    FloaterRecord* half = pyramid->levels[1];
    std::vector<uint32_t> other(half->width, 0x00102030);
    for (int16_t y = 0; y < half->height; ++y)
        ASSERT_TRUE(tile_grid_put_row(&half->color_plane, y, 0, half->width, other.data()));

    FloaterRecord* small = new_transformed_floater(nullptr, pyramid, turned(0, 0, 0, 0.3), 0, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->transform_kind, kTransformPyramid);
    // 0.3 is 19661 / 65536: 500 pixels reach 150.0015, rounded up.
    EXPECT_TRUE(same_rect(small->bounds, OktRect{0, 0, 151, 151}))
        << small->bounds.top << " " << small->bounds.left << " " << small->bounds.bottom << " "
        << small->bounds.right;
    EXPECT_EQ(at(small, 75, 75), 0x00102030u);
    FloaterRecord* large = new_transformed_floater(nullptr, pyramid, turned(0, 0, 0, 1.2), 0, 0);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(same_rect(large->bounds, OktRect{0, 0, 600, 600}));
    EXPECT_EQ(at(large, 100, 100), kInk);
    EXPECT_EQ(pyramid->references, 3);
    free_floater(small);
    free_floater(large);
    EXPECT_EQ(pyramid->references, 1);
    release_image_pyramid(pyramid);
}

} // namespace
