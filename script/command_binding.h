// script/command_binding.h: which menu items and palette buttons follow
// which enable rule, and the pass that recomputes them after a command.
//
// Each of the 151 command indexes keeps a list of bound items. An item sits
// in the list of every index its command binds to; the pass after each
// command first enables everything and then lets each index's rule disable,
// check or re-label its items, so an item is enabled only while none of its
// rules turns it off. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "platform/okt_menus.h"
#include "script/command_enable_rules.h"

class palette_obj;
struct DynamicMenu;

// Check modes of a bound item (its senses are the rules' kSense* values).
enum : int16_t {
    kCheckNone = 0,
    kCheckWhenTrue = 1,
    kCheckWhenFalse = 2,
};

// Modes of command_binding_by_name.
enum : int16_t {
    kUnbindCommand = 0,
    kBindCommand = 1,
    kPrimaryIndexOfCommand = 2,
};

struct BoundItem {
    DynamicMenu* slot = nullptr; // null for a palette button
    int16_t item = 0;            // 0 for a palette button
    int16_t check_mode = kCheckNone;
    int16_t sense = kSenseText;
    int16_t reserved = 0;
    palette_obj* button = nullptr;
};

// Empties every index list and forgets every record (start-up and tests).
void reset_command_bindings();
// The slots of an index list, free ones null; empty outside 0..150.
std::span<BoundItem* const> command_index_list(int index);

// Mode 1 binds the menu item or button to every index of the command
// (counted name), one record per distinct check mode and sense; mode 0
// removes them; mode 2 reports the command's primary index. `out_index`,
// when given, is first set to -1.
void command_binding_by_name(int16_t mode, DynamicMenu* slot, int16_t item, palette_obj* button,
                             const uint8_t* name, int16_t* out_index);
// A record that lives for the rest of the run.
BoundItem* make_bound_item(DynamicMenu* slot, int16_t item, int16_t check_mode, int16_t sense,
                           palette_obj* button);
// Puts the record into the first free slot of the index's list, doubling
// the list when it is full. A null record or an index outside 0..150 is
// refused (false).
bool add_bound_item(int index, BoundItem* item);
// Frees the first slot of the list that holds this menu item or button.
void remove_bound_item(int index, const DynamicMenu* slot, int16_t item, const palette_obj* button);
// Frees every slot of every list that holds an item of the dynamic menu, so
// that a menu slot made free and taken again by another menu does not carry
// the old menu's rules.
void forget_bound_menu(const DynamicMenu* slot);

// Applies a rule value to every item of the index; 2 changes nothing.
void set_command_item_state(int index, int16_t value);
// Gives a text item the text that its index shows now (an empty text
// leaves the old one).
void update_command_item_text(int index, const BoundItem& item);
// Disables the item when its sense says so for `on`, and sets its check.
void apply_bound_item_state(const BoundItem& item, bool on);
// The pass after every command.
void update_all_command_states();
// Enables or disables every bound palette button.
void enable_palette_buttons(bool on);
// Enables or disables, whatever the rules say, the bound items that run the
// command (counted name), found through the command's primary index.
void set_command_items_by_name(const uint8_t* name, bool on);
// The same for the items of one dynamic menu.
void set_command_menu_items(const uint8_t* name, OktMenuHandle menu, bool on);
// The same for every dynamic menu of the program.
void enable_command_menu_items(const uint8_t* name, bool on);
// Checks or unchecks every item of every dynamic menu that runs the command
// (counted name), for commands whose check the rules do not keep.
void check_command_items(const uint8_t* name, bool checked);
// The first menu item of the index that runs the command: its menu id and
// item number, both 0 when there is none (and for index -1).
void find_command_item(int index, const uint8_t* name, int16_t* menu_id, int16_t* item);
