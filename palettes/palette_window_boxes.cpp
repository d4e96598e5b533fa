// The palette-window kind's close box, title-bar drag and zoom box, and the
// group of palettes stuck to the one being dragged.
#include "palettes/palette_windows.h"

#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_snap_internal.h"
#include "palettes/palette_states.h"
#include "palettes/palette_table.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"

namespace {

// The command item states that follow whether Tools, Brushes and Controls show.
constexpr int kFirstShownItemState = 59;

// Gives the bounding box of the window's structure region, so frame and title bar count. Two
// palettes whose frames meet still have a gap between their content rectangles.
OktRect structure_rect(const OktWindowRecord* window)
{
    OktRect r{};
    OktGetRegionBounds(window->strucRgn, &r);
    return r;
}

// Needs one pair of opposite edges on exactly the same coordinate and one pair of like edges in
// line. A palette with top 0, left 0, bottom 100 touches one with top 100, left 0; shift the
// second to left 10 and it touches only if the right edges agree.
bool palettes_touch(const OktRect& a, const OktRect& b)
{
    const bool stacked = (a.bottom == b.top || a.top == b.bottom) && (a.left == b.left || a.right == b.right);
    const bool side_by_side =
        (a.right == b.left || a.left == b.right) && (a.top == b.top || a.bottom == b.bottom);
    return stacked || side_by_side;
}

bool in_group(PaletteRecord* const* group, int count, const PaletteRecord* palette)
{
    for (int i = 0; i < count; ++i)
        if (group[i] == palette)
            return true;
    return false;
}

// Adds one palette that touches a member and is not one yet; false when none.
bool add_touching_palette(PaletteRecord** group, int* count, int capacity)
{
    bool added = false;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* candidate) {
        // A return ends only this candidate's turn, so `added` turns the rest of the walk into a
        // no-op. The capacity test guards the store below, and the membership test keeps a palette
        // from being entered twice.
        if (added || *count >= capacity || !palette_window_is_visible(candidate) ||
            in_group(group, *count, candidate))
            return;
        const OktRect r = structure_rect(candidate->window);
        // Compares with every member so far, not just the dragged palette, which lets a chain
        // grow.
        for (int i = 0; i < *count && !added; ++i)
            if (palettes_touch(structure_rect(group[i]->window), r)) {
                group[(*count)++] = candidate;
                added = true;
            }
    });
    return added;
}

OktPoint content_top_left(const OktWindowRecord* window)
{
    return {window->contentRect.top, window->contentRect.left};
}

void move_by(PaletteRecord* palette, int16_t dh, int16_t dv)
{
    const OktPoint at = content_top_left(palette->window);
    OktMoveWindow(palette->window, int16_t(at.h + dh), int16_t(at.v + dv), false);
}

} // namespace

// Grows the group from `palette` until a pass adds nothing. If A touches B and B touches C, the
// count goes 1, 2, 3 even though A and C are apart. A null or hidden palette, or no capacity,
// answers 0 and leaves `group` unwritten.
int collect_stuck_palettes(PaletteRecord* palette, PaletteRecord** group, int capacity)
{
    if (palette == nullptr || capacity <= 0 || !palette_window_is_visible(palette))
        return 0;
    group[0] = palette;
    int count = 1;
    const int limit = capacity < kStuckGroupLimit ? capacity : kStuckGroupLimit;
    while (add_touching_palette(group, &count, limit)) {
    }
    return count;
}

// Hides the window and clears both shown flags, but keeps the window object and its palette.
void palette_window_close(WindowObject* object)
{
    OktSetCursor(&arrow_cursor);
    OktHideWindow(object->window);
    auto* floating = static_cast<PaletteWindowObject*>(object);
    floating->shown = 0;
    floating->was_shown = 0;
    PaletteRecord* palette = floating->palette;
    if (palette == nullptr)
        return;
    if ((palette->palette_flags & kPaletteHoldsCards) != 0)
        refresh_floating_palette(palette);
    const int16_t number = palette->palette_number;
    // Tools, Brushes and Controls (1, 2, 3) map to item states 59, 60 and 61; other palettes have
    // none.
    if (number >= kToolsPaletteNumber && number <= kControlsPaletteNumber)
        set_command_item_state(kFirstShownItemState + number - kToolsPaletteNumber, 0);
}

void palette_window_drag(WindowObject* object, OktEventRecord* event)
{
    PaletteRecord* palette = palette_of_window(object->window);
    if (palette == nullptr)
        return;
    // Preset with the dragged palette, because collecting answers 0 and stores nothing for a
    // hidden one, while the drag below still reads the first entry. Collecting must come before
    // the drag, while the windows still touch.
    PaletteRecord* group[kStuckGroupLimit] = {palette};
    const int members = collect_stuck_palettes(palette, group, kStuckGroupLimit);
    const bool with_group = (event->modifiers & kOktShiftKey) != 0 && members > 1;
    OktSetCursor(&arrow_cursor);
    const OktPoint before = content_top_left(object->window);
    OktRect desktop{};
    OktGetRegionBounds(OktGetGrayRgn(), &desktop);
    {
        // The inner block limits the snapping object's life to the drag itself.
        const PaletteSnapDrag snapping(group, with_group ? members : 1);
        OktDragWindow(object->window, event->where, &desktop);
    }
    const OktPoint after = content_top_left(object->window);
    palette->palette_flags &= ~uint32_t(kPaletteLayoutB);
    window_object_move_to_front(object);
    if (with_group) {
        // The others follow by the distance the dragged window really went: from h 100 to h 130
        // gives dh 30. The loop starts at 1 because member 0 has already moved.
        const auto dh = int16_t(after.h - before.h), dv = int16_t(after.v - before.v);
        for (int i = 1; i < members; ++i)
            move_by(group[i], dh, dv);
        return;
    }
    if (palette->palette_number == kBrushesPaletteNumber || palette->palette_number == kControlsPaletteNumber)
        layout_docked_palettes();
}

void palette_window_zoom(WindowObject* object, bool)
{
    // The direction argument is ignored; each call asks for a toggle.
    toggle_palette_closed_state(palette_of_window(object->window));
}
