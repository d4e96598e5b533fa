// shell/menu_state.h: the menu bar's state that follows the program's state:
// greyed while a modal state holds it, reduced while another site of a
// collaboration holds the painting floor, the items recomputed after every
// command, the open documents in the window and clone-source menus, and the
// Edit menu's paste, Undo and Redo items. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"

// Menus of the bar and the hierarchical menus, by resource id.
constexpr int16_t kMenuProgram = 1; // item 1 opens the about box
constexpr int16_t kMenuEdit = 187;
constexpr int16_t kMenuWindow = 185;
constexpr int16_t kMenuCloneSource = 192;
constexpr int16_t kMenuEditUndoItem = 1;
constexpr int16_t kMenuEditRedoItem = 2;

// True greys the whole menu bar for a modal state (a dialog of the program's
// own, a tracking loop); false restores it and recomputes the items. Calls
// nest: the bar comes back with the last false. Returns whether the bar was
// greyed before the call.
uint8_t disable_menus_for_modal(bool disable);
// True while a modal state keeps the menu bar greyed.
bool menus_disabled_for_modal();

// Turns the reduced menus of a collaboration on while the local user may not
// paint, and back when asked off or when painting is allowed again.
void set_menus_session_mode(bool on);
// True while the reduced collaboration menus are in force.
bool menus_in_session_mode();

// The Edit menu's Undo and Redo items as update_edit_menu last computed them
// (entries of string lists 1 and 17, whose texts live in the localized library).
struct EditMenuItem {
    uint8_t enabled = 0;
    int16_t prefix = 0; // entry of string list 1 (68/69, or 70/392 when disabled)
    int16_t label = 0;  // entry of string list 17, 0 when `named` or disabled
    uint8_t named = 0;  // the record's own name is shown instead of a label
};
struct EditMenuState {
    EditMenuItem undo;
    EditMenuItem redo;
    uint8_t command_100_enabled = 0;
    uint8_t paste_in_new_image = 0; // "Paste In New Image" enabled
    uint8_t paste_normal = 0;       // "Paste Normal" enabled
};
const EditMenuState& edit_menu_state();

// Computes the paste items and the Undo and Redo items from the clipboard,
// the front document and its undo lists, and sets the Edit menu's items.
void update_edit_menu();
// Recomputes every bound item's state and the Last Effect items, unless a
// script plays, a modal state holds the bar, function keys are being
// assigned, a tear-off menu is being built, or the thumbnail and script-list
// renderers are both busy. Marks the menu bar to be redrawn.
void update_menus();
// Rebuilds the open documents of the window menu (185), the front one
// checked, and the clone-source menu (192).
void rebuild_image_menus();
// Appends an item showing the counted `text` exactly: the text is set after
// the item is made, so that a name is never read for menu metacharacters.
// The new item's number.
int16_t append_menu_text_item(OktMenuHandle menu, const uint8_t* text);
