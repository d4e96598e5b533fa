// The standard docked arrangement of the palettes and keeping them on the
// monitors when the display changes.
#include "shell/palette_visibility.h"

#include <algorithm>
#include <vector>

#include "palettes/floating_palette.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/palette_windows.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"
#include "shell/monitors.h"

namespace {

// The palette numbers placed against the frame.
constexpr size_t kToolsRecord = 1, kBrushesRecord = 2, kControlsRecord = 3;
// The top band's height when there is no Controls bar.
constexpr int16_t kBandHeight = 38;
// A palette stays where it is while this point inside its top-left corner
// lies on a monitor.
constexpr int16_t kOnScreenProbe = 32;

// The record of `number` when it exists and has a window.
PaletteRecord* placed_record(size_t number)
{
    PaletteRecord* palette =
        number < g_palette_window_table.size() ? g_palette_window_table[number] : nullptr;
    return palette != nullptr && palette->window != nullptr ? palette : nullptr;
}

OktRect structure_of(const PaletteRecord& palette)
{
    OktRect r{};
    OktGetRegionBounds(palette.window->strucRgn, &r);
    return r;
}

int16_t width_of(const OktRect& r)
{
    return int16_t(r.right - r.left);
}

// Moves the window so that its structure's top-left lies at (h, v).
void move_structure_to(PaletteRecord& palette, int16_t h, int16_t v)
{
    const OktRect s = structure_of(palette);
    const OktRect& c = palette.window->contentRect;
    OktMoveWindow(palette.window, int16_t(h + c.left - s.left), int16_t(v + c.top - s.top), false);
}

void place_against_frame(PaletteRecord& palette, int16_t h, int16_t v)
{
    move_structure_to(palette, h, v);
    position_floating_palette(&palette, true, true);
}

// Records 6 and up in columns from the client's right edge leftwards, each
// column from just below the top band down.
void place_ordinary_palettes(const OktRect& client, int16_t first_y)
{
    int16_t x = client.right, y = first_y, column_width = 0;
    for (size_t number = kFirstFloatingPaletteNumber; number < g_palette_window_table.size(); ++number) {
        PaletteRecord* palette = placed_record(number);
        if (palette == nullptr)
            continue;
        const OktRect s = structure_of(*palette);
        const int16_t width = width_of(s), height = int16_t(s.bottom - s.top);
        if (y + height > client.bottom) {
            x = int16_t(x + 1 - column_width);
            y = first_y;
            column_width = 0;
        }
        move_structure_to(*palette, int16_t(x - width - 1), y);
        y = int16_t(y + height + 1);
        column_width = std::max(column_width, width);
    }
}

// The monitors the array holds, whatever the count says.
int16_t known_monitors()
{
    return std::clamp<int16_t>(monitor_count, 0, kMaxMonitors);
}

bool on_a_monitor(OktPoint point)
{
    for (int16_t i = 0; i < known_monitors(); ++i)
        if (OktPtInRect(point, &monitor_rects[i]))
            return true;
    return false;
}

// Where the edge goes when it lies beyond the monitor's: onto it.
int16_t pulled_in(int16_t edge, int16_t low, int16_t high, int16_t back_from_high)
{
    if (edge > high)
        return int16_t(high - back_from_high);
    if (edge < low)
        return low;
    return edge;
}

} // namespace

void arrange_standard_palettes(const OktRect& client)
{
    if (PaletteRecord* controls = placed_record(kControlsRecord))
        place_against_frame(*controls, client.left, client.top);
    if (PaletteRecord* brushes = placed_record(kBrushesRecord))
        place_against_frame(*brushes, int16_t(client.right - width_of(structure_of(*brushes))), client.top);
    layout_docked_palettes();
    OktRect band{client.top, client.left, int16_t(client.top + kBandHeight), client.right};
    if (PaletteRecord* controls = placed_record(kControlsRecord)) {
        band = structure_of(*controls);
        band.right = client.right;
    }
    if (PaletteRecord* tools = placed_record(kToolsRecord))
        place_against_frame(*tools, client.left, int16_t(band.bottom + 1));
    place_ordinary_palettes(client, int16_t(band.bottom + 1));
}

void dock_palettes(int16_t layout_number)
{
    if (layout_number > 0) {
        load_palette_layout(layout_number);
        update_palette_menu_checks();
        return;
    }
    dock_palettes_layout();
    OktRect client{};
    OktGetRegionBounds(OktGetGrayRgn(), &client);
    arrange_standard_palettes(client);
    update_palette_menu_checks();
    update_palettes_hidden_state();
}

void display_changed()
{
    // The count found at start-up stays; a monitor the display no longer
    // reports becomes empty, so that nothing is kept on it.
    const std::vector<OktRect> found = system_monitors();
    const int16_t count = known_monitors();
    for (int16_t i = 0; i < count; ++i)
        monitor_rects[i] = size_t(i) < found.size() ? found[size_t(i)] : OktRect{};
    if (count > 0) {
        all_screens_rect = monitor_rects[0];
        for (int16_t i = 1; i < count; ++i)
            OktUnionRect(&all_screens_rect, &monitor_rects[i], &all_screens_rect);
    }
    keep_palettes_on_screen();
}

void keep_palettes_on_screen()
{
    if (known_monitors() == 0)
        return;
    const OktRect& first = monitor_rects[0];
    for (size_t number = kFirstFloatingPaletteNumber; number < g_palette_window_table.size(); ++number) {
        PaletteRecord* palette = placed_record(number);
        if (palette == nullptr)
            continue;
        const OktRect content = palette->window->contentRect;
        if (on_a_monitor(
                OktPoint{int16_t(content.top + kOnScreenProbe), int16_t(content.left + kOnScreenProbe)}))
            continue;
        const int16_t h = pulled_in(content.left, first.left, first.right, width_of(content));
        const int16_t v =
            pulled_in(content.top, first.top, first.bottom, int16_t((content.bottom - content.top) / 2));
        OktMoveWindow(palette->window, h, v, true);
    }
}
