// palettes/context_menu_internal.h: what the context menu files share.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/okt_menus.h"

struct DocumentRecord;

// The string list of the menus' run-time texts and its entries.
constexpr int16_t kContextMenuTitlesList = 400;
constexpr int16_t kShowPerspectiveGridText = 153;
constexpr int16_t kHidePerspectiveGridText = 154;

// Loads menu `id` and installs it among the pop-up menus; null when it cannot
// be had.
OktMenuHandle load_context_menu(int16_t id);
// Enables or disables one item.
void enable_menu_item(OktMenuHandle menu, int16_t item, bool enabled);
// Enables or disables each of the listed items.
void enable_menu_items(OktMenuHandle menu, std::initializer_list<int16_t> items, bool enabled);
// Sets an item's text to entry `index` of string list `list`.
void set_menu_item_text_from_list(OktMenuHandle menu, int16_t item, int16_t list, int16_t index);
// Appends an item with `text` (counted) taken as it is, no metacharacters.
void append_menu_item_text(OktMenuHandle menu, const uint8_t* text);
// True when every listed command enable rule holds (answers non-zero).
bool rules_hold(std::initializer_list<int> rules);
// True when one of the listed rules answers exactly `value`.
bool any_rule_is(std::initializer_list<int> rules, int16_t value);
// True when none of the listed rules holds.
bool no_rule_holds(std::initializer_list<int> rules);

// An item that runs a command of the dispatcher by its name.
struct MenuItemCommand {
    int16_t item;
    const char* command;
};
// Runs the command of `item` in the table; false when the table has none.
bool run_item_command(std::initializer_list<MenuItemCommand> table, int16_t item);

// Runs the command of that name (ASCII) as a menu pick does: through the
// dispatcher, which tells the user when its feature is not available.
void run_menu_command(const char* name);
// The same, for a command of the choice family given `choice`.
void run_menu_choice_command(const char* name, int16_t choice);
// The front document when it has one and a window.
DocumentRecord* front_document_with_window();

// ---- The layer mask of the current layer

// Makes the current layer's layer mask the current channel.
void select_layer_mask_channel();
// Sets item `item` to "Enable Layer Mask" while the current layer's mask is
// disabled, else to "Disable Layer Mask".
void menu_text_layer_state(OktMenuHandle menu, int16_t item);
