// shell/menu_routing.cpp: the menu router.
#include "shell/menu_routing.h"

#include "platform/okt_menus.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"

void menu_command_router(uint32_t menu_key, uint16_t modifiers, CommandSourceControl* palette)
{
    if (DynamicMenu* slot = find_dynamic_menu(int16_t(menu_key >> 16)))
        dynamic_menu_run_item(slot, menu_key, modifiers, palette);
    OktHiliteMenu(0);
    if (menu_bar_dirty) {
        menu_bar_dirty = false;
        OktDrawMenuBar();
    }
}
