// The magic wand on a small canvas: which pixels a click selects and with
// which mask bytes, the modes, the forced contiguity, the rectangle drag, the
// edge smoothing, a layer target, undo, the failure paths and the reset.
#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "layers/magic_wand_internal.h"
#include "platform/okt_memory.h"
#include "raster/swap_file.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/shell_commands.h"
#include "tests/layers/magic_wand_fixture.h"
#include "toolkit/counted_string.h"

namespace {

constexpr OktRect kLeftPatch{4, 4, 14, 14};
constexpr OktRect kRightPatch{24, 40, 34, 50};

// Tolerance 0, feather 0: only colours in a sampled colour's cell (R >> 2,
// G >> 2, B >> 3) are selected, each fully (mask byte 0).
TEST_F(MagicWandTest, ToleranceZeroSelectsOnlyTheSampledCells)
{
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    paint(OktRect{20, 20, 21, 21}, 0x434347); // same cell as 0x404040
    paint(OktRect{20, 22, 21, 23}, 0x444040); // the next red cell
    paint(OktRect{20, 24, 21, 25}, 0x404048); // the next blue cell
    click(8, 8, kWandModeNew);
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(4, 13), 0);
    EXPECT_EQ(mask_at(20, 20), 0);
    EXPECT_EQ(mask_at(22, 20), 255);
    EXPECT_EQ(mask_at(24, 20), 255);
    EXPECT_EQ(mask_at(3, 3), 255);
    EXPECT_EQ(mask_at(30, 30), 255);
    EXPECT_EQ(document_->has_selection, 1);
    EXPECT_EQ((canvas_at(8, 8) & 0xFFFFFFu), kPatch) << "the colour channels stay";
}

// Subtract writes the weight itself: a fully matching pixel becomes 255.
TEST_F(MagicWandTest, SubtractUnselectsAFullMatch)
{
    paint(OktRect{0, 0, kHeight, kWidth}, kGrey, 0);
    paint(kLeftPatch, kPatch, 0);
    document_->has_selection = 1;
    click(8, 8, kWandModeSubtract);
    expect_mask(kLeftPatch, 255, 0, "subtracted patch");
}

// Contiguous selects the patch under the click; not contiguous every pixel
// of its colour.
TEST_F(MagicWandTest, ContiguousSelectsOnlyTheConnectedPatch)
{
    paint(kLeftPatch, kPatch);
    paint(kRightPatch, kPatch);
    click(8, 8, kWandModeNew);
    expect_mask(kLeftPatch, 0, 255, "contiguous");
    toggle_wand_contiguous(0);
    click(8, 8, kWandModeNew);
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(45, 30), 0) << "the other patch too";
    EXPECT_EQ(mask_at(30, 20), 255);
}

// Ctrl+Shift (0x100 and 0x200) makes the click contiguous for that click only.
TEST_F(MagicWandTest, CtrlShiftForcesContiguity)
{
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    paint(kRightPatch, kPatch);
    click(8, 8, kWandModeNew, 0x0300);
    expect_mask(kLeftPatch, 0, 255, "forced contiguous");
    EXPECT_EQ(magic_wand.contiguous, 0) << "the setting comes back";
    click(8, 8, kWandModeNew, 0x0200);
    EXPECT_EQ(mask_at(45, 30), 0) << "shift alone does not force it";
}

// A new selection replaces the old one also where it marks nothing; add
// keeps what was selected, subtract what was unselected, even where a
// feathered weight is partial (feather 200: one cell away weighs 200).
TEST_F(MagicWandTest, ModesCombineWithTheEarlierSelection)
{
    toggle_wand_contiguous(0);
    set_wand_color_feather(200 << 16);
    paint(kLeftPatch, kPatch);
    paint(OktRect{20, 20, 21, 21}, 0x444040, 0); // selected, weight 200
    paint(OktRect{20, 22, 21, 23}, 0x444040);    // unselected, weight 200
    paint(OktRect{30, 30, 31, 31}, kGrey, 0);    // selected, weight 0
    document_->has_selection = 1;
    click(8, 8, kWandModeAdd);
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(20, 20), 0) << "add keeps a selected pixel selected";
    EXPECT_EQ(mask_at(22, 20), 255 - 200);
    EXPECT_EQ(mask_at(30, 30), 0);

    paint(OktRect{20, 24, 21, 25}, 0x444040); // unselected, weight 200
    click(8, 8, kWandModeSubtract);
    EXPECT_EQ(mask_at(8, 8), 255);
    EXPECT_EQ(mask_at(24, 20), 255) << "subtract never selects";
    EXPECT_EQ(mask_at(20, 20), 200);

    click(8, 8, kWandModeNew);
    EXPECT_EQ(mask_at(30, 30), 255) << "new drops the earlier selection";
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(24, 20), 55);
}

// A drag of 15 window pixels re-runs the previous click on the whole target;
// 16 limits it to the dragged rectangle.
TEST_F(MagicWandTest, DragOfSixteenPixelsLimitsTheSelection)
{
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    paint(kRightPatch, kPatch);
    click(8, 8, kWandModeNew);
    ASSERT_EQ(mask_at(45, 30), 0);

    drag(OktPoint{2, 2}, OktPoint{17, 17});
    EXPECT_EQ(magic_wand.drag_limit, 0);
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(45, 30), 0) << "15 pixels: the whole target again";

    drag(OktPoint{2, 2}, OktPoint{10, 18}); // (v, h)
    EXPECT_EQ(magic_wand.drag_limit, 1);
    EXPECT_EQ(magic_wand.drag_rect, (OktRect{2, 2, 11, 19}));
    EXPECT_EQ(mask_at(8, 8), 0);
    EXPECT_EQ(mask_at(8, 12), 255) << "below the rectangle";
    EXPECT_EQ(mask_at(45, 30), 255) << "16 pixels: only inside the rectangle";
    EXPECT_EQ(wand_tracking, 0);

    // A fresh click weighs the whole target again.
    click(8, 8, kWandModeNew);
    EXPECT_EQ(magic_wand.drag_limit, 0);
    EXPECT_EQ(mask_at(45, 30), 0);
}

// A drag released past the canvas still limits the selection to its
// rectangle, cut to the canvas.
TEST_F(MagicWandTest, ADragReleasedPastTheCanvasStillSelects)
{
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    paint(kRightPatch, kPatch);
    click(8, 8, kWandModeNew);
    drag(OktPoint{20, 35}, OktPoint{kHeight + 10, kWidth + 10});
    EXPECT_EQ(magic_wand.drag_rect, (OktRect{20, 35, kHeight, kWidth}));
    EXPECT_EQ(mask_at(8, 8), 255) << "outside the rectangle";
    EXPECT_EQ(mask_at(45, 30), 0) << "inside it";
}

struct SmoothCase {
    const char* name;
    uint8_t diagonal[4];
    uint8_t side[4];
    uint8_t recomputed;
    uint8_t want;
};

// (11 x diagonals + 15 x sides + 24 x recomputed) / 128, truncated.
const SmoothCase kSmoothCases[] = {
    {"diagonals", {255, 255, 255, 255}, {0, 0, 0, 0}, 0, 87},      // 11220 / 128
    {"sides", {0, 0, 0, 0}, {255, 255, 255, 255}, 0, 119},         // 15300 / 128
    {"recomputed", {0, 0, 0, 0}, {0, 0, 0, 0}, 255, 47},           // 6120 / 128
    {"all", {255, 255, 255, 255}, {255, 255, 255, 255}, 255, 255}, // 32640 / 128
    {"mixed", {10, 20, 30, 40}, {1, 2, 3, 4}, 100, 28},            // (1100 + 150 + 2400) / 128
};

class WandSmoothedByte : public testing::TestWithParam<SmoothCase> {};

TEST_P(WandSmoothedByte, WeighsNeighboursElevenFifteenAndTwentyFour)
{
    const SmoothCase& c = GetParam();
    EXPECT_EQ(wand_smoothed_byte(c.diagonal, c.side, c.recomputed), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, WandSmoothedByte, testing::ValuesIn(kSmoothCases),
                         [](const testing::TestParamInfo<SmoothCase>& c) {
                             return std::string(c.param.name);
                         });

// A hand-made vertical edge, selected (0) left of column 10 and unselected
// right of it: the pixels beside the edge are smoothed from the rows as they
// were, the colour far from the sample re-weighing to 0 (new: byte 255).
TEST_F(MagicWandTest, SmoothingSoftensOnlyThePixelsBesideUnselectedOnes)
{
    paint(OktRect{0, 0, kHeight, 10}, kGrey, 0);
    wand_add_color(kPatch, false);
    fill_state.fill_document = document_;
    fill_state.fill_target = document_;
    magic_wand.mode = kWandModeNew;
    wand_smooth_edges(OktRect{2, 2, 8, 16});
    // (11 x 510 + 15 x 255 + 24 x 255) / 128 = 15555 / 128
    for (int16_t y : {2, 5, 7})
        EXPECT_EQ(mask_at(9, y), 121) << y;
    EXPECT_EQ(mask_at(8, 5), 0) << "no unselected neighbour";
    EXPECT_EQ(mask_at(10, 5), 255) << "unselected pixels stay";
    EXPECT_EQ(mask_at(9, 1), 0) << "outside the rectangle";
    EXPECT_EQ(wand_cube_valid, 0) << "the blur changed the cube";

    // Subtract re-weighs to the weight itself (0).
    paint(OktRect{0, 0, kHeight, 10}, kGrey, 0);
    magic_wand.mode = kWandModeSubtract;
    wand_smooth_edges(OktRect{2, 2, 8, 16});
    EXPECT_EQ(mask_at(9, 5), 73); // (5610 + 3825) / 128
}

// On a layer the wand weighs the layer's pixels and writes the canvas mask at
// their document positions, cut to the canvas.
TEST_F(MagicWandTest, ALayerTargetWritesTheCanvasMaskAtDocumentPositions)
{
    FloaterRecord* layer = layer_new_image(20, 20, kPatch); // opaque
    ASSERT_NE(layer, nullptr);
    layer->h = 50;
    layer->v = 30;
    layer->bounds = OktRect{30, 50, 50, 70};
    list_insert_after(&document_->floaters, layer);
    set_current_floater(document_, layer);
    click(52, 32, kWandModeNew);
    expect_mask(OktRect{30, 50, 40, 60}, 0, 255, "layer selection");
    // A click on the part of the layer past the canvas still selects.
    click(50, 38, kWandModeNew);
    expect_mask(OktRect{30, 50, 40, 60}, 0, 255, "layer selection again");
    set_current_floater(document_, nullptr);
}

// On a layer the edge smoothing re-weighs a pixel from the layer's colour,
// not from the canvas under it: beside a one-pixel hole in a patch layer
// over grey, (15 x 255 + 24 x 0) / 128 = 29 (from the grey canvas it would be
// (15 x 255 + 24 x 255) / 128 = 77).
TEST_F(MagicWandTest, SmoothingOnALayerWeighsTheLayersColours)
{
    set_wand_tolerance(32 << 16);
    toggle_wand_antialias(1);
    FloaterRecord* layer = layer_new_image(20, 20, kPatch);
    ASSERT_NE(layer, nullptr);
    layer->h = layer->v = 10;
    layer->bounds = OktRect{10, 10, 30, 30};
    const uint32_t hole = kGrey;
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 10, 10, 1, &hole));
    list_insert_after(&document_->floaters, layer);
    set_current_floater(document_, layer);
    click(12, 12, kWandModeNew);
    EXPECT_EQ(mask_at(20, 20), 255) << "the hole";
    EXPECT_EQ(mask_at(21, 20), 29);
    EXPECT_EQ(mask_at(20, 19), 29);
    EXPECT_EQ(mask_at(14, 14), 0);
    set_current_floater(document_, nullptr);
}

// One undo step: Undo gives back the mask and the selection state, Redo the
// wand's selection.
TEST_F(MagicWandTest, UndoRestoresTheSelection)
{
    paint(kLeftPatch, kPatch);
    click(8, 8, kWandModeNew);
    ASSERT_EQ(mask_at(8, 8), 0);
    UndoRecord* step = undo_newest_record();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->label, kWandUndoLabel);
    ASSERT_TRUE(undo_perform(0));
    expect_mask(OktRect{}, 0, 255, "undone");
    EXPECT_EQ(document_->has_selection, 0);
    ASSERT_TRUE(redo_perform());
    expect_mask(kLeftPatch, 0, 255, "redone");
    EXPECT_EQ(document_->has_selection, 1);
}

// Without memory for the fill mask: message 11, the selection unchanged and
// the click's step closed, so that nothing later lands in it.
TEST_F(MagicWandTest, NoMemoryForTheMaskTellsAndChangesNothing)
{
    // With the swap file open a step shares the live tiles until it closes.
    ASSERT_TRUE(swap_file_is_open() || open_swap_file(0));
    paint(kLeftPatch, kPatch);
    click(8, 8, kWandModeNew);
    paint(kRightPatch, kPatch);
    clear_alert_log();
    wand_open_step(document_);
    UndoRecord* step = undo_newest_record();
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->copy_on_write, 1) << "an open step shares the live tiles";
    // No room at all: the tile cache gives what it can, and the mask still fails.
    OktSetMemoryBudget(1);
    magic_wand.mode = kWandModeAdd;
    magic_wand.selection_pending = 1;
    wand_apply(false);
    OktSetMemoryBudget(0);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kWandMemoryMessage);
    expect_mask(kLeftPatch, 0, 255, "unchanged");
    ASSERT_EQ(undo_newest_record(), step);
    EXPECT_EQ(step->copy_on_write, 0) << "the step is closed";
}

// The seed of a drag is the earlier click's: when the current floater changed
// since and the seed lies outside it, nothing is marked.
TEST_F(MagicWandTest, ASeedOutsideANewTargetSelectsNothing)
{
    paint(kRightPatch, kPatch);
    click(45, 30, kWandModeNew);
    ASSERT_EQ(mask_at(45, 30), 0);
    FloaterRecord* layer = layer_new_image(10, 10, kPatch);
    ASSERT_NE(layer, nullptr);
    layer->bounds = OktRect{0, 0, 10, 10};
    list_insert_after(&document_->floaters, layer);
    set_current_floater(document_, layer);
    drag(OktPoint{0, 0}, OktPoint{9, 9});
    EXPECT_EQ(mask_at(45, 30), 255) << "new mode cleared, nothing marked";
    EXPECT_EQ(mask_at(2, 2), 255);
    set_current_floater(document_, nullptr);
}

// A click outside the canvas opens no lasting change.
TEST_F(MagicWandTest, AClickOutsideTheTargetSelectsNothing)
{
    paint(kLeftPatch, kPatch);
    click(kWidth + 5, 8, kWandModeNew);
    expect_mask(OktRect{}, 0, 255, "nothing");
    EXPECT_EQ(magic_wand.selection_pending, 0);
    EXPECT_TRUE(recorder_.bytes().empty()) << "nothing recorded";
    EXPECT_EQ(undo_newest_record(), nullptr) << "no empty step to undo";
}

// A mask channel left current by a fill is not what the wand tests: its
// colour test would fail there on every pixel.
TEST_F(MagicWandTest, AChannelTargetLeftByAFillDoesNotBlindTheWand)
{
    paint(kLeftPatch, kPatch);
    fill_state.channel_target = 1;
    click(8, 8, kWandModeNew);
    expect_mask(kLeftPatch, 0, 255, "selected through a channel left current");
    EXPECT_EQ(fill_state.channel_target, 0);
}

// The settings stay within what the token and the cube take.
TEST_F(MagicWandTest, SettingsAreHeldToTheirRange)
{
    set_wand_color_feather(0x7FFFFFFF);
    EXPECT_EQ(magic_wand.feather, kWandValueMaximum);
    EXPECT_EQ(wand_decrements[0], 0);
    set_wand_tolerance(-5);
    EXPECT_EQ(magic_wand.tolerance, 0);
    EXPECT_EQ(wand_radii[0], 0);
}

// A contiguous drag grows from the earlier click's seed: a rectangle beside
// the seed holds no region connected to it.
TEST_F(MagicWandTest, AContiguousDragBesideTheSeedSelectsNothing)
{
    paint(kLeftPatch, kPatch);
    paint(kRightPatch, kPatch);
    click(45, 30, kWandModeNew);
    drag(OktPoint{2, 2}, OktPoint{20, 20});
    EXPECT_EQ(magic_wand.drag_limit, 1);
    expect_mask(OktRect{}, 0, 255, "nothing beside the seed");
}

// A click records 268 with the settings and the mode, then 267 with the seed.
TEST_F(MagicWandTest, AClickRecordsItsOptionsAndPoint)
{
    set_wand_tolerance(0x208000); // 32.5
    set_wand_color_feather(16 << 16);
    toggle_wand_antialias(1);
    toggle_wand_contiguous(1);
    paint(kLeftPatch, kPatch);
    recorder_.clear();
    click(8, 9, kWandModeAdd);
    const std::vector<uint8_t> want = {
        0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x20, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00,
        0x00, 0x03, 0x00, 0x01,                                                                         // 268
        0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x09, // 267
    };
    const std::vector<uint8_t>& got = recorder_.bytes();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + long(want.size())), want);
}

// What a played click cannot know otherwise is recorded: contiguity forced
// by Ctrl+Shift as the contiguous flag, and a drag's rectangle after the
// seed in a 24-byte 267 (a drag of 15 pixels or less, which weighs the whole
// target, records the plain 16-byte one).
TEST_F(MagicWandTest, AForcedClickAndADragRecordWhatTheirReplayNeeds)
{
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    recorder_.clear();
    click(8, 9, kWandModeAdd, 0x0300);
    const std::vector<uint8_t> forced = {
        0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x01,                                                                         // 268
        0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x09, // 267
    };
    EXPECT_EQ(recorder_.bytes(), forced);

    recorder_.clear();
    drag(OktPoint{2, 2}, OktPoint{10, 18}); // (v, h): the rectangle (2, 2) - (11, 19)
    const std::vector<uint8_t> dragged = {
        0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 268: mode 0 (new)
        0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x08, 0x00,
        0x00, 0x00, 0x09, 0x00, 0x02, 0x00, 0x02, 0x00, 0x0B, 0x00, 0x13, // 267: seed, top, left, bottom,
                                                                          // right
    };
    EXPECT_EQ(recorder_.bytes(), dragged);

    recorder_.clear();
    drag(OktPoint{2, 2}, OktPoint{17, 17});
    const std::vector<uint8_t>& small = recorder_.bytes();
    ASSERT_EQ(small.size(), 36u);
    EXPECT_EQ(small[27], 0x10) << "a 16-byte 267";
}

// "Reset Magic Wand": mode 2, tolerance 32, anti-alias and contiguous on,
// and the colour selection forgotten.
TEST_F(MagicWandTest, ResetMagicWandRestoresTheSettingsAndForgetsTheSamples)
{
    bind_magic_wand_commands();
    bind_shell_commands();
    set_wand_selection_mode(0);
    set_wand_tolerance(100 << 16);
    toggle_wand_antialias(0);
    toggle_wand_contiguous(0);
    paint(kLeftPatch, kPatch);
    click(8, 8, kWandModeNew);
    ASSERT_EQ(magic_wand.selection_pending, 1);
    CountedString name;
    cstr_to_pstr("Reset Magic Wand", name);
    dispatch_named_command(name, nullptr, 0, 0);
    EXPECT_EQ(get_wand_selection_mode(), 2);
    EXPECT_EQ(magic_wand.tolerance, 32 << 16);
    EXPECT_EQ(wand_radii[0], 8);
    EXPECT_EQ(magic_wand.anti_alias, 1);
    EXPECT_EQ(magic_wand.contiguous, 1);
    EXPECT_EQ(magic_wand.selection_pending, 0);
    EXPECT_EQ(magic_wand.seed, OktPoint{});
    reset_command_routines();
}

} // namespace
