// The mask commands on the front document, each done, undone and redone:
// layer masks made, deleted, applied, toggled and taken from transparency,
// user masks added, deleted and given new attributes.
#include <algorithm>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "tests/layers/mask_fixture.h"

namespace {

// Runs the mask commands on a real front document and checks each one's effect right after the
// call, again after undo and again after redo. The tests build a floater or user mask, call the
// command, then read three things: the document's lists, the newest undo record and single pixels.
// Comparing pointers across undo and redo shows that the same mask object comes back, not a copy.
// Refused undo steps are checked through the alert log. UserMaskCommands reuses these helpers for
// commands that also change the channel list.
class MaskCommands : public MaskTest {
  protected:
    UndoRecord* newest() const
    {
        // New steps go in at the front of the undo list, so next is the latest one. With no steps
        // the answer is null, which lets a test assert that a step exists before reading its
        // fields.
        return list_is_empty(&document_->undo_list) ? nullptr : undo_record_of(document_->undo_list.next);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run and may fail as a consequence. The same holds for redo and keep_attributes.
    void undo() { ASSERT_TRUE(undo_perform(0)); }
    // A kind-35 step as the attribute dialogs open it.
    void keep_attributes(MaskRecord* mask, LayerMaskRecord* layer_mask)
    {
        // The step has to be opened and filled before the test changes the mask, because it stores
        // the old values for undo to put back. The caller makes its changes next and then calls
        // undo_close_step.
        ASSERT_TRUE(undo_begin(document_, UNDO_MASK_ATTRIBUTES, 290));
        UndoRecord* record = newest();
        record->attr_mask = mask;
        record->attr_layer_mask = layer_mask;
        record->saved_mask_polarity = mask->viewMasked;
        // The default opacity 0x8000 does not fit a positive int16_t, so the record holds the same
        // 16 bits as a negative number. AttributeStepsExchangeWhatTheyKept checks that it comes
        // back as 0x8000.
        record->saved_mask_display = int16_t(mask->mask_opacity);
        record->saved_mask_colour = mask->mask_color;
        std::copy(mask->mask_name, mask->mask_name + kMaskNameBytes, record->saved_mask_name);
        // Only a layer mask has the enabled flag. A user mask passes null here and leaves
        // saved_mask_flag alone.
        if (layer_mask != nullptr)
            record->saved_mask_flag = layer_mask->layer_mask_enabled;
    }
    void redo() { ASSERT_TRUE(redo_perform()); }
};

TEST_F(MaskCommands, NewLayerMaskUndoesAndRedoes)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    ASSERT_NE(mask, nullptr);
    // A new layer mask spans the whole document, not just the floater, and starts at 255, which
    // shows the floater fully.
    EXPECT_EQ(mask->GetBounds(), document_->bounds);
    EXPECT_EQ(layer_mask_at(floater, 20, 20), 255);
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->kind, UNDO_LAYER_MASK_ADDED);
    EXPECT_EQ(newest()->label, kTokenNewLayerMask);
    undo();
    EXPECT_EQ(floater->layer_mask, nullptr);
    redo();
    EXPECT_EQ(floater->layer_mask, mask);
}

TEST_F(MaskCommands, WithoutAnUndoStepNoLayerMaskIsLeft)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    // With undo off no step can be opened, so the command must take its new mask off the floater
    // again and raise the undo alert. The log is cleared first so that the last entry belongs to
    // this call.
    document_->undo_off = 1;
    clear_alert_log();
    layer_mask_new();
    EXPECT_EQ(floater->layer_mask, nullptr);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertMaskUndo);
}

TEST_F(MaskCommands, DeleteLayerMaskKeepsItInTheStep)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    auto* mask = floater->layer_mask;
    delete_layer_mask();
    // While the mask is off the floater the undo step keeps it. Undo must hand back this same
    // pointer, so deleting must not free it.
    EXPECT_EQ(floater->layer_mask, nullptr);
    EXPECT_EQ(newest()->kind, UNDO_LAYER_MASK_REMOVED);
    undo();
    EXPECT_EQ(floater->layer_mask, mask);
    redo();
    EXPECT_EQ(floater->layer_mask, nullptr);
}

TEST_F(MaskCommands, EnableTogglesWithoutAStep)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    UndoRecord* before = newest();
    layer_mask_toggle_enabled();
    // Turning the mask off leaves it attached to the floater; only applied_layer_mask stops
    // returning it. The newest record must be the same before and after, which shows that neither
    // toggle opened a step.
    EXPECT_EQ(applied_layer_mask(floater), nullptr);
    layer_mask_toggle_enabled();
    EXPECT_EQ(applied_layer_mask(floater), floater->layer_mask);
    EXPECT_EQ(newest(), before);
}

TEST_F(MaskCommands, ApplyScalesThePixelsAndUndoGivesThemAndTheMaskBack)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    put_layer_mask(floater, 12, 11, 0);
    layer_mask_apply();
    EXPECT_EQ(floater->layer_mask, nullptr);
    // The high byte of a pixel is its transparency, 0 for opaque. Applying a mask value of 255 to
    // an opaque pixel gives 1 rather than 0, and a mask value of 0 gives 255, fully transparent.
    EXPECT_EQ(pixel_at(floater, 11, 11) >> 24, 1u);
    EXPECT_EQ(pixel_at(floater, 12, 11) >> 24, 255u);
    undo();
    ASSERT_NE(floater->layer_mask, nullptr);
    EXPECT_EQ(pixel_at(floater, 11, 11) >> 24, 0u);
    EXPECT_EQ(pixel_at(floater, 12, 11) >> 24, 0u);
    EXPECT_EQ(layer_mask_at(floater, 12, 11), 0);
    redo();
    EXPECT_EQ(floater->layer_mask, nullptr);
    EXPECT_EQ(pixel_at(floater, 12, 11) >> 24, 255u);
}

TEST_F(MaskCommands, FromTransparencyKeepsThePreviousMaskAndUndoRestoresThePixels)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    put_pixel(floater, 11, 11, 0x80123456);
    put_pixel(floater, 12, 11, 0xFF123456);
    layer_mask_new();
    auto* previous = floater->layer_mask;
    // A marker value in the old mask, read again after undo, shows that the previous mask returns
    // with its contents intact.
    put_layer_mask(floater, 13, 11, 33);
    new_layer_mask_from_transparency(nullptr);
    ASSERT_NE(floater->layer_mask, nullptr);
    EXPECT_NE(floater->layer_mask, previous);
    EXPECT_EQ(newest()->kind, UNDO_MASK_FROM_ALPHA);
    // The mask value is 255 minus the transparency: 0x80 is 128, so the mask gets 127 and the
    // pixel becomes opaque with its colour kept. A fully transparent pixel gives mask 0 and keeps
    // its 0xFF.
    EXPECT_EQ(layer_mask_at(floater, 11, 11), 127);
    EXPECT_EQ(pixel_at(floater, 11, 11), 0x00123456u);
    EXPECT_EQ(layer_mask_at(floater, 12, 11), 0);
    EXPECT_EQ(pixel_at(floater, 12, 11), 0xFF123456u);
    auto* made = floater->layer_mask;
    undo();
    EXPECT_EQ(floater->layer_mask, previous);
    EXPECT_EQ(layer_mask_at(floater, 13, 11), 33);
    EXPECT_EQ(pixel_at(floater, 11, 11), 0x80123456u);
    EXPECT_EQ(pixel_at(floater, 12, 11), 0xFF123456u);
    EXPECT_EQ(pixel_at(floater, 13, 11), 0x00336699u);
    redo();
    EXPECT_EQ(floater->layer_mask, made);
    EXPECT_EQ(pixel_at(floater, 11, 11), 0x00123456u);
    EXPECT_EQ(pixel_at(floater, 12, 11), 0xFF123456u);
}

TEST_F(MaskCommands, UserMaskStepsTakeTheMaskOutAndPutItBackAtItsPlace)
{
    // Names carry their length in the first byte, so this is the one-letter name A.
    const uint8_t name[] = {1, 'A'};
    MaskRecord* first = add_user_mask(document_, document_, name);
    MaskRecord* second = add_user_mask(document_, document_, name);
    ASSERT_NE(second, nullptr);
    // The mask is already in the document when this step is opened; the call only records it.
    // undo_begin_mask_removed below differs, since it takes the mask out itself, as the check
    // straight after it shows.
    ASSERT_TRUE(undo_begin_mask_added(document_, document_, second, kTokenNewMask));
    undo();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{first});
    redo();
    EXPECT_EQ(user_masks_of(document_), (std::vector<MaskRecord*>{first, second}));

    ASSERT_TRUE(undo_begin_mask_removed(document_, document_, first, kTokenDeleteMask));
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{second});
    undo();
    // The removed mask was the first of two, so undo must put it back ahead of the second and not
    // append it.
    EXPECT_EQ(user_masks_of(document_), (std::vector<MaskRecord*>{first, second}));
    redo();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{second});
}

TEST_F(MaskCommands, AttributeStepsExchangeWhatTheyKept)
{
    const uint8_t name[] = {3, 'O', 'l', 'd'};
    MaskRecord* mask = add_user_mask(document_, document_, name);
    ASSERT_NE(mask, nullptr);
    keep_attributes(mask, nullptr);
    mask->viewMasked = 1;
    mask->mask_opacity = 0x1234;
    mask->mask_color = 0x00ABCDEF;
    // Shortening the length byte is enough to change the name; undo must bring back the 3.
    mask->mask_name[0] = 1;
    undo_close_step();
    undo();
    EXPECT_EQ(mask->viewMasked, 0);
    EXPECT_EQ(mask->mask_opacity, 0x8000);
    EXPECT_EQ(mask->mask_color, 0xFFFF0000u);
    EXPECT_EQ(mask->mask_name[0], 3);
    redo();
    // Redo can restore the changed values only because undo swapped them into the record while
    // putting the old ones back.
    EXPECT_EQ(mask->mask_opacity, 0x1234);
    EXPECT_EQ(mask->mask_color, 0x00ABCDEFu);

    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    auto* layer_mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // A layer mask is passed twice, once for the attributes it shares with user masks and once so
    // that its enabled flag is kept too.
    keep_attributes(layer_mask, layer_mask);
    layer_mask->mask_opacity = 7;
    layer_mask->layer_mask_enabled = 0;
    undo_close_step();
    undo();
    EXPECT_EQ(layer_mask->mask_opacity, 0x8000);
    EXPECT_EQ(layer_mask->layer_mask_enabled, 1);
}

} // namespace

namespace {

// Adds a count of the channel list, since each user mask made by a command brings one channel node
// that must come and go with it.
class UserMaskCommands : public MaskCommands {
  protected:
    int16_t nodes() const { return int16_t(list_count(&document_->channels)); }
};

TEST_F(UserMaskCommands, NewMaskAddsAShownCurrentChannelAndUndoTakesBoth)
{
    ASSERT_EQ(nodes(), 1);
    new_mask_command();
    ASSERT_EQ(user_masks_of(document_).size(), 1u);
    MaskRecord* mask = user_masks_of(document_)[0];
    ChannelNode* current = get_current_channel(document_);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->kind, kChannelKindDocumentMask);
    EXPECT_EQ(current->mask, mask);
    EXPECT_EQ(mask->mask_visible, 1);
    EXPECT_EQ(newest()->kind, UNDO_MASK_ADDED);
    undo();
    EXPECT_TRUE(user_masks_of(document_).empty());
    EXPECT_EQ(nodes(), 1);
    redo();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{mask});
    EXPECT_EQ(nodes(), 2);
}

TEST_F(UserMaskCommands, WithoutAnUndoStepTheHalfMadeMaskAndNodeGo)
{
    document_->undo_off = 1;
    clear_alert_log();
    // Both halves of the work must be rolled back here: the mask leaves the document and the node
    // count returns to 1.
    new_mask_command();
    EXPECT_TRUE(user_masks_of(document_).empty());
    EXPECT_EQ(nodes(), 1);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertMaskUndo);
}

TEST_F(UserMaskCommands, DeleteMaskUndoesToItsPlaceAndAMissingIndexDoesNothing)
{
    new_mask_command();
    new_mask_command();
    const std::vector<MaskRecord*> masks = user_masks_of(document_);
    ASSERT_EQ(masks.size(), 2u);
    // The index counts from 1, so this picks masks[0], and the delete below leaves masks[1]. Index
    // 5 with two masks finds nothing and gives null.
    select_channel(document_, find_channel_by_kind_index(kChannelKindDocumentMask, 1));
    delete_current_mask();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{masks[1]});
    EXPECT_EQ(nodes(), 2);
    undo();
    EXPECT_EQ(user_masks_of(document_), masks);
    EXPECT_EQ(nodes(), 3);
    EXPECT_EQ(find_channel_by_kind_index(kChannelKindDocumentMask, 5), nullptr);
}

// The document mask's values become the floater's transparency at the same
// place of the picture; a floater whose mask was off has it turned on by
// the same step, and undo and redo take both back and forth.
TEST_F(UserMaskCommands, CopyToFloaterMaskMakesTheValuesTheFloatersShownTransparency)
{
    FloaterRecord* floater = add_floater(OktRect{10, 20, 40, 60}, 0x00336699);
    floater->mask_in_use = 0;
    floater->mask_inverted = 0;
    new_mask_command();
    MaskRecord* mask = user_masks_of(document_)[0];
    const uint8_t value = 90;
    // Row 15, column 25 of the document-sized mask is row 5, column 5 of the floater, whose top
    // left is at row 10, column 20. The value 90 is 0x5A, the transparency byte expected below.
    ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, 15, 25, 1, &value));
    copy_to_floater_mask();
    EXPECT_EQ(pixel_at(floater, 25, 15), 0x5A336699u) << "the value at the same picture place";
    EXPECT_EQ(pixel_at(floater, 26, 15), 0x00336699u) << "the mask's 0 elsewhere";
    EXPECT_EQ(floater->mask_in_use, 1);
    EXPECT_EQ(floater->mask_inverted, 0);
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->label, kTokenCopyMaskToFloater);
    undo();
    EXPECT_EQ(pixel_at(floater, 25, 15), 0x00336699u);
    EXPECT_EQ(floater->mask_in_use, 0);
    redo();
    EXPECT_EQ(pixel_at(floater, 25, 15), 0x5A336699u);
    EXPECT_EQ(floater->mask_in_use, 1);
}

TEST_F(UserMaskCommands, DuplicatingAMaskCopiesItsValuesAndLooks)
{
    new_mask_command();
    MaskRecord* source = user_masks_of(document_)[0];
    const uint8_t value = 77;
    // Column 1500 is far along the row, so a copy that stopped early would leave 0 here and fail
    // the check.
    ASSERT_TRUE(tile_grid_put_byte_row(&source->mask_pixels, 3, 1500, 1, &value));
    source->mask_color = 0x00112233;
    duplicate_channel(true, nullptr);
    ASSERT_EQ(user_masks_of(document_).size(), 2u);
    MaskRecord* copy = user_masks_of(document_)[1];
    uint8_t read = 0;
    ASSERT_TRUE(tile_grid_get_byte_row(&copy->mask_pixels, 3, 1500, 1, &read, 0));
    EXPECT_EQ(read, 77);
    EXPECT_EQ(copy->mask_color, 0x00112233u);
    undo();
    EXPECT_EQ(user_masks_of(document_).size(), 1u);
}

} // namespace
