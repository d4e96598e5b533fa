// layers/mask_generation_pattern.cpp: Shift Pattern, by the tool's drag and
// by script.
#include "layers/mask_generation_internal.h"

#include <algorithm>

#include "brush/stroke_driver_services.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/marquee_services.h"
#include "layers/selection_marquee.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/selection_display.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/view_render.h"

namespace {

OktRect pattern_picture_of(const DocumentRecord* document)
{
    return OktRect{0, 0, document->height, document->width};
}

// The colour plane and, when the document has one, its impasto depth.
void shift_planes(DocumentRecord* document, int32_t dx, int32_t dy)
{
    (void)shift_plane_wrapped(document, 0, dx, dy);
    if (document->third_plane.valid)
        (void)shift_plane_wrapped(document, 4, dx, dy);
    update_plugin_floaters_in_rect(document, document, pattern_picture_of(document), 0, 0);
}

// What follows a shift: the picture redrawn, the outline traced again over
// the moved mask bytes.
void after_shift(DocumentRecord* document)
{
    // The selection travels in the top bytes of the colour plane, so shifting the pixels has moved
    // it too and the old outline no longer fits.
    const OktRect picture = pattern_picture_of(document);
    picture_invalidate_rect(document, picture);
    clear_paths(document);
    update_selection_marquee(&picture);
    OktRect clamped{};
    (void)OktSectRect(&document->marquee_bounds, &picture, &clamped);
    document->marquee_bounds = clamped;
    selection_outline_visible(document, true);
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
}

int32_t window_to_pixels(int32_t z, int32_t delta)
{
    // z is 16.16 fixed point, and adding 0x8000 rounds to the nearest pixel, halves upward. At z =
    // 0x8000, a delta of 3 gives 2 and -3 gives -1. The 64-bit product avoids overflow.
    return int32_t((int64_t(z) * delta + 0x8000) >> 16);
}

} // namespace

void shift_pattern_by(DocumentRecord* document, int16_t dx, int16_t dy)
{
    if (document == nullptr || document->width <= 0 || document->height <= 0)
        return;
    // Adding the width before the second remainder makes negative shifts positive: in a width of
    // 100, -30 becomes 70 and 250 becomes 50.
    const int32_t x = ((dx % document->width) + document->width) % document->width;
    const int32_t y = ((dy % document->height) + document->height) % document->height;
    const OktRect picture = pattern_picture_of(document);
    if (!undo_begin_canvas_area(document, &picture, kTokenShiftPattern))
        return;
    shift_planes(document, x, y);
    after_shift(document);
    undo_close_step();
    record_shift_pattern(int16_t(x), int16_t(y));
}

void pattern_offset_drag(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || event == nullptr)
        return;
    const OktRect picture = pattern_picture_of(document);
    // Opened before the loop and closed after it, so the whole drag is undone as one step.
    if (!undo_begin_canvas_area(document, &picture, kTokenShiftPattern))
        return;
    const int32_t z = picture_inverse_zoom(*document);
    AdjusterPortScope port(document->window);
    OktPoint previous = event->where;
    // Turned into the window's coordinates so that it can be subtracted from the points tracked
    // below.
    OktGlobalToLocal(&previous);
    int32_t sum_x = 0, sum_y = 0;
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &point, &kind);
        if (kind != kTrackMouseMoved)
            break;
        const int32_t dx = window_to_pixels(z, point.h - previous.h);
        const int32_t dy = window_to_pixels(z, point.v - previous.v);
        previous = point;
        if (dx == 0 && dy == 0)
            continue;
        // Each move shifts planes that already hold the earlier moves, so only the difference
        // since the last point is passed. Negative values are fine, as shift_plane_wrapped wraps
        // them itself.
        shift_planes(document, dx, dy);
        (void)render_document_view(document, nullptr, nullptr);
        sum_x += dx;
        sum_y += dy;
    }
    undo_close_step();
    // The sums are plain totals, not reduced to the picture size, so a long drag could pass 16
    // bits and is limited here.
    record_shift_pattern(int16_t(std::clamp(sum_x, -32767, 32767)),
                         int16_t(std::clamp(sum_y, -32767, 32767)));
    // The outline is traced again once, after the drag; during it only the view is redrawn.
    after_shift(document);
}
