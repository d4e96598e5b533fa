// palettes/palette_locations_internal.h: what the palette-location files
// share among themselves.
#pragma once
#include <cstdint>
#include <vector>

#include "palettes/palette_locations.h"
#include "platform/okt_types.h"

// Where the layout texts are: string list 400 (titles, the reserved name),
// string list 1 (messages, item 6 the default name).
constexpr int16_t kLayoutTitlesList = 400;
constexpr int16_t kLayoutMessagesList = 1;
constexpr int16_t kUntitledLayoutItem = 6;

// The groups of the standard layout, each the card rows of one floating
// palette (without the ending row), in order from palette 6.
const std::vector<std::vector<PaletteCardRow>>& standard_layout_groups();
// Frees a locations handle, a resource or not; a rejected record is first
// taken out of its file.
void free_locations(OktHandle handle, bool rejected);

// A saved layout: its resource id (below 11000) and counted name.
struct PaletteLayoutInfo {
    int16_t id = 0;
    uint8_t name[256]{};
};
// The layouts among the first 'PLYT' resources of the preferences file.
std::vector<PaletteLayoutInfo> saved_palette_layouts();
// Removes layout `id` and its companion from the preferences file.
void remove_layout_resources(int16_t id);
// Saves the palettes as the layout `name` (counted) after the checks of
// Save Layout: at most 16 layouts (message 598), not the reserved name
// (595), a layout of that name replaced only when the user agrees (alert
// 217). False when refused.
bool save_palette_layout_named(const uint8_t* name);
