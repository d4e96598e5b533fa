// Undo and redo of a colour command on a floater's own mask and on its layer
// mask: the step keeps the mask's plane, so Undo gives back the exact values
// and Redo the changed ones, while the floater's colours are never touched.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_tables.h"
#include "color/negative.h"
#include "layers/channel_list.h"
#include "layers/mask_generation.h"
#include "layers/mask_records.h"
#include "raster/dither_tables.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "toolkit/user_abort.h"

namespace {

using namespace floater_drops_test;

// A floater of two tile rows and two tile columns, away from the canvas origin.
constexpr int16_t kUndoFloaterH = 30, kUndoFloaterV = 20;
constexpr int16_t kUndoFloaterHeight = 300, kUndoFloaterWidth = 500;

uint32_t undo_floater_colour(int32_t x, int32_t y)
{
    return 0xFF000000u | (uint32_t(x * 5 + y) & 0xFF) << 16 | (uint32_t(y * 7) & 0xFF) << 8 |
           uint32_t(x & 0xFF);
}

uint8_t undo_mask_pattern(int32_t x, int32_t y)
{
    return uint8_t((x * 3 + y * 11) & 0xFF);
}

class MaskChannelUndoTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(400, 700, 0xFF808080u);
        ASSERT_TRUE(dither_tables_init());
        ASSERT_TRUE(alloc_color_tables());
        identity_color_tables();
        clear_alert_log();
        user_cancelled = 0;
        floater_ = add_layer(&document_->floaters, kUndoFloaterH, kUndoFloaterV, kUndoFloaterHeight,
                             kUndoFloaterWidth, undo_floater_colour);
        ASSERT_NE(floater_, nullptr);
        floater_->selected = 1;
        set_current_floater(document_, floater_);
    }
    void TearDown() override
    {
        document_->current_channel = nullptr;
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    // Makes `mask` the current channel of kind `kind` (owned by the floater)
    // and writes the pattern over its `height` x `width` values.
    void make_current(uint32_t kind, MaskRecord* mask, int32_t height, int32_t width)
    {
        ChannelNode* node = add_channel_node(document_, floater_, kind, nullptr, mask);
        ASSERT_NE(node, nullptr);
        document_->current_channel = node;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = undo_mask_pattern(x, y);
            mask_write_row_from_lane(mask, int16_t(y), 0, int16_t(width), row.data(), 0);
        }
    }
    static std::vector<uint8_t> values(MaskRecord* mask, int32_t height, int32_t width)
    {
        std::vector<uint8_t> out(static_cast<size_t>(height) * static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y)
            mask_read_row(mask, int16_t(y), 0, int16_t(width), &out[size_t(y) * size_t(width)]);
        return out;
    }
    std::vector<uint32_t> colours() const
    {
        return read_plane(&floater_->color_plane, floater_->height, floater_->width);
    }

    FloaterRecord* floater_ = nullptr;
};

// Negative on the floater's own mask inverts every value; Undo gives the exact
// mask back, Redo the inverted one, and the colours stay throughout.
TEST_F(MaskChannelUndoTest, NegativeOnTheFloatersOwnMaskUndoesAndRedoes)
{
    MaskRecord* mask = add_user_mask(document_, floater_, nullptr);
    ASSERT_NE(mask, nullptr);
    make_current(kChannelKindFloaterMask, mask, kUndoFloaterHeight, kUndoFloaterWidth);
    const std::vector<uint8_t> before = values(mask, kUndoFloaterHeight, kUndoFloaterWidth);
    const std::vector<uint32_t> plane = colours();

    negative();
    const std::vector<uint8_t> inverted = values(mask, kUndoFloaterHeight, kUndoFloaterWidth);
    for (size_t i = 0; i < inverted.size(); ++i)
        ASSERT_EQ(inverted[i], 255 - before[i]) << i;
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->mask_record, mask);
    EXPECT_EQ(colours(), plane);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, kUndoFloaterHeight, kUndoFloaterWidth), before);
    EXPECT_EQ(colours(), plane);
    // Two mask tile rows of 960 columns, from the floater's origin.
    EXPECT_EQ(undo_changed_area(), (OktRect{kUndoFloaterV, kUndoFloaterH, int16_t(kUndoFloaterV + 480),
                                            int16_t(kUndoFloaterH + 960)}));

    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(values(mask, kUndoFloaterHeight, kUndoFloaterWidth), inverted);
    EXPECT_EQ(colours(), plane);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, kUndoFloaterHeight, kUndoFloaterWidth), before);
}

// A layer mask reaching 200 rows above the floater and 100 columns to its
// left: the floater's rows lie in the mask's rows 200 to 499, across its
// second tile row, and only the part over the floater changes.
TEST_F(MaskChannelUndoTest, NegativeOnALayerMaskUndoesAndRedoesOverItsOwnRectangle)
{
    const OktRect above{int16_t(kUndoFloaterV - 200), int16_t(kUndoFloaterH - 100), kUndoFloaterV,
                        kUndoFloaterH};
    ASSERT_TRUE(create_layer_mask_over_floater(floater_, above, 255));
    auto* mask = static_cast<LayerMaskRecord*>(floater_->layer_mask);
    ASSERT_NE(mask, nullptr);
    const OktRect bounds = mask->GetBounds();
    ASSERT_EQ(bounds.top, kUndoFloaterV - 200);
    ASSERT_EQ(bounds.left, kUndoFloaterH - 100);
    const int32_t height = bounds.bottom - bounds.top, width = bounds.right - bounds.left;
    ASSERT_EQ(height, 500);
    ASSERT_EQ(width, 600);
    make_current(kChannelKindLayerMask, mask, height, width);
    const std::vector<uint8_t> before = values(mask, height, width);
    const std::vector<uint32_t> plane = colours();

    negative();
    const std::vector<uint8_t> inverted = values(mask, height, width);
    int changed = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const bool over_floater = y >= 200 && x >= 100;
            ASSERT_EQ(inverted[i], over_floater ? 255 - before[i] : before[i]) << x << "," << y;
            changed += over_floater ? 1 : 0;
        }
    EXPECT_EQ(changed, kUndoFloaterHeight * kUndoFloaterWidth);
    EXPECT_EQ(colours(), plane);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, height, width), before);
    EXPECT_EQ(colours(), plane);
    // The mask's tile rows 0 to 2 and its first tile column (960 values),
    // from the mask's own top-left: the redraw covers the whole floater.
    EXPECT_EQ(undo_changed_area(),
              (OktRect{bounds.top, bounds.left, int16_t(bounds.top + 720), int16_t(bounds.left + 960)}));

    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(values(mask, height, width), inverted);
    EXPECT_EQ(colours(), plane);
}

// Invert Mask inverts a layer mask whole, also where it reaches past the
// floater; Undo gives every value back.
TEST_F(MaskChannelUndoTest, InvertMaskOnALayerMaskUndoesWhole)
{
    const OktRect above{int16_t(kUndoFloaterV - 200), int16_t(kUndoFloaterH - 20), kUndoFloaterV,
                        kUndoFloaterH};
    ASSERT_TRUE(create_layer_mask_over_floater(floater_, above, 255));
    auto* mask = static_cast<LayerMaskRecord*>(floater_->layer_mask);
    const OktRect bounds = mask->GetBounds();
    const int32_t height = bounds.bottom - bounds.top, width = bounds.right - bounds.left;
    make_current(kChannelKindLayerMask, mask, height, width);
    const std::vector<uint8_t> before = values(mask, height, width);
    const std::vector<uint32_t> plane = colours();

    invert_current_mask();
    const std::vector<uint8_t> inverted = values(mask, height, width);
    for (size_t i = 0; i < inverted.size(); ++i)
        ASSERT_EQ(inverted[i], 255 - before[i]) << i;

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, height, width), before);
    EXPECT_EQ(colours(), plane);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(values(mask, height, width), inverted);
}

// A brush stroke on the layer mask saves each mask tile before it writes it:
// the step opened for the current channel holds those tiles, and Undo puts
// them back (the other tile columns of the mask are left alone).
TEST_F(MaskChannelUndoTest, TilesSavedBeforeWritingALayerMaskGoBack)
{
    const OktRect wide{kUndoFloaterV, int16_t(kUndoFloaterH - 600), int16_t(kUndoFloaterV + 10),
                       kUndoFloaterH};
    ASSERT_TRUE(create_layer_mask_over_floater(floater_, wide, 255));
    auto* mask = static_cast<LayerMaskRecord*>(floater_->layer_mask);
    const OktRect bounds = mask->GetBounds();
    const int32_t height = bounds.bottom - bounds.top, width = bounds.right - bounds.left;
    ASSERT_EQ(width, 1100); // two mask tile columns
    make_current(kChannelKindLayerMask, mask, height, width);
    const std::vector<uint8_t> before = values(mask, height, width);

    ASSERT_TRUE(undo_begin_layer(document_, floater_, 1, 7, nullptr));
    ASSERT_EQ(undo_newest_record()->mask_record, mask);
    const int32_t failures = undo_failure_count();
    undo_save_tile_before_write(&mask->mask_pixels, 1, 1, 1, nullptr);
    EXPECT_EQ(undo_failure_count(), failures);
    std::vector<uint32_t> row(140, 0x00000007u);
    for (int16_t y = 240; y < 300; ++y)
        mask_write_row_from_lane(mask, y, 960, 140, row.data(), 0);
    undo_close_step();
    const std::vector<uint8_t> painted = values(mask, height, width);
    EXPECT_EQ(painted[size_t(250) * size_t(width) + 1000], 7);
    EXPECT_NE(painted, before);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, height, width), before);
    EXPECT_EQ(undo_changed_area(), (OktRect{int16_t(bounds.top + 240), int16_t(bounds.left + 960),
                                            int16_t(bounds.top + 480), int16_t(bounds.left + 1920)}));
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(values(mask, height, width), painted);
}

// A playback on the layer mask saves its area without the mask flag: the
// step keeps the mask's tiles all the same, never colour tiles in their place.
TEST_F(MaskChannelUndoTest, AnAreaSavedWithoutTheMaskFlagStillKeepsTheMask)
{
    ASSERT_TRUE(create_layer_mask_over_floater(floater_, OktRect{kUndoFloaterV, kUndoFloaterH, 21, 31}, 255));
    auto* mask = static_cast<LayerMaskRecord*>(floater_->layer_mask);
    make_current(kChannelKindLayerMask, mask, kUndoFloaterHeight, kUndoFloaterWidth);
    const std::vector<uint8_t> before = values(mask, kUndoFloaterHeight, kUndoFloaterWidth);
    const std::vector<uint32_t> plane = colours();

    ASSERT_TRUE(undo_begin_layer(document_, floater_, 1, 7, nullptr));
    ASSERT_TRUE(undo_save_area(document_, floater_, OktRect{250, 10, 260, 20}, 0));
    std::vector<uint32_t> row(10, 0x00000001u);
    for (int16_t y = 250; y < 260; ++y)
        mask_write_row_from_lane(mask, y, 10, 10, row.data(), 0);
    undo_close_step();
    ASSERT_NE(values(mask, kUndoFloaterHeight, kUndoFloaterWidth), before);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(values(mask, kUndoFloaterHeight, kUndoFloaterWidth), before);
    EXPECT_EQ(colours(), plane);
}

// A mask channel of another floater is not this layer's: the step keeps the
// layer's colour plane, not that mask.
TEST_F(MaskChannelUndoTest, AnotherFloatersMaskIsNotKept)
{
    FloaterRecord* other = add_flat_layer(&document_->floaters, 0, 0, 50, 50, 0xFF112233u);
    ASSERT_NE(other, nullptr);
    MaskRecord* mask = add_user_mask(document_, other, nullptr);
    ASSERT_NE(mask, nullptr);
    ChannelNode* node = add_channel_node(document_, other, kChannelKindFloaterMask, nullptr, mask);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(undo_begin_layer(document_, floater_, 1, 24, node));
    EXPECT_EQ(undo_newest_record()->mask_record, nullptr);
    document_->current_channel = node;
    ASSERT_TRUE(undo_begin_layer(document_, floater_, 1, 24, nullptr));
    EXPECT_EQ(undo_newest_record()->mask_record, nullptr);
    // Without the mask flag even this floater's mask is not kept.
    MaskRecord* own = add_user_mask(document_, floater_, nullptr);
    ChannelNode* own_node = add_channel_node(document_, floater_, kChannelKindFloaterMask, nullptr, own);
    ASSERT_NE(own_node, nullptr);
    ASSERT_TRUE(undo_begin_layer(document_, floater_, 0, 24, own_node));
    EXPECT_EQ(undo_newest_record()->mask_record, nullptr);
    ASSERT_TRUE(undo_begin_layer(document_, floater_, 1, 24, own_node));
    EXPECT_EQ(undo_newest_record()->mask_record, own);
    undo_close_step();
}

} // namespace
