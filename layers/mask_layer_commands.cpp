// layers/mask_layer_commands.cpp: the Layer Mask commands on the front
// document's current floater.
#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/group_collapse.h"
#include "layers/mask_commands_internal.h"
#include "layers/mask_records.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

// The front document when its current floater has a layer mask.
DocumentRecord* document_with_layer_mask()
{
    DocumentRecord* document = front_document();
    // Callers rely on this test and use the current floater and its mask without checking them
    // again.
    if (document == nullptr || document->current_floater == nullptr ||
        document->current_floater->layer_mask == nullptr)
        return nullptr;
    return document;
}

// The common ending of the layer mask commands. It has to run after the mask pointer or the pixels
// have their final state, because the repaint it asks for must show the new mask.
void finish_layer_mask_change(DocumentRecord* document, const OktRect& area)
{
    // A rendered copy borrows the floater's layer mask: it is made again.
    discard_floater_rendering(document->current_floater);
    picture_invalidate_rect(document, area);
    mask_commands::finish_mask_change(document);
}

} // namespace

void layer_mask_new()
{
    DocumentRecord* document = front_document();
    if (!doc_has_current_floater(document))
        return;
    FloaterRecord* floater = document->current_floater;
    // The mask covers the layer and the whole document, filled with 255. A floater that already
    // has a mask makes the creation fail, and the command then ends without an undo step.
    if (!create_layer_mask_over_floater(floater, document->bounds, 255))
        return;
    if (!undo_begin_layer_mask_step(document, UNDO_LAYER_MASK_ADDED, floater, nullptr, kTokenNewLayerMask)) {
        alert_message(kAlertMaskUndo);
        // Here the mask is made before the step is opened, so a failed step has to take it away
        // again.
        free_layer_mask(floater);
        return;
    }
    record_token(kTokenNewLayerMask);
    finish_layer_mask_change(document, floater->bounds);
}

void new_layer_mask_from_transparency(FloaterRecord* floater)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // A null floater stands for the current one. Only image floaters go on.
    if (floater == nullptr)
        floater = document->current_floater;
    if (floater == nullptr || floater->type != kFloaterImage)
        return;
    // The step keeps the previous mask whole, so the new values go into a
    // mask of their own rather than over it.
    auto* previous = static_cast<LayerMaskRecord*>(floater->layer_mask);
    if (!undo_begin_layer_mask_step(document, UNDO_MASK_FROM_ALPHA, floater, previous,
                                    kTokenNewLayerMaskFromTrans)) {
        alert_message(kAlertMaskUndo);
        return;
    }
    // With the pointer cleared, layer_mask_from_transparency makes a new mask. Left in place, the
    // old one would be written over, and the undo step would hold the new values instead of the
    // previous ones.
    floater->layer_mask = nullptr;
    record_token(kTokenNewLayerMaskFromTrans);
    if (!layer_mask_from_transparency(floater, floater, document->bounds, true))
        alert_message(kAlertMaskMemory);
    finish_layer_mask_change(document, floater->bounds);
}

void layer_mask_apply()
{
    DocumentRecord* document = document_with_layer_mask();
    if (document == nullptr)
        return;
    FloaterRecord* floater = document->current_floater;
    // Anything but an untransformed image layer has to be committed first. If that is declined,
    // nothing has been changed or recorded yet.
    const bool own_pixels = floater->type == kFloaterImage && floater->transform_kind == kTransformNone;
    if (!own_pixels && !confirm_commit_layer(floater))
        return;
    // The step has to be opened before the pixels are touched, so that it keeps them as they were.
    if (!undo_begin_layer_copy(document, floater, kTokenApplyLayerMask)) {
        alert_message(kAlertMaskUndo);
        return;
    }
    record_token(kTokenApplyLayerMask);
    if (!apply_layer_mask_to_pixels(floater))
        alert_message(kAlertMaskMemory);
    // The step holds the mask now.
    floater->layer_mask = nullptr;
    finish_layer_mask_change(document, floater->bounds);
}

void delete_layer_mask()
{
    DocumentRecord* document = document_with_layer_mask();
    if (document == nullptr)
        return;
    FloaterRecord* floater = document->current_floater;
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // The mask is handed to the step and afterwards only detached from the floater. Freeing it
    // here would take it from under the undo step.
    if (!undo_begin_layer_mask_step(document, UNDO_LAYER_MASK_REMOVED, floater, mask,
                                    kTokenDeleteLayerMask)) {
        alert_message(kAlertMaskUndo);
        return;
    }
    record_token(kTokenDeleteLayerMask);
    floater->layer_mask = nullptr;
    // Repaints the whole document rather than just the layer's bounds.
    finish_layer_mask_change(document, document->bounds);
}

void layer_mask_toggle_enabled()
{
    DocumentRecord* document = document_with_layer_mask();
    if (document == nullptr)
        return;
    FloaterRecord* floater = document->current_floater;
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // Flips between 0 and 1, any nonzero value counting as on. The mask stays attached and its
    // bytes are untouched, so running the command again restores the former state.
    mask->layer_mask_enabled = mask->layer_mask_enabled != 0 ? 0 : 1;
    finish_layer_mask_change(document, floater->bounds);
}
