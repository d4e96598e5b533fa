// The exchanges of the layer-tree kinds: layers added, removed, reordered,
// replaced, dropped, swapped, grouped and ungrouped, and moved into and out
// of a group. Each takes the step back when done once and puts it forward
// when done again; the kind switches through the kind table.
#include "raster/undo/undo_kinds_internal.h"

#include <initializer_list>
#include <utility>

#include "layers/floater_tree.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"

namespace {

FloaterRecord* floater_at(CircularList* node)
{
    return static_cast<FloaterRecord*>(node);
}

UndoOrderEntry* order_entry_at(CircularList* node)
{
    return reinterpret_cast<UndoOrderEntry*>(node);
}

// Calls fn for each order entry, first to last or last to first. The next
// entry is read first, as fn never touches the entry list itself.
template <typename Fn> void each_order_entry(UndoRecord& record, bool from_last, Fn fn)
{
    CircularList* head = &record.order_entries;
    for (CircularList* node = from_last ? head->previous : head->next; node != head;) {
        CircularList* following = from_last ? node->previous : node->next;
        fn(*order_entry_at(node));
        node = following;
    }
}

void link_after(CircularList* position, FloaterRecord* floater)
{
    list_insert_after(position, floater);
}

void append_kept(UndoRecord& record, FloaterRecord* floater)
{
    list_insert_after(record.kept_layers.previous, floater);
}

// Group bounds follow their children: every group at the document's top
// level is recomputed, and with it every group inside it.
void refresh_group_bounds(DocumentRecord* document)
{
    for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next)
        if (floater_at(node)->type == kFloaterGroup)
            compute_group_bounds(floater_at(node));
}

// The document's masking controls mirror the current floater's two masking
// flags: taking a layer out keeps the pair the controls showed for it, and
// putting it back shows that pair again.
void keep_masking_view(UndoRecord& record, const DocumentRecord* document)
{
    record.saved_view_2 = document->current_masking_transparency;
    record.saved_view_1 = document->current_masking_inverted;
}

void restore_masking_view(const UndoRecord& record, DocumentRecord* document)
{
    document->current_masking_transparency = record.saved_view_2;
    document->current_masking_inverted = record.saved_view_1;
}

void show_masking_of(DocumentRecord* document, const FloaterRecord* floater)
{
    if (floater == nullptr || !floater->mask_in_use)
        return;
    document->current_masking_transparency = floater->mask_in_use;
    document->current_masking_inverted = floater->mask_inverted;
}

// The floater that takes the place of one taken out of `parent` after
// `predecessor`: the one behind it, else its group, else the canvas (null).
FloaterRecord* successor_after_removal(DocumentRecord* document, FloaterRecord* parent,
                                       CircularList* predecessor)
{
    if (parent == nullptr || predecessor != &parent->floaters)
        return floater_at(predecessor);
    return parent == document ? nullptr : parent;
}

// Kinds 3 and 6: the added layer (`neighbour`) leaves the tree for `layer`;
// `neighbour` keeps its place.
void take_added_layer_out(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* layer = record.neighbour;
    FloaterRecord* parent = find_floater_parent(document, layer);
    CircularList* predecessor = layer->previous;
    record.neighbour = floater_at(predecessor);
    keep_masking_view(record, document);
    list_unlink(layer);
    record.layer = layer;
    refresh_group_bounds(document);
    set_current_floater(document, successor_after_removal(document, parent, predecessor));
}

// Kinds 4 and 7: `layer` goes back after `neighbour` and becomes current.
void put_removed_layer_back(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* layer = record.layer;
    set_current_floater(document, layer);
    restore_masking_view(record, document);
    link_after(record.neighbour, layer);
    record.neighbour = layer;
    record.layer = nullptr;
    refresh_group_bounds(document);
}

UndoSwapResult swap_layer_added(UndoRecord& record)
{
    if (record.document == nullptr || record.neighbour == nullptr)
        return kUndoSwapDone;
    take_added_layer_out(record);
    return kUndoSwapDone;
}

UndoSwapResult swap_layer_removed(UndoRecord& record)
{
    if (record.document == nullptr || record.layer == nullptr)
        return kUndoSwapDone;
    put_removed_layer_back(record);
    return kUndoSwapDone;
}

// Kind 5: `layer` moves after `neighbour`, which then holds where it was.
UndoSwapResult swap_layer_order(UndoRecord& record)
{
    FloaterRecord* layer = record.layer;
    if (record.document == nullptr || layer == nullptr || record.neighbour == nullptr)
        return kUndoSwapDone;
    CircularList* predecessor = layer->previous;
    list_unlink(layer);
    link_after(record.neighbour, layer);
    record.neighbour = floater_at(predecessor);
    refresh_group_bounds(record.document);
    return kUndoSwapDone;
}

// Kind 8: `neighbour` (in the tree) and `layer` (kept) change places.
UndoSwapResult swap_layer_replaced(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* in_tree = record.neighbour;
    FloaterRecord* kept = record.layer;
    if (document == nullptr || in_tree == nullptr || kept == nullptr)
        return kUndoSwapDone;
    CircularList* predecessor = in_tree->previous;
    list_unlink(in_tree);
    link_after(predecessor, kept);
    refresh_group_bounds(document);
    if (document->current_floater == in_tree)
        set_current_floater(document, kept);
    record.neighbour = kept;
    record.layer = in_tree;
    return kUndoSwapDone;
}

// Kind 10 after its pixels: the dropped layers come back where they were.
void return_dropped_layers(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    set_current_floater(document, nullptr);
    each_order_entry(record, false, [](UndoOrderEntry& entry) {
        list_unlink(entry.layer);
        link_after(entry.predecessor, entry.layer);
        entry.layer->selected = 0;
        entry.predecessor = nullptr;
    });
    if (record.neighbour != nullptr) {
        set_current_floater(document, record.neighbour);
        show_masking_of(document, record.neighbour);
    }
    refresh_group_bounds(document);
}

// Kind 9 after its pixels: the layers are dropped again, last entry first,
// each remembering its predecessor.
void drop_layers_again(UndoRecord& record)
{
    set_current_floater(record.document, nullptr);
    each_order_entry(record, true, [&record](UndoOrderEntry& entry) {
        entry.predecessor = floater_at(entry.layer->previous);
        list_unlink(entry.layer);
        append_kept(record, entry.layer);
    });
    refresh_group_bounds(record.document);
}

// Pixel kinds that go on with the tree: the pixels first; nothing of the
// tree changes when they could not be exchanged.
template <void (*TreePart)(UndoRecord&)> UndoSwapResult swap_pixels_then(UndoRecord& record)
{
    const UndoSwapResult pixels = undo_swap_pixels(record);
    if (pixels != kUndoSwapDone || record.document == nullptr)
        return pixels;
    TreePart(record);
    return kUndoSwapDone;
}

void added_layer_tree_part(UndoRecord& record)
{
    if (record.neighbour != nullptr)
        take_added_layer_out(record);
}

void removed_layer_tree_part(UndoRecord& record)
{
    if (record.layer != nullptr)
        put_removed_layer_back(record);
}

// Kind 11: each entry's layer takes the place of its other layer, which is
// kept; the two change roles in the entry, and `target` becomes current.
UndoSwapResult swap_layers_swapped(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    if (document == nullptr)
        return kUndoSwapDone;
    each_order_entry(record, false, [&record, document](UndoOrderEntry& entry) {
        FloaterRecord* incoming = entry.layer;
        FloaterRecord* outgoing = entry.predecessor;
        CircularList* place = outgoing->previous;
        list_unlink(incoming);
        list_unlink(outgoing);
        link_after(place, incoming);
        append_kept(record, outgoing);
        if (document->current_floater == outgoing)
            set_current_floater(document, incoming);
        // The layer to make current follows the exchange, so that it is in
        // the tree in both directions.
        if (record.target == outgoing)
            record.target = incoming;
        entry.layer = outgoing;
        entry.predecessor = incoming;
    });
    refresh_group_bounds(document);
    if (record.target != nullptr && record.target != document) {
        set_current_floater(document, record.target);
        show_masking_of(document, record.target);
    }
    return kUndoSwapDone;
}

// Moves an entry's member after the entry's position, leaving its old
// predecessor in the entry, and sets its selected flag.
void move_member(UndoOrderEntry& entry, uint8_t selected)
{
    CircularList* old_predecessor = entry.layer->previous;
    list_unlink(entry.layer);
    link_after(entry.predecessor, entry.layer);
    entry.layer->selected = selected;
    entry.predecessor = floater_at(old_predecessor);
}

// Kind 12: the ungrouped members go back into the group (`layer`), which
// goes back after `neighbour`.
UndoSwapResult swap_ungrouped(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* group = record.layer;
    if (document == nullptr || group == nullptr || record.neighbour == nullptr)
        return kUndoSwapDone;
    set_current_floater(document, nullptr);
    each_order_entry(record, true, [](UndoOrderEntry& entry) { move_member(entry, 0); });
    link_after(record.neighbour, group);
    compute_group_bounds(group);
    refresh_group_bounds(document);
    return kUndoSwapDone;
}

// Kind 13: the group (`layer`) leaves the tree, `neighbour` keeping its
// place, and its members go back where they were, selected.
UndoSwapResult swap_grouped(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* group = record.layer;
    if (document == nullptr || group == nullptr)
        return kUndoSwapDone;
    set_current_floater(document, nullptr);
    record.neighbour = floater_at(group->previous);
    list_unlink(group);
    each_order_entry(record, false, [](UndoOrderEntry& entry) { move_member(entry, 1); });
    refresh_group_bounds(document);
    return kUndoSwapDone;
}

// Kinds 14 and 15: each entry's group (its layer) is taken out and its
// member (its other layer) put in the group's place, or the reverse.
template <bool kInto> UndoSwapResult swap_group_membership(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    if (document == nullptr)
        return kUndoSwapDone;
    each_order_entry(record, false, [&record](UndoOrderEntry& entry) {
        FloaterRecord* group = entry.layer;
        FloaterRecord* member = entry.predecessor;
        if (kInto) {
            CircularList* place = member->previous;
            list_unlink(group);
            list_unlink(member);
            link_after(place, group);
            list_insert_after(group->floaters.previous, member);
        } else {
            CircularList* place = group->previous;
            list_unlink(member);
            list_unlink(group);
            link_after(place, member);
            append_kept(record, group);
        }
    });
    FloaterRecord* current = document->current_floater;
    set_current_floater(document, record.target == document ? nullptr : record.target);
    record.target = current != nullptr ? current : document;
    refresh_group_bounds(document);
    return kUndoSwapDone;
}

} // namespace

UndoSwapResult undo_swap_layer_tree(UndoRecord& record)
{
    // A zeroed record has zeroed list heads: empty lists all the same.
    for (CircularList* list : {&record.order_entries, &record.kept_layers})
        if (list->next == nullptr)
            list_init(list);
    switch (record.kind) {
    case UNDO_LAYER_ADDED:
        return swap_layer_added(record);
    case UNDO_LAYER_REMOVED:
        return swap_layer_removed(record);
    case UNDO_LAYER_ORDER:
        return swap_layer_order(record);
    case UNDO_PIXELS_LAYER_ADDED:
        return swap_pixels_then<added_layer_tree_part>(record);
    case UNDO_PIXELS_LAYER_REMOVED:
        return swap_pixels_then<removed_layer_tree_part>(record);
    case UNDO_LAYER_REPLACED:
        return swap_layer_replaced(record);
    case UNDO_PIXELS_LAYERS_BACK:
        return swap_pixels_then<drop_layers_again>(record);
    case UNDO_PIXELS_LAYERS_DROPPED:
        return swap_pixels_then<return_dropped_layers>(record);
    case UNDO_LAYERS_SWAPPED:
        return swap_layers_swapped(record);
    case UNDO_UNGROUPED:
        return swap_ungrouped(record);
    case UNDO_GROUPED:
        return swap_grouped(record);
    case UNDO_GROUP_OUT:
        return swap_group_membership<false>(record);
    case UNDO_GROUP_IN:
        return swap_group_membership<true>(record);
    default:
        return kUndoSwapNothing;
    }
}
