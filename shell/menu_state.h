// shell/menu_state.h: the menu bar's state that follows the program's state:
// greyed while a modal state holds it, the Undo and Redo items of the Edit
// menu, and the pass that recomputes the bound items after every command.
// User-interface thread only.
#pragma once
#include <cstdint>

// True greys the whole menu bar for a modal state (a dialog of the program's
// own that is up); false restores it. Calls nest: the bar comes back with the
// last false.
void disable_menus_for_modal(bool disable);
// True while a modal state keeps the menu bar greyed.
bool menus_disabled_for_modal();

// The Edit menu's Undo and Redo items as update_edit_menu last computed them
// (entries of string lists 1 and 17, whose texts live in the localized library).
struct EditMenuItem {
    uint8_t enabled = 0;
    int16_t prefix = 0; // entry of string list 1 (68/69, or 70 when disabled)
    int16_t label = 0;  // entry of string list 17, 0 when `named` or disabled
    uint8_t named = 0;  // the record's own name is shown instead of a label
};
struct EditMenuState {
    EditMenuItem undo;
    EditMenuItem redo;
    uint8_t command_100_enabled = 0;
};
const EditMenuState& edit_menu_state();

// Computes the Undo and Redo items from the front document's undo lists.
void update_edit_menu();
// Runs the command rules over the bound menu items and buttons, unless a
// script plays or a modal state holds the menu bar.
void update_menus();
