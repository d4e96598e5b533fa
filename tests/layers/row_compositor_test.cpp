// Composited rows against rows computed from the blend formulas: every
// masking mode at partial and full opacity, layer masks, where a floater
// lands in the run, hidden floaters, stacking order, marked-only shapes,
// runs outside the picture, and the row block.
#include <gtest/gtest.h>

#include <string>

#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"
#include "tests/layers/row_compositor_fixture.h"

namespace {

using layer_stack_test::kOpaque;
using row_compositor_test::mix_expected;
using row_compositor_test::RowCompositorTest;

constexpr int16_t kWidth = 24;
constexpr int16_t kHeight = 6;

// Canvas colours that differ from pixel to pixel, with selection bytes 0, 64, 200 and 255.
uint32_t canvas_word(int32_t x, int32_t y)
{
    constexpr uint32_t kMask[] = {0, 64, 200, 255};
    return kMask[x % 4] << 24 | uint32_t(0x20 + 9 * x) << 16 | uint32_t(0x90 - 5 * y) << 8 | uint32_t(7 * x);
}

// Floater colours with transparencies 0, 1, 128, 254 and 255.
uint32_t floater_word(int32_t x, int32_t y)
{
    constexpr uint32_t kTransparency[] = {0, 1, 128, 254, 255};
    return kTransparency[x % 5] << 24 | uint32_t(0xF0 - 11 * x) << 16 | uint32_t(0x18 + 3 * y) << 8 |
           uint32_t(0xC0 - 6 * x);
}

// How the source's transparency t and the destination's selection byte D
// weigh the blend: the item masking (off, by transparency, inverted) and the
// background masking (off, inside, outside).
struct MaskingMode {
    const char* name;
    uint8_t item_on, item_inverted, background_on, background_outside;
};

// The normal method's weight and result for one pixel, from the formulas:
// X is (255 - t) or t for the item masking, D or 255 - D for the background,
// their product when both apply, one of them x 257 alone, 65535 for neither;
// the weight is (X x O) >> 16, or O alone without masking. Masking by
// transparency alone leaves a clear pixel and weighs an opaque one by O.
// At full opacity the weight is X, an opaque pixel (or every pixel, without
// masking) is copied. The destination keeps its top byte.
uint32_t blend_expected(const MaskingMode& mode, uint16_t opacity, uint32_t dest, uint32_t source)
{
    const uint32_t t = source >> 24;
    const uint32_t d = dest >> 24;
    const uint32_t keep = dest & 0xFF000000u;
    const uint32_t item = mode.item_on == 0 ? 0 : mode.item_inverted != 0 ? t : 255 - t;
    const uint32_t background = mode.background_on == 0 ? 0 : mode.background_outside != 0 ? 255 - d : d;
    const bool by_item = mode.item_on != 0;
    const bool by_background = mode.background_on != 0;
    const uint32_t x = by_item && by_background   ? item * background
                       : by_item || by_background ? (item + background) * 257
                                                  : 65535;
    const bool by_transparency_alone = by_item && mode.item_inverted == 0 && !by_background;
    if (by_transparency_alone && t == 255)
        return dest;
    if (opacity == 0xFFFF) {
        if ((by_transparency_alone && t == 0) || (!by_item && !by_background))
            return keep | (source & 0x00FFFFFFu);
        return keep | mix_expected(dest, source, x);
    }
    uint32_t weight = (x * opacity) >> 16;
    if ((!by_item && !by_background) || (by_transparency_alone && t == 0))
        weight = opacity;
    return keep | mix_expected(dest, source, weight);
}

struct MaskingCase {
    MaskingMode mode;
    uint16_t opacity;
};

class CompositeMaskingTest : public RowCompositorTest, public testing::WithParamInterface<MaskingCase> {};

// One floater at origin (5, 1), 15 wide, under a run from column 2 to 21: the
// three pixels before it and the two after it stay canvas.
TEST_P(CompositeMaskingTest, RowsFollowTheBlendFormulas)
{
    const MaskingCase& c = GetParam();
    make_document(kHeight, kWidth, canvas_word);
    FloaterRecord* floater = add_layer(&document_->floaters, 5, 1, 4, 15, floater_word);
    ASSERT_NE(floater, nullptr);
    floater->opacity = c.opacity;
    floater->mask_in_use = c.mode.item_on;
    floater->mask_inverted = c.mode.item_inverted;
    floater->draw_limit_on = c.mode.background_on;
    floater->draw_limit_outside = c.mode.background_outside;

    for (int16_t y : {int16_t(1), int16_t(3)}) {
        const std::vector<uint32_t> row = composite(y, 2, 20);
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t column = 2 + i;
            const uint32_t dest = canvas_word(column, y);
            const bool covered = column >= 5 && column < 20;
            const uint32_t expected =
                covered ? blend_expected(c.mode, c.opacity, dest, floater_word(column - 5, y - 1)) : dest;
            ASSERT_EQ(row[size_t(i)], expected) << "row " << y << " column " << column;
        }
    }
}

constexpr MaskingMode kModes[] = {
    {"Unmasked", 0, 0, 0, 0},       {"Masked", 1, 0, 0, 0},          {"InvMasked", 1, 1, 0, 0},
    {"UnmaskedInside", 0, 0, 1, 0}, {"UnmaskedOutside", 0, 0, 1, 1}, {"MaskedInside", 1, 0, 1, 0},
    {"MaskedOutside", 1, 0, 1, 1},  {"InvMaskedInside", 1, 1, 1, 0}, {"InvMaskedOutside", 1, 1, 1, 1},
};

std::vector<MaskingCase> masking_cases()
{
    std::vector<MaskingCase> cases;
    for (const MaskingMode& mode : kModes)
        for (uint16_t opacity : {uint16_t(0xB333), uint16_t(0xFFFF)})
            cases.push_back({mode, opacity});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, CompositeMaskingTest, testing::ValuesIn(masking_cases()),
                         [](const testing::TestParamInfo<MaskingCase>& p) {
                             return std::string(p.param.mode.name) +
                                    (p.param.opacity == 0xFFFF ? "Full" : "Opacity70");
                         });

// A layer mask whose values start at picture column 8: the floater's columns
// 5 to 7 lie left of it and read the plane's fill (0x40).
class CompositeLayerMaskTest : public RowCompositorTest, public testing::WithParamInterface<uint16_t> {
  protected:
    void SetUp() override
    {
        RowCompositorTest::SetUp();
        make_document(kHeight, kWidth, canvas_word);
        floater_ = add_layer(&document_->floaters, 5, 1, 4, 15, floater_word);
        ASSERT_NE(floater_, nullptr);
        floater_->opacity = GetParam();
        ASSERT_TRUE(
            tile_grid_init(&mask_.mask_pixels, nullptr, 240, 240, 0x40404040, kElementPacked, 1, 0.0, 0.0));
        mask_.layer_mask_rect = OktRect{0, 8, 240, 968};
        mask_.layer_mask_enabled = 1;
        ASSERT_TRUE(
            tile_grid_put_byte_row(&mask_.mask_pixels, 2, 0, int16_t(kMaskBytes.size()), kMaskBytes.data()));
        floater_->layer_mask = &mask_;
    }
    void TearDown() override
    {
        if (floater_ != nullptr)
            floater_->layer_mask = nullptr;
        tile_grid_free(&mask_.mask_pixels);
        RowCompositorTest::TearDown();
    }

    // The mask value over picture column `column` of row 2.
    static uint8_t mask_at(int32_t column) { return column < 8 ? 0x40 : kMaskBytes[size_t(column - 8)]; }

    static inline const std::vector<uint8_t> kMaskBytes = {255, 255, 0,   1,  128, 255,
                                                           7,   255, 200, 90, 30,  255};
    LayerMaskRecord mask_;
    FloaterRecord* floater_ = nullptr;
};

// Each transparency t below 255 becomes 255 - (((255 - t) x m) >> 8) before
// the blend: a mask of 255 over an opaque pixel leaves transparency 1, and a
// clear pixel stays clear under any mask.
TEST_P(CompositeLayerMaskTest, ScalesTransparencyBeforeTheBlend)
{
    const std::vector<uint32_t> row = composite(2, 0, kWidth);
    for (int32_t column = 0; column < kWidth; ++column) {
        const uint32_t dest = canvas_word(column, 2);
        uint32_t expected = dest;
        if (column >= 5 && column < 20) {
            uint32_t source = floater_word(column - 5, 1);
            const uint32_t t = source >> 24;
            if (t != 255)
                source = (source & 0x00FFFFFFu) | (255 - (((255 - t) * mask_at(column)) >> 8)) << 24;
            expected = blend_expected(kModes[1], GetParam(), dest, source);
        }
        ASSERT_EQ(row[size_t(column)], expected) << "column " << column;
    }
    // Column 15: an opaque pixel under 255 is blended at transparency 1, not copied.
    EXPECT_EQ(row[15], blend_expected(kModes[1], GetParam(), canvas_word(15, 2),
                                      (floater_word(10, 1) & 0x00FFFFFFu) | 0x01000000u));
}

TEST_P(CompositeLayerMaskTest, AMaskThatIsNotAppliedChangesNothing)
{
    const std::vector<uint32_t> masked = composite(2, 0, kWidth);
    mask_.layer_mask_enabled = 0;
    const std::vector<uint32_t> unmasked = composite(2, 0, kWidth);
    EXPECT_NE(masked, unmasked);
    for (int32_t column = 0; column < kWidth; ++column) {
        const uint32_t dest = canvas_word(column, 2);
        const bool covered = column >= 5 && column < 20;
        EXPECT_EQ(unmasked[size_t(column)],
                  covered ? blend_expected(kModes[1], GetParam(), dest, floater_word(column - 5, 1)) : dest);
    }
}

INSTANTIATE_TEST_SUITE_P(Opacities, CompositeLayerMaskTest,
                         testing::Values(uint16_t(0xB333), uint16_t(0xFFFF)),
                         [](const testing::TestParamInfo<uint16_t>& p) {
                             return std::string(p.param == 0xFFFF ? "Full" : "Opacity70");
                         });

// Where a floater lands in a run, with opaque floaters so that a covered
// pixel is exactly the floater's.
struct PlacementCase {
    const char* name;
    int16_t h, v; // origin
    OktRect bounds;
    int16_t y, x, count;
    bool hidden;
};

class CompositePlacementTest : public RowCompositorTest, public testing::WithParamInterface<PlacementCase> {};

uint32_t opaque_word(int32_t x, int32_t y)
{
    return kOpaque | 0x00A00000 | uint32_t(x) << 8 | uint32_t(y);
}

TEST_P(CompositePlacementTest, CoveredPixelsAreTheFloatersAndTheRestCanvas)
{
    const PlacementCase& c = GetParam();
    make_document(kHeight, 40, canvas_word);
    FloaterRecord* floater = add_layer(&document_->floaters, c.h, c.v, 4, 20, opaque_word);
    ASSERT_NE(floater, nullptr);
    floater->bounds = c.bounds;
    if (c.hidden)
        floater->flags |= kFloaterHidden;
    const std::vector<uint32_t> row = composite(c.y, c.x, c.count);
    for (int32_t i = 0; i < c.count; ++i) {
        const int32_t column = c.x + i;
        const bool covered = !c.hidden && c.y >= c.bounds.top && c.y < c.bounds.bottom &&
                             column >= std::max<int32_t>(c.bounds.left, c.h) && column < c.bounds.right;
        const uint32_t canvas = canvas_word(column, c.y);
        const uint32_t expected =
            covered ? (canvas & 0xFF000000u) | opaque_word(column - c.h, c.y - c.v) : canvas;
        ASSERT_EQ(row[size_t(i)], expected) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CompositePlacementTest,
    testing::Values(PlacementCase{"StartsRightOfTheRun", 10, 1, {1, 10, 5, 30}, 2, 4, 20, false},
                    PlacementCase{"EndsInsideTheRun", 10, 1, {1, 10, 5, 30}, 2, 20, 15, false},
                    PlacementCase{"HoldsTheWholeRun", 10, 1, {1, 10, 5, 30}, 4, 12, 9, false},
                    PlacementCase{"BoundsLeftOfItsPlanes", 10, 1, {1, 6, 5, 30}, 2, 3, 12, false},
                    PlacementCase{"RowAboveTheBounds", 10, 1, {1, 10, 5, 30}, 0, 0, 40, false},
                    PlacementCase{"BottomRowIsOutside", 10, 1, {1, 10, 5, 30}, 5, 0, 40, false},
                    PlacementCase{"RunEndsAtTheLeftEdge", 10, 1, {1, 10, 5, 30}, 2, 0, 10, false},
                    PlacementCase{"RunStartsAtTheRightEdge", 10, 1, {1, 10, 5, 30}, 2, 30, 10, false},
                    PlacementCase{"Hidden", 10, 1, {1, 10, 5, 30}, 2, 0, 40, true}),
    [](const testing::TestParamInfo<PlacementCase>& p) { return std::string(p.param.name); });

TEST_F(RowCompositorTest, WithoutFloatersTheRowIsTheCanvasRow)
{
    make_document(kHeight, kWidth, canvas_word);
    const std::vector<uint32_t> row = composite(3, 0, kWidth);
    for (int32_t x = 0; x < kWidth; ++x)
        EXPECT_EQ(row[size_t(x)], canvas_word(x, 3));
}

// Back to front: the front floater covers where it is opaque and lets the
// one behind show where it is clear; a group is not drawn, its children are.
TEST_F(RowCompositorTest, FloatersBlendInStackingOrderThroughGroups)
{
    make_document(kHeight, kWidth, canvas_word);
    add_flat_layer(&document_->floaters, 0, 0, kHeight, 12, 0x00112233);
    auto* group =
        add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{0, 0, kHeight, kWidth});
    ASSERT_NE(group, nullptr);
    add_layer(&group->floaters, 6, 0, kHeight, 12,
              [](int32_t x, int32_t) { return x % 2 == 0 ? 0x00445566u : 0xFF778899u; });
    const std::vector<uint32_t> row = composite(2, 0, kWidth);
    for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t canvas = canvas_word(x, 2);
        uint32_t colour = canvas & 0x00FFFFFFu;
        if (x < 12)
            colour = 0x112233;
        if (x >= 6 && x < 18 && (x - 6) % 2 == 0)
            colour = 0x445566;
        EXPECT_EQ(row[size_t(x)], (canvas & 0xFF000000u) | colour) << x;
    }
}

// A row composited inside a walk of the same tree leaves that walk where it
// was: the caller's next floater is still the one after.
TEST_F(RowCompositorTest, ACallersWalkGoesOnAfterARowIsComposited)
{
    make_document(kHeight, kWidth, canvas_word);
    FloaterRecord* back = add_flat_layer(&document_->floaters, 0, 0, kHeight, 12, 0x00112233);
    FloaterRecord* front = add_flat_layer(&document_->floaters, 6, 0, kHeight, 12, 0x00445566);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    floater_walk_begin(&document_->floaters, 0);
    ASSERT_EQ(floater_walk_next(), back);
    (void)composite(2, 0, kWidth);
    EXPECT_EQ(floater_walk_next(), front);
    EXPECT_EQ(floater_walk_next(), nullptr);
}

// marked_only leaves out unmarked shapes (here one drawn from its rendered
// fill layer); image floaters are drawn either way.
struct MarkedCase {
    const char* name;
    uint8_t marked_only;
    bool shape_marked;
    bool shape_drawn;
};

class CompositeMarkedTest : public RowCompositorTest, public testing::WithParamInterface<MarkedCase> {};

TEST_P(CompositeMarkedTest, UnmarkedShapesAreLeftToThePrinter)
{
    const MarkedCase& c = GetParam();
    make_document(kHeight, kWidth, canvas_word);
    add_flat_layer(&document_->floaters, 0, 0, kHeight, 4, 0x00010203);
    auto* shape = add_record<ShapeRecord>(&document_->floaters, kFloaterShape, OktRect{0, 10, kHeight, 16});
    ASSERT_NE(shape, nullptr);
    if (c.shape_marked)
        shape->flags |= kFloaterMarked;
    shape->flags |= kFloaterFillOn;
    FloaterRecord* fill = layer_new_image(kHeight, 6, 0x00ABCDEF);
    ASSERT_NE(fill, nullptr);
    make_blend_normally(fill);
    fill->h = 10;
    shape->cached_fill_layer = fill;

    const std::vector<uint32_t> row = composite(1, 0, kWidth, c.marked_only);
    for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t canvas = canvas_word(x, 1);
        uint32_t colour = canvas & 0x00FFFFFFu;
        if (x < 4)
            colour = 0x010203;
        if (c.shape_drawn && x >= 10 && x < 16)
            colour = 0xABCDEF;
        EXPECT_EQ(row[size_t(x)], (canvas & 0xFF000000u) | colour) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CompositeMarkedTest,
                         testing::Values(MarkedCase{"AllDrawn", 0, false, true},
                                         MarkedCase{"MarkedOnlyUnmarked", 1, false, false},
                                         MarkedCase{"MarkedOnlyMarked", 1, true, true}),
                         [](const testing::TestParamInfo<MarkedCase>& p) {
                             return std::string(p.param.name);
                         });

// read_composited_rows around a picture 3 pixels wide and 2 high.
struct OutsideCase {
    const char* name;
    int16_t y, x, count;
};

class ReadCompositedRowsTest : public RowCompositorTest, public testing::WithParamInterface<OutsideCase> {};

TEST_P(ReadCompositedRowsTest, PositionsOutsideThePictureReadTheOutsideGrey)
{
    const OutsideCase& c = GetParam();
    make_document(2, 3,
                  [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(x + 1) << 8 | uint32_t(y); });
    std::vector<uint32_t> row(size_t(c.count), 0xDEADBEEF);
    read_composited_rows(document_, c.y, c.x, c.count, row.data());
    for (int32_t i = 0; i < c.count; ++i) {
        const int32_t column = c.x + i;
        const bool inside = c.y >= 0 && c.y < 2 && column >= 0 && column < 3;
        const uint32_t expected =
            inside ? 0x80000000u | uint32_t(column + 1) << 8 | uint32_t(c.y) : kOutsidePicturePixel;
        EXPECT_EQ(row[size_t(i)], expected) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ReadCompositedRowsTest,
                         testing::Values(OutsideCase{"BothSides", 1, -5, 10}, OutsideCase{"Above", -1, 0, 3},
                                         OutsideCase{"Below", 2, 0, 3}, OutsideCase{"WhollyLeft", 0, -4, 4},
                                         OutsideCase{"WhollyRight", 0, 3, 4}, OutsideCase{"Inside", 0, 1, 2}),
                         [](const testing::TestParamInfo<OutsideCase>& p) {
                             return std::string(p.param.name);
                         });

// Rows B, C and D lie behind row A, each one pixel longer: row D ends at the
// end of the block, which holds all four rows.
TEST_F(RowCompositorTest, TheRowBlockHoldsRowD)
{
    uint32_t* a = compositor_borrow_row(0);
    uint32_t* d = compositor_borrow_row(3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(compositor_borrow_row(1) - a, kCompositeRunMax);
    EXPECT_EQ(d - a, kCompositeRunMax + 2 * kCompositeDepthRowPixels);
    // The last pixel of row D is inside the block (the sanitizer build checks the write).
    d[kCompositeDepthRowPixels - 1] = 0x12345678;
    EXPECT_EQ(d[kCompositeDepthRowPixels - 1], 0x12345678u);
    EXPECT_EQ(compositor_borrow_row(4), nullptr);
    EXPECT_EQ(compositor_borrow_row(-1), nullptr);
}

} // namespace
