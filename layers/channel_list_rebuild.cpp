// layers/channel_list_rebuild.cpp: keeping the channel list in step with the
// mask lists and the current floater. The current channel survives by value
// (kind, owner, mask): nodes are freed and made again, so no pointer to an
// old node is kept across a rebuild.
#include "layers/channel_list.h"

#include "layers/channel_list_control.h"
#include "layers/channel_list_internal.h"
#include "raster/picture.h"
#include "shell/front_document.h"

using namespace channel_list;

namespace {

// Both kinds come and go with the current floater, so they are removed together and are matched by
// owner as well as by mask.
bool is_floater_part(uint32_t kind)
{
    return kind == kChannelKindFloaterMask || kind == kChannelKindLayerMask;
}

// The fields reselect_channel_like compares, copied off the current node.
ChannelNode copy_of_current(const DocumentRecord* document)
{
    ChannelNode saved{};
    if (const ChannelNode* current = document->current_channel) {
        // Values are copied, not the pointer, because the current node may be freed before they
        // are compared. The name and the links stay zero, so the copy serves for comparison only.
        saved.kind = current->kind;
        saved.owner = current->owner;
        saved.mask = current->mask;
    }
    return saved;
}

// Removing the node in hand is allowed because NodeRange has already read the next one. Removing
// any other node inside this loop could free the one it goes to next.
void remove_nodes_where(DocumentRecord* document, bool (*doomed)(uint32_t kind))
{
    for (ChannelNode* each : nodes_of(document))
        if (doomed(each->kind))
            remove_channel_node(document, each);
}

void remove_floater_part(DocumentRecord* document)
{
    remove_nodes_where(document, is_floater_part);
}

// Adds the layer mask first, then the user masks in the order of their list, which is the order
// nodes_follow checks. Nothing is cleared here, so calling it without remove_floater_part before
// it would add the nodes twice.
void add_floater_part(DocumentRecord* document)
{
    FloaterRecord* floater = document->current_floater;
    if (floater == nullptr)
        return;
    if (floater->layer_mask != nullptr)
        add_channel_node(document, floater, kChannelKindLayerMask, nullptr, floater->layer_mask);
    if (!keeps_own_masks(floater))
        return;
    (void)find_mask(floater->user_masks, [document, floater](MaskRecord* mask) {
        // Answering false keeps find_mask going to the end of the list; true would stop it after
        // the first mask. The same holds in add_document_part.
        add_channel_node(document, floater, kChannelKindFloaterMask, mask->mask_name, mask);
        return false;
    });
}

void remove_document_part(DocumentRecord* document)
{
    remove_nodes_where(document, [](uint32_t kind) { return kind == kChannelKindDocumentMask; });
}

void add_document_part(DocumentRecord* document)
{
    (void)find_mask(document->user_masks, [document](MaskRecord* mask) {
        add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
        return false;
    });
}

// The palette never shows rows past the list's end while rows above are hidden.
void keep_scroll_in_range(DocumentRecord* document)
{
    const int16_t visible = channel_visible_rows();
    const int16_t count = int16_t(list_count(&document->channels));
    // With 6 rows, 4 visible and a scroll of 3, only 3 rows would be left to show, so the scroll
    // drops to 2. With 3 rows and 4 visible it becomes 0.
    if (count - document->channel_list_scroll < visible)
        document->channel_list_scroll = int16_t(count - visible > 0 ? count - visible : 0);
}

// The nodes of `kind` follow the masks of the list `masks` (null: none) one for one.
bool nodes_follow(const DocumentRecord* document, uint32_t kind, const CircularList* masks)
{
    // An empty list is treated like no list: masks and at are then both null, which already reads
    // as the end, so any node of the kind is one too many.
    if (list_is_empty(masks))
        masks = nullptr;
    const CircularList* at = masks != nullptr ? masks->next : nullptr;
    for (ChannelNode* each : nodes_of(document)) {
        if (each->kind != kind)
            continue;
        // Reaching the head while a node is left means the node has no mask; a different mask
        // means another order or a replaced one. For masks A, B the nodes A, B, C fail here at C.
        if (at == masks || each->mask != at)
            return false;
        at = at->next;
    }
    // False when masks are left over: for masks A, B and a single node A, at still stands on B.
    return at == masks;
}

// The floater part of the list shows the current floater's masks.
bool floater_part_follows(const DocumentRecord* document)
{
    const FloaterRecord* floater = document->current_floater;
    const ChannelNode* layer_node = nullptr;
    for (ChannelNode* each : nodes_of(document))
        if (each->kind == kChannelKindLayerMask)
            layer_node = each;
    const void* layer_mask = floater != nullptr ? floater->layer_mask : nullptr;
    // Two nulls compare equal, so a floater without a layer mask, or no floater, matches a list
    // that has no such node.
    if ((layer_node != nullptr ? layer_node->mask : nullptr) != layer_mask)
        return false;
    // For a floater that keeps no masks of its own the expected list is null, so a leftover node
    // of this kind counts as a mismatch.
    return nodes_follow(document, kChannelKindFloaterMask,
                        keeps_own_masks(floater) ? &floater->user_masks : nullptr);
}

} // namespace

void channel_list::rebuild_list_of(DocumentRecord* document)
{
    if (document != nullptr) {
        // Has to come before the removals, which free the nodes it reads.
        const ChannelNode saved = copy_of_current(document);
        remove_floater_part(document);
        add_floater_part(document);
        remove_document_part(document);
        add_document_part(document);
        // Needs the new row count, so it runs after both parts are added.
        keep_scroll_in_range(document);
        update_floater_channel_state(document->current_floater);
        set_mask_view_flags_of(document);
        // Comes last among the document's steps, since it searches the new nodes for the saved
        // channel.
        reselect_channel_like(document, saved);
    }
    // Also runs without a document, so the palette is redrawn when the last one is gone.
    redraw_channel_list();
}

void rebuild_channel_list()
{
    rebuild_list_of(front_document());
}

// Does one half of a rebuild. The scroll, the mask-view flags, the reselection and the redraw
// belong to rebuild_list_of and are not done here, nor in the three routines below.
void remove_floater_channel_nodes()
{
    if (DocumentRecord* document = front_document())
        remove_floater_part(document);
}

void add_floater_channel_nodes()
{
    if (DocumentRecord* document = front_document())
        add_floater_part(document);
}

void remove_document_mask_nodes()
{
    if (DocumentRecord* document = front_document())
        remove_document_part(document);
}

void add_document_mask_nodes()
{
    if (DocumentRecord* document = front_document())
        add_document_part(document);
}

// Compares before touching anything and remakes only the part that differs, so nodes that still
// match keep their addresses. The comparison looks at masks and their order, not at names.
void resync_channel_list()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || list_is_empty(&document->channels))
        return;
    const bool floater_ok = floater_part_follows(document);
    const bool document_ok = nodes_follow(document, kChannelKindDocumentMask, &document->user_masks);
    if (floater_ok && document_ok)
        return;
    // Taken once before either part is removed, as the current node may be in either of them.
    const ChannelNode saved = copy_of_current(document);
    if (!floater_ok) {
        remove_floater_part(document);
        add_floater_part(document);
    }
    if (!document_ok) {
        remove_document_part(document);
        add_document_part(document);
    }
    reselect_channel_like(document, saved);
}

void reselect_channel_like(DocumentRecord* document, const ChannelNode& saved)
{
    if (document == nullptr)
        return;
    ChannelNode* match = nullptr;
    for (ChannelNode* each : nodes_of(document)) {
        if (each->kind != saved.kind)
            continue;
        // The composite matches by kind alone, a document mask by its mask, and a floater's
        // channel by owner and mask together.
        const bool same =
            each->kind == kChannelKindComposite ||
            (each->kind == kChannelKindDocumentMask && each->mask == saved.mask) ||
            (is_floater_part(each->kind) && each->owner == saved.owner && each->mask == saved.mask);
        if (same) {
            match = each;
            break;
        }
    }
    // When the saved channel no longer exists, the selection falls back to row 0.
    select_channel(document, match != nullptr ? match : get_channel_by_row(document, 0));
}
