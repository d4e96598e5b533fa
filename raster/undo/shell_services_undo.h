// raster/undo/shell_services_undo.h: the shell services the undo engine calls,
// until the shell exists. There is no menu bar yet: update_edit_menu computes
// the Undo and Redo items' states into edit_menu_state() (entries of string
// lists 1 and 17, whose texts live in the localized library) and update_menus
// does nothing. The undo-levels preference is kept in memory.
#pragma once
#include <cstdint>

struct DocumentRecord;

// The Edit menu's Undo and Redo items as update_edit_menu last computed them.
struct EditMenuItem {
    uint8_t enabled = 0;
    int16_t prefix = 0;              // entry of string list 1 (68/69, or 70 when disabled)
    int16_t label = 0;               // entry of string list 17, 0 when `named` or disabled
    uint8_t named = 0;               // the record's own name is shown instead of a label
};
struct EditMenuState {
    EditMenuItem undo;
    EditMenuItem redo;
    uint8_t command_100_enabled = 0;
};
const EditMenuState& edit_menu_state();

void update_edit_menu();
void update_menus();
// Sets the document's changed flag.
void set_picture_changed(DocumentRecord* document, uint8_t changed);

// Applies the count (undo_set_levels) and stores it as the undo-levels preference.
void set_undo_levels(int16_t* count);
void get_undo_levels(int16_t* count);
// The start-up reading of the stored preference: a stored byte above 32 is
// taken as 32, none as 5; the pool refuses counts below 1.
void load_undo_levels(const int8_t* stored);
