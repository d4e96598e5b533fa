// layers/mask_generation_soften.cpp: Super Soften, and the box passes over
// colours, selection bytes and mask planes.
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

constexpr int16_t kSoftenProgressString = 169;
constexpr int16_t kFilterProgressString = 101;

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
    return read_plane_line(colour_box_plane(target, BoxPlane::Kind::kColour, wraps), index, start, n,
                           column != 0, lines, out);
}

bool write_clipped_row(FloaterRecord* target, int32_t index, int32_t start, int32_t n, uint8_t column,
                       int32_t lines, uint32_t* in)
{
    return write_plane_line(colour_box_plane(target, BoxPlane::Kind::kColour, 0), index, start, n,
                            column != 0, lines, in);
}

OktRect box_soften_area(const OktRect& rect, OktFixed radius, uint8_t wraps, FloaterRecord* target)
{
    OktRect written{};
    if (target == nullptr)
        return written;
    const BoxPlane plane = colour_box_plane(target, BoxPlane::Kind::kColour, wraps);
    (void)run_box_passes(plane, rect, radius, kSoftenProgressString, &written);
    return written;
}

bool area_filter_into_selection(const OktRect& rect, OktFixed radius, FloaterRecord* target, int16_t, uint8_t)
{
    if (target == nullptr)
        return false;
    OktRect written{};
    const BoxPlane plane = colour_box_plane(target, BoxPlane::Kind::kSelection, 0);
    return run_box_passes(plane, rect, radius, kFilterProgressString, &written) == BoxResult::kDone;
}

bool area_filter_mask(DocumentRecord* document, const OktRect& rect, OktFixed radius)
{
    MaskPlane mask;
    if (!current_mask_plane(document, &mask))
        return false;
    // The rectangle is the picture's; the mask's own from its top-left.
    OktRect own = rect;
    OktOffsetRect(&own, int16_t(-mask.left), int16_t(-mask.top));
    OktRect written{};
    return run_box_passes(mask_box_plane(mask), own, radius, kFilterProgressString, &written) ==
           BoxResult::kDone;
}

void super_soften(uint8_t non_interactive)
{
    DocumentRecord* document = nullptr;
    OktRect area{};
    FloaterRecord* target = mask_command_target(non_interactive, &document, &area);
    if (target == nullptr)
        return;
    if (!non_interactive && !ask_super_soften(&super_soften_radius, &super_soften_wraps))
        return;
    if (!soften_step_open(document, target, area))
        return;
    OktRect grown{};
    const BoxPlane plane = colour_box_plane(target, BoxPlane::Kind::kColour, super_soften_wraps);
    switch (run_box_passes(plane, area, super_soften_radius, kSoftenProgressString, &grown)) {
    case BoxResult::kDone:
        break;
    case BoxResult::kNoMemory:
        undo_close_step();
        return;
    case BoxResult::kCancelled:
        (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    undo_close_step();
    if (target == document) {
        picture_invalidate_rect(document, grown);
    } else {
        OktOffsetRect(&grown, target->h, target->v);
        picture_invalidate_rect(document, grown);
        update_dynamic_floaters_above(document, target);
    }
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
    record_super_soften();
    update_menus();
}
