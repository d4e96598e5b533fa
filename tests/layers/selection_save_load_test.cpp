// Saving the selection into masks and loading masks, layer masks and a
// floater's transparency back: the stored and loaded values, the undo steps,
// the selection state left behind and the tokens recorded.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/selection_save_load.h"
#include "raster/tile_rows.h"
#include "tests/layers/floater_moves_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixture adds a channel list on top of the floater fixture and helpers that read both
// encodings used here. The canvas mask byte is 0 where fully selected and 255 where unselected,
// while a mask with viewMasked 0 stores the reverse, so a saved 0 reads back as 255.
class SelectionSaveLoadTest : public FloaterMovesTest {
  protected:
    void SetUp() override
    {
        FloaterMovesTest::SetUp();
        // The lookups by kind and index and by row go through the channel list, so it is built
        // once the base class has set up the document.
        rebuild_channel_list();
    }
    void TearDown() override
    {
        // The channels and masks hang off document_, so they go before the base teardown.
        free_channels_and_masks(document_);
        FloaterMovesTest::TearDown();
    }

    // Canvas mask bytes: `selected` (0) for x < split, 255 elsewhere; colours kept.
    void select_left_of(int16_t split, uint8_t selected = 0)
    {
        // A whole row is read, changed and written back so that the three colour bytes below the
        // mask byte survive. The ASSERT macros return from this helper alone; the calling test
        // runs on after a failure.
        std::vector<uint32_t> row(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, y, 0, kWidth, row.data()));
            // The cast comes before the shift because 255 << 24 does not fit a signed int. With
            // split 250, x = 249 gets `selected` and x = 250 gets 255.
            for (int16_t x = 0; x < kWidth; ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t(x < split ? selected : 255) << 24);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    uint8_t mask_byte(int16_t x, int16_t y) { return uint8_t(canvas_at(x, y) >> 24); }
    static uint8_t value_of(MaskRecord* mask, int16_t x, int16_t y)
    {
        uint8_t value = 0;
        // The row comes before the column here, the reverse of this helper's own x, y order.
        mask_read_row(mask, y, x, 1, &value);
        return value;
    }
    // Indexes count from 1: the first mask saved into a document is found at index 1. The result
    // is null when the list has no such node.
    ChannelNode* document_mask_node(int16_t index)
    {
        return find_channel_by_kind_index(kChannelKindDocumentMask, index);
    }
    size_t undo_steps() const
    {
        size_t n = 0;
        // The list is circular and the document's own member is its head, so the walk ends on
        // returning there and an empty history counts 0.
        for (CircularList* at = document_->undo_list.next; at != &document_->undo_list; at = at->next)
            ++n;
        return n;
    }
    Bytes recorded_bytes() const { return recorder_.bytes(); }
};

TEST_F(SelectionSaveLoadTest, LeftHalfSavedIntoANewMaskAndLoadedBack)
{
    select_left_of(250);
    // A length-prefixed name: the byte 4, then four letters. The hex escape stops at 'L' because
    // that is not a hex digit. The comparison below covers 5 bytes, the length byte included.
    static const uint8_t kName[] = "\x04Left";
    // A null node asks for a new mask, which the token records as index 0.
    save_selection_to_channel(document_, nullptr, SelectionCombineOp::Replace, kName);
    ChannelNode* node = document_mask_node(1);
    ASSERT_NE(node, nullptr);
    auto* mask = static_cast<MaskRecord*>(node->mask);
    EXPECT_EQ(mask->viewMasked, 0);
    EXPECT_EQ(std::memcmp(mask->mask_name, kName, 5), 0);
    // The first, a middle and the last row are sampled on both sides of the split, so an error of
    // one column at 250 would show.
    for (int16_t y : {0, 150, 299}) {
        EXPECT_EQ(value_of(mask, 0, y), 255);
        EXPECT_EQ(value_of(mask, 249, y), 255);
        EXPECT_EQ(value_of(mask, 250, y), 0);
        EXPECT_EQ(value_of(mask, 499, y), 0);
    }
    // 272, length 16 + "Left" stored in 6 bytes: kind 2, index 0 (new), op 0, named.
    EXPECT_EQ(recorded_bytes(),
              (Bytes{0x01, 0x10, 0, 0, 0, 0, 0, 22, 0, 2, 0, 0, 0, 0, 0, 1, 4, 'L', 'e', 'f', 't', 0}));

    // Cleared so that the last comparison sees the load's token alone.
    recorder_.clear();
    select_left_of(0); // nothing selected
    // Replace takes L = 255 - stored: the saved 255 left of 250 becomes canvas byte 0, and the
    // saved 0 becomes 255. With nothing selected beforehand, the left half can come from nowhere
    // but the mask.
    load_selection_from_channel(document_, node, SelectionCombineOp::Replace);
    for (int16_t y : {0, 150, 299}) {
        EXPECT_EQ(mask_byte(0, y), 0);
        EXPECT_EQ(mask_byte(249, y), 0);
        EXPECT_EQ(mask_byte(250, y), 255);
        EXPECT_EQ(mask_byte(499, y), 255);
    }
    EXPECT_EQ(canvas_at(10, 10) & 0x00FFFFFFu, kCanvasFill & 0x00FFFFFFu);
    // The loaded selection counts as a traced mask, even though its shape here happens to be a
    // rectangle.
    EXPECT_EQ(document_->has_selection, 1);
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->rect_selection, 0);
    EXPECT_EQ(get_current_channel(document_), get_channel_by_row(document_, 0));
    // 271, length 14: kind 2, index 1, op 0.
    EXPECT_EQ(recorded_bytes(), (Bytes{0x01, 0x0F, 0, 0, 0, 0, 0, 14, 0, 2, 0, 1, 0, 0}));
}

TEST_F(SelectionSaveLoadTest, LoadIsOneStepThatUndoesAndRedoes)
{
    select_left_of(100);
    save_selection_to_channel(document_, nullptr, SelectionCombineOp::Replace, nullptr);
    ChannelNode* node = document_mask_node(1);
    ASSERT_NE(node, nullptr);
    // Half-selected up to x = 399 and unselected beyond, so the load meets both a partial byte and
    // an empty area.
    select_left_of(400, 127);
    // Counted after the save, which has an undo step of its own.
    const size_t before = undo_steps();
    load_selection_from_channel(document_, node, SelectionCombineOp::Intersect);
    EXPECT_EQ(undo_steps(), before + 1);
    // Intersect of t = 127 with L = 0 (x < 100) keeps 127; with L = 255 leaves nothing.
    EXPECT_EQ(mask_byte(50, 5), 127);
    EXPECT_EQ(mask_byte(200, 5), 255);
    // x = 200 is the telling pixel: 127 before the load, 255 after it. x = 50 holds 127 in both
    // states, and x = 450 must still be 255 after the undo.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(mask_byte(50, 5), 127);
    EXPECT_EQ(mask_byte(200, 5), 127);
    EXPECT_EQ(mask_byte(450, 5), 255);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(mask_byte(200, 5), 255);
}

TEST_F(SelectionSaveLoadTest, AddIntoAnExistingMaskStoresTheWorkedValueAndUndoes)
{
    // This save just provides a mask to add into; its pixels are overwritten with 100 below.
    save_selection_to_channel(document_, nullptr, SelectionCombineOp::Replace, nullptr);
    ChannelNode* node = document_mask_node(1);
    ASSERT_NE(node, nullptr);
    auto* mask = static_cast<MaskRecord*>(node->mask);
    std::vector<uint8_t> hundred(kWidth, 100);
    for (int16_t y = 0; y < kHeight; ++y)
        ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, y, 0, kWidth, hundred.data()));
    // A split at kWidth puts every column on the selected side, giving the whole canvas byte 200.
    select_left_of(kWidth, 200);
    recorder_.clear();
    save_selection_to_channel(document_, node, SelectionCombineOp::Add, nullptr);
    // L = 155, L' = max(0, 155 + 200 - 255) = 100, stored 255 - 100.
    EXPECT_EQ(value_of(mask, 0, 0), 155);
    EXPECT_EQ(value_of(mask, 499, 299), 155);
    // Index 1 names the existing mask, op 1 is Add, and the name code 0 leaves the length at 16
    // with no name bytes.
    EXPECT_EQ(recorded_bytes(), (Bytes{0x01, 0x10, 0, 0, 0, 0, 0, 16, 0, 2, 0, 1, 0, 1, 0, 0}));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(value_of(mask, 0, 0), 100);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(value_of(mask, 0, 0), 155);
}

TEST_F(SelectionSaveLoadTest, ANewMaskIsUndoneAway)
{
    select_left_of(250);
    save_selection_to_channel(document_, nullptr, SelectionCombineOp::Replace, nullptr);
    ASSERT_NE(document_mask_node(1), nullptr);
    EXPECT_EQ(value_of(static_cast<MaskRecord*>(document_mask_node(1)->mask), 0, 0), 255);
    EXPECT_EQ(document_->changed, 1);
    // The step covers the creation of the mask itself, not just its pixels, so the undo takes it
    // off the document's list. The channel list is rebuilt before it is asked again.
    ASSERT_TRUE(undo_perform(0));
    rebuild_channel_list();
    EXPECT_EQ(document_mask_node(1), nullptr);
    EXPECT_TRUE(list_is_empty(&document_->user_masks));
}

TEST_F(SelectionSaveLoadTest, OnlyTheFrontDocumentSaves)
{
    // With no front document the save returns without adding a mask or recording a token.
    g_front_document = nullptr;
    save_selection_to_channel(document_, nullptr, SelectionCombineOp::Replace, nullptr);
    EXPECT_TRUE(list_is_empty(&document_->user_masks));
    EXPECT_TRUE(recorded_bytes().empty());
}

// A layer mask stores how much it hides (viewMasked 1): loaded with op 0,
// t' = m, so what it shows fully ends up unselected.
TEST_F(SelectionSaveLoadTest, LayerMaskLoadedWithReplaceGivesTheMaskValues)
{
    FloaterRecord* floater = image("Inside", OktRect{0, 0, kHeight, kWidth});
    // The load below takes no arguments, so the floater whose mask is meant has to be the current
    // one.
    document_->current_floater = floater;
    ASSERT_TRUE(create_layer_mask_over_floater(floater, OktRect{0, 0, kHeight, kWidth}, 255));
    auto* layer_mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    std::vector<uint8_t> hidden(100, 0);
    // Row 7 gets zeros in columns 300 to 399. They load as canvas byte 0, fully selected, while
    // the 255 around them stays unselected: no inversion takes place.
    ASSERT_TRUE(tile_grid_put_byte_row(&layer_mask->mask_pixels, 7, 300, 100, hidden.data()));
    rebuild_channel_list();
    load_layer_mask_as_selection();
    EXPECT_EQ(mask_byte(350, 7), 0);
    EXPECT_EQ(mask_byte(299, 7), 255);
    EXPECT_EQ(mask_byte(350, 8), 255);
    const Bytes stored = recorded_bytes();
    // The size must be checked before indexing: byte 9 is the low byte of the kind, after the
    // 2-byte token, 2-byte aux and 4-byte length.
    ASSERT_EQ(stored.size(), 14u);
    EXPECT_EQ(stored[9], 4); // the layer mask's kind
}

// A layer mask larger than the picture (its floater reaches past the
// canvas) is read where it lies over the picture.
TEST_F(SelectionSaveLoadTest, LayerMaskReachingPastTheCanvasLoadsInPlace)
{
    // Rectangles are given as top, left, bottom, right, so this floater begins 40 rows above and
    // 30 columns left of the picture.
    FloaterRecord* floater = image("Off", OktRect{-40, -30, 60, 70});
    document_->current_floater = floater;
    ASSERT_TRUE(create_layer_mask_over_floater(floater, OktRect{0, 0, kHeight, kWidth}, 255));
    auto* layer_mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    const OktRect bounds = layer_mask->GetBounds();
    ASSERT_EQ(bounds.top, -40);
    ASSERT_EQ(bounds.left, -30);
    uint8_t zero = 0;
    // Picture row 10, column 20 is mask row 10 + 40 = 50, column 20 + 30 = 50. A load that ignored
    // the offset would put the selected pixel at (50, 50).
    ASSERT_TRUE(tile_grid_put_byte_row(&layer_mask->mask_pixels, int16_t(10 - bounds.top),
                                       int16_t(20 - bounds.left), 1, &zero));
    rebuild_channel_list();
    load_layer_mask_as_selection();
    EXPECT_EQ(mask_byte(20, 10), 0);
    EXPECT_EQ(mask_byte(21, 10), 255);
    EXPECT_EQ(mask_byte(0, 0), 255);
}

// The floater's transparency clipped to the picture; the rest unselected.
TEST_F(SelectionSaveLoadTest, LayerTransparencyLoadedAsTheSelection)
{
    // Columns 480 to 519 and rows -10 to 19, so the floater crosses the right and top edges of the
    // canvas. Its high byte 0x80 is about half transparent.
    FloaterRecord* floater = image("Half", OktRect{-10, 480, 20, 520}, 0x80123456u);
    uint32_t opaque = 0x00FFFFFFu;
    ASSERT_TRUE(tile_grid_put_row(&floater->color_plane, 15, 5, 1, &opaque)); // picture (485, 5)
    // Everything is selected first, so the 255 expected outside the floater shows that Replace
    // also clears what the floater does not cover.
    select_left_of(kWidth, 0);
    load_selection_from_layer(document_, floater, SelectionCombineOp::Replace);
    EXPECT_EQ(mask_byte(485, 5), 0);
    EXPECT_EQ(mask_byte(486, 5), 0x80);
    EXPECT_EQ(mask_byte(499, 9), 0x80);
    EXPECT_EQ(mask_byte(479, 5), 255);
    EXPECT_EQ(mask_byte(490, 20), 255);
    EXPECT_EQ(document_->has_selection, 1);
    EXPECT_EQ(recorded_bytes(), (Bytes{0x01, 0x4D, 0, 0, 0, 0, 0, 10, 0, 0}));
}

TEST_F(SelectionSaveLoadTest, LayerOutsideThePictureLoadsNothing)
{
    // The top edge equals kHeight, the first row below the picture, so the two rectangles share no
    // pixel and neither an undo step nor a token results.
    FloaterRecord* floater = image("Away", OktRect{kHeight, 0, kHeight + 10, 10});
    const size_t before = undo_steps();
    load_selection_from_layer(document_, floater, SelectionCombineOp::Replace);
    EXPECT_EQ(undo_steps(), before);
    EXPECT_TRUE(recorded_bytes().empty());
}

// A floater's own mask goes into its transparency, outside the history.
TEST_F(SelectionSaveLoadTest, FloaterMaskLoadsIntoTransparencyWithoutAnUndoStep)
{
    // Every pixel starts as opaque black, high byte 0, so any transparency found later was written
    // by the load.
    FloaterRecord* floater = image("Own", OktRect{0, 0, 50, 60}, 0x00000000u);
    document_->current_floater = floater;
    MaskRecord* mask = add_user_mask(document_, floater, nullptr);
    ASSERT_NE(mask, nullptr);
    rebuild_channel_list();
    ChannelNode* node = find_channel_by_kind_index(kChannelKindFloaterMask, 1);
    ASSERT_NE(node, nullptr);
    uint8_t selected = 255; // viewMasked 0: fully selected, L = 0
    ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, 3, 4, 1, &selected));
    const size_t before = undo_steps();
    load_selection_from_channel(document_, node, SelectionCombineOp::Replace);
    EXPECT_EQ(undo_steps(), before);
    uint32_t pixel = 0;
    ASSERT_TRUE(tile_grid_get_row(&floater->color_plane, 3, 4, 1, &pixel));
    EXPECT_EQ(pixel, 0x00000000u);
    // The neighbouring pixel was never painted in the mask and still holds 0 there, in contrast to
    // the 255 at column 4.
    ASSERT_TRUE(tile_grid_get_row(&floater->color_plane, 3, 5, 1, &pixel));
    EXPECT_EQ(pixel, 0xFF000000u);   // L = 255 - 0: fully transparent
    EXPECT_EQ(mask_byte(4, 3), 255); // the canvas selection is untouched
}

} // namespace
