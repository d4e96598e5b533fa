// The area fills over small documents and layers: the layer paint rule's
// worked values, the opacity weight, the clipping to the target and the
// document, the canvas mask kept, the selection's sense, the hole, the mask
// fills, the clone source read at document positions, the swatch and the
// fill source command.
#include "layers/area_fills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "color/current_colors.h"
#include "layers/area_fills_internal.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "mosaic/clone_source.h"
#include "palettes/palette_obj.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/vector_switch.h"
#include "script/command_dispatch.h"
#include "shell/general_prefs.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"

namespace area_fills_test {
namespace {

using namespace area_fills_detail;
using namespace floater_drops_test;

// ---- the layer paint rule, worked by hand from its five steps

struct PaintCase {
    const char* name;
    uint32_t old_pixel, source;
    // Paint weight from 0, which keeps the old pixel, to 255, which replaces it.
    int32_t j;
    uint32_t want;
};
// The top byte is transparency: 0xFF is clear and 0x00 opaque. In the worked values 16448 is 128 x
// 257 / 2, the weight 128 as a 15-bit fraction. The second factor is 255 x 32768 divided by the
// new opacity 255 - T, so 65280 belongs to an opacity of 128; it takes the white back out of the
// mixed colour.
const PaintCase kPaintCases[] = {
    {"j_0_leaves_the_old_pixel", 0x7F123456, 0x00ABCDEF, 0, 0x7F123456},
    {"j_255_writes_the_source_opaque", 0xFF000000, 0x80ABCDEF, 255, 0x00ABCDEF},
    // t = 255: over white 255, T = 127, c = 255 + ((-255 x 16448 + 16384) >> 15) = 127, then 0.
    {"half_black_over_transparent", 0xFF000000, 0x00000000, 128, 0x7F000000},
    // c = 255, T = 127, ((255 - 127) x 65280 + 16384) >> 15 = 255.
    {"half_white_over_transparent", 0xFF000000, 0x00FFFFFF, 128, 0x7FFFFFFF},
    // t = 0: T = 0 and c = (255 x 16448 + 16384) >> 15 = 128.
    {"half_red_over_opaque_black", 0x00000000, 0x00FF0000, 128, 0x00800000},
    // t = 128: over white 128, T = 127 - 63 = 64, c = 128 + 64 = 192,
    // ((192 - 64) x (0x7F8000 / 191) + 16384) >> 15 = 171.
    {"half_white_over_half_transparent_black", 0x80000000, 0x00FFFFFF, 128, 0x40ABABAB},
};
class LayerPaintRule : public testing::TestWithParam<PaintCase> {};
TEST_P(LayerPaintRule, MatchesTheWorkedValue)
{
    const PaintCase& c = GetParam();
    EXPECT_EQ(layer_paint_pixel(c.old_pixel, c.source, c.j), c.want);
    // The same case goes through the row kernel as a row of one pixel, so the single-pixel rule
    // and the kernel cannot drift apart.
    uint32_t row[1] = {c.old_pixel};
    layer_paint_row_scalar(row, &c.source, 1, c.j);
    EXPECT_EQ(row[0], c.want) << "the row kernel";
}
INSTANTIATE_TEST_SUITE_P(Cases, LayerPaintRule, testing::ValuesIn(kPaintCases),
                         [](const testing::TestParamInfo<PaintCase>& c) {
                             return std::string(c.param.name);
                         });

TEST(LayerPaintRow, TheAvx2KernelGivesTheScalarOne)
{
    // The kernel's instructions would fault on a processor without AVX2, so the test is skipped
    // there.
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2";
    // A fixed seed gives the same pixels on every run, so a failing weight and count can be
    // reproduced.
    std::mt19937 random(47);
    // The weights take in both ends and their neighbours. The counts lie around 8, the number of
    // 32-bit pixels in one AVX2 register, and around 64, so that full registers and leftover
    // pixels are both met.
    for (int32_t j : {0, 1, 77, 128, 254, 255})
        for (int32_t count : {0, 1, 7, 8, 9, 63, 64, 65, 200}) {
            // The extra element keeps the vectors non-empty when count is 0, so data() still
            // points at storage.
            std::vector<uint32_t> old(size_t(count) + 1), source(size_t(count) + 1);
            for (int32_t i = 0; i < count; ++i) {
                // Runs of one pixel as well as mixed ones, every transparency.
                old[size_t(i)] = i < count / 2 ? 0xFF000000 : uint32_t(random());
                source[size_t(i)] = i % 3 == 0 ? 0x00336699 : uint32_t(random());
            }
            std::vector<uint32_t> scalar = old, vector = old;
            layer_paint_row_scalar(scalar.data(), source.data(), count, j);
            layer_paint_row_avx2(vector.data(), source.data(), count, j);
            // The results must agree bit for bit, with no rounding tolerance, since either kernel
            // may paint a row.
            EXPECT_EQ(vector, scalar) << "j " << j << " count " << count;
        }
}

// ---- the opacity weight

TEST(OpacityWeight, RoundsToSixteenBitsAndRefusesWhatIsNotAnOpacity)
{
    struct Case {
        double opacity;
        bool taken;
        uint32_t weight;
    };
    // The weights taken equal opacity x 65535 rounded to the nearest integer: 0.25 gives 16383.75
    // and so 16384, 0.5 gives 32767.5 and so 32768, and 1.0 gives exactly 0xFFFF. NaN needs its
    // own case because it compares false with both limits.
    const Case cases[] = {
        {0.0, true, 0},
        {0.25, true, 16384},
        {0.5, true, 32768},
        {1.0, true, 0xFFFF},
        {-0.01, false, 0},
        {1.01, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the 0.0 case passes only if the weight was really
        // written. After a refusal the weight is not looked at.
        uint32_t weight = 12345;
        EXPECT_EQ(opacity_weight(c.opacity, &weight), c.taken) << c.opacity;
        if (c.taken) {
            EXPECT_EQ(weight, c.weight) << c.opacity;
        }
    }
}

// ---- the fills

constexpr int16_t kHeight = 6, kWidth = 10;
constexpr int16_t kLabel = 48;

// Each column is a grey step of 0x10 and the row is added to the low byte, so every pixel of the
// 10 x 6 canvas differs: (4, 2) gives 0x505052. The mask byte stays free for canvas_mask to be
// ORed in.
uint32_t canvas_colour(int32_t x, int32_t y)
{
    return uint32_t(0x101010 * (x + 1) + 0x000001 * y) & 0x00FFFFFF;
}
// Mixes selected (0x00) and half-selected (0x80) pixels along each row, so a fill that overwrote
// or cleared the mask byte would show up.
uint32_t canvas_mask(int32_t x, int32_t y)
{
    return uint32_t((x + y) % 3 == 0 ? 0x00 : 0x80) << 24;
}

class AreaFills : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_document(kHeight, kWidth,
                      [](int32_t x, int32_t y) { return canvas_colour(x, y) | canvas_mask(x, y); });
        g_front_document = document_;
        // Preserve transparency changes how a layer is painted, so each test starts with it off
        // and the user's setting returns in TearDown.
        saved_preserve_ = general_prefs().preserve_transparency;
        general_prefs().preserve_transparency = 0;
        fill_source = kFillSourceColor;
        fill_state.fill_color = 0xFF204060; // the top byte is cleared by every fill
    }
    void TearDown() override
    {
        general_prefs().preserve_transparency = saved_preserve_;
        fill_source = kFillSourceColor;
        // The global is cleared before the picture is released so that it never points at a freed
        // one. Tests that made no clone source arrive here with clone_ null.
        g_clone_source = nullptr;
        picture_release(clone_);
        clone_ = nullptr;
        FloaterDropsTest::TearDown();
    }
    // A layer made the current floater, every pixel `colour`.
    FloaterRecord* current_layer(int16_t h, int16_t v, int16_t height, int16_t width, uint32_t colour)
    {
        FloaterRecord* layer = add_flat_layer(&document_->floaters, h, v, height, width, colour);
        // The layer is made current both in the document and in the front-document global, so the
        // two agree about the target.
        document_->current_floater = layer;
        g_front_current_floater = layer;
        return layer;
    }
    // Right and bottom are exclusive, as in the fills: in {1, 2, 4, 7} the last pixel inside is
    // column 6, row 3.
    static bool inside(OktRect r, int32_t x, int32_t y)
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    // Gives -1 when there is no record, which differs from the labels the tests expect.
    int16_t newest_label() const
    {
        UndoRecord* record = undo_newest_record();
        return record != nullptr ? record->label : int16_t(-1);
    }
    // Compares whole words, so a changed mask byte fails as surely as a changed colour.
    void expect_canvas_untouched()
    {
        for (int16_t y = 0; y < kHeight; ++y)
            for (int16_t x = 0; x < kWidth; ++x)
                EXPECT_EQ(pixel(document_, x, y), canvas_colour(x, y) | canvas_mask(x, y)) << x << "," << y;
    }

    // Set by the tests that need a clone source and owned by the fixture; g_clone_source merely
    // borrows it.
    DocumentRecord* clone_ = nullptr;

  private:
    uint8_t saved_preserve_ = 0;
};

TEST_F(AreaFills, FullOpacityOnTheCanvasReplacesColoursAndKeepsTheMask)
{
    const OktRect area{1, 2, 4, 7};
    ASSERT_TRUE(fill_rect_with_source(document_, area, 1.0, 0, kLabel));
    // The step is closed before its label is read and before undo_perform has to take it back as a
    // whole.
    undo_close_step();
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x) {
            const uint32_t colour = inside(area, x, y) ? 0x204060 : canvas_colour(x, y);
            EXPECT_EQ(pixel(document_, x, y), colour | canvas_mask(x, y)) << x << "," << y;
        }
    EXPECT_EQ(newest_label(), kLabel);
    // The fill clears the top byte in the shared state itself, not just in a copy: 0xFF204060 has
    // become 0x00204060.
    EXPECT_EQ(fill_state.fill_color, 0x00204060u);
    // The one step takes the whole fill back.
    ASSERT_TRUE(undo_perform(0));
    expect_canvas_untouched();
}

TEST_F(AreaFills, HalfOpacityOnATransparentLayerPixelKeepsTheColourAtTransparency127)
{
    FloaterRecord* layer = current_layer(0, 0, kHeight, kWidth, kClear);
    fill_state.fill_color = 0x000000;
    // An opacity of 0.5 is a weight of 128 in 255, so this is the half_black_over_transparent case
    // above. The area holds rows 0 and 1 and columns 0 to 2, which puts (2, 1) in its last corner
    // and (3, 0) just outside.
    ASSERT_TRUE(fill_rect_with_source(layer, OktRect{0, 0, 2, 3}, 0.5, 0, kLabel));
    undo_close_step();
    EXPECT_EQ(pixel(layer, 0, 0), 0x7F000000u);
    EXPECT_EQ(pixel(layer, 2, 1), 0x7F000000u);
    EXPECT_EQ(pixel(layer, 3, 0), kClear) << "outside the area";
    EXPECT_EQ(newest_label(), kLabel);
    // With preserve transparency the colour mixes and the transparency stays.
    general_prefs().preserve_transparency = 1;
    fill_state.fill_color = 0xFFFFFF;
    // Row 4 was not touched by the first fill and is still clear. At full opacity its colour turns
    // white, yet the top byte stays 0xFF, where the plain paint rule would have made the pixel
    // opaque.
    ASSERT_TRUE(fill_rect_with_source(layer, OktRect{4, 0, 5, 10}, 1.0, 0, kLabel));
    undo_close_step();
    EXPECT_EQ(pixel(layer, 5, 4), 0xFFFFFFFFu);
}

TEST_F(AreaFills, ALayerPastTheDocumentIsFilledOnlyInsideIt)
{
    // Layer columns 0..3 and rows 2..5 lie over the document.
    FloaterRecord* layer = current_layer(6, -2, 8, 8, kClear);
    ASSERT_TRUE(fill_rect_with_source(layer, OktRect{-5, -5, 20, 20}, 1.0, 0, kLabel));
    undo_close_step();
    // Document positions are layer positions plus (6, -2). Layer rows 0 and 1 therefore lie above
    // the document and row 7 falls on its last row, 5; layer column 3 falls on its last column, 9.
    const OktRect over_document{2, 0, 8, 4};
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(layer, x, y), inside(over_document, x, y) ? 0x00204060u : kClear)
                << x << "," << y;
}

TEST_F(AreaFills, ClippingLeavesNothingOrTheCommonPart)
{
    FloaterRecord* layer = current_layer(6, -2, 8, 8, kClear);
    struct Case {
        FloaterRecord* target;
        OktRect area;
        // Whether anything is left to fill. When it is false, the rectangle that comes back is not
        // checked.
        bool left;
        OktRect want;
    };
    // Areas are given in the target's own coordinates. The layer's columns 5 to 7 lie at document
    // columns 11 to 13, past the width of 10, so nothing is left of them. An area starting at
    // kHeight touches the canvas without overlapping it, and one whose bottom lies above its top
    // is empty too.
    const Case cases[] = {
        {document_, OktRect{-3, -3, 2, 2}, true, OktRect{0, 0, 2, 2}},
        {document_, OktRect{3, 4, 30, 40}, true, OktRect{3, 4, kHeight, kWidth}},
        {document_, OktRect{kHeight, 0, kHeight + 4, 3}, false, OktRect{}},
        {layer, OktRect{0, 0, 8, 8}, true, OktRect{2, 0, 8, 4}},
        {layer, OktRect{0, 5, 8, 8}, false, OktRect{}},
        {document_, OktRect{4, 4, 2, 2}, false, OktRect{}},
    };
    for (const Case& c : cases) {
        // clip_fill_area narrows the rectangle in place, so each case hands it a copy.
        OktRect area = c.area;
        EXPECT_EQ(clip_fill_area(c.target, document_, &area), c.left) << c.area.top << "," << c.area.left;
        if (c.left) {
            EXPECT_TRUE(area.top == c.want.top && area.left == c.want.left && area.bottom == c.want.bottom &&
                        area.right == c.want.right)
                << c.area.top << "," << c.area.left;
        }
    }
    // An area outside the target succeeds without a step or a change.
    ASSERT_TRUE(fill_rect_with_source(document_, OktRect{kHeight, 0, kHeight + 4, 3}, 1.0, 0, kLabel));
    EXPECT_EQ(undo_newest_record(), nullptr);
    expect_canvas_untouched();
}

TEST_F(AreaFills, AnOpacityThatIsNotOneIsRefusedBeforeAnyChange)
{
    // NaN, a negative value and one above 1 go through all three entry points, since each takes an
    // opacity of its own.
    for (double opacity : {std::nan(""), -0.5, 2.0}) {
        EXPECT_FALSE(fill_rect_with_source(document_, OktRect{0, 0, kHeight, kWidth}, opacity, 0, kLabel));
        EXPECT_FALSE(
            fill_through_selection(document_, OktRect{0, 0, kHeight, kWidth}, 0, opacity, 0, kLabel));
        EXPECT_FALSE(fill_mask_with_source(document_, OktRect{0, 0, kHeight, kWidth}, opacity, 0, kLabel, 0));
    }
    EXPECT_EQ(undo_newest_record(), nullptr);
    expect_canvas_untouched();
}

TEST_F(AreaFills, TheWeaveFailsBeforeAPixelChanges)
{
    fill_source = kFillSourceWeave;
    EXPECT_FALSE(fill_rect_with_source(document_, OktRect{0, 0, kHeight, kWidth}, 1.0, 0, kLabel));
    // With no record either, the failure must come before the undo step is opened, so callers have
    // nothing to take back.
    EXPECT_EQ(undo_newest_record(), nullptr);
    expect_canvas_untouched();
}

// The canvas under three mask bytes, black, filled white through the
// selection with either sense.
TEST_F(AreaFills, TheSelectionsSenseDecidesWhereTheFillGoes)
{
    // Fully selected, half selected and not selected, repeated along the columns.
    const uint32_t masks[3] = {0x00, 0x80, 0xFF};
    fill(document_, [&](int32_t x, int32_t) { return masks[x % 3] << 24; });
    fill_state.fill_color = 0xFFFFFF;
    struct Case {
        int16_t sense;
        // Low, mid and high are the pixels under 0x00, 0x80 and 0xFF. Sense 0 fills where the mask
        // byte is low and sense 1 where it is high. For sense 1 the middle weight is 257 x 128 =
        // 32896 of 65535, which makes white over black about 128, and the range allows one either
        // way for the dither.
        uint32_t low_lo, low_hi, mid_lo, mid_hi, high_lo, high_hi; // channel ranges by mask byte
    };
    // The half-selected pixel mixes by 65535 - 257 x 128 (dithered: 127 or 128).
    const Case cases[] = {
        {0, 255, 255, 126, 128, 0, 0},
        {1, 0, 0, 127, 129, 255, 255},
    };
    for (const Case& c : cases) {
        // The canvas is made black again because the case before left white in it, which would
        // hide where this sense paints.
        fill(document_, [&](int32_t x, int32_t) { return masks[x % 3] << 24; });
        ASSERT_TRUE(fill_through_selection(document_, OktRect{0, 0, 2, 6}, c.sense, 1.0, 0, kLabel));
        undo_close_step();
        // Six columns cover the three mask bytes twice, and row 1 is the last row of the area.
        for (int16_t x = 0; x < 6; ++x) {
            const uint32_t p = pixel(document_, x, 1);
            EXPECT_EQ(p >> 24, masks[x % 3]) << "the mask byte stays";
            const uint32_t lo[3] = {c.low_lo, c.mid_lo, c.high_lo}, hi[3] = {c.low_hi, c.mid_hi, c.high_hi};
            EXPECT_GE(p & 0xFF, lo[x % 3]) << "sense " << c.sense << " x " << x;
            EXPECT_LE(p & 0xFF, hi[x % 3]) << "sense " << c.sense << " x " << x;
        }
        EXPECT_EQ(pixel(document_, 0, 2) & 0xFFFFFF, 0u) << "outside the area";
    }
}

TEST_F(AreaFills, ThroughTheSelectionALayerIsPaintedByHowMuchIsSelected)
{
    const uint32_t masks[3] = {0x00, 0x80, 0xFF};
    fill(document_, [&](int32_t x, int32_t) { return masks[x % 3] << 24; });
    // The layer sits one column right of the canvas's origin.
    FloaterRecord* layer = current_layer(1, 0, kHeight, 6, kClear);
    fill_state.fill_color = 0x000000;
    ASSERT_TRUE(fill_through_selection(layer, OktRect{0, 0, 1, 6}, 0, 1.0, 0, kLabel));
    undo_close_step();
    // Layer column x lies over canvas column x + 1.
    for (int16_t x = 0; x < 6; ++x) {
        // The mask is looked up at the canvas position under the layer pixel, so layer column 0
        // uses canvas column 1, which is half selected. Reading it at the layer's own column would
        // shift the pattern by one.
        const uint32_t d = masks[(x + 1) % 3];
        // A selected pixel becomes opaque black and an unselected one stays clear. In between, the
        // selection acts as the paint weight: mask byte 128 gives 255 - 128 = 127.
        const uint32_t want = d == 0     ? 0x00000000u
                              : d == 255 ? kClear
                                         : layer_paint_pixel(kClear, 0, int32_t(255 - d));
        EXPECT_EQ(pixel(layer, x, 0), want) << x;
    }
    // Painting with weight 127 leaves a transparency of 255 - 127 = 128, hence the top byte 0x80.
    EXPECT_EQ(layer_paint_pixel(kClear, 0, 127), 0x80000000u) << "127 of black over transparency";
}

TEST_F(AreaFills, AHoleOverTheWholeAreaFillsNothingAndARingAroundASmallOne)
{
    fill_state.fill_document = document_;
    fill_state.fill_target = document_;
    // fill_outside_rect takes only the hole; document, target and bounds come from fill_state and
    // must be set before the call. These bounds hold rows 1 to 4 and columns 1 to 7.
    fill_state.fill_bounds = OktRect{1, 1, 5, 8};
    ASSERT_TRUE(fill_outside_rect(OktRect{0, 0, kHeight, kWidth}));
    // A hole that covers the bounds counts as success, but it must not leave an empty undo step
    // behind.
    EXPECT_EQ(undo_newest_record(), nullptr);
    expect_canvas_untouched();

    // Takes 2 x 2 pixels out of the 4 x 7 bounds, leaving a ring of 24 pixels to fill.
    const OktRect hole{2, 3, 4, 5};
    ASSERT_TRUE(fill_outside_rect(hole));
    undo_close_step();
    // The call has no label argument, so the step carries the engine's own fill label.
    EXPECT_EQ(newest_label(), kFillUndoLabel);
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x) {
            const bool filled = inside(fill_state.fill_bounds, x, y) && !inside(hole, x, y);
            EXPECT_EQ(pixel(document_, x, y), (filled ? 0x204060 : canvas_colour(x, y)) | canvas_mask(x, y))
                << x << "," << y;
        }
}

TEST_F(AreaFills, OutsideAHoleALayerTakesTheSourceOpaque)
{
    FloaterRecord* layer = current_layer(0, 0, 4, 4, kClear);
    fill_state.fill_document = document_;
    fill_state.fill_target = layer;
    fill_state.fill_bounds = OktRect{0, 0, 4, 4};
    ASSERT_TRUE(fill_outside_rect(OktRect{1, 1, 3, 3}));
    undo_close_step();
    // Corner (0, 0) and (3, 2), just right of the hole, take the source with top byte 0, while (1,
    // 1), the hole's first pixel, stays clear.
    EXPECT_EQ(pixel(layer, 0, 0), 0x00204060u);
    EXPECT_EQ(pixel(layer, 1, 1), kClear);
    EXPECT_EQ(pixel(layer, 3, 2), 0x00204060u);
}

// The grey of 0x808080 is (59 + 30 + 11) x 128 / 100 = 128.
TEST_F(AreaFills, TheMaskFillsTakeTheGreyOfTheSource)
{
    fill_state.fill_color = 0x808080;
    // The canvas: the grey replaces the selection, the colours stay.
    ASSERT_TRUE(fill_mask_with_source(document_, OktRect{0, 0, 1, 4}, 1.0, 0, kLabel, 0));
    undo_close_step();
    // On the canvas the top byte is the selection, so the grey 128 lands there as 0x80 whatever
    // the mask byte was before.
    for (int16_t x = 0; x < 4; ++x)
        EXPECT_EQ(pixel(document_, x, 0), canvas_colour(x, 0) | 0x80000000u) << x;
    EXPECT_EQ(pixel(document_, 4, 0), canvas_colour(4, 0) | canvas_mask(4, 0));
    EXPECT_EQ(newest_label(), kLabel);

    // On a layer the planes' cover and the item masking choose how the grey
    // g = 128 meets the old transparency m; the colour stays.
    struct Case {
        // Written to has_margin, mask_in_use and mask_inverted of the layer before its fill.
        uint8_t doc_aligned, masking, inverted;
        uint32_t m, want;
    };
    // With masking off the grey is stored as it is. With masking on, equal doc_aligned and
    // inverted flags multiply: 128 x 128 / 255 = 64. When aligned but not inverted, the
    // complements are multiplied: 127 x 127 / 255 = 63, and 255 - 63 = 192. Divisions drop the
    // remainder.
    const Case cases[] = {
        {0, 1, 0, 255, 128},                                       // (g x m) / 255
        {0, 1, 0, 128, 64},  {0, 0, 0, 0, 0}, {1, 0, 0, 200, 128}, // g
        {1, 1, 1, 128, 64},                                        // (g x m) / 255
        {1, 1, 0, 128, 192},                                       // 255 - ((255 - g) x (255 - m)) / 255
        {1, 1, 0, 0, 128},
    };
    // One row with a pixel for each case. The flags belong to the whole layer, so every case sets
    // them and then fills its own pixel alone.
    FloaterRecord* layer = current_layer(0, 0, 1, int16_t(std::size(cases)), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int16_t x = int16_t(i);
        const uint32_t old = c.m << 24 | 0x123456;
        // Writes the old pixel straight into the plane, so this setup adds no undo step of its
        // own.
        ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 0, x, 1, &old));
        layer->has_margin = c.doc_aligned;
        layer->mask_in_use = c.masking;
        layer->mask_inverted = c.inverted;
        ASSERT_TRUE(fill_mask_with_source(layer, OktRect{0, x, 1, int16_t(x + 1)}, 1.0, 0, kLabel, 0));
        undo_close_step();
        EXPECT_EQ(pixel(layer, x, 0), c.want << 24 | 0x123456) << "case " << i;
    }
}

TEST_F(AreaFills, AMaskChannelTakesTheGreyInItsOwnPlane)
{
    // The mask starts at ten times the column, so the untouched values 30 and 10 below also show
    // which column was read.
    MaskRecord* mask = color_test::add_current_document_mask(document_, kWidth, kHeight,
                                                             [](int32_t x, int32_t) { return x * 10; });
    ASSERT_NE(mask, nullptr);
    fill_state.fill_color = 0x808080;
    ASSERT_TRUE(fill_mask_with_source(document_, OktRect{0, 0, 2, 3}, 1.0, 0, kLabel, 0));
    undo_close_step();
    std::vector<uint8_t> values(kWidth);
    // Row 1 is the last row of the area and row 2 the first below it; column 3 is the first to the
    // right.
    mask_read_row(mask, 1, 0, kWidth, values.data());
    EXPECT_EQ(values[0], 128);
    EXPECT_EQ(values[2], 128);
    EXPECT_EQ(values[3], 30) << "outside the area";
    mask_read_row(mask, 2, 0, kWidth, values.data());
    EXPECT_EQ(values[1], 10) << "below the area";
    // With a mask channel current the grey goes to that plane, so the canvas's colours and its
    // selection byte must both stay.
    expect_canvas_untouched();
}

// The current layer's layer mask covers its own rectangle of the picture
// (here the whole document, from its top-left, while the layer starts at
// (3, 2)): the grey goes into the mask at the picture place of each pixel
// of the area, the layer's own pixels stay, and the undo step takes the
// values back.
TEST_F(AreaFills, ALayerMaskChannelTakesTheGreyAtThePicturePlaceOfTheArea)
{
    FloaterRecord* layer = current_layer(3, 2, 4, 6, 0x00112233);
    // The mask starts at 200 throughout, which differs from the grey 128, so filled and untouched
    // values cannot be confused.
    ASSERT_TRUE(create_layer_mask(layer, layer->bounds, OktRect{0, 0, kHeight, kWidth}, 200));
    auto* mask = static_cast<LayerMaskRecord*>(layer->layer_mask);
    ASSERT_EQ(mask->GetBounds(), (OktRect{0, 0, kHeight, kWidth}));
    ChannelNode* node = add_channel_node(document_, layer, kChannelKindLayerMask, nullptr, mask);
    ASSERT_NE(node, nullptr);
    // Making the node current is what sends the fill to the layer mask; without it the grey would
    // go into the layer's own transparency, as in the mask fill test above.
    document_->current_channel = node;
    fill_state.fill_color = 0x808080;
    // Rows 1 and 2, columns 2 to 4 of the layer: picture rows 3 and 4, columns 5 to 7.
    ASSERT_TRUE(fill_mask_with_source(layer, OktRect{1, 2, 3, 5}, 1.0, 0, kLabel, 0));
    undo_close_step();
    // The area {1, 2, 3, 5} moved by the layer's origin, 2 down and 3 right.
    const OktRect filled{3, 5, 5, 8};
    // Checks every value of the mask, so a fill at the layer's own coordinates fails both where
    // the grey is missing and where it landed instead. The lambda returns nothing, which
    // ASSERT_TRUE requires of the function it stands in; a failed read leaves only the lambda.
    const auto expect_mask = [&](auto want, const char* when) {
        std::vector<uint8_t> values(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            ASSERT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, y, 0, kWidth, values.data(), 0));
            for (int16_t x = 0; x < kWidth; ++x)
                EXPECT_EQ(values[size_t(x)], want(x, y)) << when << " at " << x << "," << y;
        }
    };
    expect_mask([&](int16_t x, int16_t y) { return inside(filled, x, y) ? 128 : 200; }, "filled");
    for (int16_t y = 0; y < 4; ++y)
        for (int16_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixel(layer, x, y), 0x00112233u) << "the layer's pixel " << x << "," << y;
    ASSERT_TRUE(undo_perform(0));
    expect_mask([](int16_t, int16_t) { return 200; }, "undone");
    remove_channel_node(document_, node);
}

// A hand-made clone source whose pixels tell their positions apart, read
// at the layer's document positions.
TEST_F(AreaFills, TheCloneSourceIsReadAtDocumentPositionsOnALayer)
{
    clone_ = picture_new_default(kHeight, kWidth, nullptr, 0, 0);
    ASSERT_NE(clone_, nullptr);
    // Holds column + 1 and row + 1 in separate bytes, so a pixel read from the wrong place shows
    // which place it came from: (2, 1) gives 0x00030277.
    const auto word = [](int32_t x, int32_t y) {
        return uint32_t(0x00010000 * (x + 1) + 0x0100 * (y + 1) + 0x77);
    };
    fill(clone_, word);
    g_clone_source = clone_;
    // With its origin at (2, 1) the layer takes clone columns 2 to 5 and rows 1 to 3. Reading from
    // the clone's corner instead would give 0x00010177 in the first pixel.
    FloaterRecord* layer = current_layer(2, 1, 3, 4, kOpaque);
    general_prefs().preserve_transparency = 1;
    fill_source = kFillSourceClone;
    ASSERT_TRUE(fill_rect_with_source(layer, OktRect{0, 0, 3, 4}, 1.0, 0, kLabel));
    undo_close_step();
    for (int16_t y = 0; y < 3; ++y)
        for (int16_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(layer, x, y), word(x + 2, y + 1)) << x << "," << y;
}

// ---- the swatch

TEST_F(AreaFills, TheSwatchShowsTheColourAndNothingForTheWeave)
{
    PixelMapHandle map = pixmap_new(8, 8);
    ASSERT_NE(map, nullptr);
    const OktRect whole{0, 0, 8, 8};
    const OktRect swatch{2, 2, 6, 6};
    // Steps from row to row by rowBytes / 4, the row length in 32-bit pixels, because rows may be
    // padded beyond the 8 pixels used.
    const auto at = [&](int32_t x, int32_t y) {
        PixelMapView view;
        pixmap_view(map, &view);
        return static_cast<const uint32_t*>(view.base)[y * (view.rowBytes / 4) + x];
    };
    // The swatch's colour comes from the primary slot, not from fill_state, so the global is kept
    // here and put back at the end.
    const ColorSlot kept = primary_slot;
    primary_slot.rgb = 0x00C08040;
    struct Case {
        int16_t source, pass;
        uint32_t inside;
    };
    // The backdrop 0x00111111 stands for nothing drawn. The colour appears in the offscreen pass
    // alone, and the weave and a missing clone source leave the backdrop as it was.
    const Case cases[] = {
        {kFillSourceColor, kPassOffscreen, 0x00C08040},
        {kFillSourceColor, kPassWindow, 0x00111111},
        {kFillSourceWeave, kPassOffscreen, 0x00111111},
        {kFillSourceClone, kPassOffscreen, 0x00111111}, // no clone source
    };
    for (const Case& c : cases) {
        // Wipes what the case before drew, so an old swatch cannot pass for a new one.
        pixmap_fill_rect(map, &whole, 0x00111111);
        fill_source = c.source;
        draw_fill_preview(map, swatch, c.pass);
        EXPECT_EQ(at(2, 2), c.inside) << c.source << " pass " << c.pass;
        EXPECT_EQ(at(5, 5), c.inside) << c.source << " pass " << c.pass;
        // The swatch covers 2 to 5 both ways, so (6, 6) is the first pixel past its corner.
        EXPECT_EQ(at(6, 6), 0x00111111u) << "outside the swatch";
    }
    // A clone source as large as the swatch shows its top-left corner.
    clone_ = picture_new_default(4, 4, nullptr, 0, 0);
    ASSERT_NE(clone_, nullptr);
    fill(clone_, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(x << 8 | y); });
    g_clone_source = clone_;
    fill_source = kFillSourceClone;
    pixmap_fill_rect(map, &whole, 0x00111111);
    draw_fill_preview(map, swatch, kPassOffscreen);
    // Clone pixel (0, 0) lands on the swatch's corner, and its top byte 0x80 is not carried over.
    // At (5, 4) the clone pixel is (3, 2), whose word is 3 << 8 | 2 = 0x0302.
    EXPECT_EQ(at(2, 2), 0x00000000u);
    EXPECT_EQ(at(5, 4), 0x00000302u);
    primary_slot = kept;
    OktDisposeHandle(map);
}

// ---- the fill source command

TEST_F(AreaFills, TheFillSourceCommandTakesTheChoiceAndIgnoresOthers)
{
    // Starts from an empty set of bindings, so the routine found below can only come from
    // bind_area_fill_commands. The reset at the end keeps the binding from reaching other tests.
    reset_command_routines();
    bind_area_fill_commands();
    CommandRoutine routine = bound_command_routine("set_fill_source");
    ASSERT_NE(routine, nullptr);
    // Both command numbers lead to the one routine by its name in the table.
    for (int id : {397, 680}) {
        const CommandTableRow* row = command_table_row(id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->routine, "set_fill_source") << id;
    }
    const CommandRequest request{};
    struct Case {
        OktFixed value;
        int16_t want;
    };
    // The order matters: 4 and -1 are ignored, so the 3 chosen before them must still be there,
    // and the final 0 shows that a valid choice is taken again afterwards.
    const Case cases[] = {{2, 2}, {3, 3}, {4, 3}, {-1, 3}, {0, 0}};
    for (const Case& c : cases) {
        const CommandCall call{request, *command_table_row(397), "set_fill_source", c.value};
        // The routine reports the call as handled even when it ignores the value, so only
        // get_fill_source tells the two apart.
        EXPECT_TRUE(routine(call));
        EXPECT_EQ(get_fill_source(), c.want) << c.value;
    }
    reset_command_routines();
}

} // namespace
} // namespace area_fills_test
