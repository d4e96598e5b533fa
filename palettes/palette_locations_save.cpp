// Saving where the palettes stand: the record filled from the palettes now
// and written into the preferences file.
#include "palettes/palette_locations.h"

#include <algorithm>

#include "palettes/floating_palette.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_locations_internal.h"
#include "palettes/palette_records.h"
#include "palettes/palette_windows.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/docwin_services.h"
#include "shell/general_prefs.h"
#include "shell/palette_visibility.h"
#include "shell/settings_resources.h"

namespace {

// Describes one palette as it stands now. A palette without cards keeps the entry's default kind,
// rows and scroll offset, and one without a window keeps the default shown flag and rectangle.
PaletteLocationEntry entry_of(PaletteRecord& palette)
{
    PaletteLocationEntry entry;
    entry.palette_number = palette.palette_number;
    entry.closed = palette.closed;
    entry.state = palette.current_state;
    if ((palette.palette_flags & kPaletteHoldsCards) != 0) {
        entry.kind = kFloatingPaletteEntry;
        // The entry's 40 rows hold 39 cards and the ending row.
        (void)store_palette_cards(&palette, entry.rows, kMaxPaletteCardRows);
        entry.scroll_offset = floating_palette_scroll_offset(&palette);
    }
    if (palette.window != nullptr) {
        entry.shown = palette.window->visible ? 1 : 0;
        entry.content = palette.window->contentRect;
    }
    // Without a window object the current visibility stands in, so entry.shown must be settled
    // before this point.
    const PaletteWindowObject* object = find_palette_window_object(&palette);
    entry.shown_before_hide = object != nullptr ? object->was_shown : entry.shown;
    return entry;
}

} // namespace

// Starts from a default header and an empty list, so nothing of an earlier fill survives. The
// colour set and frame stack rectangles are left at their defaults.
void fill_palette_locations(PaletteLocations* record)
{
    record->header = PaletteLocationsHeader{};
    record->entries.clear();
    if (!frame_window_maximized())
        OktGetRegionBounds(OktGetGrayRgn(), &record->header.frame);
    record->header.palettes_hidden = palettes_hidden() ? 1 : 0;
    record->header.compact_colors = compact_colors_mode() ? 1 : 0;
    for_each_in_added_order<PaletteRecord>(
        g_palette_list, [&](PaletteRecord* palette) { record->entries.push_back(entry_of(*palette)); });
    record->header.count = uint16_t(record->entries.size());
}

// With no palettes it returns at once, leaving a record stored earlier untouched.
void save_palette_locations(int16_t id, const uint8_t* name, OktResType type)
{
    if (g_palette_list.list_empty())
        return;
    // Records always hold the standard colour card.
    const bool swapped = compact_colors_mode() && swap_colour_cards(false);
    PaletteLocations record;
    fill_palette_locations(&record);
    // Swaps back only when the first swap succeeded, and does so before the file work, whose early
    // return would otherwise leave the cards swapped.
    if (swapped)
        (void)swap_colour_cards(false);
    const std::vector<uint8_t> bytes = encode_palette_locations(record);
    PrefsFileCurrent prefs_file;
    // Has to be asked before the write below, which creates the resource when it is missing. Only
    // a resource new to the file gets the name; one that existed is rewritten without touching its
    // name.
    const bool existed = OktGet1Resource(type, id) != nullptr;
    if (!put_settings_resource(type, id, bytes.data(), int32_t(bytes.size())) || existed || name == nullptr)
        return;
    if (OktHandle handle = OktGet1Resource(type, id)) {
        OktSetResInfo(handle, id, name);
        // Writes the changed resource file out now, so that the new name reaches the disk.
        OktUpdateResFile(OktCurResFile());
    }
}
