// fuzz/palette_layouts_menu_fuzz.cpp: the palette layouts saved in the
// preferences file, as the palette-arrangement menu lists them and a chosen
// item applies them.
//
// After a rebuild the menu holds its fixed items and then one item a saved
// layout ('PLYT' below 11000, among the first 33), each showing the layout's
// name as it is stored; every item applies without harm, and rebuilding
// after that (rejected layouts are taken out of the file) leaves exactly the
// layouts the file still holds.
//
// Input: the preferences file, a resource file.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/res_model_checks.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_locations_internal.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "script/dynamic_menu.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kArrangeMenuId = 201;
constexpr size_t kMostLoads = 8;

std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out{uint8_t(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The menu as start-up leaves it: its fixed items, bound.
OktMenuHandle arrange_menu()
{
    static OktMenuHandle menu = [] {
        window_object_list_init();
        OktMenuHandle m = OktNewMenu(kArrangeMenuId, counted("Arrange").data());
        fuzz_check(m != nullptr, "the menu is made");
        OktAppendMenu(m, counted("Clean Up Palettes;Save Layout...;Delete Layout...").data());
        OktInsertMenu(m, 0);
        refresh_dynamic_menu(m);
        menu_bar_state.first_free_item_201 = int16_t(OktCountMenuItems(m) + 1);
        return m;
    }();
    return menu;
}

void check_menu(OktMenuHandle menu)
{
    rebuild_palette_layout_menu();
    const std::vector<PaletteLayoutInfo> layouts = saved_palette_layouts();
    const int16_t fixed = int16_t(menu_bar_state.first_free_item_201 - 1);
    fuzz_check(palette_layout_count() == int16_t(layouts.size()), "a layout count a saved layout");
    fuzz_check(OktCountMenuItems(menu) == fixed + int16_t(layouts.size()),
               "the fixed items, then the layouts");
    for (size_t i = 0; i < layouts.size(); ++i) {
        uint8_t text[256];
        OktGetMenuItemText(menu, int16_t(fixed + 1 + i), text);
        fuzz_check(std::memcmp(text, layouts[i].name, size_t(text[0]) + 1) == 0,
                   "an item shows its layout's name");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    OktMenuHandle menu = arrange_menu();
    const FuzzResourceInput input(data, size);
    if (!input.parsed)
        return 0;
    const int16_t saved = OktCurResFile();
    const int16_t file = OktFSpOpenResFile(&input.spec, kOktResReadWrite);
    OktUseResFile(saved);
    if (file == -1)
        return 0;
    prefs_file_refnum = file;
    check_menu(menu);
    const int16_t count = palette_layout_count();
    for (int16_t item = 0; item <= count + 1 && size_t(item) <= kMostLoads; ++item)
        load_palette_layout(item);
    check_menu(menu);
    prefs_file_refnum = -1;
    OktCloseResFile(file);
    OktUseResFile(saved);
    clear_alert_log();
    return 0;
}
