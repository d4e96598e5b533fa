// layers/mask_commands.cpp: New Mask and Delete Mask on the front document.
#include "layers/channel_list.h"
#include "layers/layers_list_internal.h"
#include "layers/mask_commands_internal.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace mask_commands {

// Comes last in the commands that use it, once the nodes, the mask values and the selected channel
// are settled, because the list and the menus are refreshed from that state.
void finish_mask_change(DocumentRecord* document)
{
    set_mask_view_flags();
    rebuild_channel_list();
    set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

// Builds in dependency order: the mask first, then the node that takes its name and pointer, then
// the undo step. A mask that cannot be made returns null without an alert; a failed node or step
// shows one.
ChannelNode* add_document_mask(DocumentRecord* document, int16_t label)
{
    MaskRecord* mask = add_user_mask(document, document, nullptr);
    if (mask == nullptr)
        return nullptr;
    ChannelNode* node = add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
    if (node != nullptr && undo_begin_mask_added(document, document, mask, label))
        return node;
    // No step can hold it: nothing of the half-made mask stays.
    alert_message(kAlertMaskUndo);
    // The node goes before the mask, since it still points at it.
    if (node != nullptr)
        remove_channel_node(document, node);
    remove_user_mask(document, mask);
    return nullptr;
}

} // namespace mask_commands

void new_mask_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    ChannelNode* node = mask_commands::add_document_mask(document, kTokenNewMask);
    if (node == nullptr)
        return;
    // Reached only when the mask, its node and its undo step all exist, so a failed command leaves
    // no token in the script.
    record_new_mask(node);
    invalidate_document_window(document);
    select_channel(document, node);
    set_channel_visibility(document, node, true);
    mask_commands::finish_mask_change(document);
}

void delete_channel(DocumentRecord* document, ChannelNode* node)
{
    if (node == nullptr)
        return;
    // The layer mask routine does the whole job, so none of the steps below run for this kind.
    if (node->kind == kChannelKindLayerMask) {
        delete_layer_mask();
        return;
    }
    if (node->kind != kChannelKindDocumentMask && node->kind != kChannelKindFloaterMask)
        return;
    auto* mask = static_cast<MaskRecord*>(node->mask);
    const bool document_mask = node->kind == kChannelKindDocumentMask;
    // A document mask belongs to the document itself, which serves as a FloaterRecord here; a
    // floater mask belongs to the floater in its node.
    FloaterRecord* owner = document_mask ? document : node->owner;
    // The step must open before anything is removed, so a failure leaves the channel as it was.
    // The mask record is handed to this call, and below only the node is taken out.
    if (!undo_begin_mask_removed(document, owner, mask, kTokenDeleteMask)) {
        alert_message(kAlertMaskUndo);
        return;
    }
    // The node still has its place in the list: the token names it by that.
    record_delete_mask(node);
    remove_channel_node(document, node);
    if (document_mask)
        invalidate_document_window(document);
    else
        picture_invalidate_rect(document, document->selection_rect);
    mask_commands::finish_mask_change(document);
}

void delete_current_mask()
{
    DocumentRecord* document = front_document();
    if (document != nullptr)
        delete_channel(document, get_current_channel(document));
}
