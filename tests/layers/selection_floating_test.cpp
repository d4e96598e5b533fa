// Floating a selection out of the canvas and out of a floater, each undone
// and redone; the failure that leaves the source untouched; and the
// clearing routines' pixel rules.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/selection_floating.h"
#include "raster/undo/undo_kinds.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"

namespace {

using namespace floater_drops_test;

constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr int16_t kTokenFloat = 31;

// The canvas colour at (x, y): every pixel a different colour.
uint32_t canvas_colour(int32_t x, int32_t y)
{
    // Column and row take a byte each, so (4, 3) gives 0x050440. On a 30 x 20 canvas neither byte
    // overflows, the top byte stays 0 and no pixel equals the paper.
    return uint32_t(0x10000 * (x + 1) + 0x100 * (y + 1) + 0x40);
}

class FloatSelection : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        // Height comes first: 20 rows of 30 columns. The top byte 255 leaves the whole canvas
        // unselected until a test calls select_rect.
        make_document(20, 30, [](int32_t x, int32_t y) { return canvas_colour(x, y) | 0xFF000000u; });
        g_front_document = document_;
        document_->paper_color = kPaper;
        clear_alert_log();
    }
    // A rectangular selection: its pixels selected (mask 0), the others not.
    void select_rect(OktRect rect)
    {
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            for (int16_t x = rect.left; x < rect.right; ++x)
                set_mask(x, y, 0);
        // The mask bytes alone are not enough: the routines also go by these fields, so they are
        // set by hand to agree with the mask.
        document_->selection_rect = rect;
        document_->marquee_bounds = rect;
        document_->rect_selection = 1;
        document_->has_selection = 1;
    }
    void set_mask(int16_t x, int16_t y, uint32_t m)
    {
        uint32_t p = pixel(document_, x, y);
        // Only the mask byte is replaced, so a pixel's colour can still be checked after its
        // selection was changed.
        p = (p & 0x00FFFFFFu) | (m << 24);
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, x, 1, &p));
    }
    // The floater's pixel at document position (x, y).
    static uint32_t at(FloaterRecord* floater, int16_t x, int16_t y)
    {
        // Floater pixels are addressed from the floater's own corner, so its document position is
        // subtracted first.
        return pixel(floater, int16_t(x - floater->h), int16_t(y - floater->v));
    }
    UndoRecord* newest() const { return undo_record_of(document_->undo_list.next); }
};

TEST_F(FloatSelection, RectangleFromTheCanvasLiftsOpaquePixelsAndLeavesPaper)
{
    select_rect(OktRect{2, 3, 6, 8});
    // The third argument asks for a rectangle rather than a mask float, the fourth for a copy that
    // leaves the source alone.
    ASSERT_TRUE(float_selection(document_, document_, 1, 0));
    FloaterRecord* floater = document_->current_floater;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{floater});
    EXPECT_EQ(floater->bounds, (OktRect{2, 3, 6, 8}));
    EXPECT_EQ(floater->mask_in_use, 1);
    EXPECT_EQ(floater->opacity, 0xFFFF);
    EXPECT_EQ(newest()->kind, UNDO_PIXELS_LAYER_ADDED);
    for (int16_t y = 2; y < 6; ++y)
        for (int16_t x = 3; x < 8; ++x) {
            EXPECT_EQ(at(floater, x, y), canvas_colour(x, y)) << x << "," << y;
            // The lifted area takes the paper colour while its mask byte stays 0, so it is still
            // selected.
            EXPECT_EQ(pixel(document_, x, y), kPaper) << x << "," << y;
        }
    EXPECT_EQ(pixel(document_, 2, 2), canvas_colour(2, 2) | 0xFF000000u);
    // This position is one column left of the floater, whose first column is 3, and reads as
    // transparent.
    EXPECT_EQ(at(floater, 2, 2), kClear);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFloat});

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_TRUE(children(document_).empty());
    // Compared without 0xFF000000 because the undo goes back to the state before the float, in
    // which this pixel was already selected.
    EXPECT_EQ(pixel(document_, 4, 3), canvas_colour(4, 3));
    ASSERT_TRUE(redo_perform());
    // The very same record returns, so undo keeps the floater it takes out and does not build a
    // new one for redo.
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{floater});
    EXPECT_EQ(pixel(document_, 4, 3), kPaper);
}

// Asked for a rectangle while the mask mode is on, the float takes the mask.
TEST_F(FloatSelection, TheMaskModeTurnsARectangleFloatIntoAMaskFloat)
{
    select_rect(OktRect{0, 0, 2, 4});
    set_mask(1, 0, 128);
    document_->draw_limit_on = 1;
    ASSERT_TRUE(float_selection(document_, document_, 1, 0));
    // The mask value 128 ends up as the pixel's transparency. A rectangle float would have made it
    // opaque, with a top byte of 0.
    EXPECT_EQ(at(document_->current_floater, 1, 0), canvas_colour(1, 0) | 0x80000000u);
    EXPECT_EQ(document_->draw_limit_on, 0) << "the float turns the mask mode off";
}

// The Float command's routine floats from the current image floater, or
// from the canvas, by the document's own rectangular flag.
TEST_F(FloatSelection, TheFloatCommandFloatsFromTheCurrentImageFloater)
{
    bind_selection_floating_commands();
    const CommandRoutine routine = bound_command_routine("float_selection");
    ASSERT_NE(routine, nullptr);
    FloaterRecord* source = add_flat_layer(&document_->floaters, 0, 0, 20, 30, 0x00445566);
    ASSERT_NE(source, nullptr);
    // Being current makes this floater the source; without it the command would float from the
    // canvas.
    set_current_floater(document_, source);
    select_rect(OktRect{2, 3, 6, 8});
    const CommandRequest request;
    const CommandCall call{request, *command_table_row(137), "float_selection", 0, document_};
    EXPECT_TRUE(routine(call));
    // The bindings are global, so they are reset before the next ASSERT could leave the test
    // early.
    reset_command_routines();
    ASSERT_NE(document_->current_floater, nullptr);
    EXPECT_EQ(children(source), std::vector<FloaterRecord*>{document_->current_floater});
    EXPECT_EQ(pixel(source, 4, 3), kClear);
    EXPECT_EQ(pixel(document_, 4, 3), canvas_colour(4, 3)) << "the canvas under the floater stays";
}

TEST_F(FloatSelection, ACopyLeavesTheCanvasAndAddsALayerStep)
{
    select_rect(OktRect{0, 0, 4, 4});
    ASSERT_TRUE(float_selection(document_, document_, 1, 1));
    // The canvas pixels do not change in a copy, so the step covers the added layer alone, unlike
    // the pixels and layer step of a real float.
    EXPECT_EQ(newest()->kind, UNDO_LAYER_ADDED);
    EXPECT_EQ(pixel(document_, 1, 1), canvas_colour(1, 1));
    EXPECT_EQ(at(document_->current_floater, 1, 1), canvas_colour(1, 1));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(children(document_).empty());
}

// Mask mode: each lifted pixel is as transparent as it is unselected, and
// the canvas is cleared through the selection.
TEST_F(FloatSelection, MaskModeLiftsThroughTheSelection)
{
    select_rect(OktRect{0, 0, 2, 4});
    set_mask(1, 0, 128);
    // Turns the rectangular selection into a traced one: the mask now decides, including the
    // half-selected pixel.
    document_->rect_selection = 0;
    document_->marquee_traced = 1;
    ASSERT_TRUE(float_selection(document_, document_, 0, 0));
    FloaterRecord* floater = document_->current_floater;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->marquee_traced, 1);
    EXPECT_EQ(at(floater, 0, 0), canvas_colour(0, 0));
    EXPECT_EQ(at(floater, 1, 0), canvas_colour(1, 0) | 0x80000000u);
    EXPECT_EQ(pixel(document_, 0, 0), kPaper);
    // Half selected: between the paper and the old colour, the mask kept.
    EXPECT_EQ(pixel(document_, 1, 0) >> 24, 128u);
    EXPECT_NE(pixel(document_, 1, 0) & 0x00FFFFFFu, kPaper);
}

TEST_F(FloatSelection, FromAFloaterOnlyItsPartInTheSelectionIsLiftedOpaque)
{
    // A floater over columns 10..19, transparent in its column 12 (document 12).
    FloaterRecord* source = add_layer(&document_->floaters, 10, 0, 20, 10,
                                      [](int32_t x, int32_t) { return x == 2 ? 0xFF112233u : 0x00445566u; });
    ASSERT_NE(source, nullptr);
    // Columns 5 to 13 are selected, but the source begins at column 10. Only the overlap, columns
    // 10 to 13 in rows 1 to 3, is lifted.
    select_rect(OktRect{1, 5, 4, 14});
    ASSERT_TRUE(float_selection(document_, source, 1, 0));
    FloaterRecord* floater = document_->current_floater;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(children(source), std::vector<FloaterRecord*>{floater});
    EXPECT_EQ(floater->bounds, (OktRect{1, 10, 4, 14}));
    EXPECT_EQ(at(floater, 12, 2), 0x00112233u) << "rectangle mode makes every lifted pixel opaque";
    EXPECT_EQ(at(floater, 13, 2), 0x00445566u);
    // Column 3 of the source is document column 13, the last selected one. Column 5 below is
    // document column 15 and stays.
    EXPECT_EQ(pixel(source, 3, 2), kClear) << "the floater's area becomes transparent";
    EXPECT_EQ(pixel(source, 5, 2), 0x00445566u);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(pixel(source, 3, 2), 0x00445566u);
    EXPECT_TRUE(children(source).empty());
}

TEST_F(FloatSelection, WithoutAnUndoStepNothingIsClearedOrMade)
{
    select_rect(OktRect{2, 3, 6, 8});
    // With undo off no step can be made. The float has to find that out before it changes a pixel,
    // since a cleared area could not be brought back.
    document_->undo_off = 1;
    EXPECT_FALSE(float_selection(document_, document_, 1, 0));
    document_->undo_off = 0;
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_EQ(pixel(document_, 4, 3), canvas_colour(4, 3));
    // An empty log must end the test here, because back() on an empty container is undefined.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertFloatFailed);
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST_F(FloatSelection, ARectangleOutsideTheSourceFloatsNothingSilently)
{
    select_rect(OktRect{2, 3, 6, 8});
    // The mask still selects the old place, but a rectangle float goes by this field. Rows 30 to
    // 34 and columns 40 to 49 miss the 20 x 30 canvas, so there is nothing to lift; that is no
    // error and raises no alert.
    document_->selection_rect = OktRect{30, 40, 35, 50};
    EXPECT_FALSE(float_selection(document_, document_, 1, 0));
    EXPECT_TRUE(children(document_).empty());
    EXPECT_TRUE(alert_log().empty());
    EXPECT_TRUE(undo_newest_record() == nullptr);
}

// ---- the clearing routines ---------------------------------------------------------

// clear_canvas_area through the canvas mask on a floater, fill transparent:
// 255 + ((-255 x m + 0x80) >> 8) for partly selected pixels.
TEST_F(FloatSelection, ClearingAFloaterThroughTheMaskBlendsItsTransparency)
{
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 1, 4, 0x00ABCDEF);
    ASSERT_NE(layer, nullptr);
    // For 128 the formula gives 255 + (-32512 >> 8) = 128. For 255 it would give 1 and not 0, so
    // unselected pixels have to be skipped rather than blended.
    const uint32_t masks[4] = {0, 128, 255, 64};
    for (int16_t x = 0; x < 4; ++x)
        set_mask(x, 0, masks[x]);
    clear_canvas_area(layer, OktRect{0, 0, 1, 4}, kClear, 1, 0);
    EXPECT_EQ(pixel(layer, 0, 0), kClear);
    EXPECT_EQ(pixel(layer, 1, 0), 0x80ABCDEFu);
    // The unselected pixel keeps its value bit for bit.
    EXPECT_EQ(pixel(layer, 2, 0), 0x00ABCDEFu);
    EXPECT_EQ(pixel(layer, 3, 0), 0xBFABCDEFu); // 255 + ((-255 x 64 + 128) >> 8) = 255 - 64
}

// The canvas's depth plane follows its cleared pixels: selected values take
// the plane's fill, partly selected ones fill + (((d - fill) x ((m x 257) >> 2)) >> 14).
TEST_F(FloatSelection, ClearingTheCanvasMovesItsDepthTowardTheFill)
{
    ASSERT_TRUE(
        tile_grid_init(&document_->third_plane, document_, 30, 20, 0x8000, kElementInt32, 1, 0.0, 0.0));
    // The middle value has 1 in its high half and 0x4000 in its low half, so the test can tell
    // which half is moved toward the fill.
    const uint32_t depths[3] = {0x00010000u, 0x00014000u, 0x00020000u};
    ASSERT_TRUE(tile_grid_put_row(&document_->third_plane, 0, 0, 3, depths));
    const uint32_t masks[3] = {0, 128, 255};
    for (int16_t x = 0; x < 3; ++x)
        set_mask(x, 0, masks[x]);
    clear_canvas_area(document_, OktRect{0, 0, 1, 3}, kPaper, 1, 0);
    uint32_t after[3] = {};
    ASSERT_TRUE(tile_grid_get_row(&document_->third_plane, 0, 0, 3, after));
    // Worked out, (128 * 257) >> 2 is 8224 and the low half becomes 0x8000 - 8224 = 0x5FE0, so the
    // element reads 0x00015FE0.
    EXPECT_EQ(after[0], 0x8000u);
    // 0x8000 + ((0x4000 - 0x8000) x 8224 >> 14), the high half kept.
    EXPECT_EQ(after[1], 0x00010000u | uint32_t(0x8000 + ((0x4000 - 0x8000) * ((128 * 257) >> 2) >> 14)));
    EXPECT_EQ(after[2], 0x00020000u);
}

// Rows of a floater past the canvas edge have nothing selected under them.
TEST_F(FloatSelection, ClearingAFloaterPastTheCanvasLeavesWhatIsOutside)
{
    // The layer covers columns 25 to 34 and rows 15 to 24, so only its first five columns and rows
    // lie over the canvas. Its pixel (4, 4) is over the last canvas pixel (29, 19).
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 25, 15, 10, 10, 0x00123456);
    ASSERT_NE(layer, nullptr);
    select_rect(OktRect{0, 0, 20, 30});
    clear_canvas_area(layer, OktRect{0, 0, 10, 10}, kClear, 1, 0);
    // Run on the same layer after the first routine, so the checks below hold for both of them at
    // the canvas edge.
    clear_selected_area_in_floater(layer, OktRect{0, 0, 10, 10}, 0);
    EXPECT_EQ(pixel(layer, 0, 0), kClear) << "over the canvas";
    EXPECT_EQ(pixel(layer, 4, 4), kClear);
    EXPECT_EQ(pixel(layer, 5, 4), 0x00123456u) << "right of the canvas";
    EXPECT_EQ(pixel(layer, 0, 5), 0x00123456u) << "below the canvas";
}

// A wet layer's planes follow the canvas mask by element type: 10-bit
// colours scaled by m / 256, a water-colour layer's floats by m / 255, a
// liquid-ink layer's moved toward -0.5.
TEST_F(FloatSelection, ClearingAWetLayerScalesItsPlanes)
{
    for (int16_t type : {kFloaterWaterColor, kFloaterLiquidInk}) {
        FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 1, 3, 0x00ABCDEF);
        ASSERT_NE(layer, nullptr);
        // Set by hand, because the layer's type decides how its float plane is cleared: toward 0
        // or toward -0.5.
        layer->type = type;
        const float water = 0.8f;
        // The fill is passed as a 32-bit element, so the float goes in as its bit pattern and not
        // as a converted number.
        ASSERT_TRUE(tile_grid_init(&layer->second_plane, layer, 3, 1, std::bit_cast<uint32_t>(water),
                                   kElementFloat, 1, 0.0, 0.0));
        ASSERT_TRUE(tile_grid_init(&layer->fourth_plane, layer, 3, 1, (400u << 20) | (200u << 10) | 100u,
                                   kElementRgb10, 1, 0.0, 0.0));
        const uint32_t masks[3] = {0, 128, 255};
        for (int16_t x = 0; x < 3; ++x)
            set_mask(x, 0, masks[x]);
        clear_canvas_area(layer, OktRect{0, 0, 1, 3}, kClear, 1, 0);
        uint32_t floats[3] = {}, colours[3] = {};
        ASSERT_TRUE(tile_grid_get_row(&layer->second_plane, 0, 0, 3, floats));
        ASSERT_TRUE(tile_grid_get_row(&layer->fourth_plane, 0, 0, 3, colours));
        EXPECT_EQ(colours[0], 0u);
        // Each 10-bit field is scaled on its own: 400, 200 and 100 times 128 / 256 are 200, 100
        // and 50. Scaling by 255 / 256 would turn 400 into 398, so the unselected element must be
        // left alone.
        EXPECT_EQ(colours[1], (200u << 20) | (100u << 10) | 50u);
        EXPECT_EQ(colours[2], (400u << 20) | (200u << 10) | 100u);
        const bool ink = type == kFloaterLiquidInk;
        EXPECT_FLOAT_EQ(std::bit_cast<float>(floats[0]), ink ? -0.5f : 0.0f);
        // With 0.8 and mask 128 the liquid-ink value becomes about 0.153 and the water-colour
        // value about 0.402.
        EXPECT_FLOAT_EQ(std::bit_cast<float>(floats[1]),
                        ink ? water + (1.0f - 128.0f / 255.0f) * (-0.5f - water) : water * 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(std::bit_cast<float>(floats[2]), water);
    }
}

// A mask channel's selected values empty (255) by the canvas mask as a
// floater's transparency does.
TEST_F(FloatSelection, DeletingAChannelsSelectionEmptiesItsValues)
{
    // The name starts with its length byte: one character.
    static const uint8_t kName[] = {1, 'A'};
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    node.mask = mask;
    const uint32_t masks[3] = {0, 100, 255};
    for (int16_t x = 0; x < 3; ++x)
        set_mask(x, 0, masks[x]);
    delete_channel_selection(&node, OktRect{0, 0, 1, 3}, 1);
    uint8_t values[3] = {};
    mask_read_row(mask, 0, 0, 3, values);
    EXPECT_EQ(values[0], 255);
    // The new channel holds 0 throughout, and 255 + ((-255 * 100 + 128) >> 8) = 255 - 100 = 155.
    EXPECT_EQ(values[1], 155);
    EXPECT_EQ(values[2], 0);
}

struct EmptyCase {
    const char* name;
    // The expected byte is the larger of the layer's own transparency and 255 minus the canvas
    // mask. Mask 100 gives 155, which replaces 50 but not 200, so clearing does not make a pixel
    // more opaque.
    uint32_t canvas_mask, own_mask, expected_mask;
};
const EmptyCase kEmptyCases[] = {
    {"SelectedBecomesTransparent", 0, 0, 255},
    {"UnselectedStays", 255, 10, 10},
    {"PartlySelectedAtLeastAsEmpty", 100, 50, 155},
    {"AlreadyMoreTransparentStays", 100, 200, 200},
    {"TransparentStays", 0, 255, 255},
};

class ClearSelectedInFloater : public FloatSelection, public testing::WithParamInterface<EmptyCase> {};

TEST_P(ClearSelectedInFloater, FollowsTheCanvasMask)
{
    const EmptyCase& c = GetParam();
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 1, 1, (c.own_mask << 24) | 0x00123456);
    ASSERT_NE(layer, nullptr);
    set_mask(0, 0, c.canvas_mask);
    clear_selected_area_in_floater(layer, OktRect{0, 0, 1, 1}, 1);
    // The colour survives even where the pixel becomes fully transparent; only the top byte
    // changes.
    EXPECT_EQ(pixel(layer, 0, 0), (c.expected_mask << 24) | 0x00123456);
}

// Supplies the last part of each test's name. GoogleTest wants these unique and made of letters,
// digits and underscores, which limits the names in the table.
std::string empty_case_name(const testing::TestParamInfo<EmptyCase>& param_info)
{
    return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClearSelectedInFloater, testing::ValuesIn(kEmptyCases), empty_case_name);

TEST_F(FloatSelection, TheCurrentFloaterTakesAColourOrBecomesOpaque)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 5, 5, 2, 3,
                                     [](int32_t x, int32_t) { return uint32_t(x) << 28 | 0x00112233u; });
    ASSERT_NE(layer, nullptr);
    document_->current_floater = layer;
    // Given in the floater's own coordinates: its top row, although the floater lies at (5, 5) in
    // the document.
    const OktRect first_row{0, 0, 1, 3};
    // The 0xAA in the top byte is ignored: the fill replaces the colour and keeps the
    // transparency, so column 2 still has 0x20.
    fill_floater_colour(document_, &first_row, 0xAA445566);
    EXPECT_EQ(pixel(layer, 2, 0), 0x20445566u);
    EXPECT_EQ(pixel(layer, 2, 1), 0x20112233u);
    // A null rectangle stands for the whole floater, so row 1, which the fill did not touch,
    // becomes opaque as well.
    clear_floater_mask_bytes(document_, nullptr);
    EXPECT_EQ(pixel(layer, 2, 0), 0x00445566u);
    EXPECT_EQ(pixel(layer, 1, 1), 0x00112233u);
}

} // namespace
