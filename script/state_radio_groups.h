// script/state_radio_groups.h: selecting and enabling the items of a
// palette's radio groups (radio buttons, or icon buttons such as the tools).
//
// A group's items live in the object list that holds its current item: the
// children of that item's palette card, else the objects of its palette
// state, else the palette's own objects. User-interface thread only.
#pragma once
#include <cstdint>

struct RadioGroupRecord;

// Moves the group's highlight to the item for `value`. Does nothing for a
// null group, a group already at `value` or one without a current item. When
// no item answers to the value the old highlight is removed and the group
// keeps its value and current item.
void palette_radio_select(RadioGroupRecord* group, int16_t value, bool draw_now);

// Enables or disables every item of the group in the list that holds its
// current item; items already in that state are not redrawn. Nothing happens
// for a group without a current item.
void radio_group_set_enabled(bool enable, RadioGroupRecord* group, bool draw_now);

// For each icon button bound to the state that belongs to a radio group:
// enables or disables the icon with id `item_id` in the same object list,
// and redraws it when that changed its state.
void enable_state_icon_by_id(bool enable, int id, int16_t item_id, bool draw_now);
