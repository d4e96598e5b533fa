// Dynamic menus: splitting "Label|Command" texts, the slots, picks, and
// inserting and deleting items.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"

namespace {

// Drives the dynamic menu code on headless menus, with both command links pointed at functions of
// the test: picks end up in g_dyn_dispatched instead of running a command, and dyn_bindings
// decides which command ids bind. Slots, bindings, links and menus are global state, so the
// DynamicMenus fixture resets them on both sides of a test and puts the saved links back last.
// DynText and dyn_string convert between std::string and the counted strings (a length byte, then
// the text) that the menu calls take. The split cases need none of that state and run without the
// fixture.
struct DynText {
    // The text may have at most 255 characters: its length goes into one byte, and the array has
    // room for that byte and 255 more.
    explicit DynText(const std::string& text)
    {
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    uint8_t bytes[256]{};
};

// Takes the length from the first byte and looks for no terminating zero. The result is a copy, so
// it outlives the buffer.
std::string dyn_string(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// One row for the splitter, which works in place: `text` goes in, and `label` is what the same
// buffer must hold afterwards. `command` counts only in rows where `split` is true.
struct MenuSplitCase {
    const char* name;
    const char* text;
    bool split;
    const char* label; // the text afterwards
    const char* command;
};

// A bar cuts only if at least one byte follows it. "Copy|" has its bar at byte 5 of 5 and stays
// whole, while "A||" has its first bar at byte 2 of 3 and gives "A" and "|".
const MenuSplitCase kSplitCases[] = {
    {"label_and_command", "Open...|Open File", true, "Open...", "Open File"},
    {"second_bar_stays_in_the_command", "A|B|C", true, "A", "B|C"},
    {"no_bar_is_unchanged", "Copy", false, "Copy", ""},
    {"bar_as_last_byte_is_not_seen", "Copy|", false, "Copy|", ""},
    {"bar_first_gives_an_empty_label", "|Copy", true, "", "Copy"},
    {"shortest_split", "|X", true, "", "X"},
    {"one_byte_is_not_scanned", "|", false, "|", ""},
    {"empty_text", "", false, "", ""},
    {"bar_before_a_trailing_bar", "A||", true, "A", "|"},
};

class SplitMenuItem : public testing::TestWithParam<MenuSplitCase> {};

TEST_P(SplitMenuItem, CutsAtTheFirstBar)
{
    const MenuSplitCase& c = GetParam();
    DynText text(c.text);
    uint8_t command[256] = {0};
    EXPECT_EQ(split_menu_item_command(text.bytes, command), c.split);
    EXPECT_EQ(dyn_string(text.bytes), c.label);
    // Without a split the row makes no claim about the command buffer, so it is not compared.
    if (c.split) {
        EXPECT_EQ(dyn_string(command), c.command);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitMenuItem, testing::ValuesIn(kSplitCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The name is copied out of the counted string during the call; the source is kept as a bare
// pointer and compared by address.
struct MenuDispatchCall {
    std::string name;
    CommandSourceControl* source;
    uint32_t menu_key;
    uint32_t modifiers;
};
std::vector<MenuDispatchCall> g_dyn_dispatched;

void record_menu_dispatch(const uint8_t* name, CommandSourceControl* source, uint32_t key, uint32_t modifiers)
{
    g_dyn_dispatched.push_back({dyn_string(name), source, key, modifiers});
}

// "Copy" binds to index 1 (off when true) and 27 (off when false).
const CommandBindingPair kDynCopyPairs[] = {{1, 0, 1}, {27, 0, 2}};
// Finds the id through the real command table, so the test does not depend on its number. Other
// names, such as "Clear" and "Cut", get an empty binding, which is why the index lists 1 and 27
// hold "Copy" items alone in the tests below.
CommandBinding dyn_bindings(int id)
{
    if (id == command_id_from_name("Copy"))
        return {kDynCopyPairs, 1};
    return {};
}

class DynamicMenus : public testing::Test {
  protected:
    void SetUp() override
    {
        // The links must be saved before the next two lines overwrite them, or TearDown would put
        // the test's own functions back.
        saved_ = menu_command_links();
        menu_command_links().dispatch = record_menu_dispatch;
        menu_command_links().bindings_of = dyn_bindings;
        OktHeadlessResetMenus();
        reset_dynamic_menus();
        reset_command_bindings();
        g_dyn_dispatched.clear();
    }
    void TearDown() override
    {
        reset_dynamic_menus();
        reset_command_bindings();
        OktHeadlessResetMenus();
        menu_command_links() = saved_;
    }
    // Semicolons separate the items: "A;B" makes a menu of two. The caller disposes of the menu.
    static OktMenuHandle menu_with(int16_t id, const char* items)
    {
        OktMenuHandle menu = OktNewMenu(id, DynText("M").bytes);
        OktAppendMenu(menu, DynText(items).bytes);
        return menu;
    }
    static std::string shown(OktMenuHandle menu, int16_t item)
    {
        uint8_t text[256];
        OktGetMenuItemText(menu, item, text);
        return dyn_string(text);
    }
    // `items` is indexed by the menu's item numbers, which start at 1, so `item` must lie between
    // 1 and the slot's count. Nothing is checked here.
    static std::string command_of(const DynamicMenu* slot, int16_t item)
    {
        return dyn_string(slot->items[size_t(item)]->command);
    }
    MenuCommandLinks saved_{};
};

// The three texts cover a label with a command, a plain text that serves as both, and a second bar
// that stays in the command.
TEST_F(DynamicMenus, RefreshShowsLabelsStoresCommandsAndPicksDispatchThem)
{
    OktMenuHandle menu = menu_with(300, "Copy It|Copy;Clear;X|Y|Z");
    refresh_dynamic_menu(menu);
    DynamicMenu* slot = find_dynamic_menu(300);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->count, 3);
    EXPECT_EQ(shown(menu, 1), "Copy It");
    EXPECT_EQ(shown(menu, 2), "Clear");
    EXPECT_EQ(shown(menu, 3), "X");
    EXPECT_EQ(command_of(slot, 1), "Copy");
    EXPECT_EQ(command_of(slot, 2), "Clear");
    EXPECT_EQ(command_of(slot, 3), "Y|Z");
    // Storing the command bound the item.
    ASSERT_EQ(command_index_list(27).size(), 1u);
    EXPECT_EQ(command_index_list(27)[0]->slot, slot);
    EXPECT_EQ(command_index_list(27)[0]->item, 1);

    CommandSourceControl source;
    dynamic_menu_run_item(slot, 1, 0x0800, &source);
    // This pick and the next two must be ignored. The log size of 1 checked below proves that none
    // of them reached the dispatcher.
    dynamic_menu_run_item(slot, 0, 0, nullptr); // item 0
    dynamic_menu_run_item(slot, 4, 0, nullptr); // above the count
    dynamic_menu_run_item(nullptr, 1, 0, nullptr);
    ASSERT_EQ(g_dyn_dispatched.size(), 1u);
    EXPECT_EQ(g_dyn_dispatched[0].name, "Copy");
    EXPECT_EQ(g_dyn_dispatched[0].source, &source);
    // The key packs the menu id into the high half and the item number into the low half: menu
    // 300, item 1 gives 0x012C0001.
    EXPECT_EQ(g_dyn_dispatched[0].menu_key, (300u << 16) | 1u);
    EXPECT_EQ(g_dyn_dispatched[0].modifiers, 0x0800u);
    OktDisposeMenu(menu);
}

// A slot belongs to a menu id, not to a menu handle: two different menus with id 301 compete for
// one slot.
TEST_F(DynamicMenus, AMenuIdTakesOneSlotAndClearedSlotsAreReused)
{
    OktMenuHandle a = menu_with(301, "One;Two");
    OktMenuHandle again = menu_with(301, "Three");
    DynamicMenu* first = create_dynamic_menu(a, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(create_dynamic_menu(again, 1), nullptr) << "a second slot with id 301 is refused";
    EXPECT_EQ(find_dynamic_menu(301), first);
    EXPECT_EQ(find_dynamic_menu(302), nullptr);

    clear_dynamic_menu(301);
    EXPECT_EQ(find_dynamic_menu(301), nullptr);
    // Clearing empties the slot but leaves the object where it is, so `first` can still be read,
    // and the next create hands out the same address.
    EXPECT_EQ(first->menu_id, -1);
    EXPECT_EQ(first->count, 0);
    EXPECT_TRUE(first->items.empty());
    EXPECT_EQ(create_dynamic_menu(again, 1), first) << "the first free slot";
    OktDisposeMenu(a);
    OktDisposeMenu(again);
}

TEST_F(DynamicMenus, AllHundredSlotsTakenLeavesAMenuPlain)
{
    std::vector<OktMenuHandle> menus;
    for (int16_t id = 400; id < 400 + kDynamicMenuSlotCount; ++id) {
        menus.push_back(menu_with(id, "A"));
        ASSERT_NE(create_dynamic_menu(menus.back(), 1), nullptr) << id;
    }
    OktMenuHandle extra = menu_with(600, "A|Copy");
    // The slot has to be found before any text is cut. Otherwise the item would show "A" and the
    // command "Copy" would have nowhere to go.
    refresh_dynamic_menu(extra);
    EXPECT_EQ(find_dynamic_menu(600), nullptr);
    EXPECT_EQ(shown(extra, 1), "A|Copy") << "a menu without a slot keeps its texts";
    for (OktMenuHandle menu : menus)
        OktDisposeMenu(menu);
    OktDisposeMenu(extra);
}

TEST_F(DynamicMenus, CommandNamesAboveSixtyThreeCharactersAreRefused)
{
    OktMenuHandle menu = menu_with(302, "A;B");
    DynamicMenu* slot = create_dynamic_menu(menu, 2);
    ASSERT_NE(slot, nullptr);
    const std::string fits(63, 'n');
    const std::string too_long(64, 'n');
    EXPECT_TRUE(dynamic_menu_set_item(302, 1, DynText(fits).bytes));
    EXPECT_EQ(command_of(slot, 1), fits);
    EXPECT_FALSE(dynamic_menu_set_item(302, 1, DynText(too_long).bytes));
    EXPECT_EQ(command_of(slot, 1), fits) << "not cut to 63 characters";
    // The slot has two items, so 3 and 0 lie outside it, and menu 999 has no slot.
    EXPECT_FALSE(dynamic_menu_set_item(302, 3, DynText("Copy").bytes)) << "above the count";
    EXPECT_FALSE(dynamic_menu_set_item(302, 0, DynText("Copy").bytes));
    EXPECT_FALSE(dynamic_menu_set_item(999, 1, DynText("Copy").bytes));
    // Insertion keeps to the same limit and must refuse before it shifts anything: the count stays
    // 2.
    EXPECT_FALSE(dynamic_menu_insert_item(302, 1, too_long.c_str()));
    EXPECT_EQ(slot->count, 2);
    OktDisposeMenu(menu);
}

TEST_F(DynamicMenus, InsertAndDeleteShiftItemsWithTheirValuesAndBindTheNewOne)
{
    OktMenuHandle menu = menu_with(303, "A|Clear;B|Cut");
    refresh_dynamic_menu(menu);
    DynamicMenu* slot = find_dynamic_menu(303);
    ASSERT_NE(slot, nullptr);
    // The values mark the two items, so that the checks below can tell a moved item from a new
    // one, which starts at 0.
    slot->items[1]->value = 11;
    slot->items[2]->value = 22;

    ASSERT_TRUE(dynamic_menu_insert_item(303, 2, "Copy"));
    ASSERT_EQ(slot->count, 3);
    ASSERT_EQ(slot->items.size(), 4u);
    EXPECT_EQ(command_of(slot, 1), "Clear");
    EXPECT_EQ(command_of(slot, 2), "Copy");
    EXPECT_EQ(command_of(slot, 3), "Cut");
    EXPECT_EQ(slot->items[1]->value, 11);
    EXPECT_EQ(slot->items[2]->value, 0);
    EXPECT_EQ(slot->items[3]->value, 22);
    ASSERT_EQ(command_index_list(1).size(), 1u);
    EXPECT_EQ(command_index_list(1)[0]->item, 2) << "the inserted item is bound";

    // Valid positions run from 1 to count + 1. With three items, 4 appends and 5 is refused.
    EXPECT_FALSE(dynamic_menu_insert_item(303, 0, "Copy"));
    EXPECT_FALSE(dynamic_menu_insert_item(303, 5, "Copy"));
    ASSERT_TRUE(dynamic_menu_insert_item(303, 4, "Cut")) << "one past the end appends";
    EXPECT_EQ(command_of(slot, 4), "Cut");

    // Four items become three: "Copy" moves from 2 to 1, and the "Cut" with value 22 from 3 to 2.
    dynamic_menu_delete_item(303, 1);
    ASSERT_EQ(slot->count, 3);
    ASSERT_EQ(slot->items.size(), 4u);
    EXPECT_EQ(command_of(slot, 1), "Copy");
    EXPECT_EQ(command_of(slot, 2), "Cut");
    EXPECT_EQ(slot->items[2]->value, 22);
    EXPECT_EQ(command_index_list(1)[0]->item, 2) << "deleting leaves the bindings to the caller";
    dynamic_menu_delete_item(303, 4);
    EXPECT_EQ(slot->count, 3);
    OktDisposeMenu(menu);
}

TEST_F(DynamicMenus, EnablingReachesEveryItemOfEverySlot)
{
    OktMenuHandle menu = menu_with(304, "A;B");
    ASSERT_NE(create_dynamic_menu(menu, 2), nullptr);
    // Cleared first, so that finding it set below proves that the enable call did it.
    menu_bar_dirty = false;
    enable_dynamic_menus(false);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 0));
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(menu_bar_dirty);
    enable_dynamic_menus(true);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 0));
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 2));
    OktDisposeMenu(menu);
}

TEST_F(DynamicMenus, FilterMenuItemsFollowTheFilterRules)
{
    OktMenuHandle menu = menu_with(305, "(Blur;(Sharpen");
    DynamicMenu* slot = bind_dynamic_menu_items(menu);
    ASSERT_NE(slot, nullptr);
    // The parenthesis in front of the text must neither leave the item disabled nor end up in the
    // command name.
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 1));
    EXPECT_EQ(command_of(slot, 2), "Sharpen");
    struct Expected {
        int index;
        int16_t sense;
    };
    for (const Expected e : {Expected{2, 2}, Expected{13, 1}, Expected{33, 1}}) {
        // Each of these lists gets one binding per item, in item order, so entry 1 belongs to
        // "(Sharpen".
        ASSERT_EQ(command_index_list(e.index).size(), 2u) << e.index;
        EXPECT_EQ(command_index_list(e.index)[1]->item, 2);
        EXPECT_EQ(command_index_list(e.index)[1]->sense, e.sense) << e.index;
    }
    // Without plug-in flags the target rules do not apply.
    EXPECT_TRUE(command_index_list(3).empty());
    EXPECT_TRUE(command_index_list(17).empty());
    OktDisposeMenu(menu);
}

} // namespace
