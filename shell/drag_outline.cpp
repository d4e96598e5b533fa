/*
 * Turns a held mouse button into an outline drag in two stages. The mouse is first followed until
 * it leaves the slop rectangle; then the outline is moved to global coordinates and handed to
 * OktDragGrayRgn in the window manager's port. The current port must be the one `outline`, `start`
 * and `slop` are local to, since the conversion relies on it.
 */
#include "shell/drag_outline.h"

#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "shell/dialog_controls.h"

namespace {

// True once the mouse leaves the slop rectangle; false when it comes up
// first (or tracking ends).
bool mouse_left_slop(const OktRect& slop)
{
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(nullptr, &point, &kind);
        // Tested before the point, so a release outside the slop still counts as no drag.
        if (kind != kTrackMouseMoved)
            return false;
        if (!OktPtInRect(point, &slop))
            return true;
    }
}

} // namespace

bool drag_outline_rect(const OktRect& outline, OktPoint start, const OktRect& slop, OktPoint* offset,
                       OktDragAction action)
{
    if (!mouse_left_slop(slop))
        return false;
    OktPoint global = start;
    OktLocalToGlobal(&global);
    // The shift from local to global: a local h of 10 that becomes 210 gives dh 200, which then
    // moves the whole region.
    const int16_t dh = int16_t(global.h - start.h), dv = int16_t(global.v - start.v);
    OktRegion outline_region;
    OktRectRgn(&outline_region, &outline);
    OktOffsetRgn(&outline_region, dh, dv);

    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktPort* desktop = nullptr;
    OktGetWMgrPort(&desktop);
    OktSetPort(desktop);
    const OktRect limit = desktop->portRect;
    const uint32_t moved = OktDragGrayRgn(&outline_region, global, &limit, &limit, kOktNoConstraint, action);
    // Restored before the result is examined, so a cancelled drag also leaves the caller's port
    // current.
    OktSetPort(saved);
    if (moved == kOktDragCancelled)
        return false;
    if (offset != nullptr)
        *offset = OktPointFromWord(moved);
    return true;
}

bool drag_outline_rect_at(const OktRect& outline, OktPoint start, int16_t half_size, OktPoint* offset,
                          OktDragAction action)
{
    const OktRect slop{int16_t(start.v - half_size), int16_t(start.h - half_size),
                       int16_t(start.v + half_size), int16_t(start.h + half_size)};
    return drag_outline_rect(outline, start, slop, offset, action);
}
