#include "script/state_binding.h"

#include <array>
#include <cstring>

#include "palettes/palette_obj.h"
#include "palettes/popup_object.h"
#include "palettes/slider_object.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"

namespace {

// One entry per StateId. The count is the number of slots, and the block
// holds exactly that many object pointers; null slots are free.
struct StateBindingEntry {
    int16_t count = 0;
    OktHandle slots = nullptr;
};

std::array<StateBindingEntry, kStateIdCount> state_binding_table;

// Doubling past this would leave the 16-bit count's range.
constexpr int16_t kMaxBindingSlots = 16384;

StateBindingEntry* binding_entry(int id)
{
    if (id < 0 || id >= kStateIdCount)
        return nullptr;
    return &state_binding_table[std::size_t(id)];
}

palette_obj** slot_array(const StateBindingEntry& entry)
{
    return reinterpret_cast<palette_obj**>(*entry.slots);
}

int16_t first_slot_holding(const StateBindingEntry& entry, const palette_obj* object)
{
    palette_obj** slots = slot_array(entry);
    for (int16_t i = 0; i < entry.count; ++i) {
        if (slots[i] == object)
            return i;
    }
    return entry.count;
}

// Calls visit(object) for every bound object of the id in slot order. The
// entry is read afresh at every slot: a receiver that breaks the rule and
// binds or unbinds under the same id may move the block or clear a slot, and
// must not leave this loop reading freed memory or a deleted object. Slots
// added meanwhile lie past the count read at the start and are not visited.
template <class Visit> void for_each_bound(int id, Visit visit)
{
    const StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr || entry->slots == nullptr || entry->count <= 0)
        return;
    const int16_t count = entry->count;
    for (int16_t i = 0; i < count && i < entry->count && entry->slots != nullptr; ++i) {
        palette_obj* object = slot_array(*entry)[i];
        if (object != nullptr)
            visit(*object);
    }
}

palette_obj* first_bound_of_kind(int id, int16_t kind)
{
    const StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr || entry->slots == nullptr)
        return nullptr;
    palette_obj** slots = slot_array(*entry);
    for (int16_t i = 0; i < entry->count; ++i) {
        if (slots[i] != nullptr && slots[i]->type == kind)
            return slots[i];
    }
    return nullptr;
}

// The sliders among the bound objects; other kinds are passed over.
template <class Visit> void for_each_bound_slider(int id, Visit visit)
{
    for_each_bound(id, [&](palette_obj& object) {
        if (object.type != kSliderObject)
            return;
        if (auto* slider = dynamic_cast<slider_object*>(&object))
            visit(*slider);
    });
}

} // namespace

void clear_state_bindings()
{
    for (StateBindingEntry& entry : state_binding_table) {
        OktDisposeHandle(entry.slots);
        entry = StateBindingEntry{};
    }
}

void bind_state_object_by_name(bool bind, const uint8_t* name, palette_obj* object)
{
    // Palette records keep the name in a 64-byte field; a longer text is
    // damaged and cannot be a state name (the longest has 31 characters).
    if (name == nullptr || name[0] > 63)
        return;
    char text[64];
    OktPascalToC(name, text);
    bind_state_object(bind, state_id_from_name(text), object);
}

void bind_state_object(bool bind, int id, palette_obj* object)
{
    if (bind)
        (void)register_state_object(id, object);
    else
        (void)unregister_state_object(id, object);
}

int16_t register_state_object(int id, palette_obj* object)
{
    StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr || object == nullptr)
        return -1;
    if (entry->count == 0) {
        entry->slots = OktNewHandleClear(sizeof(palette_obj*));
        if (entry->slots == nullptr)
            return -1;
        entry->count = 1;
        slot_array(*entry)[0] = object;
        return 0;
    }
    const int16_t free_slot = first_slot_holding(*entry, nullptr);
    if (free_slot < entry->count) {
        slot_array(*entry)[free_slot] = object;
        return free_slot;
    }
    // The count changes only once the bigger block exists, so a failed
    // resize leaves the entry as it was and the object unbound.
    const int16_t old_count = entry->count;
    if (old_count >= kMaxBindingSlots)
        return -1;
    const int16_t new_count = int16_t(old_count * 2);
    OktSetHandleSize(entry->slots, int32_t(new_count * sizeof(palette_obj*)));
    if (OktMemError() != 0)
        return -1;
    palette_obj** slots = slot_array(*entry);
    std::memset(slots + old_count, 0, std::size_t(new_count - old_count) * sizeof(palette_obj*));
    entry->count = new_count;
    slots[old_count] = object;
    return old_count;
}

int16_t unregister_state_object(int id, palette_obj* object)
{
    StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr)
        return 0;
    if (entry->count == 0 || object == nullptr)
        return entry->count;
    const int16_t slot = first_slot_holding(*entry, object);
    if (slot < entry->count)
        slot_array(*entry)[slot] = nullptr;
    return slot;
}

void forget_state_object(const palette_obj* object)
{
    if (object == nullptr)
        return;
    for (StateBindingEntry& entry : state_binding_table) {
        if (entry.slots == nullptr)
            continue;
        palette_obj** slots = slot_array(entry);
        for (int16_t i = 0; i < entry.count; ++i) {
            if (slots[i] == object)
                slots[i] = nullptr;
        }
    }
}

int16_t state_binding_slot_count(int id)
{
    const StateBindingEntry* entry = binding_entry(id);
    return entry == nullptr ? 0 : entry->count;
}

palette_obj* state_object_at(int id, int slot)
{
    const StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr || entry->slots == nullptr || slot < 0 || slot >= entry->count)
        return nullptr;
    return slot_array(*entry)[slot];
}

void redraw_state_objects(int id, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.Redraw(draw_now); });
}

void enable_state_objects(bool enable, int id, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetEnabled(enable, draw_now); });
}

void set_state_flag(int id, uint8_t on, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetOnOff(on, draw_now); });
}

void set_state_value(int id, int16_t value, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetIndexValue(value, draw_now); });
}

void set_state_fixed(int id, OktFixed value, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetFixedValue(value, draw_now); });
}

void set_state_color(int id, uint32_t color, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetColorValue(color, draw_now); });
}

void set_state_text(int id, const uint8_t* text, bool draw_now)
{
    for_each_bound(id, [&](palette_obj& object) { object.SetText(text, draw_now); });
}

void enable_palette_object(bool enable, palette_obj* object, bool draw_now)
{
    if (object != nullptr)
        object->SetEnabled(enable, draw_now);
}

void set_state_objects_label(int id, const uint8_t* text)
{
    for_each_bound_slider(id, [&](slider_object& slider) { slider.SetLabel(text); });
}

void set_state_objects_text(int id, const uint8_t* text)
{
    if (text == nullptr)
        return;
    for_each_bound_slider(id, [&](slider_object& slider) { pstr_copy_to_str63(slider.label_text, text); });
}

palette_obj* find_bound_popup(int id)
{
    return first_bound_of_kind(id, kPopupObject);
}

palette_obj* find_bound_object_kind20(int id)
{
    return first_bound_of_kind(id, kQuickdrawRectObject);
}

palette_obj* find_bound_object_kind8(int id)
{
    return first_bound_of_kind(id, kSliderObject);
}

palette_obj* find_bound_object_kind23(int id)
{
    return first_bound_of_kind(id, kCheckBoxObject);
}

palette_obj* find_bound_object_kind1(int id)
{
    return first_bound_of_kind(id, kMasked24BitObject);
}

palette_obj* next_bound_object(const palette_obj* previous, int id)
{
    const StateBindingEntry* entry = binding_entry(id);
    if (entry == nullptr || entry->slots == nullptr)
        return nullptr;
    palette_obj** slots = slot_array(*entry);
    int16_t i = 0;
    if (previous != nullptr) {
        i = first_slot_holding(*entry, previous);
        if (i == entry->count)
            return nullptr;
        ++i;
    }
    for (; i < entry->count; ++i) {
        if (slots[i] != nullptr)
            return slots[i];
    }
    return nullptr;
}

void for_each_state_popup(int id, void (*function)(OktMenuHandle menu))
{
    for_each_bound(id, [&](palette_obj& object) {
        if (auto* popup = dynamic_cast<popup_object*>(&object))
            function(popup->Menu());
    });
}
