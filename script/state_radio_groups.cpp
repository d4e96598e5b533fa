#include "script/state_radio_groups.h"

#include "palettes/palette_records.h"
#include "palettes/radio_member.h"
#include "palettes/score_card_object.h"
#include "script/state_binding.h"

namespace {

// The object list that holds an item: its card's children, its state's
// objects, or its palette's own objects.
const TQueue* list_holding(const palette_obj& item)
{
    if (item.container != nullptr)
        return &item.container->children;
    if (item.state_record != nullptr)
        return &item.state_record->objects;
    if (item.owner != nullptr)
        return &item.owner->objects;
    return nullptr;
}

palette_obj* first_in_list(const TQueue& list, int id, bool (*type_ok)(int16_t))
{
    palette_obj* found = nullptr;
    for_each_in_added_order<palette_obj>(list, [&](palette_obj* o) {
        if (found == nullptr && type_ok(o->type) && o->id == id)
            found = o;
    });
    return found;
}

bool is_radio_button(int16_t type)
{
    return type == kRadioBtnObject;
}

bool is_plain_icon(int16_t type)
{
    return type == kRectRbIconObject;
}

bool is_any_icon(int16_t type)
{
    return type == kRectRbIconObject || type == kRectRbIconXObject;
}

bool palette_has_cards(const palette_obj& item)
{
    return item.owner != nullptr && (item.owner->palette_flags & kPaletteHoldsCards) != 0;
}

// The item of the group that answers to `value`, searched for as the group's
// flags and the palette's card flag say.
palette_obj* item_for_value(const RadioGroupRecord& group, const palette_obj& current, const TQueue& list,
                            int16_t value)
{
    const int relative_id = group.first_member_id + value;
    if (group.group_flags & kGroupRadioButtons)
        return first_in_list(list, relative_id, &is_radio_button);
    if (!(group.group_flags & kGroupSwitch))
        return first_in_list(list, relative_id, palette_has_cards(current) ? &is_plain_icon : &is_any_icon);
    // A switch group names its members by id; on a card the list is the
    // card's children already.
    return first_in_list(list, value, &is_plain_icon);
}

// Sets an item's disabled byte and redraws it, unless it already had it.
void set_item_disabled(palette_obj& item, radio_member& radio, bool disabled, bool draw_now)
{
    const int8_t value = disabled ? 1 : 0;
    if (radio.disabled == value)
        return;
    radio.disabled = value;
    item.Redraw(draw_now);
}

void set_highlight(palette_obj& item, bool on, bool draw_now)
{
    if (radio_member* radio = radio_member_of(&item))
        radio->selected = on ? 1 : 0;
    item.Redraw(draw_now);
}

} // namespace

void palette_radio_select(RadioGroupRecord* group, int16_t value, bool draw_now)
{
    if (group == nullptr || group->selected_index == value || group->selected_member == nullptr)
        return;
    palette_obj& current = *group->selected_member;
    const bool radio_buttons = (group->group_flags & kGroupRadioButtons) != 0;
    if (radio_buttons && current.owner == nullptr)
        return;
    set_highlight(current, false, draw_now);

    const TQueue* list = list_holding(current);
    palette_obj* found = list == nullptr ? nullptr : item_for_value(*group, current, *list, value);
    if (found == nullptr)
        return;
    set_highlight(*found, true, draw_now);
    group->selected_member = found;
    group->selected_index = value;

    // An icon may also stand in a second group (a tool in its flyout and in
    // the tool palette); that group follows the selection.
    radio_member* radio = radio_buttons ? nullptr : radio_member_of(found);
    RadioGroupRecord* second = radio == nullptr ? nullptr : radio->switch_group;
    if (second != nullptr && second->selected_member != found) {
        second->selected_member = found;
        second->selected_index = found->id;
    }
}

void radio_group_set_enabled(bool enable, RadioGroupRecord* group, bool draw_now)
{
    if (group == nullptr || group->selected_member == nullptr)
        return;
    const TQueue* list = list_holding(*group->selected_member);
    if (list == nullptr)
        return;
    const int16_t item_type = (group->group_flags & kGroupRadioButtons) ? kRadioBtnObject : kRectRbIconObject;
    for_each_in_added_order<palette_obj>(*list, [&](palette_obj* item) {
        radio_member* radio = item->type != item_type ? nullptr : radio_member_of(item);
        if (radio != nullptr && radio->group == group)
            set_item_disabled(*item, *radio, !enable, draw_now);
    });
}

void enable_state_icon_by_id(bool enable, int id, int16_t item_id, bool draw_now)
{
    for (int slot = 0; slot < state_binding_slot_count(id); ++slot) {
        palette_obj* bound = state_object_at(id, slot);
        if (bound == nullptr)
            continue;
        const radio_member* bound_radio = bound->type == kRectRbIconObject ? radio_member_of(bound) : nullptr;
        const TQueue* list =
            bound_radio == nullptr || bound_radio->group == nullptr ? nullptr : list_holding(*bound);
        palette_obj* icon = list == nullptr ? nullptr : first_in_list(*list, item_id, &is_plain_icon);
        radio_member* icon_radio = icon == nullptr ? nullptr : radio_member_of(icon);
        if (icon_radio != nullptr)
            set_item_disabled(*icon, *icon_radio, !enable, draw_now);
    }
}
