// The stroke side of cloning: the two questions of every stroke, the offset
// a cloning stroke takes from its first point, the source jitter, what the
// plug-in host answers, the colour well and the engines' mapped colour, and
// whole method-11 strokes that lay the source shifted by the offset.
#include "mosaic/clone_stroke.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "brush/brush_state.h"
#include "brush/engine_helpers.h"
#include "brush/method_categories.h"
#include "brush/paint_procs.h"
#include "brush/row_deposit.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "plugins/host/brush_services.h"
#include "raster/tile_store.h"
#include "tests/brush/stroke_driver_fixture.h"
#include "toolkit/circular_list.h"

namespace clone_stroke_test {
namespace {

// The canvas is painted with seed 5 and the depth plane with seed 11, so a value can be traced to
// the plane it came from.
constexpr uint32_t kSourceSeed = 3;

// The source's pixel at (x, y) as the test painted it.
uint32_t source_pixel(int32_t x, int32_t y)
{
    // paint_value takes the row before the column, the reverse of this helper's order.
    return paint_value(kSourceSeed, y, x);
}

// ---- The two questions, without a stroke

class ClonePredicates : public testing::Test {
  protected:
    // Both questions are answered from globals that other tests use too, so the values found here
    // are put back in TearDown.
    void SetUp() override
    {
        saved_variant_ = current_variant;
        saved_category_ = brush_method_category;
        saved_target_ = stroke_target_layer;
    }
    void TearDown() override
    {
        current_variant = saved_variant_;
        brush_method_category = saved_category_;
        stroke_target_layer = saved_target_;
    }
    BrushVariant saved_variant_;
    int16_t saved_category_ = 0;
    FloaterRecord* saved_target_ = nullptr;
};

TEST_F(ClonePredicates, TheColourWellComesFromTheSourceForCategoryFiveOrATwoDimensionalWellUnlessResatIsOne)
{
    struct Case {
        const char* name;
        int16_t category;
        uint32_t behaviour;
        float resat;
        bool active;
    };
    // Resat is compared with exactly 1.0: 0.9999 still takes the colour from the source. The row
    // with 0xBF sets every one of the low eight bits except 0x40, which shows that no other of
    // these bits stands in for the 2D well.
    const Case cases[] = {
        {"cloning category, resat 0.5", 5, 0, 0.5f, true},
        {"cloning category, resat exactly 1.0", 5, 0, 1.0f, false},
        {"cloning category, resat just below 1.0", 5, 0, 0.9999f, true},
        {"2D well (0x40), category 1, resat 0.9", 1, 0x40, 0.9f, true},
        {"2D well, category 1, resat 1.0", 1, 0x40, 1.0f, false},
        {"category 1, other flags, resat 0.5", 1, 0xBF, 0.5f, false},
        {"category 4, no flag, resat 0", 4, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        brush_method_category = c.category;
        current_variant.behavior_flags = c.behaviour;
        current_variant.resat = c.resat;
        EXPECT_EQ(clone_from_source_active(), c.active) << c.name;
    }
}

TEST_F(ClonePredicates, ThePloughIsOnWithADepthTargetAndAPlowOtherThanZero)
{
    // Only the first record gets a valid depth plane; the second keeps its default and stands for
    // a target without depth.
    FloaterRecord with_depth, without_depth;
    with_depth.third_plane.valid = 1;
    struct Case {
        const char* name;
        FloaterRecord* target;
        float plow;
        bool active;
    };
    // Plow is compared with exactly zero, so even 1e-6 turns it on. The row with a null target
    // needs the target checked before its depth plane is looked at.
    const Case cases[] = {
        {"plow 0.25 on a depth target", &with_depth, 0.25f, true},
        {"plow exactly 0.0", &with_depth, 0.0f, false},
        {"a tiny plow", &with_depth, 1e-6f, true},
        {"no stroke target", nullptr, 0.25f, false},
        {"a target without depth", &without_depth, 0.25f, false},
    };
    for (const Case& c : cases) {
        stroke_target_layer = c.target;
        current_variant.plow = c.plow;
        EXPECT_EQ(impasto_plow_active(), c.active) << c.name;
    }
}

// ---- With a clone source beside the canvas

// The 700 x 600 canvas of the stroke tests as target, a 600 x 700 clone
// source painted with its own content, clone type 1 and dab work buffers.
class CloneStrokeTest : public StrokeDriverTest {
  protected:
    // The source is chosen and the work buffers are made before any test places a point. Category
    // and pen type are set to cloning here, and tests that need something else overwrite them.
    void SetUp() override
    {
        StrokeDriverTest::SetUp();
        saved_category_ = brush_method_category;
        source_ = picture_new_default(kHeight, kWidth, nullptr, 0xFF000000u, 0);
        ASSERT_NE(source_, nullptr);
        paint(&source_->color_plane, OktRect{0, 0, kHeight, kWidth}, kSourceSeed);
        set_clone_source_document(source_);
        // The buffers are 21 x 21, and the rectangle from -10 to 11 places them around the dab's
        // centre. The 9-pixel masks used below fit inside.
        alloc_dab_work_buffers(21, 21, OktRect{-10, -10, 11, 11});
        ASSERT_NE(dab_work_buffers.plane_a, nullptr);
        reset_clone_points();
        set_clone_type(1, 1);
        brush_method_category = kMethodCategoryCloning;
        current_variant.pen_type = kMethodCloneOpacity;
        // With resat at 1.0 the colour well is not filled from the source, even in the cloning
        // category.
        current_variant.resat = 1.0f;
    }
    // Any stroke a test left open is ended first. The source is then detached before it is
    // released, so the global never points at a freed picture, and the base fixture is torn down
    // last.
    void TearDown() override
    {
        clone_stroke_end();
        reset_clone_points();
        set_clone_source_document(nullptr);
        picture_release(source_);
        alloc_dab_work_buffers(0, 0, OktRect{});
        color_well = {};
        depth_well = {};
        brush_method_category = saved_category_;
        StrokeDriverTest::TearDown();
    }

    // One dab's clone bookkeeping as the dab procedures do it.
    static void clone_dab_bookkeeping(OktPoint at)
    {
        // The stroke is advanced before the jitter is drawn, and both calls get the same dab
        // position.
        klwAdvanceStroke(at, 1);
        klwJitterClonePoint(at);
    }

    // Owned by the fixture: made in SetUp and released in TearDown.
    DocumentRecord* source_ = nullptr;
    int16_t saved_category_ = 0;
};

TEST_F(CloneStrokeTest, AStrokeThatClonesTakesThePendingOffsetFromItsFirstPoint)
{
    struct Case {
        const char* name;
        int16_t category;
        uint8_t clone_sample;
        OktPoint layer_origin; // (v, h); (0, 0): the stroke paints the canvas
        OktPoint first;        // (v, h), target pixels
        bool takes;
    };
    // The clone point is h 100, v 50 and the stroke starts at h 300, v 200, so the offset is h 100
    // - 300 = -200 and v 50 - 200 = -150. The layer row starts at h 260, v 170 inside a layer at h
    // 40, v 30, which is the same image point and must give the same offset.
    const Case cases[] = {
        {"a cloning method on the canvas", 5, 0, {0, 0}, {200, 300}, true},
        {"clone colour on another method", 1, 1, {0, 0}, {200, 300}, true},
        {"a layer at (40, 30): its point (260, 170) is the image's (300, 200)",
         5,
         0,
         {30, 40},
         {170, 260},
         true},
        {"a stroke that does not clone leaves the offset pending", 1, 0, {0, 0}, {200, 300}, false},
    };
    for (const Case& c : cases) {
        // A cloning stroke uses up the pending offset, so each row resets the points and places
        // the point anew.
        reset_clone_points();
        place_clone_point(100, 50, true);
        ASSERT_NE(clone_offset_pending, 0) << c.name;
        brush_method_category = c.category;
        current_variant.clone_sample = c.clone_sample;
        FloaterRecord layer;
        layer.v = c.layer_origin.v;
        layer.h = c.layer_origin.h;
        const bool on_layer = c.layer_origin.v != 0 || c.layer_origin.h != 0;
        stroke_target_layer = on_layer ? &layer : document_;
        clone_stroke_begin(c.first);
        // The target goes back to the document before the row's local layer goes out of scope.
        stroke_target_layer = document_;

        FloaterRecord* picture = nullptr;
        int32_t offset_v = 0, offset_h = 0;
        // Neither 0 nor 1, so a 0 afterwards shows that the host wrote the answer.
        uint8_t composited = 9;
        ASSERT_EQ(klwGetCloneSource(&picture, &offset_v, &offset_h, &composited), kKlwNoError);
        EXPECT_EQ(picture, source_) << c.name;
        EXPECT_EQ(composited, 0) << c.name << ": a source without layers is read from its canvas";
        if (c.takes) {
            EXPECT_EQ(clone_offset_pending, 0) << c.name;
            EXPECT_EQ(offset_h, -200) << c.name;
            EXPECT_EQ(offset_v, -150) << c.name;
            int32_t x = 0, y = 0;
            // The offset is added to the target point: 310 - 200 = 110 and 205 - 150 = 55. This
            // call takes x first, while OktPoint holds v first.
            map_clone_point_args(310, 205, &x, &y);
            EXPECT_EQ(x, 110) << c.name;
            EXPECT_EQ(y, 55) << c.name;
        } else {
            EXPECT_NE(clone_offset_pending, 0) << c.name;
            EXPECT_EQ(offset_h, 0) << c.name;
            EXPECT_EQ(offset_v, 0) << c.name;
        }
    }
}

TEST_F(CloneStrokeTest, WithoutASourceTheHostAnswersNoneAndNoOffsetMoves)
{
    set_clone_source_document(nullptr);
    // The outputs start with values other than the expected ones, so null and 0 prove that they
    // were written. Having no source is a valid answer and returns no error; a null output pointer
    // is an error.
    FloaterRecord* picture = document_;
    int32_t offset_v = 1, offset_h = 1;
    uint8_t composited = 1;
    ASSERT_EQ(klwGetCloneSource(&picture, &offset_v, &offset_h, &composited), kKlwNoError);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(composited, 0);
    EXPECT_EQ(klwGetCloneSource(nullptr, &offset_v, &offset_h, &composited), kKlwParamError);
}

TEST_F(CloneStrokeTest, TheHostReadsASourceWithLayersThroughItsComposite)
{
    FloaterRecord* layer = layer_new_for_rect(nullptr, OktRect{10, 10, 50, 50}, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    // The list is circular, so inserting after the element before its head adds the layer at the
    // end.
    list_insert_after(source_->floaters.previous, layer);
    FloaterRecord* picture = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    // It starts at 0 because 1 is the expected answer. The same source without layers answers 0.
    uint8_t composited = 0;
    ASSERT_EQ(klwGetCloneSource(&picture, &offset_v, &offset_h, &composited), kKlwNoError);
    EXPECT_EQ(picture, source_);
    EXPECT_EQ(composited, 1);
}

TEST_F(CloneStrokeTest, TheJitterMovesTheDabsOffsetWithinTheAmountOnceEveryThresholdPlusOneDabs)
{
    place_clone_point(100, 50, true);
    clone_stroke_begin(OktPoint{200, 300});
    struct Case {
        int16_t amount, threshold;
    };
    // The period is threshold + 1 dabs: with threshold 2 the offset is drawn at dabs 0, 3, 6 and
    // so on, and with threshold 15 there are six draws in 96 dabs, still enough to expect more
    // than two different offsets.
    for (const Case c : {Case{0, 0}, Case{5, 0}, Case{5, 2}, Case{50, 15}}) {
        current_variant.clone_jitter_amount = c.amount;
        current_variant.clone_jitter_time_threshold = c.threshold;
        // The hook runs again after the settings change, since the check on dab numbers below
        // relies on every row counting from dab 0.
        clone_stroke_start_hook();
        std::set<std::pair<int, int>> seen;
        CloneOffset previous{};
        for (int dab = 0; dab < 96; ++dab) {
            clone_dab_bookkeeping(OktPoint{205, int16_t(310 + dab)});
            // Entry 0 holds the stroke's offset and entry 1 the one the current dab uses, so their
            // difference is the jitter alone.
            const CloneOffset jitter{int16_t(clone_offsets[1].h - clone_offsets[0].h),
                                     int16_t(clone_offsets[1].v - clone_offsets[0].v)};
            // The bound is inclusive: amount 5 allows -5 to 5 on each axis, and amount 0 allows no
            // movement.
            ASSERT_LE(std::abs(jitter.h), c.amount) << c.amount << " dab " << dab;
            ASSERT_LE(std::abs(jitter.v), c.amount) << c.amount << " dab " << dab;
            // Between draws the dab must keep the previous jitter, not fall back to zero.
            if (dab % (c.threshold + 1) != 0) {
                EXPECT_EQ(jitter.h, previous.h) << "dab " << dab << " is not due";
                EXPECT_EQ(jitter.v, previous.v) << "dab " << dab << " is not due";
            }
            seen.insert({jitter.h, jitter.v});
            previous = jitter;
        }
        if (c.amount == 0)
            EXPECT_EQ(seen.size(), 1u);
        else
            EXPECT_GT(seen.size(), 2u) << "amount " << c.amount << ": the offset is drawn again";
        // The stroke's own offset never moves.
        EXPECT_EQ(clone_offsets[0].h, -200);
        EXPECT_EQ(clone_offsets[0].v, -150);
    }
    // Ending the stroke puts the dab's offset back on the stroke's own, so the last jitter does
    // not outlive it.
    clone_stroke_end();
    EXPECT_EQ(clone_offsets[1].h, -200);
    EXPECT_EQ(clone_offsets[1].v, -150);
}

TEST_F(CloneStrokeTest, TheColourWellHoldsTheMappedSourceUnderTheDabCutToTheTarget)
{
    place_clone_point(100, 50, true);
    clone_stroke_begin(OktPoint{200, 300});
    TestMask mask = TestMask::disc(9, 4.0);
    struct Case {
        const char* name;
        OktPoint centre;  // (v, h)
        OktRect expected; // the well's rectangle
    };
    // The mask is 9 pixels wide, so a dab reaches 4 pixels either side of its centre and the
    // rectangle ends one past the last pixel: centre 205 gives rows 201 to 209 and a bottom of
    // 210. In the second row rows -2 and -1 are cut off, and all that remains maps above the
    // source. In the third, columns 694 to 702 stop at the canvas width of 700.
    const Case cases[] = {
        {"inside", {205, 310}, {201, 306, 210, 315}},
        {"over the top-left corner: cut at 0", {2, 201}, {0, 197, 7, 206}},
        {"over the right edge", {300, 698}, {296, 694, 305, 700}},
    };
    for (const Case& c : cases) {
        clone_dab_span(c.centre, mask.get());
        ASSERT_NE(color_well.base, nullptr) << c.name;
        EXPECT_EQ(color_well.rect, c.expected) << c.name;
        for (int16_t y = c.expected.top; y < c.expected.bottom; ++y)
            for (int16_t x = c.expected.left; x < c.expected.right; ++x) {
                // The well's first entry is the top left of the cut rectangle, not of the whole
                // dab, and rows are stride entries apart.
                const uint32_t got =
                    color_well.base[(y - c.expected.top) * color_well.stride + (x - c.expected.left)];
                // What maps outside the source reads as its paper.
                const int32_t sx = x - 200, sy = y - 150;
                // Target (310, 205) reads source (110, 55), while target row 2 gives sy = -148 and
                // therefore the paper colour.
                const bool inside = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
                ASSERT_EQ(got, inside ? source_pixel(sx, sy) : source_->paper_color)
                    << c.name << " at " << x << ", " << y;
            }
    }
    // A dab wholly off the target, and no source: nothing to paint from.
    clone_dab_span(OktPoint{-50, -50}, mask.get());
    // The loop left a filled well behind, so the null base shows that a dab with nothing to paint
    // clears it.
    EXPECT_EQ(color_well.base, nullptr);
    set_clone_source_document(nullptr);
    clone_dab_span(OktPoint{205, 310}, mask.get());
    EXPECT_EQ(color_well.base, nullptr);
}

// The engines sample at 16.16 points with pixel centres at half pixels.
TEST_F(CloneStrokeTest, TheEnginesColourIsTheSourceAtTheMappedPoint)
{
    place_clone_point(100, 50, true);
    clone_stroke_begin(OktPoint{200, 300});
    constexpr int32_t kHalf = 0x8000;
    uint32_t color = 0xDEADBEEF;
    // Half a pixel is added to reach the centre of target pixel (310, 205), which maps to the
    // centre of source pixel (110, 55), so no neighbour is mixed in. The top byte is left out of
    // the comparison because the colour comes back without it.
    ASSERT_TRUE(
        clone_source_color_at(document_, FixedPoint{(310 << 16) + kHalf, (205 << 16) + kHalf}, &color));
    EXPECT_EQ(color, source_pixel(110, 55) & 0x00FFFFFF);
    // A layer's points lie at its origin.
    FloaterRecord layer;
    // The layer's origin is added before the offset: 300 + 10 = 310 and 185 + 20 = 205, the same
    // source pixel as above.
    layer.h = 10;
    layer.v = 20;
    ASSERT_TRUE(clone_source_color_at(&layer, FixedPoint{(300 << 16) + kHalf, (185 << 16) + kHalf}, &color));
    EXPECT_EQ(color, source_pixel(110, 55) & 0x00FFFFFF);
    // Halfway between two pixel centres: the mean of the two, channel by channel.
    ASSERT_TRUE(clone_source_color_at(document_, FixedPoint{311 << 16, (205 << 16) + kHalf}, &color));
    const uint32_t a = source_pixel(110, 55), b = source_pixel(111, 55);
    for (int shift = 0; shift <= 16; shift += 8) {
        const int expected = int((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2);
        EXPECT_NEAR(int((color >> shift) & 0xFF), expected, 1) << "channel at bit " << shift;
    }
    set_clone_source_document(nullptr);
    // When there is no source the call answers false and must leave the caller's colour as it was.
    color = 0x123456;
    EXPECT_FALSE(clone_source_color_at(document_, FixedPoint{310 << 16, 205 << 16}, &color));
    EXPECT_EQ(color, 0x123456u);
}

// A method-11 stroke with one-pixel dabs along a row: every pixel it lays is
// the source's pixel at the offset, whether the clone procedure reads the
// rows itself (resat 1.0) or the cloning code filled the colour well (any
// other resat).
TEST_F(CloneStrokeTest, AMethodElevenStrokeLaysTheSourceShiftedByTheOffset)
{
    for (const float resat : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "resat " << resat);
        // Repainting removes what the previous pass laid, and seed 5 gives the values by which
        // untouched pixels are recognised below.
        paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 5);
        reset_clone_points();
        // The previous pass used up its pending offset, so the point is placed again before each
        // stroke.
        place_clone_point(100, 50, true);
        current_variant.resat = resat;
        // The procedures are selected once the variant is complete, and the assertion makes sure
        // that the clone dab is the one being tested.
        select_paint_procs();
        ASSERT_EQ(paint_procs.dab, dab_proc_clone);
        ASSERT_TRUE(stroke_start(pen_at(300, 200)));
        stroke_add_point(pen_at(340, 200));
        stroke_end();
        EXPECT_EQ(clone_offsets[0].h, -200);
        EXPECT_EQ(clone_offsets[0].v, -150);
        int laid = 0;
        // The scan goes four pixels past each end of the stroke, so anything laid just outside 300
        // to 340 is checked too.
        for (int16_t x = 296; x <= 344; ++x) {
            uint32_t pixel = 0;
            ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 200, x, 1, &pixel));
            // A pixel that still has the canvas value counts as not laid, so the tally is a lower
            // bound.
            if (pixel == paint_value(5, 200, x))
                continue;
            ++laid;
            // Row 200 with the vertical offset of -150 reads source row 50.
            EXPECT_EQ(pixel & 0x00FFFFFF, source_pixel(x - 200, 50) & 0x00FFFFFF) << "x " << x;
        }
        // One dab every two pixels over 40 pixels gives about 21, so 20 leaves room for one to be
        // missing.
        EXPECT_GE(laid, 20) << "a dab every two pixels from 300 to 340";
    }
}

TEST_F(CloneStrokeTest, ThePloughBlockIsTheTargetsDepthUnderTheDab)
{
    TestMask mask = TestMask::disc(9, 4.0);
    // No depth plane: no block.
    impasto_plow_dab(OktPoint{100, 100}, mask.get());
    EXPECT_EQ(depth_well.base, nullptr);

    // The depth plane is made only now, so the call above ran without one. It holds one 32-bit
    // integer per pixel and has the size of the canvas.
    ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kWidth, kHeight, 0x8000, kElementInt32, 1,
                               0.0, 0.0));
    paint(&document_->third_plane, OktRect{0, 0, kHeight, kWidth}, 11);
    // Centre row 3 spans rows -1 to 7, so the block starts at row 0 and is 8 rows high; columns 96
    // to 104 are whole.
    impasto_plow_dab(OktPoint{3, 100}, mask.get());
    ASSERT_NE(depth_well.base, nullptr);
    EXPECT_EQ(depth_well.rect, (OktRect{0, 96, 8, 105}));
    // No impasto depth in the paint record and no motion before the first dab:
    // the block is the depth as it lies.
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 96; x < 105; ++x)
            ASSERT_EQ(depth_well.base[y * depth_well.stride + (x - 96)], paint_value(11, y, x));
    // The test created this plane itself, so it frees it here.
    tile_grid_free(&document_->third_plane);
}

} // namespace
} // namespace clone_stroke_test
