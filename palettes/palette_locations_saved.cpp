// The palette-locations record kept from start-up, what the loaders read of
// it, and the standard layout used when none is saved.
#include "palettes/palette_locations.h"

#include <cstring>
#include <optional>

#include "palettes/palette_locations_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

namespace {

struct KeptLocations {
    PaletteLocations record;
    // The standard layout stands for a docked arrangement: its compiled
    // palettes keep the places the loader gives them.
    bool standard = false;
};
std::optional<KeptLocations> g_kept;

// The cascade of the standard layout's compiled palettes.
constexpr int16_t kCascadeStart = 100;
constexpr int16_t kCascadeSize = 100;
constexpr int16_t kCascadeDown = 18;
constexpr int16_t kCascadeLeft = 6;
constexpr int16_t kFirstFloatingNumber = 6;

const PaletteLocationEntry* kept_entry(int16_t number)
{
    if (!g_kept)
        return nullptr;
    for (const PaletteLocationEntry& entry : g_kept->record.entries)
        if (entry.palette_number == number)
            return &entry;
    return nullptr;
}

} // namespace

const std::vector<std::vector<PaletteCardRow>>& standard_layout_groups()
{
    // Each card's title menu is its palette's menu in the program's menus
    // (resources/intl/menus.rtext): Mixer 227, Color Sets 226, Papers 37,
    // Gradients 38, Patterns 39, Weaves 40, the portfolios 542 and 228,
    // Tracker 54. The colour cards keep menu 17; Color Info and Nozzles have
    // none. The Channels card opens with the Layers card, so that a first
    // start shows the canvas's channels; the Nozzles card (33) joins the art
    // materials, which the image hose's nozzles are.
    static const std::vector<std::vector<PaletteCardRow>> groups = {
        {{1, 1, 1, 17, 0},
         {2, 0, 1, 227, 0},
         {9, 0, 1, 226, 0},
         {8, 0, 1, -1, 0},
         {10, 0, 1, -1, 0},
         {11, 0, 1, -1, 0}},
        {{30, 1, 1, 28, 0}, {31, 1, 1, 176, 0}},
        {{4, 0, 0, 38, 0}, {3, 0, 0, 37, 0}, {5, 0, 0, 39, 0}, {6, 0, 0, 40, 0}, {33, 0, 0, -1, 0}},
        {{34, 0, 0, 542, 0}, {35, 0, 0, 228, 0}},
        {{36, 0, 0, -1, 0}},
        {{32, 0, 0, 32, 0}},
        {{37, 0, 0, 53, 0}},
        {{38, 1, 0, 54, 0}},
        {{7, 0, 0, 17, 0}},
    };
    return groups;
}

PaletteLocations standard_palette_layout()
{
    PaletteLocations record;
    for (int16_t i = 0; i < 3; ++i) {
        PaletteLocationEntry entry;
        entry.palette_number = int16_t(i + 1);
        entry.kind = kCompiledPaletteEntry;
        entry.shown = 1;
        entry.shown_before_hide = 1;
        entry.state = 1;
        const auto top = int16_t(kCascadeStart + kCascadeDown * i);
        const auto left = int16_t(kCascadeStart - kCascadeLeft * i);
        entry.content = {top, left, int16_t(top + kCascadeSize), int16_t(left + kCascadeSize)};
        record.entries.push_back(entry);
    }
    int16_t number = kFirstFloatingNumber;
    for (const std::vector<PaletteCardRow>& group : standard_layout_groups()) {
        PaletteLocationEntry entry;
        entry.palette_number = number++;
        entry.kind = kFloatingPaletteEntry;
        for (size_t row = 0; row < group.size(); ++row) {
            entry.rows[row] = group[row];
            if (group[row].shown != 0)
                entry.shown = 1;
        }
        entry.shown_before_hide = entry.shown;
        record.entries.push_back(entry);
    }
    record.header.count = uint16_t(record.entries.size());
    return record;
}

void init_standard_palette_layout()
{
    g_kept = KeptLocations{standard_palette_layout(), true};
}

bool load_saved_palette_locations(int16_t id)
{
    g_kept.reset();
    OktHandle handle = OktGet1Resource(kPaletteLocationsType, id);
    if (handle == nullptr)
        return false;
    PaletteLocations record;
    if (!decode_palette_locations(reinterpret_cast<const uint8_t*>(*handle), size_t(OktGetHandleSize(handle)),
                                  &record)) {
        free_locations(handle, true);
        return false;
    }
    free_locations(handle, false);
    g_kept = KeptLocations{std::move(record), false};
    return true;
}

void free_saved_palette_locations()
{
    g_kept.reset();
}

bool saved_palette_entry(int16_t number, uint8_t* entry)
{
    if (!g_kept)
        return false;
    if (const PaletteLocationEntry* found = kept_entry(number))
        encode_palette_entry(*found, entry);
    return true;
}

bool saved_palette_position(int16_t number, OktRect* rect)
{
    const PaletteLocationEntry* found = kept_entry(number);
    if (found == nullptr || (g_kept->standard && found->kind == kCompiledPaletteEntry))
        return false;
    // The desktop port's local (0, 0) is the screen's top-left: the stored
    // global rectangle needs no offset.
    *rect = found->content;
    return true;
}

bool saved_locations_header(uint8_t* header)
{
    if (!g_kept)
        return false;
    const std::vector<uint8_t> bytes = encode_palette_locations(g_kept->record);
    std::memcpy(header, bytes.data(), kLocationsHeaderSize);
    return true;
}

bool get_palette_state_rect(OktRect* frame)
{
    if (!g_kept)
        return false;
    *frame = g_kept->record.header.frame;
    return true;
}

bool get_saved_palette_state(OktRect* color_set, bool* shown)
{
    if (!g_kept)
        return false;
    *color_set = g_kept->record.header.color_set;
    *shown = g_kept->record.header.color_set_shown != 0;
    return true;
}

bool get_palette_state_value(OktRect* frame_stack)
{
    if (!g_kept)
        return false;
    *frame_stack = g_kept->record.header.frame_stack;
    return true;
}
