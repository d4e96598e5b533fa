#include "script/state_radio_groups.h"

#include <algorithm>
#include <vector>

#include "script/state_binding.h"
#include "script/state_palette_objects.h"

namespace {

using RadioObjectList = std::vector<palette_obj*>;

const RadioObjectList* list_holding(const palette_obj& item)
{
    if (auto* container = dynamic_cast<const group_container_object*>(item.group_container))
        return &container->children;
    if (item.palette_state != nullptr)
        return &item.palette_state->objects;
    if (item.palette != nullptr)
        return &item.palette->objects;
    return nullptr;
}

palette_obj* first_in_list(const RadioObjectList& list, int id, bool (*kind_ok)(int16_t))
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const palette_obj* o) {
        return o != nullptr && kind_ok(o->kind) && o->id == id;
    });
    return it == list.end() ? nullptr : *it;
}

bool is_radio_button(int16_t kind)
{
    return kind == kPaletteObjRadioButton;
}

bool is_plain_icon(int16_t kind)
{
    return kind == kPaletteObjIconButton;
}

bool is_any_icon(int16_t kind)
{
    return kind == kPaletteObjIconButton || kind == kPaletteObjIconButtonX;
}

bool palette_has_groups(const palette_obj& item)
{
    return item.palette != nullptr && (item.palette->flags & kPaletteHasGroups) != 0;
}

// The group container in `list` whose children include `item`, or null.
const group_container_object* container_in_list_holding(const RadioObjectList& list, const palette_obj* item)
{
    for (const palette_obj* o : list) {
        const auto* container = dynamic_cast<const group_container_object*>(o);
        if (container != nullptr && std::find(container->children.begin(), container->children.end(), item) !=
                                        container->children.end())
            return container;
    }
    return nullptr;
}

// The item of the group that answers to `value`, searched for as the group's
// flags and the palette's group flag say.
palette_obj* item_for_value(const palette_radio_group& group, const palette_obj& current,
                            const RadioObjectList& list, int16_t value)
{
    const int relative_id = group.base_id + value;
    if (group.flags & kRadioGroupRadioButtons)
        return first_in_list(list, relative_id, &is_radio_button);
    if (!(group.flags & kRadioGroupAbsoluteIds))
        return first_in_list(list, relative_id, palette_has_groups(current) ? &is_plain_icon : &is_any_icon);
    if (!palette_has_groups(current))
        return first_in_list(list, value, &is_plain_icon);
    const group_container_object* container = container_in_list_holding(list, &current);
    return container == nullptr ? nullptr : first_in_list(container->children, value, &is_plain_icon);
}

// Sets an item's disabled flag and redraws it, unless it already had it.
void set_item_disabled(palette_obj& item, radio_item_state& radio, bool disabled, bool draw_now)
{
    if (radio.disabled == disabled)
        return;
    radio.disabled = disabled;
    item.Redraw(draw_now);
}

void set_highlight(palette_obj& item, bool on, bool draw_now)
{
    if (radio_item_state* radio = radio_item_of(&item))
        radio->highlighted = on;
    item.Redraw(draw_now);
}

} // namespace

void palette_radio_select(palette_radio_group* group, int16_t value, bool draw_now)
{
    if (group == nullptr || group->current_value == value || group->current_item == nullptr)
        return;
    palette_obj& current = *group->current_item;
    const bool radio_buttons = (group->flags & kRadioGroupRadioButtons) != 0;
    if (radio_buttons && current.palette == nullptr)
        return;
    set_highlight(current, false, draw_now);

    const RadioObjectList* list = list_holding(current);
    palette_obj* found = list == nullptr ? nullptr : item_for_value(*group, current, *list, value);
    if (found == nullptr)
        return;
    set_highlight(*found, true, draw_now);
    group->current_item = found;
    group->current_value = value;

    // An icon may also stand in a second group (a tool in its flyout and in
    // the tool palette); that group follows the selection.
    radio_item_state* radio = radio_buttons ? nullptr : radio_item_of(found);
    palette_radio_group* second = radio == nullptr ? nullptr : radio->second_group;
    if (second != nullptr && second->current_item != found) {
        second->current_item = found;
        second->current_value = found->id;
    }
}

void radio_group_set_enabled(bool enable, palette_radio_group* group, bool draw_now)
{
    if (group == nullptr || group->current_item == nullptr)
        return;
    const RadioObjectList* list = list_holding(*group->current_item);
    if (list == nullptr)
        return;
    const int16_t item_kind =
        (group->flags & kRadioGroupRadioButtons) ? kPaletteObjRadioButton : kPaletteObjIconButton;
    for (palette_obj* item : *list) {
        radio_item_state* radio = item == nullptr || item->kind != item_kind ? nullptr : radio_item_of(item);
        if (radio != nullptr && radio->group == group)
            set_item_disabled(*item, *radio, !enable, draw_now);
    }
}

void enable_state_icon_by_id(bool enable, int id, int16_t item_id, bool draw_now)
{
    for (int slot = 0; slot < state_binding_slot_count(id); ++slot) {
        palette_obj* bound = state_object_at(id, slot);
        if (bound == nullptr)
            continue;
        const radio_item_state* bound_radio =
            bound->kind == kPaletteObjIconButton ? radio_item_of(bound) : nullptr;
        const RadioObjectList* list =
            bound_radio == nullptr || bound_radio->group == nullptr ? nullptr : list_holding(*bound);
        palette_obj* icon = list == nullptr ? nullptr : first_in_list(*list, item_id, &is_plain_icon);
        radio_item_state* icon_radio = icon == nullptr ? nullptr : radio_item_of(icon);
        if (icon_radio != nullptr)
            set_item_disabled(*icon, *icon_radio, !enable, draw_now);
    }
}
