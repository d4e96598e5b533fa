// The pool of undo records: handing out, recycling the oldest step, the
// number of levels, and releasing what a record holds.
#include "raster/undo/undo_record.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "layers/floater_lifecycle.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "mosaic/mosaic_tiles.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "raster/undo/undo_kinds.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"

// undo_record_release clears this pointer and barrier_redo when the record they name is released,
// and undo_pool_close resets both, so neither outlives its record.
UndoRecord* barrier_undo = nullptr;
UndoRecord* barrier_redo = nullptr;

namespace {

UndoRecord* g_pool = nullptr; // kUndoPoolSize records
// Holds the pool records that are in no step. The head is set up only by undo_pool_init, so it
// must not be walked while g_pool is null.
CircularList g_free_list;
// Once the pool exists this equals the number of records with in_pool set. Before that it is the
// number undo_pool_init will mark.
int16_t g_levels = kUndoDefaultLevels;
uint64_t g_last_sequence = 0;

constexpr int16_t kKindTilesErased = 25;

bool kind_in(const UndoRecord* record, std::initializer_list<int16_t> kinds)
{
    for (int16_t kind : kinds)
        if (record->kind == kind)
            return true;
    return false;
}

// Unlinks the record and leaves it linked to itself, so that a second unlink is harmless.
void detach(UndoRecord* record)
{
    list_unlink(&record->link);
    list_init(&record->link);
}

// This wipes in_pool and the link too. The record must already be out of every list, and a caller
// that wants it to stay in the pool has to set in_pool again.
void zero(UndoRecord* record)
{
    *record = UndoRecord{};
}

// Hands every node of an entry list to `release`, which disposes it, and empties the list.
// Lists that were never set up (a zero head) are skipped.
template <class Release> void drain(CircularList* head, Release release)
{
    if (head->next == nullptr)
        return;
    while (!list_is_empty(head)) {
        CircularList* node = head->next;
        // The node is unlinked before release sees it, because release may free its memory or link
        // it into another list.
        list_unlink(node);
        release(node);
    }
}

// Moves every node of `from` to the head of `to`, in their order.
void move_nodes(CircularList* from, CircularList* to)
{
    while (!list_is_empty(from)) {
        // Taking from the tail and inserting at the head keeps the order: moving A, B, C in front
        // of X gives C X, then B C X, then A B C X.
        CircularList* node = from->previous;
        list_unlink(node);
        list_insert_after(to, node);
    }
}

// Goes straight to undo_record_release rather than undo_record_free: the node is already unlinked,
// and redo steps it had set aside are released with it instead of returning to the document.
void release_record_node(CircularList* node)
{
    undo_record_release(undo_record_of(node));
}

// Valid only for entries whose list link is their first member, since the node address is taken as
// the entry address.
template <class Entry> Entry* entry_of(CircularList* node)
{
    return reinterpret_cast<Entry*>(node);
}

void dispose_node(CircularList* node)
{
    OktDisposePtr(node);
}

void free_layer_node(CircularList* node)
{
    free_floater(static_cast<FloaterRecord*>(node));
}

// Leaves a zero head, not an empty ring, so the list needs list_init before anything is inserted
// again.
void free_paths(CircularList* head)
{
    if (head->next != nullptr && !list_is_empty(head))
        free_path_list(head);
    *head = CircularList{};
}

void release_layer_entry(CircularList* node)
{
    auto* entry = entry_of<UndoLayerEntry>(node);
    tile_grid_free(&entry->colour);
    tile_grid_free(&entry->second);
    tile_grid_free(&entry->third);
    tile_grid_free(&entry->fourth);
    drain(&entry->annotations, dispose_node);
    drain(&entry->mosaic_tiles, free_mosaic_tile);
    drain(&entry->mosaic_buckets, free_mosaic_tile_node);
    free_paths(&entry->paths);
    OktDisposePtr(entry);
}

} // namespace

// A caller may ask for a larger block to keep its own data behind the entry; smaller requests are
// raised to the size of the entry. The extra bytes are zero, the four lists start empty, and null
// means memory ran out.
UndoLayerEntry* undo_layer_entry_new(int32_t bytes)
{
    char* block = OktNewPtrClear(std::max<int32_t>(bytes, int32_t(sizeof(UndoLayerEntry))));
    if (block == nullptr)
        return nullptr;
    auto* entry = new (block) UndoLayerEntry{};
    list_init(&entry->annotations);
    list_init(&entry->paths);
    list_init(&entry->mosaic_tiles);
    list_init(&entry->mosaic_buckets);
    return entry;
}

// Frees the grids and the block without walking the lists, so it suits an entry whose lists are
// still empty. Null is accepted.
void undo_layer_entry_discard(UndoLayerEntry* entry)
{
    if (entry == nullptr)
        return;
    for (TileGrid* grid : {&entry->colour, &entry->second, &entry->third, &entry->fourth, &entry->rendered})
        tile_grid_free(grid);
    OktDisposePtr(entry);
}

namespace {

// The type field decides which larger structure the entry really is, and so what else it owns.
// Types not named in the switch own nothing more, and only their block is disposed.
void release_object_entry(CircularList* node)
{
    auto* entry = entry_of<UndoObjectEntry>(node);
    switch (entry->type) {
    case UNDO_ENTRY_REMOVED: {
        auto* link = static_cast<UndoLinkEntry*>(entry);
        // The layer is freed only when it differs from its counterpart; when both point to the
        // same object, the entry does not dispose it.
        if (link->object != nullptr && link->object != link->counterpart)
            free_floater(static_cast<FloaterRecord*>(link->object));
        break;
    }
    case UNDO_ENTRY_PIXELS: {
        auto* pixels = static_cast<UndoPixelsEntry*>(entry);
        if (pixels->keeps_colour)
            tile_grid_free(&pixels->colour);
        if (pixels->keeps_third)
            tile_grid_free(&pixels->third);
        if (pixels->keeps_fourth)
            tile_grid_free(&pixels->fourth);
        break;
    }
    case UNDO_ENTRY_PLUGIN_DATA: {
        auto* data = static_cast<UndoPluginDataEntry*>(entry);
        OktDisposeHandle(data->parameter_data);
        OktDisposeHandle(data->private_data);
        break;
    }
    case UNDO_ENTRY_TEXT_INSERTED:
    case UNDO_ENTRY_TEXT_DELETED:
        OktDisposePtr(static_cast<UndoTextEntry*>(entry)->text);
        break;
    case UNDO_ENTRY_TEXT_CURVE:
        OktDisposePtr(static_cast<UndoTextBlockEntry*>(entry)->block);
        break;
    case UNDO_ENTRY_PLANES: {
        // Never exchanged, but its snapshots are the record's to free.
        auto* planes = static_cast<UndoPlanesEntry*>(entry);
        tile_grid_free(&planes->colour);
        tile_grid_free(&planes->third);
        tile_grid_free(&planes->fourth);
        tile_grid_free(&planes->second);
        break;
    }
    default:
        break;
    }
    OktDisposePtr(entry);
}

void release_shape_entry(CircularList* node)
{
    OktDisposeHandle(entry_of<UndoShapePointsEntry>(node)->points);
    OktDisposePtr(node);
}

// Steps are ordered by their stamps; within one tick by the order they were opened in.
bool older(const UndoRecord* a, const UndoRecord* b)
{
    return a->stamp != b->stamp ? a->stamp < b->stamp : a->sequence < b->sequence;
}

// The oldest in-pool record stamped below `limit` that `eligible` accepts, or null.
template <class Eligible> UndoRecord* oldest_below(uint32_t limit, Eligible eligible)
{
    UndoRecord* oldest = nullptr;
    for (int16_t i = 0; i < kUndoPoolSize; ++i) {
        UndoRecord* record = &g_pool[i];
        // The limit is exclusive. Records on the free list are scanned as well and keep their old
        // stamps, so callers must rule them out through eligible or by first finding the free list
        // empty.
        if (record->in_pool && record->stamp < limit && eligible(record) &&
            (oldest == nullptr || older(record, oldest)))
            oldest = record;
    }
    return oldest;
}

} // namespace

int16_t undo_levels()
{
    return g_levels;
}

// Does nothing when the pool already exists. All kUndoPoolSize records are constructed, but only
// the first g_levels join the pool; the rest wait for undo_set_levels to raise the count.
bool undo_pool_init()
{
    if (g_pool != nullptr)
        return true;
    char* block = OktNewPtrClear(int32_t(sizeof(UndoRecord) * kUndoPoolSize));
    if (block == nullptr)
        return false;
    g_pool = reinterpret_cast<UndoRecord*>(block);
    list_init(&g_free_list);
    for (int16_t i = 0; i < kUndoPoolSize; ++i) {
        UndoRecord* record = new (&g_pool[i]) UndoRecord{};
        if (i < g_levels) {
            record->in_pool = 1;
            list_insert_after(g_free_list.previous, &record->link);
        }
    }
    return true;
}

// g_levels is kept, so a later undo_pool_init builds a pool with the same number of levels.
void undo_pool_close()
{
    OktDisposePtr(g_pool);
    g_pool = nullptr;
    g_free_list = CircularList{};
    barrier_undo = barrier_redo = nullptr;
}

int32_t undo_pool_free_count()
{
    return g_pool ? list_count(&g_free_list) : 0;
}

UndoRecord* undo_record_alloc()
{
    if (!undo_pool_init())
        return nullptr;
    if (list_is_empty(&g_free_list)) {
        // The extra tick lets steps stamped just now be recycled too: at tick 500 the limit is
        // 501, so a stamp of 500 qualifies.
        UndoRecord* oldest = oldest_below(OktTickCount() + 1, [](const UndoRecord*) { return true; });
        if (oldest == nullptr)
            return nullptr;
        // The step must leave its document's list before the release, which links the same field
        // into the free list. It lands at the head there and is the record taken just below.
        detach(oldest);
        undo_record_release(oldest);
    }
    UndoRecord* record = undo_record_of(g_free_list.next);
    list_unlink(&record->link);
    zero(record);
    record->in_pool = 1;
    list_init(&record->link);
    return record;
}

void undo_record_stamp(UndoRecord* record)
{
    record->stamp = OktTickCount();
    record->sequence = ++g_last_sequence;
}

// Counts outside 1 to kUndoPoolSize are ignored. If the pool cannot be allocated, the number is
// only remembered for the next undo_pool_init.
void undo_set_levels(int16_t levels)
{
    if (levels > kUndoPoolSize || levels < 1 || levels == g_levels)
        return;
    if (!undo_pool_init()) {
        g_levels = levels;
        return;
    }
    for (int16_t i = 0; i < kUndoPoolSize && g_levels < levels; ++i) {
        UndoRecord* record = &g_pool[i];
        if (record->in_pool)
            continue;
        zero(record);
        record->in_pool = 1;
        list_insert_after(g_free_list.previous, &record->link);
        ++g_levels;
    }
    while (g_levels > levels) {
        // Shrinking uses up free records first, then the oldest steps. Going from 10 to 5 levels
        // with 3 free records and no redo steps set aside costs the 2 oldest steps.
        UndoRecord* record = undo_record_alloc();
        if (record == nullptr)
            return;
        // Clearing in_pool is what retires the record: the scans and the free list no longer take
        // it up.
        zero(record);
        --g_levels;
    }
}

// Disposes everything the record owns and returns it to the free list. The caller must have
// unlinked it first, since the link is reused at the end.
void undo_record_release(UndoRecord* record)
{
    if (barrier_undo == record)
        barrier_undo = nullptr;
    if (barrier_redo == record)
        barrier_redo = nullptr;
    record->is_layer = 0;
    record->cells_only = 0;
    // Live cells must not go on reading through snapshots about to be freed.
    undo_return_record_tiles(record);
    // The snapshots are reached only while the document is set, so this must come before the
    // document is cleared below.
    if (record->document != nullptr) {
        // Whatever the step's kind has become, a snapshot it made is its own.
        tile_grid_free(&record->colour_snapshot);
        if (record->keeps_plane2)
            tile_grid_free(&record->plane2_snapshot);
        if (record->keeps_plane3)
            tile_grid_free(&record->plane3_snapshot);
        if (record->keeps_plane4)
            tile_grid_free(&record->plane4_snapshot);
    }
    if (undo_kind_keeps_layer(record) && record->layer != nullptr) {
        free_floater(record->layer);
        record->layer = nullptr;
    }
    if (undo_kind_is_34(record) && record->kept_mask != nullptr) {
        free_mask_record(static_cast<MaskRecord*>(record->kept_mask));
        record->kept_mask = nullptr;
    }
    free_paths(&record->paths);
    drain(&record->order_entries, dispose_node);
    drain(&record->kept_layers, free_layer_node);
    drain(&record->layer_entries, release_layer_entry);
    drain(&record->tile_entries, [record](CircularList* node) {
        // Only for this kind does the entry own its mosaic tile, which has to go before the node
        // that points to it. For other kinds the tile is left alone.
        if (record->kind == kKindTilesErased)
            free_mosaic_tile_node(entry_of<UndoMosaicEntry>(node)->tile);
        OktDisposePtr(node);
    });
    drain(&record->tile_colour_entries, dispose_node);
    drain(&record->object_entries, release_object_entry);
    drain(&record->shape_entries, release_shape_entry);
    drain(&record->attribute_entries, dispose_node);
    OktDisposeHandle(record->name);
    record->name = nullptr;
    OktDisposePtr(reinterpret_cast<char*>(record->saved_name));
    OktDisposePtr(reinterpret_cast<char*>(record->saved_link));
    record->saved_name = record->saved_link = nullptr;
    record->saved_selection_rect = OktRect{};
    record->document = nullptr;
    // A null target is also how undo_discard_oldest tells a released record from a live step.
    record->target = nullptr;
    if (record->saved_layer_mask != nullptr) {
        free_mask_record(static_cast<MaskRecord*>(record->saved_layer_mask));
        record->saved_layer_mask = nullptr;
    }
    tile_grid_free(&record->layer_copy);
    // Redo steps still set aside here are released for good, each going back to the free list
    // through this same function.
    drain(&record->set_aside_redo, release_record_node);
    if (record->in_pool)
        list_insert_after(&g_free_list, &record->link);
}

void undo_record_free(CircularList* record)
{
    UndoRecord* undo = undo_record_of(record);
    detach(undo);
    // This has to precede the release, which would otherwise free these steps and clear the
    // document pointer. They return to the front of the redo list in their old order.
    if (undo->document != nullptr)
        move_nodes(&undo->set_aside_redo, &undo->document->redo_list);
    undo_record_release(undo);
}

// Empties the document's redo list into the record. Afterwards undo_record_free gives the steps
// back, while undo_record_keep releases them. The list head is initialised here, so it must not
// already hold steps.
void undo_record_set_aside_redo(UndoRecord* record, DocumentRecord* document)
{
    list_init(&record->set_aside_redo);
    move_nodes(&document->redo_list, &record->set_aside_redo);
}

void undo_record_keep(UndoRecord* record)
{
    drain(&record->set_aside_redo, release_record_node);
}

void redo_record_free(CircularList* record)
{
    undo_record_free(record);
}

// Gives up one step per call and returns true if there was one, so a caller can repeat it until it
// returns false.
bool undo_discard_oldest()
{
    if (g_pool == nullptr)
        return false;
    // Steps to redo set aside by an open step go first, the farthest first:
    // they come back only if that step is dropped.
    for (int16_t i = 0; i < kUndoPoolSize; ++i) {
        CircularList* set_aside = &g_pool[i].set_aside_redo;
        if (g_pool[i].in_pool && !list_is_empty(set_aside)) {
            undo_record_free(set_aside->previous);
            return true;
        }
    }
    // Without the extra tick used in undo_record_alloc, a step stamped in the current tick is
    // spared: at tick 500 only stamps up to 499 qualify.
    UndoRecord* oldest = oldest_below(OktTickCount(), [](const UndoRecord* record) {
        // A record marked as building is passed over, as realign_layer_mask_snapshot marks one
        // while it fills a new snapshot.
        return record->target != nullptr && !record->building;
    });
    if (oldest == nullptr)
        return false;
    detach(oldest);
    undo_record_release(oldest);
    return true;
}

bool undo_kind_has_pixels(const UndoRecord* record)
{
    return kind_in(record, {1, 6, 7, 9, 10, 27});
}

bool undo_keeps_plane2(const UndoRecord* record)
{
    return record->keeps_plane2 != 0;
}

bool undo_keeps_plane3(const UndoRecord* record)
{
    return record->keeps_plane3 != 0;
}

bool undo_keeps_plane4(const UndoRecord* record)
{
    return record->keeps_plane4 != 0;
}

// Kinds listed here own record->layer: undo_record_release frees the layer for them and leaves it
// alone for the others.
bool undo_kind_keeps_layer(const UndoRecord* record)
{
    return kind_in(record, {4, 7, 8, 12});
}

// For this kind alone undo_record_release frees kept_mask.
bool undo_kind_is_34(const UndoRecord* record)
{
    return record->kind == 34;
}
