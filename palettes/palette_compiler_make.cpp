/*
 * Finds or makes the records the compiler fills from layers. A caller gets a palette first, then
 * perhaps one of its states, then radio groups and objects, which join the state's lists or, with
 * a null state, the palette's own. A maker that runs into trouble shows an alert and answers null;
 * a null palette passed on to a later step gives null again without a second alert. A null state
 * is no error for groups and objects, so a caller whose state could not be made has to stop there
 * or they land in the palette's lists.
 */
#include <algorithm>
#include <new>

#include "palettes/palette_compiler.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"

namespace {

// Characters without the count byte, so the name field has to hold at least 60 bytes.
constexpr size_t kPaletteNameMax = 59;
constexpr size_t kStateNameMax = 63;

// A null name is stored as an empty one and a longer one is cut: 70 characters become 59 in a
// palette. Bytes behind the stored characters keep what they held.
void copy_compiled_name(uint8_t* field, const uint8_t* name, size_t max_length)
{
    const size_t length = name == nullptr ? 0 : std::min<size_t>(name[0], max_length);
    field[0] = uint8_t(length);
    std::copy_n(name + 1, length, field + 1);
}

// The palette number is the index. The table grows with null entries as needed: number 7 in a
// table of 3 makes it 8 long. A negative number goes to entry 0, and a later palette of the same
// number takes over the entry.
void table_compiled_palette(PaletteRecord* palette)
{
    const auto number = static_cast<size_t>(std::max<int16_t>(palette->palette_number, 0));
    if (g_palette_window_table.size() <= number)
        g_palette_window_table.resize(number + 1, nullptr);
    g_palette_window_table[number] = palette;
}

PaletteRecord* new_compiled_palette(const uint8_t* name, const FloaterRecord* layer, int16_t number,
                                    int16_t closed_height, bool visible)
{
    auto* palette = new (std::nothrow) PaletteRecord;
    if (palette == nullptr) {
        (void)alert_text("no memory for palette record");
        return nullptr;
    }
    palette->palette_flags = kPaletteFoldable;
    palette->palette_number = number;
    copy_compiled_name(palette->name, name, kPaletteNameMax);
    palette->closed_width = 0;
    palette->width = layer_width(layer);
    palette->height = layer_height(layer);
    palette->closed_height = closed_height;
    palette->closed = 0;
    // The window's rectangle is computed from the record, which is why its fields are filled in
    // before this call.
    palette->window = new_palette_window(palette_window_rect(*palette), visible, false);
    // insert_first makes this the last palette in added order, so an earlier one of the same name
    // is still found before it.
    g_palette_list.insert_first(palette);
    table_compiled_palette(palette);
    return palette;
}

} // namespace

int16_t layer_width(const FloaterRecord* layer)
{
    return layer == nullptr ? 0 : int16_t(layer->bounds.right - layer->bounds.left);
}

int16_t layer_height(const FloaterRecord* layer)
{
    return layer == nullptr ? 0 : int16_t(layer->bounds.bottom - layer->bounds.top);
}

// The walk has no early exit; the null test keeps the first match, so of several palettes with one
// name the one added first is the answer.
PaletteRecord* find_compiled_palette(const uint8_t* name)
{
    PaletteRecord* found = nullptr;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* palette) {
        if (found == nullptr && pstr_equal(palette->name, name))
            found = palette;
    });
    return found;
}

PaletteStateRecord* find_compiled_state(PaletteRecord* palette, const uint8_t* name)
{
    PaletteStateRecord* found = nullptr;
    if (palette == nullptr)
        return nullptr;
    for_each_in_added_order<PaletteStateRecord>(palette->states, [&](PaletteStateRecord* state) {
        if (found == nullptr && pstr_equal(state->name, name))
            found = state;
    });
    return found;
}

// closed_height and visible count only for a palette made here; an existing one keeps its closed
// height and its window.
PaletteRecord* get_or_make_compiled_palette(const uint8_t* name, FloaterRecord* layer, int16_t number,
                                            int16_t state, int16_t closed_height, bool visible)
{
    PaletteRecord* palette = number == kAlwaysNewPaletteNumber ? nullptr : find_compiled_palette(name);
    if (palette != nullptr) {
        // Tested before anything is freed or set, so a refused palette stays as it was.
        if (palette->palette_number != number) {
            (void)alert_text("palette names and numbers don't match");
            return nullptr;
        }
        // State 0 means the palette's own level is being rebuilt. With any other state its objects
        // and groups stay, and in both cases its states are kept.
        if (state == 0) {
            free_palette_objects(palette->objects);
            free_palette_groups(palette->groups);
            palette->width = layer_width(layer);
            palette->height = layer_height(layer);
        }
    } else {
        palette = new_compiled_palette(name, layer, number, closed_height, visible);
        if (palette == nullptr)
            return nullptr;
    }
    // A record left from an earlier state would not belong to the number set next;
    // get_or_make_compiled_state fills in both together.
    palette->current_state_record = nullptr;
    palette->current_state = state;
    palette->modified = 1;
    return palette;
}

// The layer and closed_height are used only for a new state. An existing one keeps its sizes and
// just loses its groups and objects.
PaletteStateRecord* get_or_make_compiled_state(PaletteRecord* palette, const uint8_t* name,
                                               FloaterRecord* layer, int16_t number, int16_t closed_height)
{
    if (palette == nullptr)
        return nullptr;
    PaletteStateRecord* state = find_compiled_state(palette, name);
    if (state != nullptr) {
        if (state->number != number) {
            (void)alert_text("state replacement number does not match");
            return nullptr;
        }
        free_palette_groups(state->groups);
        free_palette_objects(state->objects);
    } else {
        state = new (std::nothrow) PaletteStateRecord;
        if (state == nullptr) {
            (void)alert_text("no memory for state record");
            return nullptr;
        }
        palette->states.insert_first(state);
        state->closed_width = 0;
        state->number = number;
        state->width = layer_width(layer);
        state->height = layer_height(layer);
        state->closed_height = closed_height;
        copy_compiled_name(state->name, name, kStateNameMax);
        state->closed = 0;
    }
    // From here on a found state and a new one are treated alike.
    state->owner = palette;
    palette->current_state_record = state;
    // Taken from the record, so number and record agree even when get_or_make_compiled_palette was
    // given another state number.
    palette->current_state = state->number;
    return state;
}

RadioGroupRecord* make_radio_group(PaletteRecord* palette, PaletteStateRecord* state, int16_t group_number)
{
    if (palette == nullptr)
        return nullptr;
    auto* group = new (std::nothrow) RadioGroupRecord;
    if (group == nullptr) {
        (void)alert_text("insufficient memory for radio button group");
        return nullptr;
    }
    // The record's defaults are those of a group just made: no selection,
    // no member yet, flags 1.
    group->group_number = group_number;
    (state != nullptr ? state->groups : palette->groups).insert_first(group);
    return group;
}

// The arguments travel in a source on this function's stack, so an object may not keep a pointer
// to it after its constructor.
palette_obj* make_compiled_object(PaletteRecord* palette, PaletteStateRecord* state, RadioGroupRecord* group,
                                  int16_t type, int16_t id, FloaterRecord* layer, int32_t arg1, int32_t arg2)
{
    if (palette == nullptr)
        return nullptr;
    PaletteLayerSource source;
    source.id = id;
    source.type = type;
    source.owner = palette;
    source.state_record = state;
    source.layer = layer;
    source.group = group;
    source.arg1 = arg1;
    source.arg2 = arg2;
    palette_obj* object = construct_compiled_object(source);
    // Null comes back for a type code without a class as well as for missing memory, and both show
    // this alert. Nothing has been put into a list by then.
    if (object == nullptr) {
        (void)alert_text("no memory for object record");
        return nullptr;
    }
    // At the front in stored order: the list ends in the reverse order of making.
    (state != nullptr ? state->objects : palette->objects).insert_last(object);
    return object;
}

// `required` decides only about the message; the caller has to deal with a null map either way.
PixelMapHandle layer_picture(const PaletteLayerSource& source, bool required)
{
    PixelMapHandle map = source.layer == nullptr ? nullptr : layer_to_pixmap(source.layer);
    if (map == nullptr && required)
        (void)alert_message(kPaletteLoadFailedMessage);
    return map;
}
