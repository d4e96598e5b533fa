// Entries that object steps add to the newest record of the front document.
#include "raster/undo/undo_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/undo/undo_attributes_internal.h"
#include "raster/undo/undo_record.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"

namespace {

// A zeroed block holding an Entry, or null when there is no memory.
template <class Entry> Entry* new_block()
{
    // Placement new starts the entry's lifetime in the raw block, so an entry that is given up
    // goes back through OktDisposePtr, not delete.
    char* block = OktNewPtrClear(int32_t(sizeof(Entry)));
    return block != nullptr ? new (block) Entry{} : nullptr;
}

// A zeroed entry of type `type` about `object` for the newest record, or null
// when there is no record or no memory.
template <class Entry> Entry* new_entry(int16_t type, void* object, UndoRecord** record_out)
{
    UndoRecord* record = undo_newest_record();
    if (record == nullptr)
        return nullptr;
    auto* entry = new_block<Entry>();
    if (entry == nullptr)
        return nullptr;
    entry->type = type;
    entry->object = object;
    // Written only on success, so callers that pass it start from null and read it after testing
    // the entry.
    if (record_out != nullptr)
        *record_out = record;
    return entry;
}

// Takes null as a failed allocation, so a caller may hand over the result of new_entry unchecked.
// The entry goes in after the head's previous node, which is the tail of the circular list;
// undo_swap_objects relies on this order, walking it backwards to undo and forwards to redo.
bool append(UndoObjectEntry* entry)
{
    if (entry == nullptr)
        return false;
    // The record needs no test here: a non-null entry means new_entry has already found one.
    CircularList* list = &undo_newest_record()->object_entries;
    list_insert_after(list->previous, &entry->link);
    return true;
}

bool note_link(int16_t type, CircularList* object, CircularList* position, CircularList* counterpart)
{
    auto* entry = new_entry<UndoLinkEntry>(type, object, nullptr);
    if (entry == nullptr)
        return false;
    entry->position = position;
    entry->counterpart = counterpart;
    return append(entry);
}

char* copy_text(const char* text)
{
    // The terminating zero is counted, so "abc" takes 4 bytes. The text must not be null.
    const std::size_t length = std::strlen(text) + 1;
    char* copy = OktNewPtr(int32_t(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

bool note_text(int16_t type, void* text_layer, int16_t position, int16_t end, const char* text)
{
    auto* entry = new_entry<UndoTextEntry>(type, text_layer, nullptr);
    if (entry == nullptr)
        return false;
    // The entry keeps its own copy, so the caller may reuse its buffer. If the copy fails, the
    // entry is not linked yet and disposing of its block is enough.
    entry->text = copy_text(text);
    if (entry->text == nullptr) {
        OktDisposePtr(entry);
        return false;
    }
    entry->position = position;
    entry->end = end;
    return append(entry);
}

// The rectangle clipped to the layer; empty when nothing is left.
OktRect clipped_to_layer(const OktRect& rect, const FloaterRecord* layer)
{
    // In a layer 100 wide, a span from -5 to 120 becomes 0 to 100. A span from 150 to 180 becomes
    // 150 to 100, an inverted rectangle, which is why is_empty compares with <= and not ==.
    return OktRect{std::max<int16_t>(rect.top, 0), std::max<int16_t>(rect.left, 0),
                   std::min(rect.bottom, layer->height), std::min(rect.right, layer->width)};
}

bool is_empty(const OktRect& rect)
{
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

struct PlaneChoice {
    bool wanted;
    TileGrid* live;
    TileGrid* snapshot;
};

// Makes a snapshot grid for each wanted plane and, with `snapshot_now`, saves
// the tiles of `rect` into it; on failure frees what was made.
bool snapshot_planes(UndoRecord* record, FloaterRecord* layer, const OktRect& rect, bool snapshot_now,
                     const PlaneChoice* planes, int count)
{
    // Tile indexes are inclusive while bottom and right are exclusive, hence the -1: a right edge
    // at 2 * kTileSide ends in column 1, not 2. The indexes mean nothing for an empty rectangle,
    // so callers must not ask for a snapshot of one.
    const int16_t r0 = int16_t(rect.top / kTileSide), r1 = int16_t((rect.bottom - 1) / kTileSide);
    const int16_t c0 = int16_t(rect.left / kTileSide), c1 = int16_t((rect.right - 1) / kTileSide);
    for (int i = 0; i < count; ++i) {
        const PlaneChoice& plane = planes[i];
        if (!plane.wanted)
            continue;
        // The grid is sized for the whole layer, not for the rectangle, so tiles keep the same row
        // and column in both planes.
        bool made = tile_grid_init_like(plane.snapshot, record, layer->width, layer->height, plane.live);
        if (made && snapshot_now)
            made = undo_snapshot_tiles(record, plane.live, plane.snapshot, r0, c0, r1, c1);
        if (!made) {
            // Runs up to and including plane i, because the failing plane may already have a grid
            // or some of its tiles.
            for (int j = 0; j <= i; ++j) {
                undo_return_unchanged_tiles(planes[j].snapshot);
                tile_grid_free(planes[j].snapshot);
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool undo_note_object_added(CircularList* object, CircularList* counterpart)
{
    // No position is stored, since the object is in its list now; exchange_entry reads its
    // neighbour at the moment the step is undone.
    return note_link(UNDO_ENTRY_ADDED, object, nullptr, counterpart);
}

bool undo_note_object_deleted(CircularList* object, CircularList* counterpart)
{
    // The neighbour has to be read before the unlink, as it is where undo puts the object back. If
    // the note fails, the object stays in its list.
    if (!note_link(UNDO_ENTRY_REMOVED, object, object->previous, counterpart))
        return false;
    list_unlink(object);
    return true;
}

bool undo_note_object_changed(CircularList* object)
{
    // Records the place in the list, not the object's contents, so call this before the object is
    // relinked; afterwards previous would name the new neighbour.
    return note_link(UNDO_ENTRY_RELINKED, object, object->previous, nullptr);
}

bool undo_note_object_order(FloaterRecord* layer, int16_t dh, int16_t dv)
{
    auto* entry = new_entry<UndoMovedEntry>(UNDO_ENTRY_MOVED, layer, nullptr);
    if (entry == nullptr)
        return false;
    // The distance is kept as applied: a move of 5 is undone by offsetting the floater by -5 and
    // redone with +5.
    entry->dh = dh;
    entry->dv = dv;
    return append(entry);
}

bool undo_note_type4(void* shape, int32_t dh, int32_t dv)
{
    auto* entry = new_entry<UndoShapeOffsetEntry>(UNDO_ENTRY_SHAPE_OFFSET, shape, nullptr);
    if (entry == nullptr)
        return false;
    entry->dh = dh;
    entry->dv = dv;
    return append(entry);
}

bool undo_note_transform_state(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    auto* entry = new_entry<UndoTransformEntry>(UNDO_ENTRY_TRANSFORM, floater, nullptr);
    if (entry == nullptr)
        return false;
    // Copies the state as it stands, so the call belongs before the transform is altered; the
    // exchange later swaps these four fields with the live ones.
    entry->transform = floater->transform;
    entry->retain_mask = floater->transform_retain_mask;
    entry->mark = floater->transform_mark;
    entry->interpolation = floater->transform_interpolation;
    return append(entry);
}

bool undo_note_layer_attributes(FloaterRecord* floater)
{
    UndoRecord* record = undo_newest_record();
    if (floater == nullptr || record == nullptr)
        return false;
    auto* entry = new_block<UndoAttributeEntry>();
    if (entry == nullptr)
        return false;
    entry->object = floater;
    // decltype(kept) is a reference type, so the cast reads the live field's storage as the kept
    // field's type. The two fields of a pair must therefore agree in size and representation.
    visit_floater_attributes(*floater, *entry, [](auto& live, auto& kept) { kept = decltype(kept)(live); });
    list_insert_after(record->attribute_entries.previous, &entry->link);
    return true;
}

bool undo_keep_paths(DocumentRecord* document)
{
    if (document == nullptr || document->undo_off)
        return false;
    UndoRecord* record = undo_newest_record();
    // The newest record must belong to this document, otherwise the paths would be kept in another
    // document's step. This raises the undo failure, whereas undo being off returns false without
    // raising it.
    if (record == nullptr || record->document != document) {
        undo_failure_raise();
        return false;
    }
    FloaterRecord* source = record->is_layer && document->current_floater != nullptr
                                ? document->current_floater
                                : static_cast<FloaterRecord*>(document);
    // A null next means the list was never set up. A repeated call for the same record frees the
    // earlier copy first, so the latest paths replace it.
    if (record->paths.next != nullptr && !list_is_empty(&record->paths))
        free_path_list(&record->paths);
    list_init(&record->paths);
    // For other types the list stays initialised but empty. That still counts as kept paths:
    // exchange_paths skips only a null next, and swapping in an empty list turns the selection
    // off.
    if (source->type == kFloaterImage || source->type == kFloaterWaterColor)
        copy_path_list(&record->paths, &source->paths);
    record->saved_marquee_bounds = document->marquee_bounds;
    record->saved_selection_mode = document->selection_from_paths;
    record->saved_b = document->rect_selection;
    return true;
}

bool undo_note_group(FloaterRecord* group)
{
    // No bounds are saved, because the exchange computes them again from the group. The entry's
    // place among the others therefore matters: the bounds follow whatever has been exchanged
    // before it.
    return append(new_entry<UndoObjectEntry>(UNDO_ENTRY_GROUP_BOUNDS, group, nullptr));
}

bool undo_note_layer_pixels(const UndoPixelsRequest& request)
{
    FloaterRecord* layer = request.layer;
    if (layer == nullptr || undo_newest_record() == nullptr)
        return false;
    const OktRect rect = clipped_to_layer(request.rect, layer);
    // Nothing of the rectangle lies in the layer, so there is nothing to keep; this counts as
    // success and adds no entry.
    if (is_empty(rect))
        return true;
    UndoRecord* record = nullptr;
    auto* entry = new_entry<UndoPixelsEntry>(UNDO_ENTRY_PIXELS, layer, &record);
    if (entry == nullptr)
        return false;
    if (request.keep_geometry) {
        entry->geometry_kept = 1;
        entry->height = layer->height;
        entry->width = layer->width;
        entry->content_h = layer->content_h;
        entry->content_v = layer->content_v;
        entry->origin_h = layer->h;
        entry->origin_v = layer->v;
        entry->bounds = layer->bounds;
    }
    const PlaneChoice planes[] = {
        {request.keep_colour != 0, &layer->color_plane, &entry->colour},
        {request.keep_third != 0, &layer->third_plane, &entry->third},
        {request.keep_fourth != 0, &layer->fourth_plane, &entry->fourth},
    };
    // On failure snapshot_planes has already released the grids, which leaves only the entry's own
    // block to dispose of.
    if (!snapshot_planes(record, layer, rect, request.snapshot_now != 0, planes, 3)) {
        OktDisposePtr(entry);
        return false;
    }
    entry->keeps_colour = request.keep_colour;
    entry->keeps_third = request.keep_third;
    entry->keeps_fourth = request.keep_fourth;
    return append(entry);
}

bool undo_note_type8(const UndoPluginDataBlock& block)
{
    auto* entry = new_entry<UndoPluginDataEntry>(UNDO_ENTRY_PLUGIN_DATA, block.layer, nullptr);
    if (entry == nullptr)
        return false;
    entry->parameter_data = block.parameter_data;
    entry->private_data = block.private_data;
    entry->value_a = block.value_a;
    entry->value_b = block.value_b;
    entry->redraw = block.redraw;
    return append(entry);
}

bool undo_note_text_inserted(void* text_layer, int16_t position, const char* text)
{
    // An insertion has no end to pass, so -1 is stored in its place; the kept text gives the
    // length.
    return note_text(UNDO_ENTRY_TEXT_INSERTED, text_layer, position, -1, text);
}

bool undo_note_text_deleted(void* text_layer, int16_t position, int16_t end, const char* text)
{
    return note_text(UNDO_ENTRY_TEXT_DELETED, text_layer, position, end, text);
}

bool undo_note_layer_planes(FloaterRecord* layer, const OktRect& rect, uint8_t colour, uint8_t third,
                            uint8_t fourth, uint8_t second)
{
    if (layer == nullptr)
        return false;
    const OktRect clipped = clipped_to_layer(rect, layer);
    UndoRecord* record = nullptr;
    auto* entry = new_entry<UndoPlanesEntry>(UNDO_ENTRY_PLANES, layer, &record);
    if (entry == nullptr)
        return false;
    entry->object_again = layer;
    const PlaneChoice planes[] = {
        {colour != 0, &layer->color_plane, &entry->colour},
        {third != 0, &layer->third_plane, &entry->third},
        {fourth != 0, &layer->fourth_plane, &entry->fourth},
        {second != 0, &layer->second_plane, &entry->second},
    };
    // Unlike undo_note_layer_pixels, an empty rectangle still adds an entry, with grids for the
    // wanted planes but no tiles saved. The snapshot is switched off then because the tile indexes
    // would not be valid.
    if (!snapshot_planes(record, layer, clipped, !is_empty(clipped), planes, 4)) {
        OktDisposePtr(entry);
        return false;
    }
    return append(entry);
}

bool undo_note_shape_points(ShapeRecord* shape)
{
    UndoRecord* record = undo_newest_record();
    if (shape == nullptr || record == nullptr)
        return false;
    auto* entry = new_block<UndoShapePointsEntry>();
    if (entry == nullptr)
        return false;
    if (shape->points != nullptr) {
        // The entry first borrows the shape's handle, then OktHandToHand puts a duplicate in its
        // place. If that fails the handle is still the shape's, so only the entry is disposed of.
        entry->points = shape->points;
        if (OktHandToHand(&entry->points) != 0) {
            OktDisposePtr(reinterpret_cast<char*>(entry));
            return false;
        }
    }
    entry->shape = shape;
    entry->flags = shape->flags;
    entry->point_count = shape->point_count;
    entry->bounds = shape->bounds;
    entry->extent = shape->extent;
    // Shape points have their own list, which undo_swap_objects exchanges after the object
    // entries. The bounds saved above let it redraw the area the shape leaves as well as the one
    // it takes.
    list_insert_after(record->shape_entries.previous, &entry->link);
    return true;
}
