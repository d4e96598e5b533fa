// script/state_binding.h: the table of palette objects bound to each state
// variable, and the broadcasts that carry a state's changes to them.
//
// A feature that changes a named state never holds pointers to the controls
// that show it: it broadcasts the StateId and the new value, and every object
// bound under that id receives it through its virtual operation. Each id's
// entry is a block of slots that only grows (1, 2, 4 ... at most 16384
// slots); a broadcast visits the slots from 0 upward, so binding order is
// slot order, and a new binding takes the lowest free slot. The table does
// not own the objects; an object that is deleted while still bound is removed
// from every entry by its destructor.
//
// Ids outside 0 to 397 (-1 included) bind nothing and reach nothing. The
// draw-now flag of every broadcast is handed to the object: true draws it at
// once, false only invalidates it for the next update.
// User-interface thread only; broadcasts never allocate.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"
#include "script/state_names.h"

class palette_obj;

// Empties every entry and frees its slot block. Called once at start-up,
// before any palette binds.
void clear_state_bindings();

// Looks the counted name up in the state names and binds (true) or unbinds
// the object under its id; a name that is not a state name does nothing.
void bind_state_object_by_name(bool bind, const uint8_t* name, palette_obj* object);
// Binds or unbinds under an id; -1, ids outside the table and a null object
// do nothing.
void bind_state_object(bool bind, int id, palette_obj* object);

// The slot the object now takes, or -1 when it stays unbound (a bad id, no
// memory for the slots, or an entry already holding 16384 slots). The same
// object may be registered twice and then occupies two slots.
int16_t register_state_object(int id, palette_obj* object);
// Clears the first slot that holds the object and returns its index, or
// returns the slot count when no slot holds it.
int16_t unregister_state_object(int id, palette_obj* object);
// Clears every slot of every entry that holds the object.
void forget_state_object(const palette_obj* object);
// The number of slots the id's entry has (not the number bound); 0 for an id
// outside the table.
int16_t state_binding_slot_count(int id);
// The object in one slot of the id's entry; null for a free slot and for a
// slot or id outside the table.
palette_obj* state_object_at(int id, int slot);

// Broadcasts: each calls the named operation on every bound object in slot
// order. Objects bound while a broadcast runs under the same id are not
// reached by it unless they take a slot it has not passed yet.
void redraw_state_objects(int id, bool draw_now);
// The flag comes before the id.
void enable_state_objects(bool enable, int id, bool draw_now);
void set_state_flag(int id, uint8_t on, bool draw_now);
void set_state_value(int id, int16_t value, bool draw_now);
void set_state_fixed(int id, OktFixed value, bool draw_now);
void set_state_color(int id, uint32_t color, bool draw_now);
void set_state_text(int id, const uint8_t* text, bool draw_now);
// The single-object form of enable_state_objects; a null object is ignored.
void enable_palette_object(bool enable, palette_obj* object, bool draw_now);

// Sliders bound to the id (other types are skipped): the first replaces the
// label each shows; the second copies the counted text into each slider's
// label text and redraws nothing.
void set_state_objects_label(int id, const uint8_t* text);
void set_state_objects_text(int id, const uint8_t* text);

// The first bound object of one type, in slot order, or null.
palette_obj* find_bound_popup(int id);
palette_obj* find_bound_object_kind20(int id);
palette_obj* find_bound_object_kind8(int id);
palette_obj* find_bound_object_kind23(int id);
palette_obj* find_bound_object_kind1(int id);
// The first bound object after `previous` (the first of all when previous is
// null); null when previous is the last one or is not bound.
palette_obj* next_bound_object(const palette_obj* previous, int id);
// Calls `function` with the menu of each popup bound to the id, in slot
// order.
void for_each_state_popup(int id, void (*function)(OktMenuHandle menu));
