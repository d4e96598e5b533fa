// The palette callback tables: how a stored name becomes a key, exactly
// which names of the state and command tables select a function in each
// table, and what the bound functions do when an object calls them.
#include "script/palette_callbacks.h"
#include "shell/toolbox.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/build_state.h"
#include "color/color_controls.h"
#include "color/current_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "script/command_names.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/saved_color_slots.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/counted_string.h"

namespace palette_callbacks_test {
namespace {

// ---- Key lookup

TEST(PaletteCallbackKeys, StoredNamesBecomeIdsByTheWholeText)
{
    // An id of -1 means that the name is not in that table. The state and command tables are
    // looked up separately, so one name can have an id in both, in one or in neither.
    struct Case {
        std::string name;
        int16_t state_id, command_id;
    };
    // Two names may lead to one id, as "Current Color 2" and "HSV Square" both give 202. The near
    // misses differ by case or by a trailing blank, and 63 characters is the longest text a
    // 64-byte field holds beside its length byte.
    const Case cases[] = {
        {"Current Color", 126, -1},
        {"Current Color 2", 202, -1},
        {"HSV Square", 202, -1},
        {"Set Brush Size", -1, 336},
        {"Perspective Grid Spacing", 387, 661}, // a state and a command of one name
        {"current color", -1, -1},
        {"Current Color ", -1, -1},
        {"", -1, -1},
        {std::string(63, 'x'), -1, -1},
    };
    for (const Case& c : cases) {
        const Counted name(c.name);
        EXPECT_EQ(palette_state_id_of(name.bytes), c.state_id) << c.name;
        EXPECT_EQ(palette_command_id_of(name.bytes), c.command_id) << c.name;
    }
    // A null name is a plain miss, the same -1 as an unknown one.
    EXPECT_EQ(palette_state_id_of(nullptr), -1);
    EXPECT_EQ(palette_command_id_of(nullptr), -1);
}

TEST(PaletteCallbackKeys, ANameLongerThanItsFieldIsNoKey)
{
    // A 64-character length byte cannot come from a 64-byte field; the
    // first 63 characters spell a state name, which must not be found.
    Counted name("Current Color");
    name.bytes[0] = 64;
    EXPECT_EQ(palette_state_id_of(name.bytes), -1);
    EXPECT_EQ(rect_program_draw_proc(name.bytes), nullptr);
}

TEST(PaletteCallbackKeys, ToolKinds)
{
    // The match is exact in case and blanks; -1 is the answer for everything else, null included.
    EXPECT_EQ(tool_kind_from_name("Tool"), 0);
    EXPECT_EQ(tool_kind_from_name("Mixer Tool"), 1);
    for (const char* other : {"tool", "Tool ", " Tool", "Mixer tool", "MixerTool", ""})
        EXPECT_EQ(tool_kind_from_name(other), -1) << other;
    EXPECT_EQ(tool_kind_from_name(nullptr), -1);
}

// ---- Which keys each table holds: every name of every id is tried, and
// a function must come back for exactly the ids listed.

using Selector = std::function<bool(const uint8_t*)>;

// The selectors return different function pointer types. Reducing each to "found or not" lets one
// table and one loop check them all.
template <class Fn> Selector selects(Fn (*selector)(const uint8_t*))
{
    return [selector](const uint8_t* name) { return selector(name) != nullptr; };
}

// `names_of` lists all names of an id, and each of them is tried, so an id with two names passes
// only if both select a function or neither does.
void expect_keys(const char* table, const Selector& selector, std::span<const NameRow> (*names_of)(int),
                 int id_count, const std::set<int>& expected)
{
    std::set<int> found;
    for (int id = 0; id < id_count; ++id)
        for (const NameRow& row : names_of(id)) {
            const Counted name(row.name);
            const bool has = selector(name.bytes);
            EXPECT_EQ(has, expected.count(id) == 1) << table << ": " << row.name;
            if (has)
                found.insert(id);
        }
    // The check inside the loop never runs for an id that has no names. Comparing the sets catches
    // an expected id of that sort, since it could not have been found.
    EXPECT_EQ(found, expected) << table;
}

// `by_command` decides which name table is walked and what `ids` means: the same number is a
// different thing as a state id and as a command id.
struct TableCase {
    const char* table;
    Selector selector;
    bool by_command;
    std::set<int> ids;
};

// Both ends belong to the range: range(303, 307) holds five ids.
std::set<int> range(int first, int last)
{
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

// `a` is taken by value, so the caller's set stays as it was. An id present in both sets is kept
// once.
std::set<int> with(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// More states are drawn than take a click: 358, for one, is here but not in the click table's list
// below.
const std::set<int> kQuickdrawDraw = {124, 125, 357, 358, 370, 182, 212, 359, 360, 361, 362, 363, 364,
                                      129, 131, 133, 134, 138, 383, 102, 380, 369, 87,  233, 291, 136};
// Shared by the click and the value table: a scroll bar needs both callbacks, so the two must hold
// the same states.
const std::set<int> kScrollBars = {182, 212, 249, 381, 102, 379, 382, 233, 291};
// All but the last brace list are the 74 brush parameter commands; the last list adds 30 sliders
// of other subsystems. The change and attach tables are both held to this one set.
const std::set<int> kSliders =
    with(with(with(range(303, 307), range(309, 319)), with(range(321, 325), range(329, 339))),
         with(with({344, 345, 348, 350, 357, 358, 360, 396, 403, 410, 413, 414, 417, 418, 426, 459, 484, 485},
                   with(range(365, 367), with(range(369, 382), with(range(421, 424), range(447, 449))))),
              {346, 347, 400, 402, 458, 476, 478, 623, 661, 431, 436, 438, 439, 441, 442,
               480, 481, 482, 483, 302, 408, 450, 462, 463, 465, 468, 469, 470, 473, 419}));

TEST(PaletteCallbackTables, EachTableHoldsExactlyItsKeys)
{
    // Where one table's ids are a subset of another's, both are still written out, so a key that
    // slips from one table into the other is noticed.
    const TableCase cases[] = {
        {"rect_program_draw_proc", selects(rect_program_draw_proc), false,
         with({22, 171, 129, 130, 133, 134, 138, 344, 4, 126, 172, 202, 331, 211, 275}, range(217, 227))},
        {"quickdraw_rect_draw_proc", selects(quickdraw_rect_draw_proc), false, kQuickdrawDraw},
        {"quickdraw_rect_click_proc",
         selects(quickdraw_rect_click_proc),
         false,
         {124, 125, 357, 370, 182, 212, 129, 131, 133, 134, 138, 102, 369, 87, 233, 291, 136}},
        {"masked_24_bit_click_proc",
         selects(masked_24_bit_click_proc),
         false,
         {350, 193, 96, 99, 201, 311, 214}},
        {"masked_24_bit_value_proc", selects(masked_24_bit_value_proc), false, {193, 96, 99, 201}},
        {"masked_24_bit_draw_proc", selects(masked_24_bit_draw_proc), false, {350, 99, 214}},
        {"scroll_bar_click_proc", selects(scroll_bar_click_proc), false, kScrollBars},
        {"scroll_bar_value_proc", selects(scroll_bar_value_proc), false, kScrollBars},
        {"popup_state_handler", selects(popup_state_handler), false, {53, 75, 175, 176, 352, 320}},
        {"rect_picture_menu_state_handler",
         selects(rect_picture_menu_state_handler),
         false,
         {53, 75, 175, 176, 352, 320}},
        {"rect_program_click_proc",
         selects(rect_program_click_proc),
         true,
         {515, 11, 12, 15, 301, 363, 490, 548, 415, 456, 457, 201}},
        {"rect_program_click_proc2", selects(rect_program_click_proc2), true, {301, 363}},
        {"slider_change_proc_for_command", selects(slider_change_proc_for_command), true, kSliders},
        {"slider_attach_proc_for_command", selects(slider_attach_proc_for_command), true, kSliders},
    };
    for (const TableCase& c : cases) {
        // The id count goes with the name table: walking command names up to the state count would
        // leave some untried or run past the end.
        if (c.by_command)
            expect_keys(c.table, c.selector, command_names_of_id, kCommandIdCount, c.ids);
        else
            expect_keys(c.table, c.selector, state_names_of_id, kStateIdCount, c.ids);
    }
}

TEST(PaletteCallbackTables, ThereAre104SliderCommands)
{
    // 74 brush parameters and 30 others. A set swallows duplicates, so an id typed twice above
    // would show here as a smaller number.
    EXPECT_EQ(kSliders.size(), 104u);
}

TEST(PaletteCallbackTables, MenuSetUpsByStateId)
{
    const std::set<int> expected = {53, 75, 175, 176, 352, 320};
    // Runs one id past each end, -1 and kStateIdCount, where the lookup must answer null. The six
    // expected ids are those of the two menu tables that are searched by name.
    for (int id = -1; id <= kStateIdCount; ++id)
        EXPECT_EQ(menu_state_handler_for_state(StateId(id)) != nullptr, expected.count(id) == 1) << id;
}

TEST(PaletteCallbackTables, TheEdgeCasesOfTheKeys)
{
    // A label is drawn but does not react: it has a draw function and no click function.
    const Counted label("Current Variant Label");
    EXPECT_NE(quickdraw_rect_draw_proc(label.bytes), nullptr);
    EXPECT_EQ(quickdraw_rect_click_proc(label.bytes), nullptr);

    // The second click table is the narrower one: "Set Current Color" is in both, "Show Color
    // Palette" only in the first.
    const Counted current("Set Current Color"), show("Show Color Palette");
    EXPECT_NE(rect_program_click_proc(current.bytes), nullptr);
    EXPECT_NE(rect_program_click_proc2(current.bytes), nullptr);
    EXPECT_NE(rect_program_click_proc(show.bytes), nullptr);
    EXPECT_EQ(rect_program_click_proc2(show.bytes), nullptr);

    // The state-keyed tables read state names only: a command name that is
    // no state name selects nothing there.
    EXPECT_EQ(quickdraw_rect_draw_proc(current.bytes), nullptr);
    EXPECT_EQ(rect_program_draw_proc(nullptr), nullptr);
    EXPECT_EQ(rect_program_click_proc(nullptr), nullptr);
}

TEST(PaletteCallbackTables, ToolIconsByName)
{
    const Counted tool("Tool"), mixer("Mixer Tool"), lower("tool"), blank("Tool ");
    EXPECT_EQ(rect_rb_icon_click_proc(tool.bytes), &tool_button_double_click);
    // Has to be checked before the inequality below, which a null result would satisfy as well.
    EXPECT_NE(rect_rb_icon_click_proc(mixer.bytes), nullptr);
    EXPECT_NE(rect_rb_icon_click_proc(tool.bytes), rect_rb_icon_click_proc(mixer.bytes));
    EXPECT_EQ(rect_rb_icon_click_proc(lower.bytes), nullptr);
    EXPECT_EQ(rect_rb_icon_click_proc(blank.bytes), nullptr);
    EXPECT_EQ(rect_rb_icon_click_proc(nullptr), nullptr);
}

// ---- What the bound functions do

OktEventRecord mouse_down(uint16_t modifiers = 0)
{
    // Only the kind of event and the modifiers are set here; a callback tested with this event
    // should not depend on the other fields.
    OktEventRecord event;
    event.what = kOktMouseDown;
    event.modifiers = modifiers;
    return event;
}

class BoundColorCallbacks : public testing::Test {
  protected:
    void SetUp() override
    {
        // The swap test counts on the secondary slot being white once SetUp is done.
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        // Steps through the read-out modes until HSV percent comes up, so that the tests start
        // from one known mode. The loop ends only because that mode is part of the cycle.
        while (color_info_mode() != kColorInfoHsvPercent)
            toggle_hsv_rgb_square(0);
    }
    // As a member it is built before SetUp runs and destroyed after the test, so its lifetime
    // encloses the slot changes made in between.
    SavedColorSlots saved_slots_;
};

TEST_F(BoundColorCallbacks, SwapColorsExchangesTheSlots)
{
    const Counted swap("Swap Colors");
    const PaletteClickProc click = masked_24_bit_click_proc(swap.bytes);
    ASSERT_NE(click, nullptr);
    // Gives the primary slot a color unlike the white of the secondary, so that after the click
    // each value can be seen on the other side.
    set_current_color(0x00123456, kColorInvalidate);
    EXPECT_TRUE(click(nullptr, mouse_down()));
    EXPECT_EQ(primary_slot.rgb, 0x00FFFFFFu);
    EXPECT_EQ(secondary_slot.rgb, 0x00123456u);
}

TEST_F(BoundColorCallbacks, TheSwatchButtonsChooseTheActiveSlot)
{
    const Counted background("Set Background Color"), current("Set Current Color");
    // The first click proves something only if the primary slot is active to begin with. The
    // second click then leads back to it.
    ASSERT_TRUE(primary_slot_active());
    EXPECT_TRUE(rect_program_click_proc(background.bytes)(nullptr, mouse_down()));
    EXPECT_FALSE(primary_slot_active());
    EXPECT_TRUE(rect_program_click_proc(current.bytes)(nullptr, mouse_down()));
    EXPECT_TRUE(primary_slot_active());
}

TEST_F(BoundColorCallbacks, TheReadOutModeButtonPassesTheModifiers)
{
    const Counted square("Toggle HSV RGB Square");
    const PaletteClickProc click = rect_program_click_proc(square.bytes);
    ASSERT_NE(click, nullptr);
    // The same button is clicked twice from the same mode. Without a modifier it goes from HSV
    // percent to RGB.
    EXPECT_TRUE(click(nullptr, mouse_down()));
    EXPECT_EQ(color_info_mode(), kColorInfoRgb);
    // Back to HSV percent, so that the modifier is the only difference between the two clicks.
    while (color_info_mode() != kColorInfoHsvPercent)
        toggle_hsv_rgb_square(0);
    // With a modifier the read-outs go to hexadecimal, as the menu does.
    EXPECT_TRUE(click(nullptr, mouse_down(kOktOptionKey)));
    EXPECT_EQ(color_info_mode(), kColorInfoHex);
}

TEST(BoundBrushCallbacks, TheDabPreviewButtonFlipsThePreviewMode)
{
    const Counted toggle("Toggle Brush Dab Preview");
    const PaletteClickProc click = rect_program_click_proc(toggle.bytes);
    ASSERT_NE(click, nullptr);
    // The flag is global and may have either value here. The test compares against what it finds,
    // and its two clicks leave the flag as it was.
    const bool before = dab_preview_shows_shape;
    EXPECT_TRUE(click(nullptr, mouse_down()));
    EXPECT_EQ(dab_preview_shows_shape, !before);
    EXPECT_TRUE(click(nullptr, mouse_down()));
    EXPECT_EQ(dab_preview_shows_shape, before);
}

TEST(BoundBrushCallbacks, TheDabPreviewDrawsIntoThePictureOnlyInThePicturePass)
{
    PixelMapHandle map = pixmap_new(21, 21);
    ASSERT_NE(map, nullptr);
    const OktRect all{0, 0, 21, 21};
    // A known fill that the preview does not produce, so an untouched pixel can be told from a
    // drawn one.
    pixmap_fill_rect(map, &all, 0x00123456);
    // The mode is global and forced on for this test; the old value is put back at the end.
    const bool saved_mode = dab_preview_shows_shape;
    dab_preview_shows_shape = true;
    const Counted preview("Brush Dab Preview");
    const RectProgramDrawProc draw = rect_program_draw_proc(preview.bytes);
    ASSERT_NE(draw, nullptr);
    PixelMapView view;
    draw(map, all, 3); // straight into the window: the picture is not touched
    pixmap_view(map, &view);
    EXPECT_EQ(static_cast<const uint32_t*>(view.base)[0], 0x00123456u);
    // The last argument picks the pass: 2 draws into the map, while 3 above left it alone.
    draw(map, all, 2);
    // Each channel goes from 255 down by 255 * 8960 / 65536, about 34.9, which leaves 220, or
    // 0xDC. The mask drops the top byte, which the comparison does not cover.
    pixmap_view(map, &view);
    // The white background moved toward black by 8960 / 65536.
    EXPECT_EQ(static_cast<const uint32_t*>(view.base)[0] & 0xFFFFFF, 0xDCDCDCu);
    dab_preview_shows_shape = saved_mode;
    // The test made the map and has to dispose of it.
    OktDisposeHandle(map);
}

// ---- Stand-ins

TEST(PaletteCallbackStandIns, AnEmptyRangeDimsTheScrollBar)
{
    const Counted list("Floater List");
    const ScrollBarValueProc range_of = scroll_bar_value_proc(list.bytes);
    ASSERT_NE(range_of, nullptr);
    // All four start at 7, so an output the callback forgot to write would still show 7 instead of
    // 0.
    int16_t minimum = 7, total = 7, value = 7, visible = 7;
    range_of(nullptr, &minimum, &total, &value, &visible);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(visible, 0);
}

TEST(PaletteCallbackStandIns, DrawingThatIsNotBuiltDrawsNothing)
{
    const Counted selector("Fill Selector");
    const OktRect update{0, 0, 10, 10};
    // False reports that nothing was drawn. The null object passes because this callback has no
    // need of it.
    EXPECT_FALSE(quickdraw_rect_draw_proc(selector.bytes)(nullptr, update));
}

using PaletteCallbackNotes = alert_screen::AlertScreen;

TEST_F(PaletteCallbackNotes, AClickOnAFeatureNotBuiltSaysSoAndIsHandled)
{
    // The calls go through different tables, so each is wrapped in a function without arguments
    // and the loop can treat them alike.
    struct Case {
        std::function<bool()> click;
        const char* note;
    };
    // The lambdas below capture these names by reference, so they must stay alive until the loop
    // has run.
    const Counted fill("Fill Selector"), net("Net User List"), wind("Wind Direction"), mixer("Mixer Swatch"),
        tracker("Tracker");
    const std::vector<Case> cases = {
        {[&] { return quickdraw_rect_click_proc(fill.bytes)(nullptr, mouse_down()); },
         "The fill selector is not available in this version."},
        {[&] { return scroll_bar_click_proc(net.bytes)(nullptr, mouse_down()); },
         "Collaboration is not available in this version."},
        {[&] { return masked_24_bit_click_proc(wind.bytes)(nullptr, mouse_down()); },
         "The wind direction dial is not available in this version."},
        {[&] { return rect_program_click_proc(mixer.bytes)(nullptr, mouse_down()); },
         "The color mixer is not available in this version."},
        {[&] { return scroll_bar_click_proc(tracker.bytes)(nullptr, mouse_down()); },
         "The brush tracker is not available in this version."},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so the comparison with a single text fails on a second
        // note or on one carried over from the case before.
        NotAvailableNotes notes;
        // The click returns true although it only shows a note: it counts as handled.
        EXPECT_TRUE(c.click()) << c.note;
        EXPECT_EQ(NotAvailableNotes::texts(), std::vector<std::string>{c.note});
    }
}

} // namespace
} // namespace palette_callbacks_test
