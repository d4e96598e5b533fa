// The program's menus and file names, read from the compiled localized
// library of the runtime folder as the program reads them: every menu the
// menu bar is built from exists, the items of the dynamic menus name commands
// the dispatcher runs from a menu, and the items addressed by number are
// where their users look for them.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/file_types.h"

namespace {

enum class Placement { kBar, kHierarchical, kPopUp };

struct BuiltMenu {
    int16_t id;
    Placement placement;
};

// The menus start-up loads, in its order: the bar, the hierarchical menus,
// the pop-up menus.
const BuiltMenu kBuiltMenus[] = {
    {1, Placement::kBar},
    {186, Placement::kBar},
    {187, Placement::kBar},
    {174, Placement::kBar},
    {180, Placement::kBar},
    {175, Placement::kBar},
    {15, Placement::kBar},
    {167, Placement::kBar},
    {184, Placement::kBar},
    {185, Placement::kBar},
    {200, Placement::kHierarchical},
    {201, Placement::kHierarchical},
    {192, Placement::kHierarchical},
    {189, Placement::kHierarchical},
    {168, Placement::kHierarchical},
    {169, Placement::kHierarchical},
    {170, Placement::kHierarchical},
    {171, Placement::kHierarchical},
    {172, Placement::kHierarchical},
    {173, Placement::kHierarchical},
    {139, Placement::kHierarchical},
    {138, Placement::kHierarchical},
    {140, Placement::kHierarchical},
    {137, Placement::kHierarchical},
    {20, Placement::kHierarchical},
    {161, Placement::kHierarchical},
    {133, Placement::kHierarchical},
    {23, Placement::kHierarchical},
    {148, Placement::kHierarchical},
    {134, Placement::kHierarchical},
    {135, Placement::kHierarchical},
    {24, Placement::kHierarchical},
    {178, Placement::kHierarchical},
    {17, Placement::kHierarchical},
    {147, Placement::kHierarchical},
    {18, Placement::kHierarchical},
    {35, Placement::kHierarchical},
    {37, Placement::kHierarchical},
    {38, Placement::kHierarchical},
    {39, Placement::kHierarchical},
    {40, Placement::kHierarchical},
    {19, Placement::kHierarchical},
    {181, Placement::kHierarchical},
    {22, Placement::kHierarchical},
    {542, Placement::kHierarchical},
    {28, Placement::kHierarchical},
    {540, Placement::kHierarchical},
    {541, Placement::kHierarchical},
    {176, Placement::kHierarchical},
    {31, Placement::kHierarchical},
    {32, Placement::kHierarchical},
    {226, Placement::kHierarchical},
    {227, Placement::kHierarchical},
    {228, Placement::kHierarchical},
    {53, Placement::kHierarchical},
    {54, Placement::kHierarchical},
    {55, Placement::kHierarchical},
    {210, Placement::kHierarchical},
    {209, Placement::kHierarchical},
    {160, Placement::kHierarchical},
    {9, Placement::kHierarchical},
    {41, Placement::kPopUp},
    {44, Placement::kPopUp},
    {45, Placement::kPopUp},
    {46, Placement::kPopUp},
    {49, Placement::kPopUp},
    {42, Placement::kPopUp},
    {47, Placement::kPopUp},
    {208, Placement::kPopUp},
    {43, Placement::kPopUp},
    {52, Placement::kPopUp},
    {56, Placement::kPopUp},
};

// Hierarchical menus whose owners build and install them from data at
// start-up: 213 lists the saved strokes.
const int16_t kDataMenus[] = {213};

// Menus whose items are plain labels read by number, not command names.
const std::set<int16_t> kPlainMenus = {1, 133, 43, 210, 209, 160, 9};

// The view-mode items of the selectors' option menus: list and grid at the
// selector's offset + 1 and + 2. The selector handles them; they name no
// command.
struct ViewItems {
    int16_t menu;
    int16_t offset;
};
const ViewItems kViewItems[] = {{41, 2}, {42, 2}, {44, 2}, {45, 2}, {46, 2}, {47, 0}, {49, 2}, {208, 2}};

bool is_view_item(int16_t menu, int16_t item)
{
    for (const ViewItems& v : kViewItems)
        if (v.menu == menu && (item == v.offset + 1 || item == v.offset + 2))
            return true;
    return false;
}

std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

std::string item_text(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256];
    OktGetMenuItemText(menu, item, text);
    return text_of(text);
}

bool is_separator(OktMenuHandle menu, int16_t item)
{
    const std::string text = item_text(menu, item);
    return !text.empty() && text[0] == '-';
}

bool opens_submenu(OktMenuHandle menu, int16_t item)
{
    return OktGetItemCmd(menu, item) == kOktHierarchicalItem;
}

// The command behind "Label|Command", or "" when the text has no bar.
std::string command_part(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256];
    uint8_t command[256] = {0};
    OktGetMenuItemText(menu, item, text);
    if (!split_menu_item_command(text, command))
        return {};
    return text_of(command);
}

class MenuResources : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        OktHeadlessResetMenus();
        reset_dynamic_menus();
        reset_command_bindings();
        for (const BuiltMenu& m : kBuiltMenus) {
            OktMenuHandle menu = OktGetMenu(m.id);
            ASSERT_NE(menu, nullptr) << "menu " << m.id << " is missing";
            menus_.push_back(menu);
        }
    }
    void TearDown() override
    {
        reset_dynamic_menus();
        reset_command_bindings();
        for (OktMenuHandle menu : menus_)
            OktDisposeMenu(menu);
        OktHeadlessResetMenus();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }
    OktMenuHandle menu(int16_t id) const
    {
        for (size_t i = 0; i < std::size(kBuiltMenus); ++i)
            if (kBuiltMenus[i].id == id)
                return menus_[i];
        return nullptr;
    }
    std::vector<OktMenuHandle> menus_;
};

TEST_F(MenuResources, EveryMenuCarriesItsIdAndATitle)
{
    for (size_t i = 0; i < std::size(kBuiltMenus); ++i) {
        const int16_t id = kBuiltMenus[i].id;
        EXPECT_EQ((*menus_[i])->menuID, id);
        uint8_t title[256];
        OktGetMenuTitle(menus_[i], title);
        EXPECT_GT(title[0], 0) << "menu " << id;
    }
}

// A pick of a dynamic item runs its command from a menu, which has no value,
// choice or on/off state to hand over: such commands would do nothing.
TEST_F(MenuResources, DynamicItemsNameCommandsAMenuPickRuns)
{
    for (const BuiltMenu& m : kBuiltMenus) {
        if (kPlainMenus.count(m.id))
            continue;
        OktMenuHandle h = menu(m.id);
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item) {
            const std::string text = item_text(h, item);
            const std::string where =
                "menu " + std::to_string(m.id) + " item " + std::to_string(item) + " \"" + text + "\"";
            if (is_separator(h, item))
                continue;
            if (opens_submenu(h, item) || is_view_item(m.id, item)) {
                EXPECT_EQ(text.find('|'), std::string::npos) << where;
                EXPECT_EQ(command_id_from_name(text.c_str()), kNoCommandId) << where;
                continue;
            }
            const std::string command = command_part(h, item);
            ASSERT_FALSE(command.empty()) << where << " names no command";
            const CommandId id = command_id_from_name(command.c_str());
            ASSERT_NE(id, kNoCommandId) << where;
            const CommandFamily family = command_table_row(id)->family;
            EXPECT_NE(family, CommandFamily::kValue) << where;
            EXPECT_NE(family, CommandFamily::kChoice) << where;
            EXPECT_NE(family, CommandFamily::kOnOff) << where;
            EXPECT_GT(text.find('|'), 0u) << where << " shows no label";
        }
    }
}

// The menus the script editor's descriptors name for the parameters kept as
// menu choices exist, with a title for the parameter's name and an item for
// every value.
TEST_F(MenuResources, TheMenusOfTheMenuChoiceParametersExist)
{
    const struct {
        int16_t id;
        int16_t items;
    } cases[] = {
        {100, 10}, // the expression sources, None to Sequential
        {102, 10}, // the nozzle ranks' sources
        {533, 10}, // the volume's sources
        {132, 26}, // compositing methods 0 to 25
        {212, 4},  // depth methods 0 to 3
    };
    for (const auto& c : cases) {
        OktMenuHandle h = OktGetMenu(c.id);
        ASSERT_NE(h, nullptr) << "menu " << c.id;
        uint8_t title[256];
        OktGetMenuTitle(h, title);
        EXPECT_GT(title[0], 0) << "menu " << c.id;
        EXPECT_EQ(OktCountMenuItems(h), c.items) << "menu " << c.id;
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item) {
            EXPECT_FALSE(is_separator(h, item)) << "menu " << c.id << " item " << item;
            EXPECT_TRUE(OktIsMenuItemEnabled(h, item)) << "menu " << c.id << " item " << item;
        }
        OktDisposeMenu(h);
    }
}

TEST_F(MenuResources, PlainMenusHoldLabelsOnly)
{
    for (const int16_t id : kPlainMenus) {
        OktMenuHandle h = menu(id);
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item)
            EXPECT_EQ(item_text(h, item).find('|'), std::string::npos) << "menu " << id << " item " << item;
    }
}

// A submenu opens only when it is installed as a hierarchical menu, and its
// id must fit the item's mark byte.
TEST_F(MenuResources, SubmenuItemsOpenInstalledHierarchicalMenus)
{
    std::set<int16_t> hierarchical;
    for (const BuiltMenu& m : kBuiltMenus)
        if (m.placement == Placement::kHierarchical)
            hierarchical.insert(m.id);
    hierarchical.insert(std::begin(kDataMenus), std::end(kDataMenus));
    std::set<int16_t> opened;
    for (const BuiltMenu& m : kBuiltMenus) {
        OktMenuHandle h = menu(m.id);
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item) {
            if (!opens_submenu(h, item))
                continue;
            const int16_t sub = OktGetItemMark(h, item);
            EXPECT_TRUE(hierarchical.count(sub)) << "menu " << m.id << " item " << item << " opens " << sub;
            EXPECT_TRUE(opened.insert(sub).second) << "menu " << sub << " opened from two items";
            EXPECT_NE(sub, m.id) << "menu " << m.id << " opens itself";
        }
    }
}

struct NumberedItem {
    int16_t menu;
    int16_t item;
    const char* command; // "" for an item that opens a submenu
};

// Items that code finds by number: the File menu's acquire and export
// submenus, the Effects menu's plug-in filters, Undo and Redo, the clone
// source's pattern item, the thumbnail sizes of the layer and channel
// palettes, the first palette arrangement, and Quit, which must be the last
// File item with the separator before it that the recent documents follow.
const NumberedItem kNumberedItems[] = {
    {186, 14, ""},
    {186, 15, ""},
    {186, 24, "Quit"},
    {167, 13, ""},
    {187, 1, "Undo"},
    {187, 2, "Redo"},
    {192, 1, "Set Clone Source"},
    {201, 1, "Set Palette Layout"},
    {28, 5, "Thumbnail Mode Floaters"},
    {28, 8, "Thumbnail Mode Floaters"},
    {176, 14, "Thumbnail Mode Masks"},
    {176, 17, "Thumbnail Mode Masks"},
};

TEST_F(MenuResources, ItemsFoundByNumberAreInPlace)
{
    for (const NumberedItem& n : kNumberedItems) {
        OktMenuHandle h = menu(n.menu);
        const std::string where = "menu " + std::to_string(n.menu) + " item " + std::to_string(n.item);
        ASSERT_LE(n.item, OktCountMenuItems(h)) << where;
        if (n.command[0] == 0)
            EXPECT_TRUE(opens_submenu(h, n.item)) << where;
        else
            EXPECT_EQ(command_part(h, n.item), n.command) << where;
    }
    EXPECT_EQ(OktCountMenuItems(menu(186)), 24);
    EXPECT_TRUE(is_separator(menu(186), 23));
    EXPECT_EQ(OktCountMenuItems(menu(192)), 1);
    // Exactly items 5 to 8 and 14 to 17 choose the thumbnail sizes.
    for (const auto& [id, first, command] : {std::tuple{int16_t(28), 5, "Thumbnail Mode Floaters"},
                                             std::tuple{int16_t(176), 14, "Thumbnail Mode Masks"}}) {
        OktMenuHandle h = menu(id);
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item)
            EXPECT_EQ(command_part(h, item) == command, item >= first && item < first + 4)
                << "menu " << id << " item " << item;
    }
}

// Before any effect ran, "Last Effect" replays item 3 of menu 170 and "2nd
// Last Effect" item 6 of menu 167: both must be effects.
TEST_F(MenuResources, RememberedEffectsAtStartAreEffects)
{
    for (const auto& [id, item] :
         {std::pair{int16_t(170), int16_t(3)}, std::pair{int16_t(167), int16_t(6)}}) {
        const CommandId command = command_id_from_name(command_part(menu(id), item).c_str());
        ASSERT_NE(command, kNoCommandId) << "menu " << id << " item " << item;
        EXPECT_EQ(command_table_row(command)->family, CommandFamily::kLastEffect) << "menu " << id;
    }
}

// Menus read by item number: the first menu's only item opens the about box;
// the pop-ups of the brush controls choose a dab type of 0 to 22, a brush
// source of 0 to 5, a tip profile of 1 to 6; the key menu plays a script by
// key, zooms in twice and out once.
TEST_F(MenuResources, NumberedChoicesHaveTheirItemCounts)
{
    const struct {
        int16_t menu, count;
    } cases[] = {{1, 1}, {209, 23}, {210, 6}, {160, 6}, {133, 4}, {43, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(OktCountMenuItems(menu(c.menu)), c.count) << "menu " << c.menu;
    const uint8_t keys[] = {'\\', '+', '=', '-'};
    for (int16_t item = 1; item <= 4; ++item)
        EXPECT_EQ(OktGetItemCmd(menu(133), item), keys[item - 1]) << "item " << item;
}

TEST_F(MenuResources, SelectAndEffectsTitlesStartDimmed)
{
    for (const BuiltMenu& m : kBuiltMenus) {
        if (m.placement == Placement::kBar) {
            EXPECT_EQ(OktIsMenuItemEnabled(menu(m.id), 0), m.id != 180 && m.id != 167) << "menu " << m.id;
        }
    }
}

// Keys are looked up through the bar and the hierarchical menus; a key on two
// items would only ever reach the first.
TEST_F(MenuResources, NoKeyReachesTwoItems)
{
    std::set<int> seen;
    for (const BuiltMenu& m : kBuiltMenus) {
        if (m.placement == Placement::kPopUp)
            continue;
        OktMenuHandle h = menu(m.id);
        for (int16_t item = 1; item <= OktCountMenuItems(h); ++item) {
            const uint8_t key = OktGetItemCmd(h, item);
            if (key == 0 || key == kOktHierarchicalItem)
                continue;
            EXPECT_TRUE(seen.insert(std::toupper(key)).second)
                << "key '" << char(key) << "' again at menu " << m.id << " item " << item;
        }
    }
    EXPECT_TRUE(seen.count('Q')) << "Quit has no key";
}

// Start-up makes a dynamic menu of every menu but the plain ones: all of them
// fit the slots, each slot keeps every item's command, and the items show
// their labels only.
TEST_F(MenuResources, StartUpMakesADynamicMenuOfEachNonPlainMenu)
{
    for (const BuiltMenu& m : kBuiltMenus)
        if (!kPlainMenus.count(m.id))
            refresh_dynamic_menu(menu(m.id));
    for (const BuiltMenu& m : kBuiltMenus) {
        const DynamicMenu* slot = find_dynamic_menu(m.id);
        if (kPlainMenus.count(m.id)) {
            EXPECT_EQ(slot, nullptr) << "menu " << m.id;
            continue;
        }
        ASSERT_NE(slot, nullptr) << "menu " << m.id << " got no slot";
        OktMenuHandle h = menu(m.id);
        ASSERT_EQ(slot->count, OktCountMenuItems(h)) << "menu " << m.id;
        for (int16_t item = 1; item <= slot->count; ++item) {
            const std::string shown = item_text(h, item);
            EXPECT_EQ(shown.find('|'), std::string::npos) << "menu " << m.id << " item " << item;
            const std::string command = text_of(slot->items[size_t(item)]->command);
            if (!opens_submenu(h, item) && !is_separator(h, item) && !is_view_item(m.id, item)) {
                EXPECT_NE(command_id_from_name(command.c_str()), kNoCommandId)
                    << "menu " << m.id << " item " << item << " keeps \"" << command << "\"";
            }
        }
    }
}

std::string file_name(int16_t index)
{
    uint8_t out[256];
    OktGetIndString(out, 3, index);
    return text_of(out);
}

TEST_F(MenuResources, FileNamesOfTheProgram)
{
    // The application's own resource file is opened from the program folder.
    const std::string app = file_name(68);
    ASSERT_FALSE(app.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(LUMARTI_RUNTIME_DIR) / app)) << app;
    // Names the program keeps: the script library and the swap file.
    EXPECT_EQ(file_name(10), "Lumarti8 Scripts.ssd");
    EXPECT_EQ(file_name(17), "Lumarti8 Swap");
    for (const int16_t index : {1, 8, 12, 65})
        EXPECT_FALSE(file_name(index).empty()) << "item " << index;
    // The libraries are opened by type: each default name must carry its
    // library's extension, and the names the preferences store must fit
    // their 64-byte fields with the closing zero.
    const struct {
        int16_t index;
        TypeCode type;
    } libraries[] = {{4, OktFourCC("QWPP")},  {6, OktFourCC("QWPF")},  {27, OktFourCC("PICD")},
                     {29, OktFourCC("PCST")}, {40, OktFourCC("PATL")}, {42, OktFourCC("NOZL")}};
    for (const auto& lib : libraries) {
        uint8_t counted[256];
        OktGetIndString(counted, 3, lib.index);
        TypeCode type = 0;
        file_type_for_name(counted, &type);
        EXPECT_EQ(type, lib.type) << "item " << lib.index << " \"" << text_of(counted) << "\"";
        EXPECT_LE(counted[0], 63) << "item " << lib.index;
    }
    EXPECT_LE(file_name(1).size(), 63u);
}

} // namespace
