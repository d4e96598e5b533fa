// raster/undo/undo_kinds.h: the kinds of undoable steps and the exchange that
// takes a step back and puts it forward again.
//
// Undo and redo are one operation: exchanging what a record holds with the
// live state of its document. Done once it takes the step back, done again it
// puts it back. Where the two directions differ, the kind switches to its
// opposite on each exchange (the flip pairs of the kind table).
//
// Kinds whose objects belong to code that does not exist yet (mosaic)
// answer kUndoSwapNotAvailable and change nothing; so do object steps
// holding entries of shape points, transforms, plug-in data or text. The
// parts of the size and layer-tree exchanges that belong to such code go
// through its stand-ins or are left to it (see undo_layer_swap.cpp).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;
struct UndoRecord;

constexpr int16_t UNDO_PIXELS = 1;
constexpr int16_t UNDO_SELECTION = 2;
constexpr int16_t UNDO_LAYER_ADDED = 3;
constexpr int16_t UNDO_LAYER_REMOVED = 4;
constexpr int16_t UNDO_LAYER_ORDER = 5;
constexpr int16_t UNDO_PIXELS_LAYER_ADDED = 6;
constexpr int16_t UNDO_PIXELS_LAYER_REMOVED = 7;
constexpr int16_t UNDO_LAYER_REPLACED = 8;
constexpr int16_t UNDO_PIXELS_LAYERS_BACK = 9;
constexpr int16_t UNDO_PIXELS_LAYERS_DROPPED = 10;
constexpr int16_t UNDO_LAYERS_SWAPPED = 11;
constexpr int16_t UNDO_UNGROUPED = 12;
constexpr int16_t UNDO_GROUPED = 13;
constexpr int16_t UNDO_GROUP_OUT = 14;
constexpr int16_t UNDO_GROUP_IN = 15;
constexpr int16_t UNDO_LAYER_ATTRIBUTES = 16;
constexpr int16_t UNDO_MASK_VIEW = 17;
constexpr int16_t UNDO_OPACITY = 18;
constexpr int16_t UNDO_FEATHER = 19;
constexpr int16_t UNDO_METHODS = 20;
constexpr int16_t UNDO_CANVAS_SIZE = 21;
constexpr int16_t UNDO_RESIZE = 22;
constexpr int16_t UNDO_RESOLUTION = 23;
constexpr int16_t UNDO_TILES_LAID = 24;
constexpr int16_t UNDO_TILES_ERASED = 25;
constexpr int16_t UNDO_TILE_COLOURS = 26;
constexpr int16_t UNDO_MOSAIC_PIXELS = 27;
constexpr int16_t UNDO_GROUT_COLOUR = 28;
// Kind 29 is never opened and exchanges nothing.
constexpr int16_t UNDO_OBJECTS = 30;
constexpr int16_t UNDO_OBJECTS_UNDONE = 31;
constexpr int16_t UNDO_SHAPE_ATTRIBUTES = 32;
constexpr int16_t UNDO_MASK_ADDED = 33;
constexpr int16_t UNDO_MASK_REMOVED = 34;
constexpr int16_t UNDO_MASK_ATTRIBUTES = 35;
constexpr int16_t UNDO_LAYER_MASK_ADDED = 36;
constexpr int16_t UNDO_LAYER_MASK_REMOVED = 37;
constexpr int16_t UNDO_MASK_FROM_ALPHA_UNDONE = 38;
constexpr int16_t UNDO_MASK_FROM_ALPHA = 39;
constexpr int16_t UNDO_LAYER_MASK_APPLIED = 40;

// Width in elements of the tiles of a mask plane (four 8-bit values per element).
constexpr int16_t kUndoMaskTileWidth = 960;

enum UndoSwapResult : int16_t {
    kUndoSwapDone = 0,         // exchanged; the kind switched to its opposite where it has one
    kUndoSwapNothing = 1,      // kind 29 or outside 1..40: nothing to exchange
    kUndoSwapNotAvailable = 2, // the kind's objects do not exist yet: nothing changed
    kUndoSwapFailed = 3,       // pixels could not be read or written, or no buffer could be had:
                               // what was already exchanged was put back
};

// The kind a record of `kind` has after one exchange; `kind` itself for kinds
// without an opposite and for values outside 1..40.
int16_t undo_kind_after_swap(int16_t kind);

// The area a running exchange changed, in picture coordinates. The undo
// engine sets it to the whole picture before an exchange and redraws it after;
// the exchanges that swap saved tiles replace it by the tiles they swapped.
OktRect& undo_changed_area();

// Exchanges the record's state with its document's and widens the changed
// area (undo_changed_area) to what it exchanged. Only a done exchange switches
// the kind.
UndoSwapResult undo_swap_record(UndoRecord* record);

// Exchanges every cell of `live` whose same-position cell of `snapshot` has
// CELL_IN_UNDO (which stays on the snapshot cell, so the same cells are
// exchanged each time), and widens the changed area by each exchanged tile:
// 240 x 240, or 960 wide x 240 high for a mask plane (`mask` set).
void undo_swap_saved_cells(TileGrid* live, TileGrid* snapshot, uint8_t mask);

// The top-level layer of the document on whose branch `layer` lies (searched
// depth first through groups and image layers with children), or null.
FloaterRecord* find_top_level_ancestor(DocumentRecord* document, FloaterRecord* layer);
