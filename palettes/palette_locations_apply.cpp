// Putting the palettes where a saved record says, and the standard docked
// arrangement of the floating palettes.
#include "palettes/palette_locations.h"

#include "palettes/floating_palette.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_locations_internal.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/palette_windows.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/general_prefs.h"
#include "shell/palette_visibility.h"
#include "shell/settings_resources.h"

namespace {

constexpr OktPoint kNewGroupTopLeft{0, 0};
constexpr OktPoint kNewGroupBottomRight{200, 200};
constexpr int16_t kDockedGroupWidth = 202;

// Puts one saved palette in place. A missing floating palette is made and given its cards and
// scroll offset; a missing compiled one is skipped. A palette that already exists keeps its cards
// and is only moved, sized and shown or hidden.
void place_entry(const PaletteLocationEntry& entry)
{
    PaletteRecord* palette = find_palette_window(entry.palette_number);
    if (palette == nullptr && entry.kind != kCompiledPaletteEntry) {
        palette = new_floating_palette({entry.content.top, entry.content.left},
                                       {entry.content.bottom, entry.content.right});
        if (palette == nullptr)
            return;
        // The cards go in before the scroll offset, which applies to the content they make up.
        place_palette_cards(palette, entry.rows, size_t(palette_card_row_count(entry)));
        scroll_floating_palette(palette, entry.scroll_offset);
    }
    if (palette == nullptr || palette->window == nullptr)
        return;
    const OktRect& r = entry.content;
    OktMoveWindow(palette->window, r.left, r.top, false);
    // The stored rectangle is the content's own: taken as it is, a saved
    // arrangement comes back at the size it was saved with.
    if (r.right > r.left && r.bottom > r.top)
        OktSizeWindow(palette->window, int16_t(r.right - r.left), int16_t(r.bottom - r.top), true);
    // The call flips the visibility, so it is made only when the present state differs from the
    // saved one.
    if (palette_window_is_visible(palette) != (entry.shown != 0))
        toggle_palette_window(palette);
    // Written after the toggle, so that the saved value is the one that stays.
    if (PaletteWindowObject* object = find_palette_window_object(palette))
        object->was_shown = entry.shown_before_hide;
}

// Every floating palette from 6 on laid out again; one left without cards goes.
template <class Each> void for_each_group_palette(Each&& each)
{
    // The end is fixed at the start, so palettes added during the walk are not visited. The size
    // is tested again on each turn and the slot read by index, because the callback may dispose of
    // palettes and change the table.
    const size_t end = g_palette_window_table.size();
    for (size_t number = kFirstFloatingPaletteNumber; number < end && number < g_palette_window_table.size();
         ++number)
        if (PaletteRecord* palette = g_palette_window_table[number])
            each(palette);
}

// With `show`, each palette is also fitted to its height, as the standard arrangement wants.
// Without it, the saved heights stand and the palette is refreshed instead.
void relayout_groups(bool show)
{
    for_each_group_palette([show](PaletteRecord* palette) {
        // A false result ends this palette: it is disposed of, and the pointer must not be used
        // after that.
        if (!layout_floating_palette(palette, true, show)) {
            dispose_floating_palette(palette);
            return;
        }
        if (show)
            fit_floating_palette_height(palette, nullptr, false);
        update_palette_scroll_bar(palette, true);
        if (palette->window != nullptr) {
            // Invalidating works on the current port, so the palette's own window has to be made
            // current first.
            OktSetPort(palette->window);
            OktInvalRect(&palette->window->portRect);
        }
        if (!show) {
            // The refresh may change was_shown, so the value from the saved record is held across
            // it and put back.
            PaletteWindowObject* object = find_palette_window_object(palette);
            const uint8_t kept = object != nullptr ? object->was_shown : 0;
            refresh_floating_palette(palette);
            if (object != nullptr)
                object->was_shown = kept;
        }
    });
}

// Only the error code matters here, hence the null outputs. It has to be read straight after the
// call, before another resource call replaces it.
bool is_resource(OktHandle handle)
{
    OktGetResInfo(handle, nullptr, nullptr, nullptr);
    return OktResError() == 0;
}

} // namespace

// Takes over the handle in every case. A plain memory handle is disposed of, an accepted resource
// is released, and a rejected one is removed from its file. The update goes to the current
// resource file, so that must be the one the record came from.
void free_locations(OktHandle handle, bool rejected)
{
    if (!is_resource(handle)) {
        OktDisposeHandle(handle);
        return;
    }
    if (!rejected) {
        OktReleaseResource(handle);
        return;
    }
    // A protected record stays in its file: only its handle goes.
    if (OktRemoveAndDisposeResource(handle))
        OktUpdateResFile(OktCurResFile());
}

void dock_palettes_layout()
{
    // Goes up by one for each group, even one that is skipped: the third group always looks for
    // palette 8.
    int16_t number = kFirstFloatingPaletteNumber;
    for (const std::vector<PaletteCardRow>& group : standard_layout_groups()) {
        PaletteRecord* palette = find_palette_window(number++);
        if (palette == nullptr)
            palette = new_floating_palette(kNewGroupTopLeft, kNewGroupBottomRight);
        if (palette == nullptr || palette->window == nullptr)
            continue;
        // Only the width is fixed here; the height stays until the relayout below fits it to the
        // cards.
        palette->width = kDockedGroupWidth;
        const OktRect& port = palette->window->portRect;
        OktSizeWindow(palette->window, kDockedGroupWidth, int16_t(port.bottom - port.top), true);
        place_palette_cards(palette, group.data(), group.size());
    }
    // Done once after all groups have their cards, since placing cards in one palette may empty
    // another.
    relayout_groups(true);
}

void apply_palette_locations(OktHandle handle)
{
    if (handle == nullptr)
        return;
    PaletteLocations record;
    // The bytes are decoded in full before any palette is touched, so a rejected record changes
    // nothing on screen.
    if (*handle == nullptr || !decode_palette_locations(reinterpret_cast<const uint8_t*>(*handle),
                                                        size_t(OktGetHandleSize(handle)), &record)) {
        free_locations(handle, true);
        return;
    }
    for (const PaletteLocationEntry& entry : record.entries)
        place_entry(entry);
    // Both sides are compared as booleans, and the switch is made only when the mode differs.
    if ((record.header.compact_colors != 0) != compact_colors_mode())
        (void)(record.header.compact_colors != 0 ? use_compact_colors_palette()
                                                 : use_standard_colors_palette());
    // Runs after every entry is placed, with false so that the saved heights and visibility are
    // kept.
    relayout_groups(false);
    layout_docked_palettes();
    update_palettes_hidden_state();
    // The record kept from the start no longer describes where the palettes stand, so it is
    // dropped.
    free_saved_palette_locations();
    free_locations(handle, false);
}

// True means only that the resource was found: a record that fails to decode still gives true. The
// preferences file has to be current throughout, both for the lookup and for removing a rejected
// record.
bool get_app_resource(OktResType type, int16_t id)
{
    PrefsFileCurrent prefs_file;
    OktHandle handle = OktGet1Resource(type, id);
    if (handle == nullptr)
        return false;
    apply_palette_locations(handle);
    return true;
}
