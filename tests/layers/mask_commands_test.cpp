// The mask commands on the front document, each done, undone and redone:
// layer masks made, deleted, applied, toggled and taken from transparency,
// user masks added, deleted and given new attributes.
#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "tests/layers/mask_fixture.h"

namespace {

class MaskCommands : public MaskTest {
  protected:
    UndoRecord* newest() const
    {
        return list_is_empty(&document_->undo_list) ? nullptr : undo_record_of(document_->undo_list.next);
    }
    void undo() { ASSERT_TRUE(undo_perform(0)); }
    void redo() { ASSERT_TRUE(redo_perform()); }
};

TEST_F(MaskCommands, NewLayerMaskUndoesAndRedoes)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    ASSERT_NE(mask, nullptr);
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
    put_layer_mask(floater, 13, 11, 33);
    new_layer_mask_from_transparency(nullptr);
    ASSERT_NE(floater->layer_mask, nullptr);
    EXPECT_NE(floater->layer_mask, previous);
    EXPECT_EQ(newest()->kind, UNDO_MASK_FROM_ALPHA);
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
    const uint8_t name[] = {1, 'A'};
    MaskRecord* first = add_user_mask(document_, document_, name);
    MaskRecord* second = add_user_mask(document_, document_, name);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(undo_begin_mask_added(document_, document_, second, kTokenNewMask));
    undo();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{first});
    redo();
    EXPECT_EQ(user_masks_of(document_), (std::vector<MaskRecord*>{first, second}));

    ASSERT_TRUE(undo_begin_mask_removed(document_, document_, first, kTokenDeleteMask));
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{second});
    undo();
    EXPECT_EQ(user_masks_of(document_), (std::vector<MaskRecord*>{first, second}));
    redo();
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{second});
}

TEST_F(MaskCommands, AttributeStepsExchangeWhatTheyKept)
{
    const uint8_t name[] = {3, 'O', 'l', 'd'};
    MaskRecord* mask = add_user_mask(document_, document_, name);
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(undo_begin_mask_attributes(document_, mask, 290));
    mask->viewMasked = 1;
    mask->mask_opacity = 0x1234;
    mask->mask_color = 0x00ABCDEF;
    mask->mask_name[0] = 1;
    undo_close_step();
    undo();
    EXPECT_EQ(mask->viewMasked, 0);
    EXPECT_EQ(mask->mask_opacity, 0x8000);
    EXPECT_EQ(mask->mask_color, 0xFFFF0000u);
    EXPECT_EQ(mask->mask_name[0], 3);
    redo();
    EXPECT_EQ(mask->mask_opacity, 0x1234);
    EXPECT_EQ(mask->mask_color, 0x00ABCDEFu);

    FloaterRecord* floater = add_floater(OktRect{10, 10, 40, 60});
    layer_mask_new();
    auto* layer_mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    ASSERT_TRUE(undo_begin_layer_mask_attributes(document_, layer_mask, 290));
    layer_mask->mask_opacity = 7;
    layer_mask->layer_mask_enabled = 0;
    undo_close_step();
    undo();
    EXPECT_EQ(layer_mask->mask_opacity, 0x8000);
    EXPECT_EQ(layer_mask->layer_mask_enabled, 1);
}

} // namespace
