// raster/undo/undo_record.h: the records that keep undoable steps, their
// entries, the pool they come from, and the pixel snapshots they hold.
//
// Every step the user can take back lives in one UndoRecord. Records come from
// one fixed block of 32; `undo_levels` of them are in the active pool, and when
// all of those are taken the oldest step of any document is given up. A record
// is on exactly one list: the free list, a document's undo list or its redo
// list (records outside the active pool are on none).
//
// Pixel steps keep TileGrid snapshots. With the swap file open a snapshot
// first shares the live cells' stored copies (copy on write, see
// raster/tile_store.h) and closing the step hands back every tile that was not
// written, so a closed step holds only the tiles that changed.
//
// User-interface thread only; the tile store's paging may give up the oldest
// step (undo_discard_oldest) while one is being built.
#pragma once
#include <cstdint>

#include "layers/floater_transform.h"
#include "platform/okt_types.h"
#include "raster/tile_store.h"
#include "toolkit/circular_list.h"
#include "toolkit/int_rect.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kUndoPoolSize = 32;     // records in the pool block
constexpr int16_t kUndoDefaultLevels = 5; // undo_levels before the preferences set it
constexpr int16_t kUndoFirstKind = 1;
constexpr int16_t kUndoLastKind = 40;

// Object entry types (UndoObjectEntry.type).
constexpr int16_t UNDO_ENTRY_ADDED = 0;
constexpr int16_t UNDO_ENTRY_REMOVED = 1;
constexpr int16_t UNDO_ENTRY_RELINKED = 2;
constexpr int16_t UNDO_ENTRY_MOVED = 3;
constexpr int16_t UNDO_ENTRY_SHAPE_OFFSET = 4;
constexpr int16_t UNDO_ENTRY_TRANSFORM = 5;
constexpr int16_t UNDO_ENTRY_GROUP_BOUNDS = 6;
constexpr int16_t UNDO_ENTRY_PIXELS = 7;
constexpr int16_t UNDO_ENTRY_PLUGIN_DATA = 8;
constexpr int16_t UNDO_ENTRY_TEXT_INSERTED = 9;
constexpr int16_t UNDO_ENTRY_TEXT_DELETED = 10;
constexpr int16_t UNDO_ENTRY_TEXT_PARAMS = 11;
constexpr int16_t UNDO_ENTRY_TEXT_CURVE = 12;
constexpr int16_t UNDO_ENTRY_PLANES = 13;

// ---- entries (OktNewPtr blocks, zeroed, links first) -------------------------

// Every object entry starts with this head; the rest depends on `type`.
struct UndoObjectEntry {
    CircularList link;
    int16_t type;
    void* object;
};

// Types 0, 1 and 2.
struct UndoLinkEntry : UndoObjectEntry {
    void* position;    // predecessor (types 1, 2); 0 while linked (type 0)
    void* counterpart; // the object replaced, or 0 (types 0, 1)
};

// Type 3: a layer moved by (dh, dv).
struct UndoMovedEntry : UndoObjectEntry {
    int16_t dh, dv;
};

// Type 4: a shape's points offset by (dh, dv), 16.16.
struct UndoShapeOffsetEntry : UndoObjectEntry {
    int32_t dh, dv;
};

// Type 5: a transformed floater's transform state; undo and redo exchange it
// with the live one and render the floater again.
struct UndoTransformEntry : UndoObjectEntry {
    FloaterTransform transform;
    uint8_t retain_mask;
    int16_t mark, interpolation;
};

// Type 6 carries only the group (UndoObjectEntry).

// Type 7: pixels of a layer (the plug-in picture suite).
struct UndoPixelsEntry : UndoObjectEntry {
    TileGrid colour, third, fourth;
    uint8_t keeps_colour, keeps_fourth, keeps_third, geometry_kept;
    int16_t height, width, content_h, content_v, origin_h, origin_v;
    OktRect bounds;
};

// Type 8: a plug-in layer's data.
struct UndoPluginDataEntry : UndoObjectEntry {
    OktHandle parameter_data;
    OktHandle private_data;
    int32_t value_a, value_b;
    uint8_t redraw;
};

// Types 9 and 10: text inserted into or deleted from a text layer.
struct UndoTextEntry : UndoObjectEntry {
    int16_t position;
    int16_t end; // -1 for an insertion
    char* text;  // C string copy (OktNewPtr)
};

// Types 11 and 12: the text engine's parameters and curve (its own layouts).
struct UndoTextBlockEntry : UndoObjectEntry {
    void* block; // type 12: the curve data (OktNewPtr)
};

// Type 13: plane snapshots; never exchanged.
struct UndoPlanesEntry : UndoObjectEntry {
    void* object_again;
    TileGrid colour, third, fourth, second;
};

// On `order_entries`.
struct UndoOrderEntry {
    CircularList link;
    FloaterRecord* layer;
    FloaterRecord* predecessor; // or the layer that takes its place
};

// On `layer_entries`: one per layer or mask a canvas-size or resize step changed.
struct UndoLayerEntry {
    CircularList link;
    uint8_t extend_flag; // handed to the plane extension of a canvas-size step
    FloaterRecord* layer;
    void* mask; // 0 for a layer
    int16_t height, width;
    TileGrid colour;   // or the mask plane
    TileGrid rendered; // rendered copy of a plug-in layer
    TileGrid third, second, fourth;
    CircularList annotations; // 50-byte copies
    CircularList paths;
    CircularList mosaic_tiles;
    CircularList mosaic_buckets;
    OktRect selection_rect;
    int32_t mosaic_a, mosaic_b;
    int16_t dh, dv; // canvas-size offsets
    int16_t origin_h, origin_v;
    OktRect bounds;
    int32_t mask_position_h, mask_position_v;
};

// On `shape_entries`.
struct UndoShapePointsEntry {
    CircularList link;
    void* shape;
    uint32_t flags;
    int16_t point_count;
    OktHandle points; // (count + 1) x 40 bytes
    OktRect bounds;
    IntRect extent; // 16.16
};

// On `attribute_entries`.
struct UndoAttributeEntry {
    CircularList link;
    void* object; // shape or layer
    uint32_t flags;
    uint8_t name[32];
    uint8_t byte_a, byte_b;
    uint32_t words[4];
    int16_t shorts[3];
    // A shape's miter limit, flatness and line style.
    int32_t miter_limit;
    int16_t flatness;
    uint8_t line_style;
};

// On `tile_entries` (predecessor) and `tile_colour_entries` (colour).
struct UndoMosaicEntry {
    CircularList link;
    CircularList* tile;
    union {
        CircularList* predecessor;
        uint32_t colour;
    };
};

// The document's selection bytes a selection step keeps with its rectangles
// (`saved_selection_rect`, `saved_marquee_bounds`) and paths; `kept` is set
// when the step keeps them.
struct UndoSelectionBytes {
    uint8_t kept;
    uint8_t active, traced, rect, from_paths, mask_on, mask_outside, marquee_visible;
};

// ---- the record ------------------------------------------------------------

// One pool element; every field is zero when a record is handed out.
struct UndoRecord {
    CircularList link; // free list, undo list or redo list
    uint32_t stamp;    // OktTickCount at opening; smallest = oldest
    uint64_t sequence; // opening order: orders the steps opened within one tick
    uint8_t is_layer;
    uint8_t cells_only;
    uint8_t saved_view_2, saved_view_1;
    uint8_t selection_step;
    uint8_t in_pool;
    uint8_t primary;
    uint8_t has_alternate;
    uint8_t building; // snapshots being set up: never given up for memory
    uint8_t keeps_plane2, keeps_plane3, keeps_plane4;
    uint8_t copy_on_write; // snapshot cells share live swap slots until closed
    int16_t kind;          // 1 to 40
    int16_t label;         // entry of string list 17
    OktHandle name;        // counted string shown instead of the label, or null
    DocumentRecord* document;
    FloaterRecord* target;             // the document (canvas steps) or the layer
    int16_t saved_height, saved_width; // kind 16: move distance h, v
    int16_t saved_content_h, saved_content_v;
    int16_t saved_origin_h, saved_origin_v;
    TileGrid colour_snapshot; // colour plane, or the mask plane of mask_record
    TileGrid plane2_snapshot, plane3_snapshot, plane4_snapshot;
    void* mask_record;
    // mask_record is a layer mask (channel kind 4), whose grid_shift was
    // (mask_shift_h, mask_shift_v) when the snapshot was made like its grid.
    uint8_t keeps_layer_mask;
    int32_t mask_shift_h, mask_shift_v;
    // A layer pixel step that also changed the layer's mask-view pair keeps
    // it in saved_view_2 (mask_in_use) and saved_view_1 (mask_inverted).
    uint8_t keeps_mask_view;
    void* mask_neighbour;
    void* kept_mask;
    int32_t stroke_point[2]; // 16.16 h, v
    CircularList paths;
    FloaterRecord* layer;
    FloaterRecord* neighbour;
    OktRect saved_bounds;
    OktRect saved_selection_rect; // empty: not kept
    OktRect saved_marquee_bounds; // empty: not kept
    CircularList kept_layers;
    CircularList order_entries;
    CircularList layer_entries;
    CircularList object_entries;
    CircularList shape_entries;
    CircularList attribute_entries;
    uint8_t* saved_name;
    uint8_t* saved_link;
    int16_t saved_a, saved_b;
    int16_t saved_selection_mode;
    UndoSelectionBytes saved_selection;
    int32_t saved_value;
    double saved_resolution;
    CircularList tile_entries, tile_colour_entries;
    // The document's redo list as it was when this step opened: given back
    // when the step is dropped (undo_record_free, undo_perform discarding),
    // released once it is kept (undo_close_step, the next step opening).
    CircularList set_aside_redo;
    uint8_t saved_mask_polarity;
    int16_t saved_mask_display;
    uint32_t saved_mask_colour;
    uint8_t saved_mask_name[64]; // Str63
    void* attr_mask;
    uint8_t saved_mask_flag;
    void* saved_layer_mask;
    void* attr_layer_mask;
    TileGrid layer_copy; // kind 40
};

// The record that holds the list link `node`.
inline UndoRecord* undo_record_of(CircularList* node)
{
    return reinterpret_cast<UndoRecord*>(node);
}

// ---- pool ------------------------------------------------------------------

// The active pool size, 1 to 32.
int16_t undo_levels();
// Allocates and zeroes the 32 records and puts the first undo_levels on the
// free list; false when the block cannot be had. Runs on first use.
bool undo_pool_init();
// Grows or shrinks the active pool; a count outside 1..32 or equal to the
// current one changes nothing. Shrinking may give up the oldest steps.
void undo_set_levels(int16_t levels);
// A zeroed record with in_pool set; recycles the oldest step of any document
// when the free list is empty. Null only when the pool cannot be made.
UndoRecord* undo_record_alloc();
// Stamps a record as the newest step: the tick count, and the next number of
// a sequence that never repeats, so that steps opened within one tick (script
// playback, repeated commands) still give up the oldest first.
void undo_record_stamp(UndoRecord* record);
// Takes the record (by its list link) out of the list that holds it and
// releases it; both names are the same operation. A step dropped before it
// was kept gives its document back the redo steps it set aside.
void undo_record_free(CircularList* record);
void redo_record_free(CircularList* record);
// Frees what a record that is on no list holds (the redo steps it set aside
// too) and puts it on the free list.
void undo_record_release(UndoRecord* record);
// Moves the document's redo steps into `record`, the step it opens.
void undo_record_set_aside_redo(UndoRecord* record, DocumentRecord* document);
// The step is kept: the redo steps it set aside are released.
void undo_record_keep(UndoRecord* record);
// A cleared block of `bytes` (at least the entry's own size) holding an empty
// layer entry, its lists made empty; null when memory is short.
UndoLayerEntry* undo_layer_entry_new(int32_t bytes);
// An entry that never joined a step: its grids and its block go (null is ignored).
void undo_layer_entry_discard(UndoLayerEntry* entry);
// Gives up the farthest step to redo that an open step set aside, else the
// oldest record that is not being built; false when none.
bool undo_discard_oldest();
// Frees the pool block (test teardown; no record may be on a document list).
void undo_pool_close();
// Records on the free list.
int32_t undo_pool_free_count();

// The modal barrier: newest undo and redo records at the start of a modal
// plug-in session; the Edit menu offers neither while it is newest.
extern UndoRecord* barrier_undo;
extern UndoRecord* barrier_redo;

// ---- queries ---------------------------------------------------------------

bool undo_kind_has_pixels(const UndoRecord* record); // kinds 1, 6, 7, 9, 10, 27
bool undo_keeps_plane2(const UndoRecord* record);
bool undo_keeps_plane3(const UndoRecord* record);
bool undo_keeps_plane4(const UndoRecord* record);
// Kinds 4, 7, 8, and 12: the group of an ungrouping is out of the tree
// while the step stands, so the record owns it then.
bool undo_kind_keeps_layer(const UndoRecord* record);
bool undo_kind_is_34(const UndoRecord* record);

// The newest record of the front document's undo list, or null.
UndoRecord* undo_newest_record();

// ---- the undo failure counter ----------------------------------------------

// Above zero when a tile could not be saved into, or taken back from, the
// current step; writers that save before writing stop then. Reset by
// undo_close_step.
int32_t undo_failure_count();
void undo_failure_raise();

// ---- snapshots -------------------------------------------------------------

// Saves tiles rows r0..r1, columns c0..c1 (inclusive) of `live` into `snapshot`.
[[nodiscard]] bool undo_snapshot_tiles(UndoRecord* record, TileGrid* live, TileGrid* snapshot, int16_t r0,
                                       int16_t c0, int16_t r1, int16_t c1);
// Saves a picture rectangle of the target's kept planes into the newest record.
// A record that keeps a mask (mask_record) saves that mask's tiles, with the
// mask flag or without it.
bool undo_save_area(DocumentRecord* document, FloaterRecord* target, const OktRect& rect, uint8_t mask);
// Called by row writers before a write changes tile (column, row) of `grid`:
// with `save` the tile is copied into the newest record's snapshot (`snapshot`,
// or its colour_snapshot when null) once per step, then made writable. A tile
// that cannot be saved raises the failure counter.
void undo_save_tile_before_write(TileGrid* grid, int16_t column, int16_t row, uint8_t save,
                                 TileGrid* snapshot);
// Closes the newest step of the front document and keeps it.
void undo_close_step();
// Ends the building of the newest step of the front document (the failure
// counter reset, unchanged shared tiles given back) without keeping it.
void undo_settle_step();
// Gives unchanged shared cells back to the live grid.
void undo_return_unchanged_tiles(TileGrid* snapshot);
// Gives back the unchanged shared cells of every snapshot of a copy-on-write
// record and clears copy_on_write (closing; also before a record is released).
void undo_return_record_tiles(UndoRecord* record);
