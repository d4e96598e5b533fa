// The palette-window kind's update, click and cursor callbacks.
#include "palettes/palette_window_callbacks.h"

#include "palettes/floating_palette.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_windows.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/app_startup.h"
#include "shell/loop_services.h"
#include "shell/view_navigation.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kForbiddingCursor = 160;

// While a collaboration session holds the painting floor, the Tools,
// Brushes and Controls palettes take nothing.
bool locked_by_session(const PaletteRecord& palette)
{
    // The range test relies on Tools, Brushes and Controls being numbered 1, 2 and 3 without a
    // gap.
    return !net_painting_allowed() && palette.palette_number >= kToolsPaletteNumber &&
           palette.palette_number <= kControlsPaletteNumber;
}

} // namespace

PaletteRecord* palette_of_window(const OktWindowRecord* window)
{
    PaletteRecord* found = nullptr;
    // Without this test a null window would match the first palette that has no window yet.
    if (window == nullptr)
        return nullptr;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* palette) {
        // The walk cannot stop early, so the null test on `found` keeps the first match.
        if (found == nullptr && palette->window == window)
            found = palette;
    });
    return found;
}

void palette_window_update(WindowObject* object, OktEventRecord*)
{
    PaletteRecord* palette = palette_of_window(object->window);
    if (palette == nullptr)
        return;
    OktWindowRecord* window = object->window;
    OktSetPort(window);
    // The whole port is the fallback; with a visible region its bounding box replaces it as the
    // area to draw.
    OktRect area = window->portRect;
    if (window->visRgn != nullptr)
        OktGetRegionBounds(window->visRgn, &area);
    draw_palette_objects(palette, &area, 0);
}

// Tries the takers of a click in a fixed order: session lock, size box, option-drag scrolling,
// then the objects. The first that applies ends the handling, so a locked palette neither comes to
// the front nor changes its tip.
void palette_window_click(WindowObject* object, OktEventRecord* event)
{
    PaletteRecord* palette = palette_of_window(object->window);
    if (palette == nullptr)
        return;
    if (locked_by_session(*palette)) {
        (void)alert_message(kCollaborationLockedMessage);
        return;
    }
    palette_tool_tip_step(palette, *event);
    OktSetPort(object->window);
    select_window_object(object->window);
    // Tested with the local point and ahead of the routing, so an object under the size box does
    // not get the click.
    if (in_palette_size_box(*palette, event->where)) {
        palette_size_drag(palette_object_at(*palette, event->where), *event);
        return;
    }
    // The objects take the mouse-down as the event loop had it, global.
    OktEventRecord global = *event;
    // Only the copy is converted; `event->where` stays local, and the routing below takes both
    // forms.
    OktLocalToGlobal(&global.where);
    if ((palette->palette_flags & kPaletteHoldsCards) != 0 && (event->modifiers & kOktOptionKey) != 0) {
        drag_scroll_floating_palette(palette, global);
        return;
    }
    if (route_palette_click(palette, global, event->where))
        zoom_field_changed();
}

// Stays with the arrow when the window has no palette or nothing under the mouse offers a cursor.
// A locked palette returns early with its own cursor, leaving tip and hot object as they were.
void palette_window_cursor(WindowObject* object, OktEventRecord* event)
{
    const OktCursor* cursor = nullptr;
    if (PaletteRecord* palette = palette_of_window(object->window)) {
        if (locked_by_session(*palette)) {
            OktSetCursor(app_cursor(kForbiddingCursor));
            return;
        }
        palette_tool_tip_step(palette, *event);
        cursor = palette_cursor_at(palette, *event, event->where);
        track_hot_object(palette_object_at(*palette, event->where));
    }
    OktSetCursor(cursor != nullptr ? cursor : &arrow_cursor);
}
