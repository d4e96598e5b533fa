// script/dynamic_menu.h: menus whose items name the commands they run.
//
// A dynamic menu keeps, beside a framework menu, the command name behind
// each of its items, so that a pick runs that command through the
// dispatcher and the item follows the enable rules of its command. Item
// texts may carry "Label|Command": the label is shown, the part behind the
// first bar is the command. There are 100 slots; a menu without one stays a
// plain framework menu. User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/okt_menus.h"
#include "toolkit/counted_string.h"

class CommandSourceControl;

constexpr int kDynamicMenuSlotCount = 100;
// Command names longer than this do not fit an item and are refused.
constexpr int kDynamicMenuCommandMax = 63;

struct DynamicMenuItem {
    CountedString63 command{};
    int32_t value = 0; // the menu owner's; moves with the item
};

struct DynamicMenu {
    int16_t menu_id = -1; // -1: a free slot
    int16_t count = 0;    // items 1..count
    OktMenuHandle menu = nullptr;
    // count + 1 records (element 0 unused); empty while the slot is free.
    std::vector<std::unique_ptr<DynamicMenuItem>> items;
};

// Frees every slot. Start-up calls it before any menu is built; tests call
// it between cases.
void reset_dynamic_menus();

// The last slot whose menu id is `menu_id`, or null.
DynamicMenu* find_dynamic_menu(int16_t menu_id);
// Slot `index` (0..99, in the order menus took them; free ones too), or null
// outside the table.
DynamicMenu* dynamic_menu_at(int index);
// Takes the first free slot for the menu with `count` empty items. Null when
// all 100 are taken, and when a slot already holds the menu's id: two slots
// with one id would answer lookups and stores from different slots.
DynamicMenu* create_dynamic_menu(OktMenuHandle menu, int16_t count);
// Frees the items of the menu's slot, drops their bindings and marks the
// slot free.
void clear_dynamic_menu(int16_t menu_id);
// Makes a slot for the menu and stores each item's command: the part behind
// its first "|" (the item then shows only the label) or else its whole text.
void refresh_dynamic_menu(OktMenuHandle menu);
// Stores `command` (counted) for item 1..count of the menu and binds the
// item to the command's enable rules. False, with nothing changed, for a
// menu without a slot, an item out of range and a name above 63 characters.
bool dynamic_menu_set_item(int16_t menu_id, int16_t item, const uint8_t* command);
// Cuts "Label|Command" at its first single-byte "|": `text` keeps the label,
// `command` (256 bytes) receives the rest. False, with `text` unchanged,
// when no "|" lies before the last byte.
bool split_menu_item_command(uint8_t* text, uint8_t* command);
// Cuts every item of a menu copy that is not the bar's own (a palette's
// pop-up or picture menu) to its label: the items' commands stay with the
// menu of that id that the bar's start-up bound.
void strip_menu_item_commands(OktMenuHandle menu);
// Inserts an item at `index` (1..count+1) naming `text`, shifting the items
// from `index` down one place with their values, and binds it. False with
// nothing changed for a menu without a slot, an index out of range and a
// text that does not fit an item.
bool dynamic_menu_insert_item(int16_t menu_id, int16_t index, const char* text);
// Removes item `index` (1..count), shifting the later ones up. Bindings are
// left alone: callers rebind.
void dynamic_menu_delete_item(int16_t menu_id, int16_t index);
// A pick of item (low word of `menu_key`) of the slot's menu: dispatches
// its command, or hands the pick to a dialog that waits for one.
void dynamic_menu_run_item(DynamicMenu* slot, uint32_t menu_key, uint32_t modifiers,
                           CommandSourceControl* source);
// Makes a slot for the filter plug-in menu: item i names the i-th filter
// and follows the rules that keep filters off without a paintable target.
DynamicMenu* bind_dynamic_menu_items(OktMenuHandle menu);
// Enables or disables every item of every dynamic menu (and the whole of
// menu 1) and marks the menu bar for redrawing.
void enable_dynamic_menus(bool on);
