// The size exchanges: canvas size (kind 21) and resize (kind 22). Each
// per-layer entry holds the planes, size and geometry a layer or mask had on
// the other side of the step; exchanging them with the live ones takes the
// step back, and exchanging again puts it forward.
#include "raster/undo/undo_kinds_internal.h"

#include <utility>

#include "layers/canvas_size.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "layers/selection_marquee.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"

namespace {

template <typename Entry, typename Visit> void for_each_entry(CircularList& list, Visit visit)
{
    if (list.next == nullptr) // never set up: no entries
        return;
    for (CircularList* node = list.next; node != &list; node = node->next)
        visit(*reinterpret_cast<Entry*>(node));
}

// Empty, or never set up (a zero head).
bool holds_nothing(const CircularList& head)
{
    return head.next == nullptr || head.next == &head;
}

// Grid records are exchanged whole, so each side's resident tiles are then
// repointed at the record that now holds them: the live side belongs to
// `live_owner`, the step's side to the document.
void exchange_grids(TileGrid& live, void* live_owner, TileGrid& kept, DocumentRecord* document)
{
    std::swap(live, kept);
    tile_grid_set_owner(&live, live_owner);
    tile_grid_set_owner(&kept, document);
}

void swap_size_and_place(FloaterRecord& layer, UndoLayerEntry& entry)
{
    std::swap(layer.height, entry.height);
    std::swap(layer.width, entry.width);
    std::swap(layer.bounds, entry.bounds);
    std::swap(layer.h, entry.origin_h);
    std::swap(layer.v, entry.origin_v);
}

// The layer's size and place with its colour plane, and the third and second
// planes where either side has one: what both size kinds exchange per layer.
void swap_size_and_planes(FloaterRecord& layer, UndoLayerEntry& entry, DocumentRecord* document)
{
    swap_size_and_place(layer, entry);
    exchange_grids(layer.color_plane, &layer, entry.colour, document);
    if (layer.third_plane.valid || entry.third.valid)
        exchange_grids(layer.third_plane, &layer, entry.third, document);
    if (layer.second_plane.valid || entry.second.valid)
        exchange_grids(layer.second_plane, &layer, entry.second, document);
}

// A layer mask entry of the entry's layer also exchanges the mask's place:
// its fit bounds with the entry's bounds and its own rectangle with the two
// position words (top and left, bottom and right).
void swap_layer_mask_position(UndoLayerEntry& entry)
{
    FloaterRecord* layer = entry.layer;
    if (layer == nullptr || layer->layer_mask != entry.mask)
        return;
    auto* mask = static_cast<LayerMaskRecord*>(entry.mask);
    std::swap(mask->layer_mask_fit_bounds, entry.bounds);
    const OktRect rect = mask->layer_mask_rect;
    mask->layer_mask_rect = OktRect{int16_t(entry.mask_position_v >> 16), int16_t(entry.mask_position_v),
                                    int16_t(entry.mask_position_h >> 16), int16_t(entry.mask_position_h)};
    entry.mask_position_v = int32_t((uint32_t(uint16_t(rect.top)) << 16) | uint16_t(rect.left));
    entry.mask_position_h = int32_t((uint32_t(uint16_t(rect.bottom)) << 16) | uint16_t(rect.right));
    discard_floater_rendering(layer);
}

void canvas_size_entry(DocumentRecord* document, UndoLayerEntry& entry)
{
    entry.dh = int16_t(-entry.dh);
    entry.dv = int16_t(-entry.dv);
    if (entry.mask != nullptr) {
        exchange_grids(*mask_record_plane(entry.mask), entry.mask, entry.colour, document);
        return;
    }
    FloaterRecord* layer = entry.layer;
    if (layer == nullptr)
        return;
    // The canvas's released fourth plane comes back with the others.
    swap_size_and_planes(*layer, entry, document);
    if (layer->fourth_plane.valid || entry.fourth.valid)
        exchange_grids(layer->fourth_plane, layer, entry.fourth, document);
    if (TileGrid* rendered = plugin_kept_rendered_plane(layer))
        exchange_grids(*rendered, layer->rendered_copy, entry.rendered, document);
    extend_floater_planes(layer, entry.dh, entry.dv, entry.extend_flag);
}

void resize_entry(UndoRecord& record, UndoLayerEntry& entry)
{
    if (entry.mask != nullptr) {
        exchange_grids(*mask_record_plane(entry.mask), entry.mask, entry.colour, record.document);
        swap_layer_mask_position(entry);
        return;
    }
    FloaterRecord* layer = entry.layer;
    if (layer == nullptr)
        return;
    swap_size_and_planes(*layer, entry, record.document);
    if (layer->fourth_plane.valid || entry.fourth.valid)
        exchange_grids(layer->fourth_plane, layer, entry.fourth, record.document);
    swap_list_members(layer->annotations, entry.annotations);
    const bool canvas = layer == record.document;
    if (canvas) {
        swap_list_members(record.document->mosaic_tiles, entry.mosaic_tiles);
        swap_list_members(record.document->mosaic_tile_nodes, entry.mosaic_buckets);
    }
    swap_list_members(layer->paths, entry.paths);
    if (canvas) {
        std::swap(record.document->mosaic_value_a, entry.mosaic_a);
        std::swap(record.document->mosaic_value_b, entry.mosaic_b);
        if (OktRect* selection = document_selection_rect(record.document))
            std::swap(*selection, entry.selection_rect);
    } else {
        entry.selection_rect = layer->bounds;
    }
}

void recompute_top_groups(DocumentRecord& document)
{
    for (CircularList* node = document.floaters.next; node != &document.floaters; node = node->next) {
        FloaterRecord* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterGroup)
            compute_group_bounds(child);
    }
}

} // namespace

void swap_list_members(CircularList& a, CircularList& b)
{
    const auto adopt = [](CircularList& head, CircularList& members) {
        if (holds_nothing(members)) {
            list_init(&head);
            return;
        }
        head = members;
        head.next->previous = &head;
        head.previous->next = &head;
    };
    CircularList held_a = a;
    const bool a_empty = holds_nothing(a);
    adopt(a, b);
    if (a_empty) {
        list_init(&b);
        return;
    }
    held_a.next->previous = &held_a;
    held_a.previous->next = &held_a;
    adopt(b, held_a);
}

UndoSwapResult undo_swap_canvas_size(UndoRecord& record)
{
    for_each_entry<UndoLayerEntry>(record.layer_entries,
                                   [&](UndoLayerEntry& entry) { canvas_size_entry(record.document, entry); });
    if (DocumentRecord* front = g_front_document) {
        if (document_has_pixel_selection(front))
            update_selection_marquee(nullptr);
        else
            render_paths_into_selection(front, nullptr, 1);
    }
    return kUndoSwapDone;
}

UndoSwapResult undo_swap_resize(UndoRecord& record)
{
    if (record.document == nullptr)
        return kUndoSwapNotAvailable;
    // The canvas's entry holds the other side's size once exchanged.
    int16_t other_height = 0, other_width = 0;
    for_each_entry<UndoLayerEntry>(record.layer_entries, [&](UndoLayerEntry& entry) {
        resize_entry(record, entry);
        if (entry.layer == record.document && entry.mask == nullptr) {
            other_height = entry.height;
            other_width = entry.width;
        }
    });
    for_each_entry<UndoShapePointsEntry>(record.shape_entries, swap_shape_points);
    recompute_top_groups(*record.document);
    const float live = record.document->resolution;
    record.document->resolution = float(record.saved_resolution);
    record.saved_resolution = live;
    rebuild_channel_list();
    refresh_window_after_resize(record.document, other_height, other_width);
    return kUndoSwapDone;
}
