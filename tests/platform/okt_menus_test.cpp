// Menu records, menus read from 'MENU' resources, the menu lists, command
// keys and posted menu commands.
#include "platform/okt_menus.h"

#include <cstring>

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "tests/platform/menu_test_support.h"
#include "tests/support/open_resource_files.h"

namespace {

using menu_test::item_text;
using menu_test::make_menu;

// The defaults describe a plain enabled item, so a table entry names just what differs. The
// comparison covers the five fields, so a stray mark or style fails a case that does not mention
// it.
struct ItemWanted {
    std::string name;
    bool enabled = true;
    uint8_t cmd = 0;
    uint8_t mark = 0;
    uint8_t style = 0;
    friend bool operator==(const ItemWanted&, const ItemWanted&) = default;
};

// Googletest prints mismatches with this. The byte fields are cast to int because a uint8_t
// streams as a character; a command 'O' shows as 79.
std::ostream& operator<<(std::ostream& out, const ItemWanted& i)
{
    return out << "{\"" << i.name << "\" enabled " << i.enabled << " cmd " << int(i.cmd) << " mark "
               << int(i.mark) << " style " << int(i.style) << "}";
}

// Reads a menu back through the getters, so tests can compare whole lists. Items count from 1,
// since 0 addresses the menu itself. The icon is not read, so the "^3" case checks just that the
// name loses it.
std::vector<ItemWanted> items_of(OktMenuHandle menu)
{
    std::vector<ItemWanted> out;
    for (int16_t i = 1; i <= OktCountMenuItems(menu); ++i)
        out.push_back({item_text(menu, i), OktIsMenuItemEnabled(menu, i), OktGetItemCmd(menu, i),
                       OktGetItemMark(menu, i), OktGetItemStyle(menu, i)});
    return out;
}

// OktAppendMenu's metacharacters, one text a case.
struct AppendCase {
    const char* name;
    std::string text;
    std::vector<ItemWanted> items;
};

// Take "Sa(ve/S!x": the "(" disables the item wherever it stands, "/S" sets the command character
// and "!x" the mark, which leaves the name "Save". In "Odd/;" the semicolon is already used up as
// the command character, so it starts no second item. Repeated "<" styles add up instead of
// replacing one another.
const AppendCase kAppendCases[] = {
    {"plain", "Open", {{"Open"}}},
    {"command_key", "Open/O", {{"Open", true, 'O'}}},
    {"disabled", "(Print", {{"Print", false}}},
    {"mark", "Grid!\x12", {{"Grid", true, 0, kOktCheckMark}}},
    {"styles_accumulate", "Loud<B<U", {{"Loud", true, 0, 0, kOktItemBold | kOktItemUnderline}}},
    {"outline_and_shadow_kept", "Out<O<S", {{"Out", true, 0, 0, kOktItemOutline | kOktItemShadow}}},
    {"icon_taken_out_of_the_name", "Brush^3", {{"Brush"}}},
    {"metacharacters_anywhere", "Sa(ve/S!x", {{"Save", false, 'S', 'x'}}},
    {"separator", "-", {{"-", false}}},
    {"disabled_separator", "(-", {{"-", false}}},
    {"separator_by_its_first_character", "--more", {{"--more", false}}},
    {"semicolons_separate", "A;B;C", {{"A"}, {"B"}, {"C"}}},
    {"return_separates", "A\rB", {{"A"}, {"B"}}},
    {"empty_items_between", "A;;B", {{"A"}, {""}, {"B"}}},
    {"trailing_separator_adds_nothing", "A;", {{"A"}}},
    {"empty_text_is_one_empty_item", "", {{""}}},
    {"blank_placeholder", " ", {{" "}}},
    {"metacharacter_at_the_end_dropped", "Cut/", {{"Cut"}}},
    {"hierarchical", "More/\x1b!\x05", {{"More", true, kOktHierarchicalItem, 5}}},
    {"metacharacter_takes_a_separator_literally", "Odd/;", {{"Odd", true, ';'}}},
};

class AppendMenuText : public menu_test::MenuTest, public testing::WithParamInterface<AppendCase> {};

TEST_P(AppendMenuText, MakesTheItemsItDescribes)
{
    const AppendCase& c = GetParam();
    const OktMenuHandle menu = OktNewMenu(7, Counted("T"));
    ASSERT_NE(menu, nullptr);
    OktAppendMenu(menu, Counted(c.text));
    EXPECT_EQ(items_of(menu), c.items);
    OktDisposeMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendMenuText, testing::ValuesIn(kAppendCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

using OktMenus = menu_test::MenuTest;

TEST_F(OktMenus, NewMenuHoldsItsIdAndTitleAndStartsEmptyAndEnabled)
{
    const OktMenuHandle menu = OktNewMenu(1033, Counted("AbbrevFonts"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((**menu).menuID, 1033) << "the id is the record's first field";
    // Room for one length byte and up to 255 characters. A counted string has no closing zero to
    // rely on, so the comparison takes its length from title[0].
    uint8_t title[256];
    OktGetMenuTitle(menu, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "AbbrevFonts");
    EXPECT_EQ(OktCountMenuItems(menu), 0);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 0));
    OktAppendDeskAccessories(menu);
    EXPECT_EQ(OktCountMenuItems(menu), 0) << "this system has no desk accessories";
    OktDisposeMenu(menu);
}

// The menu starts as B, D. Inserting after 0 puts A in front, which makes B item 2, so "C/K" after
// 2 lands between B and D. Item 99 is past the end and means append, and "E;F" is split into two
// items in their written order.
TEST_F(OktMenus, ItemsInsertAfterAnItemAndDeleteByNumber)
{
    const OktMenuHandle menu = make_menu(1, "M", "B;D");
    OktInsertMenuItem(menu, Counted("A"), 0);
    OktInsertMenuItem(menu, Counted("C/K"), 2);
    OktInsertMenuItem(menu, Counted("E;F"), 99);
    EXPECT_EQ(items_of(menu), (std::vector<ItemWanted>{{"A"}, {"B"}, {"C", true, 'K'}, {"D"}, {"E"}, {"F"}}));
    // Item 3 is C, so five items remain. The numbers 0 and 7 then name no item, and deleting them
    // leaves the list alone.
    OktDeleteMenuItem(menu, 3);
    OktDeleteMenuItem(menu, 0);
    OktDeleteMenuItem(menu, 7);
    EXPECT_EQ(items_of(menu), (std::vector<ItemWanted>{{"A"}, {"B"}, {"D"}, {"E"}, {"F"}}));
}

TEST_F(OktMenus, ItemTextIsSetAsGivenAndReadsEmptyForMissingItems)
{
    const OktMenuHandle menu = make_menu(1, "M", "XX");
    OktSetMenuItemText(menu, 1, Counted("Save As/S;(x"));
    EXPECT_EQ(item_text(menu, 1), "Save As/S;(x") << "no metacharacters when setting";
    EXPECT_EQ(OktCountMenuItems(menu), 1);
    EXPECT_EQ(OktGetItemCmd(menu, 1), 0);
    OktSetMenuItemText(menu, 2, Counted("nowhere"));
    EXPECT_EQ(OktCountMenuItems(menu), 1);
    EXPECT_EQ(item_text(menu, 2), "");
    EXPECT_EQ(item_text(menu, 0), "");
    EXPECT_EQ(item_text(menu, -1), "");

    const std::string longest(255, 'w');
    OktSetMenuItemText(menu, 1, Counted(longest));
    EXPECT_EQ(item_text(menu, 1), longest);
}

TEST_F(OktMenus, ItemZeroEnablesTheWholeMenuAndItemsKeepTheirOwnState)
{
    const OktMenuHandle menu = make_menu(1, "M", "A;B;-");
    // Item 2 and the menu are turned off separately, so that turning the menu on again shows
    // whether item 2's own state was kept.
    OktDisableMenuItem(menu, 2);
    OktDisableMenuItem(menu, 0);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 0));
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 1)) << "an item reports its own state";
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 2));
    OktEnableMenuItem(menu, 0);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 0));
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 2)) << "enabling the menu leaves its items alone";
    OktEnableMenuItem(menu, 2);
    OktEnableMenuItem(menu, 3);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 2));
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 3)) << "a separator stays disabled";
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 4));
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, -2));
}

TEST_F(OktMenus, CheckMarksMarksAndCommandCharacters)
{
    const OktMenuHandle menu = make_menu(1, "M", "A;B");
    OktCheckMenuItem(menu, 1, true);
    EXPECT_EQ(OktGetItemMark(menu, 1), kOktCheckMark);
    OktSetItemMark(menu, 2, 0xD7);
    EXPECT_EQ(OktGetItemMark(menu, 2), 0xD7);
    OktCheckMenuItem(menu, 2, false);
    EXPECT_EQ(OktGetItemMark(menu, 2), kOktNoMark) << "unchecking takes any mark off";
    OktSetItemCmd(menu, 2, 'Z');
    EXPECT_EQ(OktGetItemCmd(menu, 2), 'Z');
    OktSetItemStyle(menu, 2, kOktItemItalic);
    EXPECT_EQ(OktGetItemStyle(menu, 2), kOktItemItalic);
    OktCheckMenuItem(menu, 3, true);
    EXPECT_EQ(OktGetItemMark(menu, 3), 0);
}

TEST_F(OktMenus, HandlesThatAreNoLiveMenuAreIgnored)
{
    const OktMenuHandle disposed = make_menu(5, "Gone", "A");
    OktInsertMenu(disposed, 0);
    OktDisposeMenu(disposed);
    EXPECT_EQ(OktGetMenuHandle(5), nullptr) << "disposing takes the menu out of the bar";
    // A genuine handle to 64 zero bytes that no menu call made, so a plain null check cannot turn
    // it away.
    OktHandle plain = OktNewHandleClear(64);
    const auto foreign = reinterpret_cast<OktMenuHandle>(plain);
    for (const OktMenuHandle h : {OktMenuHandle(nullptr), foreign}) {
        OktAppendMenu(h, Counted("A;B"));
        OktSetMenuItemText(h, 1, Counted("x"));
        OktDisableMenuItem(h, 0);
        OktInsertMenu(h, 0);
        OktDisposeMenu(h);
        EXPECT_EQ(OktCountMenuItems(h), 0);
        EXPECT_FALSE(OktIsMenuItemEnabled(h, 0));
        EXPECT_EQ(item_text(h, 1), "");
        EXPECT_EQ(OktPopUpMenuSelect(h, 100, 100, 1), 0);
    }
    EXPECT_EQ(OktGetHandleSize(plain), 64) << "a foreign handle is not freed as a menu";
    OktDisposeHandle(plain);
}

// 'MENU' resources -------------------------------------------------------

using Bytes = std::vector<uint8_t>;

// Appends the high byte first: 4000 is 0x0FA0 and goes in as 0F, A0.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// Writes one length byte and then the characters. The length is cut to eight bits, so a string has
// to stay within 255 characters for the two to agree.
void put_counted(Bytes& b, const std::string& s)
{
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

struct StoredItem {
    std::string name;
    uint8_t icon = 0, cmd = 0, mark = 0, style = 0;
};

// A 'MENU' resource's bytes as the documented layout stores them.
Bytes menu_resource(int16_t id, uint32_t enableFlags, const std::string& title,
                    const std::vector<StoredItem>& items)
{
    // The fixed part is 2 bytes of id, 8 zero bytes and 4 bytes of flags, 14 in all, so the
    // title's length byte falls at offset 14.
    Bytes b;
    put16(b, uint16_t(id));
    for (int i = 0; i < 4; ++i)
        put16(b, 0); // width, height, definition, filler
    // The 32 flags go in as two halves, the upper one first. Bit 0 is the whole menu and bit n is
    // item n, so 31 is the last item with a bit of its own.
    put16(b, uint16_t(enableFlags >> 16));
    put16(b, uint16_t(enableFlags));
    put_counted(b, title);
    for (const StoredItem& item : items) {
        put_counted(b, item.name);
        b.insert(b.end(), {item.icon, item.cmd, item.mark, item.style});
    }
    // A zero where the next name's length would stand ends the list, so an item with an empty name
    // would end it early.
    b.push_back(0);
    return b;
}

class MenuResources : public menu_test::MenuTest {
  protected:
    void TearDown() override
    {
        close_open_resource_files();
        menu_test::MenuTest::TearDown();
    }

    // Opens a resource file holding one 'MENU' per entry, id 128 upwards.
    void open_with(const std::vector<Bytes>& menus)
    {
        ASSERT_TRUE(folder_.made());
        OktResFileModel model;
        for (size_t i = 0; i < menus.size(); ++i) {
            OktResItem item;
            item.type = OktFourCC("MENU");
            item.id = int16_t(128 + i);
            item.data = menus[i];
            model.items.push_back(item);
        }
        Bytes file;
        ASSERT_EQ(OktSerializeResFile(model, file), OktResFileStatus::Ok);
        const std::string path = folder_ / "menus.rsr";
        ASSERT_TRUE(write_file_bytes(path, file));
        ASSERT_GT(OktOpenResFile(path.c_str(), kOktResReadOnly), 0);
    }

    TempFolder folder_;
};

TEST_F(MenuResources, AMenuIsBuiltFromItsResourceWithEveryItemAttribute)
{
    std::vector<StoredItem> items = {
        {"Open", 0, 'O', 0, 0},
        {"Print", 0, 'P', 0, kOktItemBold},
        {"-", 0, 0, 0, 0},
        {"More", 0, kOktHierarchicalItem, 17, 0},
        {"Grid", 2, 0, kOktCheckMark, 0},
    };
    // Five items are named above, so this fills the menu up to 34, three more than the 31 that
    // have an enable bit.
    for (int i = 6; i <= 34; ++i)
        items.push_back({"Item " + std::to_string(i)});
    // The whole menu, items 1, 3 (the separator, which stays disabled), 4
    // and 33: item 2 and 5 to 31 are off; 32 and past are always on.
    const uint32_t flags = 1u | 1u << 1 | 1u << 3 | 1u << 4;
    // The flags are 1 + 2 + 8 + 16 = 27. Bit 2 is clear, so Print starts disabled; bit 3 is set,
    // yet the separator has to stay off. The stored id 4000 differs from the resource's 128, so
    // the id check below can tell which one was used.
    open_with({menu_resource(4000, flags, "Canvas", items)});

    const OktMenuHandle menu = OktGetMenu(128);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((**menu).menuID, 4000) << "the id stored in the resource, not the resource's";
    uint8_t title[256];
    OktGetMenuTitle(menu, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Canvas");
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 0));
    ASSERT_EQ(OktCountMenuItems(menu), 34);
    const std::vector<ItemWanted> all = items_of(menu);
    EXPECT_EQ(std::vector<ItemWanted>(all.begin(), all.begin() + 5),
              (std::vector<ItemWanted>{{"Open", true, 'O'},
                                       {"Print", false, 'P', 0, kOktItemBold},
                                       {"-", false},
                                       {"More", true, kOktHierarchicalItem, 17},
                                       {"Grid", false, 0, kOktCheckMark}}));
    for (int16_t i = 6; i <= 34; ++i)
        EXPECT_EQ(OktIsMenuItemEnabled(menu, i), i >= 32) << "item " << i;

    int16_t id = 0;
    OktGetResInfo(reinterpret_cast<OktHandle>(menu), &id, nullptr, nullptr);
    EXPECT_NE(OktResError(), kOktNoErr) << "the menu is no resource: its owner disposes it as a menu";
    const OktMenuHandle again = OktGetMenu(128);
    EXPECT_NE(again, menu) << "each call makes a menu of its own";
    OktSetMenuItemText(again, 1, Counted("Changed"));
    EXPECT_EQ(item_text(menu, 1), "Open");
    OktDisposeMenu(again);
    OktDisposeMenu(menu);
}

TEST_F(MenuResources, AMenuWithoutTheWholeMenuBitStartsDisabled)
{
    open_with({menu_resource(9, 0xFFFFFFFEu, "Off", {{"A"}})});
    const OktMenuHandle menu = OktGetMenu(128);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 0));
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 1));
}

TEST_F(MenuResources, AMissingResourceGivesNoMenu)
{
    // The one resource gets id 128, so 129 is missing. Its item list is nothing but the closing
    // zero, which has to pass as an empty menu and not as damage.
    open_with({menu_resource(9, 1, "Here", {})});
    EXPECT_EQ(OktGetMenu(129), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);
    const OktMenuHandle empty = OktGetMenu(128);
    ASSERT_NE(empty, nullptr) << "a menu with no items is whole";
    EXPECT_EQ(OktCountMenuItems(empty), 0);
}

// Damaged resources, each cut or lying about a length: every one is refused
// without a byte read outside it (the sanitizer runs would see one).
struct DamagedCase {
    const char* name;
    Bytes bytes;
};

// Takes its bytes by value, so kWhole stays as it was. keep must not exceed the size, since resize
// would then add zeros instead of cutting. Keeping 26 bytes leaves two of the first item's four
// attribute bytes, those at 24 and 25.
Bytes menu_cut(Bytes b, size_t keep)
{
    b.resize(keep);
    return b;
}

// Works on a copy too; at must lie inside it, as the index is not checked. Writing 9 at offset 28
// makes the second name run from 29 to 37, so it takes in the closing zero and leaves no attribute
// bytes.
Bytes with_byte(Bytes b, size_t at, uint8_t value)
{
    b[at] = value;
    return b;
}

// Has to be defined ahead of kDamagedCases, which copies it while the globals are initialised in
// order. 14 bytes of header, 5 of title, 9 for each of the two items and the closing zero make 38.
const Bytes kWhole = menu_resource(7, 0xFFFFFFFFu, "File", {{"Open", 0, 'O', 0, 0}, {"Quit", 0, 'Q', 0, 0}});
// Offsets in kWhole: the title's length byte at 14, the first item's name
// length at 19, its four attribute bytes at 24..27, the second item's name
// at 28, the closing zero at 37.
const DamagedCase kDamagedCases[] = {
    {"empty", {}},
    {"header_cut", menu_cut(kWhole, 9)},
    {"title_length_missing", menu_cut(kWhole, 14)},
    {"title_past_the_end", with_byte(menu_cut(kWhole, 19), 14, 200)},
    {"title_cut", menu_cut(kWhole, 17)},
    {"item_name_past_the_end", with_byte(kWhole, 19, 250)},
    {"item_attributes_cut", menu_cut(kWhole, 26)},
    {"list_without_its_closing_zero", menu_cut(kWhole, 37)},
    {"second_item_name_past_the_end", with_byte(kWhole, 28, 9)},
};

class DamagedMenu : public MenuResources, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedMenu, IsRefused)
{
    ASSERT_EQ(kWhole.size(), 38u) << "the offsets above are those of this layout";
    open_with({GetParam().bytes, kWhole});
    EXPECT_EQ(OktGetMenu(128), nullptr);
    EXPECT_EQ(OktResError(), kOktResDamaged);
    const OktMenuHandle whole = OktGetMenu(129);
    ASSERT_NE(whole, nullptr) << "the undamaged neighbour reads";
    EXPECT_EQ(OktCountMenuItems(whole), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedMenu, testing::ValuesIn(kDamagedCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The menu lists ------------------------------------------------------------

// The bar's order, read the way a program can: each place posted as a menu
// command and answered by OktMenuSelect.
std::vector<int16_t> bar_order()
{
    std::vector<int16_t> ids;
    // The place goes into the high byte and the item code stays 0, the menu's first item. A place
    // beyond the last menu posts no event, which ends the loop before the bound of 16.
    for (uint16_t place = 0; place < 16; ++place) {
        OktPostMenuCommand(uint16_t(place << 8));
        OktEventRecord e;
        if (!OktGetNextEvent(kOktMouseDownMask, &e))
            break;
        // The answer has the menu id in the upper 16 bits and the item number in the lower: menu
        // 30 gives 30 << 16 | 1, and the shift brings back 30.
        ids.push_back(int16_t(uint32_t(OktMenuSelect(e.where)) >> 16));
    }
    OktHiliteMenu(0);
    return ids;
}

TEST_F(OktMenus, InsertMenuPlacesMenusInTheBarOrAmongTheHierarchicalMenus)
{
    const OktMenuHandle a = make_menu(10, "A", "x");
    const OktMenuHandle b = make_menu(20, "B", "x");
    const OktMenuHandle c = make_menu(30, "C", "x");
    const OktMenuHandle sub = make_menu(40, "Sub", "x");
    // With 0 as the menu to go before, A and B go to the end in turn, while C goes before id 10.
    // Sub does not show up in the order because hierarchical menus are kept apart from the bar.
    OktInsertMenu(a, 0);
    OktInsertMenu(b, 0);
    OktInsertMenu(c, 10);
    OktInsertMenu(sub, kOktHierMenu);
    EXPECT_EQ(bar_order(), (std::vector<int16_t>{30, 10, 20}));
    EXPECT_EQ(OktGetMenuHandle(40), sub) << "hierarchical menus are found too";
    EXPECT_EQ(OktGetMenuHandle(20), b);

    // A second menu with id 10 and then the same menu again are both turned away. The lookup
    // returning a, not twin, shows that the first was not replaced.
    const OktMenuHandle twin = make_menu(10, "Twin", "x");
    OktInsertMenu(twin, 0);
    OktInsertMenu(a, 999);
    EXPECT_EQ(bar_order(), (std::vector<int16_t>{30, 10, 20})) << "an id already in the bar is not added";
    EXPECT_EQ(OktGetMenuHandle(10), a);

    // Deleting works by id for both lists and does not dispose the menu, so the handle a is still
    // good for the insertion further down.
    OktDeleteMenu(10);
    OktDeleteMenu(40);
    EXPECT_EQ(bar_order(), (std::vector<int16_t>{30, 20}));
    EXPECT_EQ(OktGetMenuHandle(40), nullptr);
    EXPECT_EQ(OktCountMenuItems(sub), 1) << "a deleted menu lives on";
    OktInsertMenu(a, 30);
    EXPECT_EQ(bar_order(), (std::vector<int16_t>{10, 30, 20})) << "inserted before the menu named";
    OktDisposeMenu(c);
    EXPECT_EQ(bar_order(), (std::vector<int16_t>{10, 20}));
}

// Command keys and posted commands -----------------------------------------

class MenuKeys : public menu_test::MenuTest {
  protected:
    void SetUp() override
    {
        menu_test::MenuTest::SetUp();
        // The tests rely on these item numbers: New 1, Open 2, Revert 3, which is disabled, and
        // Quit 4.
        file_ = make_menu(186, "File", "New/N;Open/o;(Revert/R;Quit/Q");
        // More has the hierarchical marker as its command and 0x2A as its mark, which is 42, the
        // id given to sub_.
        edit_ = make_menu(187, "Edit", "Undo/Z;More/\x1b!\x2A");
        sub_ = make_menu(42, "Sub", "Deep/D");
        // File takes place 0 in the bar and Edit place 1, the places that posted command codes
        // count by.
        OktInsertMenu(file_, 0);
        OktInsertMenu(edit_, 0);
        OktInsertMenu(sub_, kOktHierMenu);
    }
    OktMenuHandle file_ = nullptr, edit_ = nullptr, sub_ = nullptr;
};

// A find is answered as the menu id << 16 | the item number, and 0 means that nothing was chosen.
TEST_F(MenuKeys, FindTheEnabledItemOfACommandCharacterInEitherCase)
{
    EXPECT_EQ(OktMenuKey('n'), 186 << 16 | 1);
    EXPECT_EQ(OktMenuKey('O'), 186 << 16 | 2) << "the item's o matches an upper-case O";
    EXPECT_EQ(OktMenuKey('z'), 187 << 16 | 1);
    EXPECT_EQ(OktMenuKey('d'), 42 << 16 | 1) << "a hierarchical menu's item";
    EXPECT_EQ(OktMenuKey('r'), 0) << "a disabled item is not chosen";
    EXPECT_EQ(OktMenuKey('x'), 0);
    EXPECT_EQ(OktMenuKey(0), 0);
    // More is enabled and holds this very value as its command character, so a plain comparison of
    // characters would pick it.
    EXPECT_EQ(OktMenuKey(kOktHierarchicalItem), 0) << "the submenu marker is no shortcut";
    OktDisableMenuItem(file_, 0);
    EXPECT_EQ(OktMenuKey('q'), 0) << "nor is an item of a disabled menu";
}

TEST_F(MenuKeys, TheQuitCommandIsACommandQKeyDownThatTheQuitItemAnswers)
{
    OktPostMenuCommand(kOktQuitMenuCommand);
    OktEventRecord e;
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent & ~(kOktUpdateMask | kOktActivateMask), &e));
    EXPECT_EQ(e.what, kOktKeyDown);
    // The key code stands above the character, which fills the low byte. The last line hands that
    // byte to OktMenuKey, and Quit is item 4 of File.
    EXPECT_EQ(e.message, uint32_t(kOktKeyQ) << 8 | 'Q');
    EXPECT_EQ(e.modifiers, kOktCmdKey);
    EXPECT_EQ(OktMenuKey(uint8_t(e.message & 0xFF)), 186 << 16 | 4);
}

TEST_F(MenuKeys, APostedCommandIsAMenuBarPressThatMenuSelectAnswers)
{
    OktDrawMenuBar();
    OktPostMenuCommand(0x0100); // the second menu, its first item
    OktEventRecord e;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
    EXPECT_EQ(OktFindWindow(e.where, nullptr), kOktInMenuBar);
    EXPECT_EQ(OktMenuSelect(e.where), 187 << 16 | 1) << "answered at once: no idle hook drives any tracking";
    // Finds Edit's slot from the titles in their bar order. The pixel just inside its left edge,
    // on row 1, is black while the title is highlighted and white afterwards.
    const OktRect edit = menu_test::title_slot({"File", "Edit"}, 1);
    EXPECT_EQ(window_test::pixel(edit.left + 1, 1), menu_test::kBlack) << "its title is highlighted";
    OktHiliteMenu(0);
    EXPECT_EQ(window_test::pixel(edit.left + 1, 1), menu_test::kWhite);

    OktPostMenuCommand(0x0000);
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
    EXPECT_EQ(OktMenuSelect(e.where), 186 << 16 | 1) << "code 0 is the first item of the first menu";
    OktHiliteMenu(0);

    // Asks for place 5 in a bar that has just places 0 and 1.
    OktPostMenuCommand(0x0500);
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent & ~(kOktUpdateMask | kOktActivateMask), &e))
        << "a code naming no menu of the bar posts nothing";
}

} // namespace
