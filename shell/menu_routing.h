// shell/menu_routing.h: the program side of the menu bar. User-interface
// thread only.
#pragma once
#include <cstdint>

class CommandSourceControl;

// A menu pick as from the menu bar: picks of menus with a dynamic slot run
// their bound command; then the menu title is unhighlighted and a dirty menu
// bar redrawn. The other menus' own picks are not available yet.
void menu_command_router(uint32_t menu_key, uint16_t modifiers, CommandSourceControl* palette);
