// layers/mask_generation_soften.cpp: Super Soften, and the box passes over
// a layer's colours.
#include "layers/mask_generation_internal.h"

#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

namespace {

// Runs box passes over the colours of a layer or the canvas, either bare or as a command. The bare
// form, box_soften_area, only changes pixels and hands back the rectangle written. The command
// super_soften finds its target, settles the settings, opens an undo step, runs the same passes,
// then closes or undoes the step and, on success, repaints and records. Both reach the pixels
// through a plane from colour_box_plane. The command takes its radius and wrapping from shared
// variables, which must be set before it runs without the dialog.
constexpr int16_t kSoftenProgressString = 169;

bool soften_step_open(DocumentRecord* document, FloaterRecord* target, const OktRect& area)
{
    const uint8_t masks = current_channel_is_mask(document) ? 1 : 0;
    if (target == document)
        return undo_begin_canvas_area_ex(document, &area, masks, kTokenSuperSoften);
    return undo_begin_layer_area_ex(document, &area, masks, kTokenSuperSoften);
}

} // namespace

bool read_padded_row(FloaterRecord* target, int32_t index, int32_t start, int32_t n, uint8_t column,
                     int32_t lines, uint8_t wraps, uint32_t* out)
{
    return read_plane_line(colour_box_plane(target, wraps), index, start, n, column != 0, lines, out);
}

// The plane is built with wraps fixed at 0, while read_padded_row passes on the caller's choice.
bool write_clipped_row(FloaterRecord* target, int32_t index, int32_t start, int32_t n, uint8_t column,
                       int32_t lines, uint32_t* in)
{
    return write_plane_line(colour_box_plane(target, 0), index, start, n, column != 0, lines, in);
}

// Opens no undo step and repaints nothing, so both are left to the caller. A null target gives an
// all-zero rectangle.
OktRect box_soften_area(const OktRect& rect, OktFixed radius, uint8_t wraps, FloaterRecord* target)
{
    OktRect written{};
    if (target == nullptr)
        return written;
    const BoxPlane plane = colour_box_plane(target, wraps);
    (void)run_box_passes(plane, rect, radius, kSoftenProgressString, &written);
    return written;
}

void super_soften(uint8_t non_interactive)
{
    DocumentRecord* document = nullptr;
    OktRect area{};
    FloaterRecord* target = mask_command_target(non_interactive, &document, &area);
    if (target == nullptr)
        return;
    // The dialog edits the shared settings in place. It comes before the undo step, so declining
    // it leaves no step behind.
    if (!non_interactive && !ask_super_soften(&super_soften_radius, &super_soften_wraps))
        return;
    if (!soften_step_open(document, target, area))
        return;
    OktRect grown{};
    const BoxPlane plane = colour_box_plane(target, super_soften_wraps);
    switch (run_box_passes(plane, area, super_soften_radius, kSoftenProgressString, &grown)) {
    case BoxResult::kDone:
        break;
    case BoxResult::kNoMemory:
        undo_close_step();
        return;
    case BoxResult::kCancelled:
        (void)undo_perform(1);
        // The cancel has been dealt with by undoing the open step, so the flag is cleared and does
        // not linger into later work.
        user_cancelled = 0;
        return;
    }
    undo_close_step();
    if (target == document) {
        picture_invalidate_rect(document, grown);
    } else {
        // The passes work in the layer's own coordinates, the repaint in the picture's. With h at
        // 100, a left edge of 5 becomes 105. The canvas needs no such shift.
        OktOffsetRect(&grown, target->h, target->v);
        picture_invalidate_rect(document, grown);
        update_dynamic_floaters_above(document, target);
    }
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
    // Reached only after complete passes, so a cancelled or failed run is not recorded.
    record_super_soften();
    update_menus();
}
