/*
 * Maps a record's kind to the exchange that trades its saved state with the live document, and to
 * the kind the record takes afterwards. undo_swap_record checks the kind, looks up its row in
 * kKinds, runs the exchange and switches the kind only when that succeeded, so the same call
 * serves undo and redo. Exchanges report what they touched through one shared rectangle,
 * undo_changed_area, which has to be set before an exchange starts because undo_swap_saved_cells
 * only widens it.
 */
#include "raster/undo/undo_kinds.h"

#include <algorithm>

#include "layers/floater_tree.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_kinds_internal.h"
#include "raster/undo/undo_record.h"

namespace {

using Exchange = UndoSwapResult (*)(UndoRecord& record);

// The row's position in kKinds is the kind itself, so rows must stay in numeric order. Flip pairs
// name each other: row 3 holds 4 and row 4 holds 3, so two exchanges restore the kind.
struct KindRow {
    int16_t after;     // the kind after one exchange
    Exchange exchange; // null: the kind's objects do not exist yet
};

// Kind 23: the document's resolution (a 32-bit float) against the saved 64-bit one.
UndoSwapResult swap_resolution(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    if (document == nullptr)
        return kUndoSwapDone;
    // The live value is read before it is overwritten. The saved double is narrowed to float on
    // the way in, while the float widens back exactly, so later exchanges lose nothing more.
    const float live = document->resolution;
    document->resolution = float(record.saved_resolution);
    record.saved_resolution = live;
    return kUndoSwapDone;
}

// Indexed by kind; row 0 and row 29 are never exchanged.
constexpr KindRow kKinds[kUndoLastKind + 1] = {
    {0, nullptr},                       // 0: not a kind
    {1, undo_swap_pixels},              // UNDO_PIXELS
    {2, undo_swap_selection_state},     // UNDO_SELECTION
    {4, undo_swap_layer_tree},          // UNDO_LAYER_ADDED
    {3, undo_swap_layer_tree},          // UNDO_LAYER_REMOVED
    {5, undo_swap_layer_tree},          // UNDO_LAYER_ORDER
    {7, undo_swap_layer_tree},          // UNDO_PIXELS_LAYER_ADDED
    {6, undo_swap_layer_tree},          // UNDO_PIXELS_LAYER_REMOVED
    {8, undo_swap_layer_tree},          // UNDO_LAYER_REPLACED
    {10, undo_swap_layer_tree},         // UNDO_PIXELS_LAYERS_BACK
    {9, undo_swap_layer_tree},          // UNDO_PIXELS_LAYERS_DROPPED
    {11, undo_swap_layer_tree},         // UNDO_LAYERS_SWAPPED
    {13, undo_swap_layer_tree},         // UNDO_UNGROUPED
    {12, undo_swap_layer_tree},         // UNDO_GROUPED
    {15, undo_swap_layer_tree},         // UNDO_GROUP_OUT
    {14, undo_swap_layer_tree},         // UNDO_GROUP_IN
    {16, undo_swap_attributes},         // UNDO_LAYER_ATTRIBUTES
    {17, undo_swap_attributes},         // UNDO_MASK_VIEW
    {18, undo_swap_attributes},         // UNDO_OPACITY
    {19, undo_swap_attributes},         // UNDO_FEATHER
    {20, undo_swap_attributes},         // UNDO_METHODS
    {21, undo_swap_canvas_size},        // UNDO_CANVAS_SIZE
    {22, undo_swap_resize},             // UNDO_RESIZE
    {23, swap_resolution},              // UNDO_RESOLUTION
    {25, nullptr},                      // UNDO_TILES_LAID: mosaic
    {24, nullptr},                      // UNDO_TILES_ERASED
    {26, nullptr},                      // UNDO_TILE_COLOURS
    {27, undo_swap_pixels},             // UNDO_MOSAIC_PIXELS
    {28, nullptr},                      // UNDO_GROUT_COLOUR
    {29, nullptr},                      // never opened
    {31, undo_swap_objects},            // UNDO_OBJECTS
    {30, undo_swap_objects},            // UNDO_OBJECTS_UNDONE
    {32, undo_swap_attributes},         // UNDO_SHAPE_ATTRIBUTES
    {34, undo_swap_mask_step},          // UNDO_MASK_ADDED
    {33, undo_swap_mask_step},          // UNDO_MASK_REMOVED
    {35, undo_swap_mask_step},          // UNDO_MASK_ATTRIBUTES
    {37, undo_swap_mask_step},          // UNDO_LAYER_MASK_ADDED
    {36, undo_swap_mask_step},          // UNDO_LAYER_MASK_REMOVED
    {39, undo_swap_mask_step},          // UNDO_MASK_FROM_ALPHA_UNDONE
    {38, undo_swap_mask_step},          // UNDO_MASK_FROM_ALPHA
    {40, undo_swap_layer_mask_applied}, // UNDO_LAYER_MASK_APPLIED
};

// Tested apart from the null exchange in its row, so that kind 29 answers kUndoSwapNothing instead
// of kUndoSwapNotAvailable.
constexpr int16_t kNeverOpened = 29;

bool is_kind(int16_t kind)
{
    // Guards every index into kKinds: negative kinds, 0 and those above the last row are rejected.
    return kind >= kUndoFirstKind && kind <= kUndoLastKind;
}

} // namespace

OktRect& undo_changed_area()
{
    // One rectangle serves all documents, so a second exchange must not start before the first
    // one's area has been used.
    static OktRect area;
    return area;
}

int16_t undo_kind_after_swap(int16_t kind)
{
    return is_kind(kind) ? kKinds[kind].after : kind;
}

UndoSwapResult undo_swap_record(UndoRecord* record)
{
    if (record == nullptr || !is_kind(record->kind) || record->kind == kNeverOpened)
        return kUndoSwapNothing;
    const KindRow& row = kKinds[record->kind];
    if (row.exchange == nullptr)
        return kUndoSwapNotAvailable;
    const UndoSwapResult result = row.exchange(*record);
    // Switched after the exchange, which still reads the old kind to pick its direction
    // (undo_swap_layer_tree does). After a failure the kind stays, so the record still describes
    // the same direction.
    if (result == kUndoSwapDone)
        record->kind = row.after;
    return result;
}

void undo_swap_saved_cells(TileGrid* live, TileGrid* snapshot, uint8_t mask)
{
    if (!live->valid || !snapshot->valid)
        return;
    const int16_t tile_width = mask ? kUndoMaskTileWidth : kTileSide;
    OktRect& area = undo_changed_area();
    // The grids may differ in size; only positions present in both are visited, and the snapshot
    // cell is indexed with the snapshot's own column count.
    for (int16_t row = 0; row < live->rows && row < snapshot->rows; ++row) {
        for (int16_t column = 0; column < live->columns && column < snapshot->columns; ++column) {
            if ((snapshot->cells[row * snapshot->columns + column].flags & CELL_IN_UNDO) == 0)
                continue;
            tile_grid_swap_cells(live, column, row, snapshot, column, row);
            // With 240-unit tiles, row 1, column 2 covers top 240, left 480, bottom 480, right
            // 720; on a mask plane left is 1920 and right 2880.
            const int16_t top = int16_t(row * kTileSide);
            const int16_t left = int16_t(column * tile_width);
            area.top = std::min(area.top, top);
            area.left = std::min(area.left, left);
            area.bottom = std::max(area.bottom, int16_t(top + kTileSide));
            area.right = std::max(area.right, int16_t(left + tile_width));
        }
    }
}

FloaterRecord* find_top_level_ancestor(DocumentRecord* document, FloaterRecord* layer)
{
    return find_top_level_floater(document, layer);
}
