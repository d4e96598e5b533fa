// The function keys through the user's hands: File > Preferences >
// Function Keys…, F3 chosen in the key pop-up, File > New… picked from the
// menu bar (recorded, not run), Assign, the list of every assignment (22
// rows, F10 never among them), OK; then F3 opens the New dialog. The
// Internet page keeps a typed web address across a reopening.
#include <gtest/gtest.h>

#include "tests/app/custom_palette_fixture.h"

namespace function_keys_screen {
namespace {

using custom_palette_screen::CustomPaletteScreen;
using dialog_checks::offset;
using dialog_screen::Shot;
using program_test::wait_until;

// File is the bar's second title; Preferences is its item 20, and its
// submenu's item 3 is Function Keys…, item 6 Internet….
constexpr size_t kFileTitle = 1;
constexpr int kNewItem = 1;
constexpr int kPreferencesItem = 20;
const std::set<int> kFileSeparators{6, 11, 16, 19, 23};
constexpr int kFunctionKeysItem = 3;
constexpr int kInternetItem = 6;

constexpr int16_t kKeysDialog = 501;
constexpr int16_t kListDialog = 199;
constexpr int16_t kInternetDialog = 220;
constexpr int16_t kNewDialog = 9;
constexpr int16_t kOk = 1;
constexpr int16_t kKeyPopup = 3;
constexpr int16_t kKeyText = 4;
constexpr int16_t kChoiceText = 6;
constexpr int16_t kListButton = 11;
constexpr int16_t kAssign = 14;
constexpr int16_t kAddressField = 4;
// The menu's "New…": its ellipsis is one character of the system set.
const std::string kNewText = "New\x85";

// The part of a shot inside `r`, so that a text is looked for there only.
Shot crop(const Shot& s, const OktRect& r)
{
    Shot part;
    part.width = r.right - r.left;
    part.height = r.bottom - r.top;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            part.pixels.push_back(s.at(h, v));
    return part;
}

class FunctionKeysScreen : public CustomPaletteScreen {
  protected:
    std::optional<OktPoint> open_page(int item, int16_t dialog_id)
    {
        shown_ = dialog_id;
        if (!choose_submenu_item(kFileTitle, kPreferencesItem, kFileSeparators, item))
            return at_ = std::nullopt;
        return at_ = wait_for_dialog(dialog(false, dialog_id));
    }
    bool black_at(int h, int v) { return shot().at(h, v) == 0; }
    // Pops the key menu up from its item (F1 under the pointer) and lets go
    // on item `key`, once the pointer's row is lit.
    bool choose_key(int key)
    {
        const OktRect r = item(kKeyPopup);
        // The menu pops up at the item's left, narrower than the item.
        const int h = r.left + 10, v = (r.top + r.bottom) / 2;
        move_to(frame_, h, v);
        button(true);
        // The lit first item: black left of its name, all down its height.
        const int column = r.left + 4;
        if (!wait_until([&] { return black_at(column, v); }, 5)) {
            button(false);
            return false;
        }
        // Items are a line of the menu font with 2 rows above and below.
        const int line = dialog_checks::line_height() + 4;
        const int target = v + (key - 1) * line;
        move_to(frame_, h, target);
        const bool lit = wait_until([&] { return black_at(column, target); }, 5);
        button(false);
        return lit;
    }
};

TEST_F(FunctionKeysScreen, AMenuPickAssignedToF3RunsFromTheKey)
{
    start_program();
    ASSERT_TRUE(open_page(kFunctionKeysItem, kKeysDialog)) << "Function Keys… showed no page";
    expect_none(program_faults(dialog(false, kKeysDialog), *at_));
    ASSERT_TRUE(choose_key(3)) << "the key pop-up did not offer F3";

    // File > New…, picked while the page is open, is recorded: its text
    // shows and no New dialog opens.
    ASSERT_TRUE(choose_menu_item(frame_, kFileTitle, kNewItem, {}));
    EXPECT_TRUE(item_reads(kChoiceText, kNewText)) << "the pick is not shown";
    EXPECT_FALSE(find_dialog(shot(), dialog(false, kNewDialog))) << "the pick ran";
    click_item(kAssign);
    EXPECT_TRUE(item_reads(kKeyText, kNewText)) << "Assign did not give the key the command";

    // The list: F3 with New…, the shifted rows after the plain ones, no F10.
    click_item(kListButton);
    const std::optional<OktPoint> list = wait_for_dialog(dialog(false, kListDialog));
    ASSERT_TRUE(list) << "List… showed no list";
    // The rows' area with a margin: a line of the font is taller than a row.
    OktRect rows_area = offset(dialog(false, kListDialog).items[1].rect, *list);
    rows_area.top = int16_t(rows_area.top - 4);
    rows_area.left = int16_t(rows_area.left - 4);
    const auto in_list = [&](const std::string& t) { return find_text(crop(shot(), rows_area), t); };
    EXPECT_TRUE(wait_until([&] { return in_list("F3    " + kNewText).has_value(); }, 10, 200))
        << "F3's row does not name New…";
    // The first row's line meets the list's frame, so the second row is
    // the one measured from. Rows of 16 pixels, 17 in sight: the 11 plain
    // keys, then the shifted ones.
    const std::optional<OktPoint> second = in_list("F2 ");
    const std::optional<OktPoint> last_plain = in_list("F12 ");
    const std::optional<OktPoint> first_shifted = in_list("Shift-F1 ");
    ASSERT_TRUE(second && last_plain && first_shifted) << "a row is missing";
    EXPECT_EQ(last_plain->v - second->v, 9 * 16);
    EXPECT_EQ(first_shifted->v - second->v, 10 * 16);
    EXPECT_FALSE(in_list("F10")) << "F10 is listed";
    // Paged down to its end, the list's last row is Shift-F12, the 22nd.
    const Shot before = crop(shot(), rows_area);
    click(frame_, rows_area.right - 8, rows_area.bottom - 28);
    ASSERT_TRUE(wait_until([&] { return !(crop(shot(), rows_area).pixels == before.pixels); }, 5))
        << "the list did not scroll";
    // The last row's line meets the frame too: the 21st row, Shift-F11, is
    // measured, and the row below it is the 22nd and last.
    std::optional<OktPoint> shifted_again, last_but_one;
    wait_until(
        [&] {
            shifted_again = in_list("Shift-F1 ");
            last_but_one = in_list("Shift-F11");
            return shifted_again && last_but_one;
        },
        5, 200);
    ASSERT_TRUE(shifted_again && last_but_one) << "the last rows are missing";
    EXPECT_EQ(last_but_one->v - shifted_again->v, 9 * 16);
    const Shot scrolled = crop(shot(), rows_area);
    int ink_below = 0;
    for (int v = last_but_one->v + 16; v < std::min(last_but_one->v + 32, scrolled.height); ++v)
        for (int h = 0; h < scrolled.width - 20; ++h)
            ink_below += (scrolled.at(h, v) & 0xFF) < 0x60;
    EXPECT_GT(ink_below, 20) << "no row below Shift-F11";
    EXPECT_FALSE(in_list("F10")) << "F10 is listed";
    const OktRect ok = offset(dialog(false, kListDialog).items[0].rect, *list);
    click(frame_, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kListDialog)); }, 5));

    click_item(kOk);
    ASSERT_TRUE(dialog_gone()) << "OK did not close the page";

    // F3 now opens the New dialog.
    key(frame_, XK_F3);
    EXPECT_TRUE(wait_for_dialog(dialog(false, kNewDialog))) << "F3 did not run New…";
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kNewDialog)); }, 5));
}

TEST_F(FunctionKeysScreen, TheInternetPageKeepsATypedAddress)
{
    start_program();
    ASSERT_TRUE(open_page(kInternetItem, kInternetDialog)) << "Internet… showed no page";
    expect_none(program_faults(dialog(false, kInternetDialog), *at_));
    // The address starts selected: typing replaces it.
    type_text(frame_, "www.paper.example");
    click_item(kOk);
    ASSERT_TRUE(dialog_gone());
    ASSERT_TRUE(open_page(kInternetItem, kInternetDialog));
    // The address opens selected; a click at its end shows it plainly.
    const OktRect field = item(kAddressField);
    click(frame_, field.right - 4, (field.top + field.bottom) / 2);
    EXPECT_TRUE(wait_for_text("www.paper.example")) << "the address was not kept";
    key(frame_, XK_Escape);
    EXPECT_TRUE(dialog_gone());
}

} // namespace
} // namespace function_keys_screen
