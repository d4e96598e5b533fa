// layers/selection_save_load_save.cpp: the selection stored into a mask
// channel (a new document mask or an existing one), or a floater's
// transparency into one of its own masks.
#include "layers/selection_save_load.h"

#include "layers/channel_list.h"
#include "layers/layers_list_internal.h"
#include "layers/mask_records.h"
#include "layers/selection_save_load_internal.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kUndoLabelNewMask = 269;
constexpr int kStateChannelList = 212;

// A new document mask and its node, inside an undo step that removes them
// again; null (nothing left behind) when any part cannot be made.
ChannelNode* make_new_document_mask(DocumentRecord* document, const uint8_t* name)
{
    MaskRecord* mask = add_user_mask(document, document, name);
    if (mask == nullptr)
        return nullptr;
    ChannelNode* node = add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
    if (node == nullptr) {
        remove_user_mask(document, mask);
        (void)alert_message(kAlertMaskMemory);
        return nullptr;
    }
    if (!undo_begin_mask_added(document, document, mask, kUndoLabelNewMask)) {
        (void)alert_message(kAlertMaskUndo);
        remove_channel_node(document, node);
        remove_user_mask(document, mask);
        return nullptr;
    }
    return node;
}

// The pixel step that keeps the channel's mask as it is; false when the
// user cancelled the save (the step is dropped).
bool open_channel_step(DocumentRecord* document, ChannelNode* node)
{
    if (!undo_begin_canvas(document, 1, kTokenSaveSelection, node))
        return true; // undo is off or out of records: the change goes on without a step
    if (undo_save_canvas_area(document, nullptr, 1))
        return true;
    undo_record_free(document->undo_list.next);
    return false;
}

} // namespace

void save_selection_to_channel(DocumentRecord* document, ChannelNode* node, SelectionCombineOp op,
                               const uint8_t* name)
{
    if (document == nullptr || document != front_document())
        return;
    const bool made_new = node == nullptr;
    if (made_new) {
        node = make_new_document_mask(document, name);
        if (node == nullptr)
            return;
    } else {
        if (node->kind < kChannelKindDocumentMask || node->kind > kChannelKindLayerMask ||
            node->mask == nullptr)
            return;
        // A layer mask that reaches past the picture does not line up with the canvas: nothing to store.
        if (node->kind == kChannelKindLayerMask && !(static_cast<LayerMaskRecord*>(node->mask)->GetBounds() ==
                                                     selection_save_load::picture_rect(*document)))
            return;
        if (!open_channel_step(document, node))
            return;
    }
    auto* mask = static_cast<MaskRecord*>(node->mask);
    if (node->kind == kChannelKindFloaterMask) {
        FloaterRecord* floater = node->owner;
        if (floater != nullptr)
            (void)combine_plane_into_mask(floater, mask, selection_save_load::local_bounds(*floater), op);
    } else {
        (void)combine_plane_into_mask(document, mask, selection_save_load::picture_rect(*document), op);
    }
    if (channel_is_visible(node))
        invalidate_document_window(document);
    redraw_state_objects(kStateChannelList, false);
    record_save_selection(made_new, node, op, name != nullptr && name[0] != 0);
    undo_close_step();
    // The mask is part of the document: closing it unsaved must ask.
    document->changed = 1;
}
