// The two current colours: their slots, the paint colours that follow them,
// the sliders and the read-out modes.
#include "color/current_colors.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/color_controls.h"
#include "color/color_tokens.h"
#include "platform/okt_colorpicker.h"
#include "raster/pixel_colour.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"

namespace current_colors_test {

// Slots, modes, alerts and chooser replies are all global and outlive a test, so the setup brings
// each to a known state and does not rely on the test before.
class CurrentColors : public testing::Test {
  protected:
    void SetUp() override
    {
        if (printable_colors_only()) {
            ASSERT_TRUE(set_printable_colors_only(false));
        }
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        // The call is a toggle, so it is made only when the sliders are in the wrong mode.
        if (color_sliders_show_hsv())
            toggle_color_info_hsv();
        // The mode can only be stepped on, so this goes on until the wanted one comes up.
        while (color_info_mode() != kColorInfoHsvPercent)
            toggle_hsv_rgb_square(0);
        clear_alert_log();
        OktHeadlessResetColorReplies();
    }
    void TearDown() override { OktHeadlessResetColorReplies(); }

    // One form of each slot is the conversion of the other.
    static void expect_slots_consistent(const std::string& after)
    {
        // One direction is enough: a slot set by rgb derives its hls, and one set by hls derives
        // its rgb. Rounding may keep the way back from matching, so asking for both would be too
        // strict.
        for (const ColorSlot* slot : {&primary_slot, &secondary_slot})
            EXPECT_TRUE(slot->hls == rgb_to_hls(slot->rgb) || slot->rgb == hls_to_rgb(slot->hls))
                << after << ": " << std::hex << slot->hls << " " << slot->rgb;
        EXPECT_EQ(primary_color, primary_slot.rgb) << after;
        EXPECT_EQ(secondary_color, secondary_slot.rgb) << after;
        // The hls word lies directly before the rgb word in a slot. The sum therefore checks that
        // both pointers are on the same slot.
        EXPECT_EQ(current_color_slot_hls + 1, current_color_slot) << after;
    }
};

// Both forms of each slot are checked, along with the paint colours and the pointer to the active
// slot.
TEST_F(CurrentColors, StartWithBlackActiveOverWhite)
{
    EXPECT_TRUE(primary_slot_active());
    EXPECT_EQ(primary_slot.rgb, 0u);
    EXPECT_EQ(primary_slot.hls, 0u);
    EXPECT_EQ(secondary_slot.rgb, 0x00FFFFFFu);
    EXPECT_EQ(secondary_slot.hls, 0x0000FF00u);
    EXPECT_EQ(primary_color, 0u);
    EXPECT_EQ(secondary_color, 0x00FFFFFFu);
    EXPECT_EQ(current_color_slot, &primary_slot.rgb);
}

struct Operation {
    const char* name;
    std::function<void()> run;
};

TEST_F(CurrentColors, EveryOperationKeepsTheSlotsConsistent)
{
    // The order matters, as each operation works on what the ones before left. From "secondary
    // active" to "primary active" the colours go to the secondary slot.
    const Operation operations[] = {
        {"set rgb", [] { set_current_color(0x123456, kColorDrawNow); }},
        {"set rgb with a top byte", [] { set_current_color(0xFF808040, kColorInvalidate); }},
        {"set hls", [] { set_current_color_hls(0x40C08000, kColorDrawNow); }},
        {"secondary active", [] { select_color_slot(false); }},
        {"set rgb in the secondary", [] { set_current_color(0x00A0B0C0, kColorDrawNow); }},
        {"apply", [] { apply_current_color(kApplyByActiveSlot); }},
        {"swap", [] { swap_colors(); }},
        {"both", [] { set_primary_and_secondary_colors(0x00010203, 0x00FEFDFC); }},
        {"store", [] { store_slot_color(true, 0x00336699); }},
        {"primary active", [] { select_color_slot(true); }},
        {"slider",
         [] {
             set_color_slider(1, 200 << 16);
             apply_color_sliders();
         }},
    };
    for (const Operation& operation : operations) {
        operation.run();
        // Checked after every step, so the name in the message points to the operation that broke
        // the rule.
        expect_slots_consistent(operation.name);
    }
}

TEST_F(CurrentColors, AColourGoesToTheActiveSlotAndItsPaintColour)
{
    set_current_color(0x00102030, kColorDrawNow);
    EXPECT_EQ(primary_slot.rgb, 0x00102030u);
    EXPECT_EQ(primary_color, 0x00102030u);
    EXPECT_EQ(secondary_color, 0x00FFFFFFu);
    select_color_slot(false);
    set_current_color(0xAA405060, kColorDrawNow); // the top byte is dropped
    EXPECT_EQ(secondary_slot.rgb, 0x00405060u);
    EXPECT_EQ(secondary_color, 0x00405060u);
    EXPECT_EQ(primary_color, 0x00102030u);
    // In an hls word the top byte is a component and is kept, unlike the top byte of an rgb word.
    set_current_color_hls(0x55FF8000, kColorDrawNow);
    EXPECT_EQ(secondary_slot.hls, 0x55FF8000u);
    EXPECT_EQ(secondary_slot.rgb, hls_to_rgb(0x55FF8000));
}

TEST_F(CurrentColors, ApplyingToTheOtherTargetLeavesTheSlotAlone)
{
    set_current_color(0x00112233, kColorDrawNow);
    // Only the paint colour of the other target is set; the slot behind it stays white. This is
    // the one case here where a paint colour and its slot differ.
    apply_current_color(kApplySecondary);
    EXPECT_EQ(secondary_color, 0x00112233u);
    EXPECT_EQ(secondary_slot.rgb, 0x00FFFFFFu);
    EXPECT_EQ(primary_color, 0x00112233u);
}

TEST_F(CurrentColors, SwappingTwiceRestoresBothSlotsAndTheActiveSlotStays)
{
    set_current_color(0x00123456, kColorDrawNow);
    // Copies and not references, since the swap overwrites the slots themselves.
    const ColorSlot primary = primary_slot, secondary = secondary_slot;
    swap_colors();
    EXPECT_EQ(primary_slot.rgb, secondary.rgb);
    EXPECT_EQ(secondary_slot.rgb, primary.rgb);
    EXPECT_EQ(primary_color, secondary.rgb);
    EXPECT_TRUE(primary_slot_active());
    // The contents change places but the pointer does not move, so the active colour is now the
    // former secondary one.
    EXPECT_EQ(*current_color_slot, secondary.rgb);
    swap_colors();
    EXPECT_EQ(primary_slot.rgb, primary.rgb);
    // The hls words come back bit for bit, with no loss from converting there and back.
    EXPECT_EQ(primary_slot.hls, primary.hls);
    EXPECT_EQ(secondary_slot.rgb, secondary.rgb);
    EXPECT_EQ(secondary_slot.hls, secondary.hls);
    // A swap changes both colours, so both bits are set: 1 for the primary and 2 for the
    // secondary.
    EXPECT_EQ(color_recording_state & 3, 3);
}

TEST_F(CurrentColors, BothColoursAtOnceKeepTheActiveSlot)
{
    // The secondary slot is active here, so code that simply left the primary one selected would
    // fail.
    select_color_slot(false);
    set_primary_and_secondary_colors(0x00010101, 0x00020202);
    EXPECT_EQ(primary_slot.rgb, 0x00010101u);
    EXPECT_EQ(secondary_slot.rgb, 0x00020202u);
    EXPECT_FALSE(primary_slot_active());
    EXPECT_EQ(current_color_slot, &secondary_slot.rgb);
}

TEST_F(CurrentColors, PrintableColoursNeedTheSeparationTables)
{
    set_current_color(0x00FF00FF, kColorDrawNow);
    // No separation tables file is open here: the settings are missing (158),
    // and the mode says it cannot be had (11).
    EXPECT_FALSE(set_printable_colors_only(true));
    EXPECT_FALSE(printable_colors_only());
    // Must hold before the two entries are read. The order counts as well: the cause comes first,
    // then the refusal of the mode.
    ASSERT_EQ(alert_log().size(), 2u);
    EXPECT_EQ(alert_log()[0].index, 158);
    EXPECT_EQ(alert_log()[1].index, 11);
    // A refused change leaves the colour in force as it was.
    EXPECT_EQ(primary_color, 0x00FF00FFu);
    // Asking for the state in force changes nothing and needs nothing.
    clear_alert_log();
    EXPECT_TRUE(set_printable_colors_only(false));
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(primary_color, 0x00FF00FFu);
}

// `values` are the three slider positions in 16.16, and `hls` tells which mode they are meant for.
struct SliderCase {
    const char* name;
    bool hls;
    int32_t values[3];
    uint32_t rgb;
};

TEST_F(CurrentColors, SlidersSetTheActiveSlotInEitherMode)
{
    // Positions are rounded to the nearest whole number: 10.5 gives 11 = 0x0B, while 20 + 0x7FFF /
    // 65536 stays just under a half and gives 20 = 0x14. In the last case 85, 255 and 128 are the
    // bytes 55, FF and 80.
    const SliderCase cases[] = {
        {"rgb", false, {10 << 16, 20 << 16, 30 << 16}, 0x000A141E},
        {"rgb rounded", false, {(10 << 16) + 0x8000, (20 << 16) + 0x7FFF, 255 << 16}, 0x000B14FF},
        {"hls red", true, {85 << 16, 255 << 16, 128 << 16}, hls_to_rgb(0x55FF8000)},
    };
    for (const SliderCase& c : cases) {
        // Sets the mode before the sliders, because the same three numbers mean other colours in
        // the other mode.
        if (color_sliders_show_hsv() != c.hls)
            toggle_color_info_hsv();
        for (int i = 0; i < 3; ++i)
            set_color_slider(i, c.values[i]);
        // Setting a slider does not change the colour by itself; all three are taken over here at
        // once.
        apply_color_sliders();
        EXPECT_EQ(primary_slot.rgb, c.rgb) << c.name;
        // After applying, the slider is read back from the stored colour and is a whole number:
        // 10.5 has become 11. It shows the top byte of the hls word or the red byte of the rgb
        // word.
        EXPECT_EQ(color_slider_values[0],
                  int32_t(c.hls ? (primary_slot.hls >> 24) << 16 : ((primary_slot.rgb >> 16) & 0xFF) << 16))
            << c.name;
    }
}

TEST_F(CurrentColors, TheReadOutModeAdvancesAndAModifierGivesHexadecimal)
{
    EXPECT_EQ(color_info_mode(), kColorInfoHsvPercent);
    toggle_hsv_rgb_square(0);
    EXPECT_EQ(color_info_mode(), kColorInfoRgb);
    toggle_hsv_rgb_square(0);
    EXPECT_EQ(color_info_mode(), kColorInfoHsvPercent);
    // With the modifier the mode goes to hexadecimal, and from there back to percent. Without it,
    // the steps above go back and forth between percent and RGB.
    toggle_hsv_rgb_square(0x0100);
    EXPECT_EQ(color_info_mode(), kColorInfoHex);
    toggle_hsv_rgb_square(0x0100);
    EXPECT_EQ(color_info_mode(), kColorInfoHsvPercent);
}

TEST_F(CurrentColors, TheColourChooserStoresAConfirmedNewColourInItsSlot)
{
    // The queued reply stands in for the user. Its channels have 16 bits, of which the slot keeps
    // one byte: 0x1111 becomes 0x11.
    OktHeadlessQueueColorReply(true, OktRGBColor{0x1111, 0x2222, 0x3333});
    EXPECT_TRUE(choose_slot_color(false));
    // A confirmed new colour also makes its slot the active one.
    EXPECT_FALSE(primary_slot_active());
    EXPECT_EQ(secondary_slot.rgb, 0x00112233u);
    EXPECT_EQ(secondary_color, 0x00112233u);
    EXPECT_EQ(OktHeadlessLastColorShown().red, 0xFFFF); // white widened
    OktHeadlessQueueColorReply(false, OktRGBColor{});
    EXPECT_FALSE(choose_slot_color(true));
    // A cancelled chooser leaves the selection on the secondary slot, though the primary one was
    // asked for.
    EXPECT_FALSE(primary_slot_active());
    OktHeadlessQueueColorReply(true, OktRGBColor{0, 0, 0}); // the same black
    // Confirming the colour already there counts as no change, so the result is false and the
    // active slot stays where it is.
    EXPECT_FALSE(choose_slot_color(true));
    EXPECT_FALSE(primary_slot_active());
}

} // namespace current_colors_test
