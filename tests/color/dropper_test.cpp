// The dropper: its source, the slot and paint colour its sample goes to,
// the keys that choose the target, and the one token at the release.
#include "color/dropper.h"

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/raster_sampling.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "tests/raster/layer_stack_fixture.h"

namespace dropper_test {

// One in 16.16 fixed point. As the zoom and the diagonal of the matrix, with both offsets zero, it
// makes a view point (h, v) land on canvas pixel x = h, y = v, so the tests can name pixels
// directly.
constexpr int32_t kOne = 0x10000;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};

// Target 0 leaves the choice of paint colour to the active slot, 1 forces the primary and 2 the
// secondary.
struct KeyCase {
    const char* name;
    std::initializer_list<int> keys;
    int16_t target;
};
// A function key counts only together with an Option key, left or right, and F7 wins when F5 is
// held too.
const KeyCase kKeyCases[] = {
    {"NoKeys", {}, 0},
    {"OptionAlone", {kOktKeyOption}, 0},
    {"OptionF7Primary", {kOktKeyOption, kOktKeyF7}, 1},
    {"OptionF5Secondary", {kOktKeyOption, kOktKeyF5}, 2},
    {"RightOptionF5", {kOktKeyRightOption, kOktKeyF5}, 2},
    {"F7WithoutOption", {kOktKeyF7}, 0},
    {"BothFunctionKeysPrimaryFirst", {kOktKeyOption, kOktKeyF5, kOktKeyF7}, 1},
};

TEST(DropperTarget, OptionWithF7OrF5ChoosesThePaintColour)
{
    for (const KeyCase& c : kKeyCases) {
        // A fresh map for each case, so no key carries over from the case before.
        uint8_t map[16] = {};
        for (int key : c.keys)
            map[key / 8] |= uint8_t(1 << (key % 8));
        EXPECT_EQ(dropper_target_from_key_map(map), c.target) << c.name;
    }
    // Keys 96 and 98 are bits 0 and 2 of byte 12.
    uint8_t map[16] = {};
    map[kOktKeyOption / 8] |= uint8_t(1 << (kOktKeyOption % 8));
    // Plain assignment replaces the whole byte, so F7 is gone when F5 is tried below. Or-ing 0x01
    // in would leave both keys set and give 1 again.
    map[12] = 0x04;
    EXPECT_EQ(dropper_target_from_key_map(map), 1);
    map[12] = 0x01;
    EXPECT_EQ(dropper_target_from_key_map(map), 2);
}

// Each test starts with the primary slot active and no button down.
class Dropper : public layer_stack_test::LayerStackTest {
  protected:
    // The canvas: 0x00AABBCC at (5, 7), 0x00102030 at (6, 7), grey elsewhere.
    static uint32_t canvas_word(int32_t x, int32_t y)
    {
        if (y == 7 && x == 5)
            return 0x00AABBCC;
        if (y == 7 && x == 6)
            return 0x00102030;
        return 0x00808080;
    }
    void SetUp() override
    {
        LayerStackTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{200, 200}));
        OktHeadlessResetEvents();
        // The test with Option and F7 counts on this start: the secondary paint colour is still
        // 0x00FFFFFF after its press.
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        make_document(20, 20, canvas_word);
        document_->zoom = kOne;
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        g_front_document = document_;
        // Zero means nothing recorded; a release sets 1 for the primary or 2 for the secondary.
        color_recording_state = 0;
    }
    void TearDown() override
    {
        // Some tests end with the button still held. The release has to come while the document
        // and the colour state still exist; after a finished press it changes nothing.
        dropper_mouse_up();
        // One test points this at a node on its own stack, so the pointer must not outlive the
        // test.
        document_->current_channel = nullptr;
        g_front_document = nullptr;
        init_color_slots();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        LayerStackTest::TearDown();
    }
    void press(int16_t h, int16_t v, uint16_t modifiers = 0)
    {
        OktEventRecord event;
        event.what = kOktMouseDown;
        // The arguments come as h, v but OktPoint holds v first: press(5, 7) gives OktPoint{7, 5},
        // which is column 5, row 7.
        event.where = OktPoint{v, h};
        event.modifiers = modifiers;
        dropper_mouse_down(&event, document_);
    }
};

TEST_F(Dropper, PicksTheCompositeIntoTheActiveSlotAndRecordsAtTheRelease)
{
    press(5, 7);
    EXPECT_EQ(dropper_tracking, 1);
    EXPECT_EQ(dropper_state().point, (OktPoint{7, 5}));
    EXPECT_EQ(primary_slot.rgb, 0x00AABBCCu);
    EXPECT_EQ(primary_slot.hls, rgb_to_hls(0x00AABBCC));
    EXPECT_EQ(primary_color, 0x00AABBCCu);
    EXPECT_EQ(color_recording_state, 0) << "nothing recorded while the button is held";
    dropper_mouse_up();
    EXPECT_EQ(dropper_tracking, 0);
    EXPECT_EQ(dropper_state().document, nullptr);
    EXPECT_EQ(color_recording_state, 1);
    dropper_mouse_up();
    EXPECT_EQ(color_recording_state, 1) << "a second release records nothing";
}

TEST_F(Dropper, WithTheSecondarySlotActiveTheSampleGoesToTheSecondary)
{
    select_color_slot(false);
    press(6, 7);
    EXPECT_EQ(secondary_slot.rgb, 0x00102030u);
    EXPECT_EQ(secondary_color, 0x00102030u);
    EXPECT_EQ(primary_slot.rgb, 0u);
    dropper_mouse_up();
    EXPECT_EQ(color_recording_state, 2);
}

TEST_F(Dropper, ShiftAloneOrTheSampleLayerOptionReadTheChannel)
{
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    uint32_t values[20];
    // The value sits in the top byte, the lane 3 that the row writer is told to read. The largest
    // is 19 * 6 = 114, so none overflows a byte.
    for (int x = 0; x < 20; ++x)
        values[x] = uint32_t(x * 6) << 24;
    for (int16_t y = 0; y < 20; ++y)
        mask_write_row_from_lane(mask, y, 0, 20, values, 3);
    // The node is a local that is never linked into the document's channel list; only
    // current_channel reaches it.
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    node.owner = document_;
    node.mask = mask;
    document_->current_channel = &node;

    press(5, 7, kOktShiftKey);
    // Column 5 holds 5 * 6 = 30 = 0x1E, repeated in all four bytes; the slot keeps the lower
    // three, 0x001E1E1E.
    EXPECT_EQ(dropper_sample(), 30u * 0x01010101u);
    EXPECT_EQ(primary_slot.rgb, 0x001E1E1Eu);
    dropper_mouse_up();

    press(5, 7, kOktShiftKey | kOktCmdKey);
    EXPECT_EQ(primary_slot.rgb, 0x00AABBCCu) << "Shift with another key: the composite";
    dropper_mouse_up();

    // From here on the channel is read without any modifier key.
    document_->sample_layer = 1;
    press(6, 7);
    EXPECT_EQ(primary_slot.rgb, 0x00242424u) << "36, the mask at column 6";
    dropper_mouse_up();

    document_->current_channel = nullptr;
    // The slot still holds 0x00242424 from the last press. Its top byte is 0, so the result is
    // black and not the old grey.
    press(6, 7);
    EXPECT_EQ(primary_slot.rgb, 0u) << "no mask channel: the active colour's top byte, black";
}

TEST_F(Dropper, OptionAndF7PutTheSecondarySlotsSampleIntoThePrimaryPaintColour)
{
    select_color_slot(false);
    OktHeadlessPostKey(kOktKeyOption, 0, kOktOptionKey, true);
    OktHeadlessPostKey(kOktKeyF7, 0, kOktOptionKey, true);
    // Both keys must be down before the press, which looks at them when it picks the target.
    OktFlushEvents(kOktEveryEvent, 0);
    press(5, 7);
    // The keys go up again so that they are not left held for later tests. The checks below show
    // that letting go does not change what the press stored.
    OktHeadlessPostKey(kOktKeyF7, 0, kOktOptionKey, false);
    OktHeadlessPostKey(kOktKeyOption, 0, 0, false);
    OktFlushEvents(kOktEveryEvent, 0);
    EXPECT_EQ(secondary_slot.rgb, 0x00AABBCCu) << "the active slot takes the sample";
    EXPECT_EQ(primary_color, 0x00AABBCCu) << "the keys chose the primary paint colour";
    EXPECT_EQ(secondary_color, 0x00FFFFFFu);
    EXPECT_EQ(primary_slot.rgb, 0u);
}

TEST_F(Dropper, HoldingTheButtonSamplesAgainWhereTheMouseMoves)
{
    press(5, 7);
    ASSERT_EQ(primary_slot.rgb, 0x00AABBCCu);
    // The move takes h before v, so the tracked point below reads {7, 6}.
    OktHeadlessPostMove(6, 7);
    OktFlushEvents(kOktEveryEvent, 0);
    dropper_track();
    EXPECT_EQ(dropper_state().point, (OktPoint{7, 6}));
    EXPECT_EQ(primary_slot.rgb, 0x00102030u);
    EXPECT_EQ(color_recording_state, 0);
    // A marker found nowhere on the canvas: another sample at the same point would overwrite it
    // with 0x00102030.
    primary_slot.rgb = 0x00010101;
    dropper_track();
    EXPECT_EQ(primary_slot.rgb, 0x00010101u) << "no move: no new sample";
    dropper_mouse_up();
    EXPECT_EQ(color_recording_state, 1);
}

TEST_F(Dropper, NothingHappensWithoutADocumentOrEvent)
{
    dropper_mouse_down(nullptr, document_);
    OktEventRecord event;
    dropper_mouse_down(&event, nullptr);
    EXPECT_EQ(dropper_tracking, 0);
    // With no press accepted, tracking and releasing must also leave the recording state at zero.
    dropper_track();
    dropper_mouse_up();
    EXPECT_EQ(color_recording_state, 0);
}

} // namespace dropper_test
