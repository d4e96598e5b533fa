// palettes/palette_content.h: the content area of a palette window, its
// frame (drawn in the system metrics and colours of palettes/palette_colors.h)
// and the walk over the objects a palette shows now.
//
// All rectangles are local to the palette's window. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "palettes/palette_colors.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_theme.h"
#include "platform/okt_types.h"

// The part of the window the objects draw in: the port rectangle; for a
// palette that holds cards (flag 0x1) the port rectangle with 1 off the top,
// left and bottom and the scroll column (1 + the scroll-bar width) off the
// right, or the scroll-bar height off the bottom instead of 1 while it keeps
// a size-box strip (flag 0x10). Empty for a null palette or one without a
// window.
void palette_content_rect(const PaletteRecord* palette, OktRect* out);

// Draws the frame around the content by the palette flags, over the part of
// `area` it covers, into the current port (the palette's window): with 0x04
// or 0x10 the margins outside the content in the button face (less the
// scroll column with 0x02), with 0x04 the size box, the content's outline
// in the dark shadow (its bottom line run on under the scroll column with
// 0x10); otherwise, with 0x01, the port's outline one pixel short at the
// bottom. Leaves the clip at the port rectangle when it changed it.
void draw_palette_frame(const PaletteRecord& palette, const OktRect& area, const OktRect& content);

// Whether an object of the palette's lists takes part now: objects of state 0
// always do, the others only while their state is the palette's current one
// (a hidden card has state 1 in a palette whose current state is 0).
inline bool palette_object_shown(const PaletteRecord& palette, const palette_obj& object)
{
    return object.state == 0 || object.state == palette.current_state;
}

// Visits the objects the palette shows, the base list first and then the
// current state's list, each in stored order (back to front: drawing).
// `visit` may not unlink objects.
template <class Visit> void for_each_shown_object(const PaletteRecord& palette, Visit&& visit)
{
    auto shown = [&](palette_obj* object) {
        if (palette_object_shown(palette, *object))
            visit(object);
    };
    for_each_in_added_order<palette_obj>(palette.objects, shown);
    if (const TQueue* state = palette.current_objects())
        for_each_in_added_order<palette_obj>(*state, shown);
}
