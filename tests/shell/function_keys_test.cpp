// The function keys: the 'PFKY' resource form byte for byte, loading and
// storing the twelve keys through a preferences file, the rows of the list,
// what a key runs (and what it refuses), and the page assigning a menu pick
// on a headless screen.
#include "shell/function_keys.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "shell/dialog_controls.h"
#include "shell/network_settings.h"
#include "shell/popup_binding.h"
#include "shell/preferences_dialog.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "tests/platform/menu_test_support.h"
#include "tests/script/dispatch_recorder.h"
#include "tests/shell/settings_test_support.h"

namespace function_keys_test {
namespace {

// Checks the function keys from their stored bytes up to clicks on the preferences page. Each key
// has four counted strings, a text and a command for the plain key and the same for Shift, and the
// first helpers build and read them in memory and in resource form. Tests that run or assign keys
// share a one-menu bar whose commands are recorded. Page tests list their steps first and then
// open the page, which uses them up. The key table is global, and edits wait in a page record
// until it is stored.
std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The slot is taken by reference, so sizeof gives the whole array and the clearing leaves no bytes
// of an earlier, longer text. The value may have at most 63 bytes, the room after the count.
void set(CountedString63& slot, const std::string& value)
{
    std::memset(slot, 0, sizeof slot);
    slot[0] = uint8_t(value.size());
    std::memcpy(slot + 1, value.data(), value.size());
}

// Both texts come first and then both commands, the same order as the slots of the resource, so
// one list of four strings describes an entry and its stored form.
FunctionKeyEntry entry(const std::string& plain_text, const std::string& shift_text,
                       const std::string& plain_command, const std::string& shift_command)
{
    FunctionKeyEntry e;
    set(e.plain_text, plain_text);
    set(e.shift_text, shift_text);
    set(e.plain_command, plain_command);
    set(e.shift_command, shift_command);
    return e;
}

// The resource as the layout gives it: each string counted in a zero-filled
// 64-byte slot at 0, 64, 128 and 192.
std::vector<uint8_t> golden(const std::vector<std::string>& four)
{
    std::vector<uint8_t> bytes(256, 0);
    for (size_t slot = 0; slot < 4; ++slot) {
        // The count goes first in its slot. "Shift New" in slot 1 puts 9 at byte 64 and its
        // characters at bytes 65 to 73.
        bytes[slot * 64] = uint8_t(four[slot].size());
        std::memcpy(bytes.data() + slot * 64 + 1, four[slot].data(), four[slot].size());
    }
    return bytes;
}

// ---- The resource form

TEST(FunctionKeyResource, IsFourCountedStringsInZeroFilledSlots)
{
    // Counts are in bytes, not characters: in UTF-8 the ellipsis takes three, so "New…" has a
    // count of 6.
    const FunctionKeyEntry e = entry("New…", "Shift New", "New File", "Open File");
    uint8_t bytes[kFunctionKeyResourceSize];
    // Filled with a value other than zero, so that a byte the encoder fails to write shows up in
    // the comparison with the zero-filled slots.
    std::memset(bytes, 0xEE, sizeof bytes);
    encode_function_key(e, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 256),
              golden({"New…", "Shift New", "New File", "Open File"}));
    FunctionKeyEntry back;
    ASSERT_TRUE(decode_function_key(bytes, 256, &back));
    EXPECT_EQ(text(back.plain_text), "New…");
    EXPECT_EQ(text(back.shift_text), "Shift New");
    EXPECT_EQ(text(back.plain_command), "New File");
    EXPECT_EQ(text(back.shift_command), "Open File");
}

TEST(FunctionKeyResource, ALengthPastTheSlotIsCutAndAShortResourceLeavesTheKeyEmpty)
{
    std::vector<uint8_t> bytes = golden({"a", "b", "c", "d"});
    // The first slot claims 200 characters: the 63 it holds are kept, and
    // the next slot is not read into it.
    bytes[0] = 200;
    std::memset(bytes.data() + 1, 'x', 63);
    FunctionKeyEntry e;
    ASSERT_TRUE(decode_function_key(bytes.data(), 256, &e));
    EXPECT_EQ(text(e.plain_text), std::string(63, 'x'));
    EXPECT_EQ(text(e.shift_text), "b");
    // Longer texts are cut when written.
    set(e.plain_text, std::string(63, 'y'));
    e.plain_text[0] = 63;
    uint8_t out[256];
    encode_function_key(e, out);
    EXPECT_EQ(out[0], 63);
    // A full first slot ends at byte 63, so byte 64 must still be the count of "b".
    EXPECT_EQ(out[64], 1);

    // Decoding is all or nothing. At 192 bytes three slots are complete, yet the key is refused
    // and the texts it held before are emptied. The counts are unsigned, so their sum is 0 only
    // when all four are.
    for (const int32_t size : {0, 1, 192, 255}) {
        FunctionKeyEntry shorter = entry("x", "y", "z", "w");
        EXPECT_FALSE(decode_function_key(bytes.data(), size, &shorter)) << size;
        EXPECT_EQ(shorter.plain_text[0] + shorter.shift_text[0] + shorter.plain_command[0] +
                      shorter.shift_command[0],
                  0)
            << size;
    }
    // A longer resource reads its first 256 bytes.
    bytes.resize(300, 0x41);
    EXPECT_TRUE(decode_function_key(bytes.data(), 300, &e));
    EXPECT_EQ(text(e.shift_command), "d");
}

// ---- Loading and storing

class FunctionKeyPrefs : public PrefsFileTest {
  protected:
    void TearDown() override
    {
        // The table is global and outlives the preferences file, so it is emptied for the next
        // test.
        clear_function_keys();
        PrefsFileTest::TearDown();
    }
};

TEST_F(FunctionKeyPrefs, LoadingReadsEachKeyAndLeavesMissingAndShortOnesEmpty)
{
    // The resource id is the number of the key, counted from 1, while the table counts from 0: id
    // 3 fills keys[2].
    Add(kFunctionKeyType, 3, golden({"Copy", "Cut", "Copy", "Cut"}));
    std::vector<uint8_t> short_one = golden({"Paste", "", "Paste", ""});
    // One byte short of the full 256 is enough for F5 to be left empty, even though its texts are
    // all present.
    short_one.resize(255);
    Add(kFunctionKeyType, 5, short_one);
    Add(kFunctionKeyType, 13, golden({"x", "x", "x", "x"})); // not a key
    // F1 has no resource in the file, so loading must clear these old texts and not only fill in
    // what it finds.
    function_key_table().keys[0] = entry("old", "old", "old", "old");
    load_function_keys();
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        const FunctionKeyEntry& e = function_key_table().keys[key - 1];
        if (key == 3) {
            EXPECT_EQ(text(e.plain_command), "Copy");
            EXPECT_EQ(text(e.shift_text), "Cut");
            continue;
        }
        EXPECT_EQ(e.plain_text[0] + e.shift_text[0] + e.plain_command[0] + e.shift_command[0], 0)
            << "F" << key;
    }
}

TEST_F(FunctionKeyPrefs, StoringWritesAllTwelveKeysAndTheyReadBack)
{
    Add(kFunctionKeyType, 7, std::vector<uint8_t>(40, 0x55)); // an old damaged one is replaced
    FunctionKeyPageRecord record;
    function_key_page_copy(&record);
    EXPECT_EQ(record.current_key, 1);
    // Moved off the first key to show at the end of the test that a fresh copy starts on F1
    // whatever key was current when storing.
    record.current_key = 9;
    record.table.keys[2] = entry("Copy", "Cut", "Copy", "Cut");
    record.table.keys[11] = entry("Undo", "", "Undo", "");
    ASSERT_TRUE(function_key_page_store(&record));
    EXPECT_EQ(text(function_key_table().keys[2].plain_command), "Copy") << "the table takes the record";
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        bool found = false;
        const std::vector<uint8_t> stored = Stored(kFunctionKeyType, key, &found);
        ASSERT_TRUE(found) << "F" << key;
        // A key without texts is still written, as 256 zero bytes. That is also what must replace
        // the damaged 40 bytes of F7.
        const std::vector<uint8_t> want = key == 3    ? golden({"Copy", "Cut", "Copy", "Cut"})
                                          : key == 12 ? golden({"Undo", "", "Undo", ""})
                                                      : golden({"", "", "", ""});
        EXPECT_EQ(stored, want) << "F" << key;
    }
    // Empties the table first, so that the texts seen afterwards can only have come from the file.
    clear_function_keys();
    load_function_keys();
    EXPECT_EQ(text(function_key_table().keys[11].plain_text), "Undo");
    FunctionKeyPageRecord again;
    function_key_page_copy(&again);
    EXPECT_EQ(again.current_key, 1) << "the page starts on F1";
}

// ---- The list

struct RowCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* format;
    const char* want;
};
// A value is chosen by the letter of its directive, not by its position, so a translated format
// may put the text before the number. In "%s%s %d%d" the first %s takes "Copy" and the first %d
// takes 3; the second of each stays as written, giving "Copy%s 3%d".
const RowCase kRowCases[] = {
    {"number_then_text", "F%d  %s", "F3  Copy"},
    {"text_then_number", "%s (F%d)", "Copy (F3)"},
    {"percent_sign", "%d%% %s", "3% Copy"},
    // A second directive of either kind, or one of another letter, has no
    // value to read and is shown as written.
    {"repeated_directives", "%s%s %d%d", "Copy%s 3%d"},
    {"unknown_directive", "%n%x%s", "%n%xCopy"},
    {"trailing_percent", "F%d %", "F3 %"},
    {"no_directives", "Key", "Key"},
};
class FunctionKeyRow : public testing::TestWithParam<RowCase> {};
TEST_P(FunctionKeyRow, FillsOneNumberAndOneText)
{
    const RowCase& c = GetParam();
    EXPECT_EQ(format_function_key_row(Counted(c.format), 3, Counted("Copy")), c.want);
}
INSTANTIATE_TEST_SUITE_P(Cases, FunctionKeyRow, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& row) {
                             return std::string(row.param.name);
                         });

class FunctionKeyList : public alert_screen::AlertScreen {};

TEST_F(FunctionKeyList, HasTwentyTwoRowsAndNeverF10)
{
    FunctionKeyTable table;
    // F10 gets texts as well, so that a row made for it would be noticed.
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key)
        table.keys[key - 1] = entry("plain " + std::to_string(key), "shift " + std::to_string(key), "", "");
    uint8_t plain[256], shifted[256];
    OktGetIndString(plain, kFunctionKeyStringList, kFunctionKeyPlainRowFormat);
    OktGetIndString(shifted, kFunctionKeyStringList, kFunctionKeyShiftRowFormat);
    // With an empty format the expected and the actual rows could both be empty and still match,
    // so the formats are checked first.
    ASSERT_GT(plain[0], 0);
    ASSERT_GT(shifted[0], 0);
    const std::vector<std::string> rows = function_key_list_rows(table);
    ASSERT_EQ(rows.size(), size_t(kFunctionKeyListRows));
    const int16_t keys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    // The eleven plain rows come first, then the eleven shifted ones in the same key order. With i
    // = 9 the key is F11, found in rows 9 and 20.
    for (size_t i = 0; i < 11; ++i) {
        const std::string n = std::to_string(keys[i]);
        EXPECT_EQ(rows[i], format_function_key_row(plain, keys[i], Counted("plain " + n)));
        EXPECT_EQ(rows[11 + i], format_function_key_row(shifted, keys[i], Counted("shift " + n)));
    }
    // The texts for F10 are "plain 10" and "shift 10", so a row showing either would contain "
    // 10".
    for (const std::string& row : rows)
        EXPECT_EQ(row.find(" 10"), std::string::npos) << row;
    // The rows above are compared with the formatter's own output; these two literals also fix the
    // wording and spacing of the formats.
    EXPECT_EQ(rows[0], "F1    plain 1");
    EXPECT_EQ(rows[21], "Shift-F12    shift 12");
}

// ---- Running a key

// A menu bar of one dynamic menu, 310 "Edit": item 1 Copy, item 2 Cut. The
// commands named are recorded instead of run.
constexpr int16_t kEditMenuId = 310;

// Clears the old menus, bindings and keys before building the bar, so a test starts from this one
// menu alone. Each name in `recorded` is looked up to its table row, and the routine named there
// is bound to the recorder. Returns null if the menu could not be made, which the fixtures assert
// on.
OktMenuHandle install_edit_menu(std::initializer_list<const char*> recorded)
{
    OktHeadlessResetMenus();
    reset_dynamic_menus();
    reset_command_bindings();
    clear_function_keys();
    OktMenuHandle menu = menu_test::make_menu(kEditMenuId, "Edit", "Copy|Copy;Cut|Cut");
    if (menu == nullptr)
        return nullptr;
    OktInsertMenu(menu, 0);
    refresh_dynamic_menu(menu);
    OktDrawMenuBar();
    dispatch_recorder::start({});
    for (const char* name : recorded)
        bind_command_routine(command_table_row(command_id_from_name(name))->routine,
                             dispatch_recorder::recording_routine);
    return menu;
}

// GoogleTest calls TearDown even after a fatal failure in SetUp, so this can also run when no menu
// was made.
void remove_edit_menu()
{
    dispatch_recorder::stop();
    clear_function_keys();
    reset_dynamic_menus();
    reset_command_bindings();
    OktHeadlessResetMenus();
}

class RunFunctionKey : public testing::Test {
  protected:
    // Copy and Cut have items in the menu. Swap Colors has none, which the dimming test needs for
    // a command without a menu item.
    void SetUp() override { ASSERT_NE(menu_ = install_edit_menu({"Copy", "Cut", "Swap Colors"}), nullptr); }
    void TearDown() override { remove_edit_menu(); }
    static std::string routine_of(const char* name)
    {
        // The recorder logs a routine as its name followed by its argument, here 0, so the
        // expected entry is built the same way.
        return std::string(command_table_row(command_id_from_name(name))->routine) + "(0)";
    }
    static dispatch_recorder::Calls ran(int16_t key, bool shift)
    {
        // The log keeps growing until it is cleared, so each call starts with an empty one and
        // returns only what its own key did.
        dispatch_recorder::g_log.clear();
        run_function_key(key, shift);
        return dispatch_recorder::g_log;
    }

    static constexpr int16_t kMenuId = kEditMenuId;
    OktMenuHandle menu_ = nullptr;
};

TEST_F(RunFunctionKey, RunsTheKeysCommandUnlessItsMenuItemIsDimmed)
{
    function_key_table().keys[2] = entry("Copy", "Cut", "Copy", "Cut");
    function_key_table().keys[3] = entry("Swap", "", "Swap Colors", "");
    // A key that runs its command leaves two entries in this order: the routine, then the refresh
    // of the menus.
    const dispatch_recorder::Calls copy{routine_of("Copy"), "update_menus"};
    EXPECT_EQ(ran(3, false), copy);
    EXPECT_EQ(ran(3, true), (dispatch_recorder::Calls{routine_of("Cut"), "update_menus"}));

    // Dims Copy only. The check follows the command to its own item, so F3 stops while Shift-F3,
    // which runs Cut, goes on working.
    OktDisableMenuItem(menu_, 1);
    EXPECT_TRUE(ran(3, false).empty()) << "a dimmed menu item's command ran";
    EXPECT_EQ(ran(3, true).front(), routine_of("Cut")) << "the shifted command has its own item";
    OktEnableMenuItem(menu_, 1);
    // Item 0 stands for the whole menu. Item 1 was enabled again just before, so only the menu's
    // own state can stop the command now.
    OktDisableMenuItem(menu_, 0);
    EXPECT_TRUE(ran(3, false).empty()) << "a command of a dimmed menu ran";

    // A command that no menu item runs always runs.
    EXPECT_EQ(ran(4, false), (dispatch_recorder::Calls{routine_of("Swap Colors"), "update_menus"}));
}

TEST_F(RunFunctionKey, AnEmptyKeyNamesNoCommandAndKeysOutOfRangeDoNothing)
{
    // The empty name reaches the dispatcher, which runs nothing and refreshes the menus.
    EXPECT_EQ(ran(5, false), dispatch_recorder::Calls{"update_menus"});
    // F10 has no row in the list but does have a place in the table, so it counts as a valid,
    // empty key. Numbers outside 1 to 12 do not even refresh the menus.
    EXPECT_EQ(ran(10, true), dispatch_recorder::Calls{"update_menus"});
    for (const int16_t key : {0, 13, -1})
        EXPECT_TRUE(ran(key, false).empty()) << key;
}

TEST_F(RunFunctionKey, APickWhileThePageIsOpenIsCapturedNotRun)
{
    FunctionKeyPageRecord record;
    function_key_page_copy(&record);
    record.current_key = 3;
    record.table.keys[2] = entry("old plain", "old shift", "Old", "Older");
    // Raised by hand in place of opening the page. While it is set, running a menu item notes the
    // pick in menu_capture and does not dispatch the command.
    function_key_page_open = 1;
    // Empties the capture first, so that the menu and item found below must come from this pick.
    capture_menu_choice(0, 0);
    // The key holds the menu id above the item number: 310 and 2 make 20316162, the Cut item.
    dynamic_menu_run_item(find_dynamic_menu(kMenuId), (uint32_t(kMenuId) << 16) | 2, 0, nullptr);
    // Lowered at once, since a flag left up would make later picks be captured and not run.
    function_key_page_open = 0;
    EXPECT_TRUE(dispatch_recorder::g_log.empty()) << "the pick ran";
    EXPECT_EQ(menu_capture.menu_id, kMenuId);
    EXPECT_EQ(menu_capture.item, 2);

    // With Shift checked only the shifted pair changes, and the other way round.
    ASSERT_TRUE(assign_captured_choice(&record, true));
    // A reference into the record, so it also shows what the second assignment changes.
    const FunctionKeyEntry& e = record.table.keys[2];
    EXPECT_EQ(text(e.shift_command), "Cut");
    EXPECT_EQ(text(e.shift_text), "Cut");
    EXPECT_EQ(text(e.plain_command), "Old");
    EXPECT_EQ(text(e.plain_text), "old plain");
    capture_menu_choice(kMenuId, 1);
    ASSERT_TRUE(assign_captured_choice(&record, false));
    EXPECT_EQ(text(e.plain_command), "Copy");
    EXPECT_EQ(text(e.shift_command), "Cut");
    EXPECT_EQ(text(function_key_table().keys[2].plain_command), "") << "the table waits for the store";

    // Nothing captured, an item past the menu, a menu without commands: nothing changes.
    const FunctionKeyEntry before = e;
    // The menu has two items, so item 3 is past its end, and no dynamic menu has the id 999. Each
    // refusal must leave every byte of the entry as it was.
    for (const MenuCapture bad : {MenuCapture{0, 0}, MenuCapture{kMenuId, 3}, MenuCapture{999, 1}}) {
        menu_capture = bad;
        EXPECT_FALSE(assign_captured_choice(&record, false));
        EXPECT_EQ(std::memcmp(&before, &e, sizeof before), 0);
    }
    // Leaves no captured pick behind for a later test.
    capture_menu_choice(0, 0);
}

// ---- The page

// The page over a menu bar of one dynamic menu (Edit: Copy, Cut), driven by
// posted clicks: the bar's pick is captured and Assign gives it to the key.
class FunctionKeyPage : public brush_prefs::BrushPrefsScreen {
  protected:
    void SetUp() override
    {
        // The base screen comes first, because install_edit_menu then clears the menu state and
        // puts its own bar on that screen.
        BrushPrefsScreen::SetUp();
        ASSERT_NE(menu_ = install_edit_menu({"Copy"}), nullptr);
    }
    void TearDown() override
    {
        remove_edit_menu();
        BrushPrefsScreen::TearDown();
    }
    // The steps of a pick of item `item` of the bar's one menu.
    std::vector<std::function<void()>> pick(int16_t item)
    {
        const OktRect slot = menu_test::title_slot({"Edit"}, 0);
        const menu_test::Laid laid = menu_test::dropped_from(menu_, slot);
        // OktPoint takes the vertical coordinate first, while the posting calls below take the
        // horizontal one first.
        const OktPoint title{int16_t((slot.top + slot.bottom) / 2), int16_t((slot.left + slot.right) / 2)};
        const OktPoint at = laid.center(item);
        // Press on the title, drag to the item and release, each as a step of its own. The points
        // are captured by value because the steps run after this function has returned.
        return {[=] { OktHeadlessPostMouse(title.h, title.v, 1, true); },
                [=] { OktHeadlessPostMove(at.h, at.v); },
                [=] { OktHeadlessPostMouse(at.h, at.v, 1, false); }};
    }
    static std::function<void()> click_item(int16_t item)
    {
        // The item's box is read when the click runs, not when the step is made: the list of steps
        // is built before the dialog exists. Half the height and half the width give the middle of
        // the item.
        return click([item] {
            OktRect box{};
            OktGetDialogItem(front(), item, nullptr, nullptr, &box);
            return item_point(item, int16_t((box.bottom - box.top) / 2), int16_t((box.right - box.left) / 2));
        });
    }
    // The steps that choose page `page` in the front page's page pop-up
    // (item `popup`), which opens with the page shown over the item.
    std::vector<std::function<void()>> choose_page(int16_t popup, int16_t page)
    {
        // The place of the open menu is known only once the dialog is up. The press step works it
        // out and leaves it here for the move and release steps, which share ownership of it.
        auto placed = std::make_shared<menu_test::Laid>();
        const auto press = [popup, placed] {
            PopupBinding* binding = dialog_find_popup(front(), popup);
            ASSERT_NE(binding, nullptr);
            const OktRect& r = binding->item_rect;
            const OktRect& content = front()->contentRect;
            const OktPoint corner{int16_t(content.top + r.top), int16_t(content.left + r.left)};
            // Laid out at the origin, so that each item's top and left are its offsets within the
            // menu.
            const menu_test::Laid laid = menu_test::lay_out(binding->menu, OktPoint{0, 0});
            const int16_t shown = *binding->value;
            // The menu opens with the page shown over the item, kept below the menu bar.
            const int16_t top =
                std::max<int16_t>(int16_t(corner.v - laid.items[shown - 1].top), OktGetMBarHeight());
            *placed = menu_test::lay_out(binding->menu,
                                         OktPoint{top, int16_t(corner.h - laid.items[shown - 1].left)});
            OktHeadlessPostMouse(int16_t(corner.h + 4), int16_t(corner.v + 4), 1, true);
        };
        return {press,
                [placed, page] { OktHeadlessPostMove(placed->center(page).h, placed->center(page).v); },
                [placed, page] {
                    OktHeadlessPostMouse(placed->center(page).h, placed->center(page).v, 1, false);
                }};
    }
    static std::function<void()> type(const std::string& typed)
    {
        return [typed] {
            // All the characters are posted within one step, each as a key going down and then up.
            for (char c : typed) {
                OktHeadlessPostKey(0, uint8_t(c), 0, true);
                OktHeadlessPostKey(0, uint8_t(c), 0, false);
            }
        };
    }
    // Through the hub: F1 given Copy on page 3, page 6 chosen and a web
    // address typed there, then `last` (Return or Escape).
    std::vector<std::function<void()>> visit_both_pages(std::function<void()> last)
    {
        // The pick must be assigned before the page changes, since Assign is an item of the
        // function key page. It goes to F1, the key that page starts on.
        std::vector<std::function<void()>> steps = pick(1);
        steps.push_back(click_item(14));
        for (auto& step : choose_page(13, kNetworkSettingsPage))
            steps.push_back(step);
        steps.push_back(type("www.hub.example"));
        steps.push_back(std::move(last));
        return steps;
    }
    // A missing item counts as not enabled, so a test should also see this return true once, as
    // the assignment test does after its pick.
    static bool assign_enabled()
    {
        const OktControl* assign = reinterpret_cast<const OktControl*>(dialog_item_handle(front(), 14));
        return assign != nullptr && assign->hilite != kOktControlInactive;
    }

    OktMenuHandle menu_ = nullptr;
};

TEST_F(FunctionKeyPage, AMenuPickIsAssignedToTheKeyAndShiftTakesTheOtherPair)
{
    FunctionKeyPageRecord record;
    function_key_page_copy(&record);
    bool dimmed_at_first = false, enabled_after_pick = false;
    std::string shown_after_assign;
    // What the page shows can be read only while it is open, so the steps save it in locals that
    // are checked after the page has returned.
    std::vector<std::function<void()>> steps{[&] { dimmed_at_first = !assign_enabled(); }};
    for (auto& step : pick(1))
        steps.push_back(step);
    steps.push_back([&] { enabled_after_pick = assign_enabled(); });
    steps.push_back(click_item(14));
    steps.push_back([&] { shown_after_assign = item_text(4); });
    // From here on picks go to the shifted pair. Copy is already assigned and must stay in the
    // plain pair.
    steps.push_back(click_item(9)); // Shift
    for (auto& step : pick(2))
        steps.push_back(step);
    steps.push_back(click_item(14));
    steps.push_back(press_return());
    window_test::Script script(steps);
    EXPECT_EQ(function_key_page(&record), kPreferencesConfirmed);
    EXPECT_TRUE(dimmed_at_first) << "Assign was on before anything was picked";
    EXPECT_TRUE(enabled_after_pick);
    EXPECT_EQ(shown_after_assign, "Copy");
    const FunctionKeyEntry& f1 = record.table.keys[0];
    EXPECT_EQ(text(f1.plain_command), "Copy");
    EXPECT_EQ(text(f1.plain_text), "Copy");
    EXPECT_EQ(text(f1.shift_command), "Cut");
    EXPECT_EQ(text(f1.shift_text), "Cut");
    EXPECT_TRUE(dispatch_recorder::g_log.empty()) << "a pick on the page ran its command";
    // Closing the page must end the capturing: the flag is down, no pick is awaited and the Edit
    // menu as a whole is enabled, so picks run their commands again.
    EXPECT_EQ(function_key_page_open, 0);
    EXPECT_FALSE(menu_pick_awaited());
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 0));
}

TEST_F(FunctionKeyPage, CancelReturnsElevenAndWithoutARecordThePageDoesNotOpen)
{
    FunctionKeyPageRecord record;
    function_key_page_copy(&record);
    std::vector<std::function<void()>> steps = pick(1);
    steps.push_back(click_item(14));
    steps.push_back(press_escape());
    window_test::Script script(steps);
    EXPECT_EQ(function_key_page(&record), kPreferencesCancelled);
    // Escape was the last step of the script, so this call gets no input to close a page and must
    // return by itself.
    EXPECT_EQ(function_key_page(nullptr), kPreferencesCancelled);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

namespace hub {

// Uses the same bar and posted steps as the page tests, but opens the pages through
// preferences_dialog, which also stores them.
class PreferencesHub : public FunctionKeyPage {};

TEST_F(PreferencesHub, CancelAfterBothPagesStoresNothingAndOkStoresBoth)
{
    // The settings record is global, so it is given known contents before its address is noted for
    // the check after Cancel.
    network_settings_record() = default_network_settings();
    const std::string address_before = text(network_settings_record().web_address);
    {
        // The block ends the first script before the second one is made.
        window_test::Script script(visit_both_pages(press_escape()));
        EXPECT_EQ(preferences_dialog(kFunctionKeyPage), kPreferencesCancelled);
    }
    // The assignment made before Escape was held by the dialog only; neither the key table nor the
    // settings record may show it.
    EXPECT_EQ(text(function_key_table().keys[0].plain_command), "");
    EXPECT_EQ(text(network_settings_record().web_address), address_before);
    EXPECT_TRUE(StoredOf(kFunctionKeyType).empty()) << "Cancel wrote the keys";
    EXPECT_TRUE(StoredOf(kNetworkSettingsType).empty()) << "Cancel wrote the settings";

    {
        // Return is pressed on the network page, so the key assigned earlier must have been kept
        // while the other page was shown.
        window_test::Script script(visit_both_pages(press_return()));
        EXPECT_EQ(preferences_dialog(kFunctionKeyPage), kPreferencesConfirmed);
    }
    EXPECT_EQ(text(function_key_table().keys[0].plain_command), "Copy");
    EXPECT_EQ(text(network_settings_record().web_address), "www.hub.example");
    // All twelve keys are written although only F1 was given a command.
    EXPECT_EQ(StoredOf(kFunctionKeyType).size(), size_t(kFunctionKeyCount));
    const auto stored = StoredOf(kNetworkSettingsType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes.size(), size_t(kNetworkSettingsSize));
    EXPECT_EQ(stored[0].bytes[196], 15);
    EXPECT_TRUE(dispatch_recorder::g_log.empty()) << "a pick on the page ran its command";
    // Blanks the global record again, so that the typed address does not reach other tests.
    network_settings_record() = NetworkSettings{};
}

} // namespace hub

} // namespace
} // namespace function_keys_test
