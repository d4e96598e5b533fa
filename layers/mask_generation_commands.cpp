// layers/mask_generation_commands.cpp: Auto Mask and Auto Select, and the
// target choice the mask commands share.
#include "layers/mask_generation_internal.h"

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/operation_scope.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

namespace {

// Generates mask values from a target's pixels, either into the current mask channel or into the
// selection. Both commands pick a target, settle the shared auto_mask_source, clip the area to the
// picture and open an undo step before anything is replaced. generate_mask_rows then does the
// work, its last argument telling the two uses apart. The step is closed before the changed mark,
// the recording and the menu update. Areas stay in the target's coordinates, with a picture_area
// copy for the undo and marquee calls.
constexpr int16_t kMaskModeSelection = 2;

// The rectangle of `target`'s coordinates that lies in the picture.
OktRect within_picture(const DocumentRecord* document, const FloaterRecord* target, OktRect area)
{
    // Moves the area to picture coordinates, clips it there and moves it back. For a floater at h
    // -30, columns 0 to 100 become -30 to 70, are cut to 0 to 70, and return as 30 to 100. No
    // overlap gives an empty rectangle, which the callers test for.
    OktOffsetRect(&area, target->h, target->v);
    const OktRect picture{0, 0, document->height, document->width};
    OktRect inside{};
    if (!OktSectRect(&area, &picture, &inside))
        return OktRect{};
    OktOffsetRect(&inside, int16_t(-target->h), int16_t(-target->v));
    return inside;
}

bool empty(const OktRect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

void mark_changed(DocumentRecord* document)
{
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
}

// Auto Mask and Auto Select read a floater's own pixels: a group gives
// nothing, another kind or a pending transform is committed first.
FloaterRecord* image_target(FloaterRecord* floater, bool ask)
{
    if (floater == nullptr || floater->type == kFloaterGroup)
        return nullptr;
    if (floater->type == kFloaterImage && floater->transform_kind == kTransformNone)
        return floater;
    // With ask set the user can refuse the commit; a refusal or failure gives null, and the
    // command ends before changing any mask.
    const bool committed = ask ? confirm_commit_layer(floater) : commit_layers_to_image(floater);
    return committed ? floater : nullptr;
}

} // namespace

void end_failed_step()
{
    // The flag is tested before it is reset, so these two statements must keep their order.
    if (user_cancelled == 0)
        undo_close_step();
    user_cancelled = 0;
}

// Returns null when there is no document or no usable image. The area is then left unset, so
// callers must test the result first. On success it is in the target's own coordinates.
FloaterRecord* mask_command_target(uint8_t non_interactive, DocumentRecord** front, OktRect* area)
{
    DocumentRecord* document = *front = front_document();
    if (document == nullptr)
        return nullptr;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    if (!on_floater) {
        *area = document->selection_rect;
        return document;
    }
    FloaterRecord* target = image_target(document->current_floater, non_interactive == 0);
    if (target != nullptr)
        *area = target->operation_rect;
    return target;
}

void auto_mask_command(uint8_t non_interactive)
{
    DocumentRecord* document = nullptr;
    OktRect area{};
    FloaterRecord* target = mask_command_target(non_interactive, &document, &area);
    if (target == nullptr)
        return;
    // Corrected before the dialog because the popup is bound to this same variable, and a
    // non-interactive run uses the value directly.
    auto_mask_source = corrected_auto_mask_source(auto_mask_source);
    if (!non_interactive && !ask_auto_mask_source(false))
        return;
    area = within_picture(document, target, area);
    if (empty(area))
        return;
    // With the composite current the values go into a new document mask,
    // made (and undoable) first, then shown and made current.
    if (!current_channel_is_mask(document)) {
        new_mask_command();
        // new_mask_command gives no result here, so looking at the current channel again is how a
        // failure is noticed.
        if (!current_channel_is_mask(document))
            return;
    }
    // Undo needs picture coordinates, while generate_mask_rows below still takes the target's.
    OktRect picture_area = area;
    OktOffsetRect(&picture_area, target->h, target->v);
    if (!undo_begin_canvas_area_ex(document, &picture_area, 1, kTokenGenerateMask))
        return;
    deselect(document);
    if (user_cancelled) {
        undo_close_step();
        user_cancelled = 0;
        return;
    }
    if (!generate_mask_rows(target, area, 0))
        return end_failed_step();
    undo_close_step();
    if (target == document)
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    else
        update_dynamic_floaters_above(document, target);
    mark_changed(document);
    record_generate_mask(1, auto_mask_source, auto_mask_inverted);
    update_menus();
}

void auto_select_command(uint8_t non_interactive)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    FloaterRecord* target = document;
    // Any current floater becomes the target, without the operation-area test that
    // mask_command_target makes.
    if (document->current_floater != nullptr) {
        target = image_target(document->current_floater, true);
        if (target == nullptr)
            return;
    }
    auto_mask_source = corrected_auto_mask_source(auto_mask_source);
    if (!non_interactive && !ask_auto_mask_source(true))
        return;
    // The target's whole extent is read, not the selection's rectangle, because the selection is
    // what gets replaced.
    const OktRect area = within_picture(document, target, OktRect{0, 0, target->height, target->width});
    if (empty(area))
        return;
    OktRect picture_area = area;
    OktOffsetRect(&picture_area, target->h, target->v);
    // Opened before clear_marquee so that the old outline is still there when the step begins.
    if (!undo_begin_canvas_with_paths(document, &picture_area, kTokenGenerateMask))
        return;
    clear_marquee();
    if (!generate_mask_rows(target, area, 1))
        return end_failed_step();
    undo_close_step();
    set_mask_mode(kMaskModeSelection);
    update_selection_marquee(&picture_area);
    mark_changed(document);
    // The leading 0 marks a selection; auto_mask_command records 1 with the same source and
    // inversion.
    record_generate_mask(0, auto_mask_source, auto_mask_inverted);
    update_menus();
}
