// Start-up steps 27 to 29: the shell's regions and pattern, and the menu bar.
#include <algorithm>
#include <iterator>
#include <map>

#include "palettes/thumb_list.h"
#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "script/dynamic_menu.h"
#include "shell/app_init_steps.h"
#include "shell/app_startup.h"
#include "shell/open_recent.h"
#include "shell/startup_services.h"

// Loads the menus and sorts them by use: bar menus and hierarchical ones are installed through
// install_menu, while pop-up menus are only loaded and kept in a map that app_popup_menu reads.
// app_init_menus resets the dynamic menu table first, because building the menus refreshes them
// from it, and draws the bar last. A menu that fails to load is skipped and does not stop
// start-up; only the event loop regions can do that.
MenuBarState menu_bar_state;
OktPattern shell_grey_pattern = kOktGrayPat;

namespace {

// The bar, left to right (menu 1 first).
constexpr int16_t kBarMenus[] = {1, 186, 187, 174, 180, 175, 15, 167, 184, 185, 188};
constexpr int16_t kTitleDisabledMenus[] = {180, 167};
constexpr int16_t kHierarchicalMenus[] = {200, 201, 192, 189, 168, 169, 170, 171, 172, 173, 139, 138, 140,
                                          137, 20,  161, 133, 23,  148, 134, 135, 24,  178, 17,  147, 18,
                                          35,  37,  38,  39,  40,  19,  181, 22,  542, 28,  540, 541, 176,
                                          31,  32,  226, 227, 228, 53,  54,  55,  210, 209, 160, 9};
constexpr int16_t kPopupMenus[] = {41, 44, 45, 46, 49, 42, 47, 208, 43, 52, 56};
// Menus whose items are not commands of the dynamic table.
constexpr int16_t kNotDynamicMenus[] = {1, 133, 43, 210, 209, 160, 9, 188};

// The map is created on the first call, so it is ready whenever either user reaches it.
std::map<int16_t, OktMenuHandle>& popup_menus()
{
    static std::map<int16_t, OktMenuHandle> menus;
    return menus;
}

bool is_dynamic(int16_t id)
{
    return std::find(std::begin(kNotDynamicMenus), std::end(kNotDynamicMenus), id) ==
           std::end(kNotDynamicMenus);
}

// A missing menu counts as 0 items.
int16_t item_count(int16_t id)
{
    OktMenuHandle menu = OktGetMenuHandle(id);
    return menu ? OktCountMenuItems(menu) : 0;
}

// Loads a menu, binds its items to their commands and installs it.
OktMenuHandle install_menu(int16_t id, int16_t before)
{
    OktMenuHandle menu = OktGetMenu(id);
    if (!menu)
        return nullptr;
    if (id == 1)
        OktAppendDeskAccessories(menu);
    if (is_dynamic(id))
        refresh_dynamic_menu(menu);
    if (id == kFileMenuId)
        build_open_recent_menu();
    OktInsertMenu(menu, before);
    return menu;
}

void build_menu_bar()
{
    for (int16_t id : kBarMenus)
        install_menu(id, 0);
    // Needs the bar installed first, since the menus are looked up by id; item 0 stands for the
    // whole menu.
    for (int16_t id : kTitleDisabledMenus)
        if (OktMenuHandle menu = OktGetMenuHandle(id))
            OktDisableMenuItem(menu, 0);
    for (int16_t id : kHierarchicalMenus)
        install_menu(id, kOktHierMenu);
    for (int16_t id : kPopupMenus) {
        OktMenuHandle menu = OktGetMenu(id);
        if (menu && is_dynamic(id))
            refresh_dynamic_menu(menu);
        // A menu that failed to load is stored as null, so app_popup_menu gives the same answer
        // for it as for an unknown id.
        popup_menus()[id] = menu;
    }
    // Counted only after the loops above have installed and refreshed these menus. With 10 items,
    // menu 185 gives 12; a missing one gives 2.
    menu_bar_state.first_free_item_185 = int16_t(item_count(185) + 2);
    menu_bar_state.first_free_item_200 = int16_t(item_count(200) + 2);
    menu_bar_state.first_free_item_201 = int16_t(item_count(201) + 1);
    std::fill(std::begin(menu_bar_state.check_states_185), std::end(menu_bar_state.check_states_185), 0u);
}

} // namespace

OktMenuHandle app_popup_menu(int16_t id)
{
    // Uses find because indexing would add an empty entry for every unknown id.
    const auto it = popup_menus().find(id);
    return it == popup_menus().end() ? nullptr : it->second;
}

bool app_init_menus()
{
    // 27. Regions, the grey pattern, the drag area, the dynamic menu table.
    if (!event_loop_regions_make())
        return false;
    OktGetIndPattern(&shell_grey_pattern, 1, 1);
    // Works in place, so a second run would shrink the rectangle again: a width of 1024 becomes
    // 1016, then 1008.
    OktInsetRect(&all_screens_rect, 4, 4);
    reset_dynamic_menus();
    // 28.
    build_menu_bar();
    // 29.
    (void)load_brushlab_menus();
    // Both menus are among the hierarchical ones, so this lookup has to follow build_menu_bar.
    get_thumb_list_settings().SetMenus(OktGetMenuHandle(28), OktGetMenuHandle(176));
    set_up_plugin_menus();
    OktDrawMenuBar();
    return true;
}
