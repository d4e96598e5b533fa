// raster/undo/undo_kinds_internal.h: the exchanges of the kinds, shared
// between the files of the undo-kinds unit. Each answers kUndoSwapNotAvailable,
// having changed nothing, when the record needs objects that do not exist yet,
// and kUndoSwapFailed, having put back what it had exchanged, when it could
// not finish.
#pragma once

#include "raster/undo/undo_kinds.h"

struct CircularList;
struct UndoRecord;

// Exchanges the members of two lists, relinking each member's neighbours to
// its new head; an empty list, or one never set up, becomes a valid empty list.
void swap_list_members(CircularList& a, CircularList& b);

// Kinds 1 and 27: saved tiles, or whole planes with the size of a layer.
UndoSwapResult undo_swap_pixels(UndoRecord& record);
// Kind 2, and canvas pixel steps that keep the selection: the selection
// bytes, rectangles and paths the step kept go back and forth with the
// document's; the marquee and the mask mode follow.
UndoSwapResult undo_swap_selection_state(UndoRecord& record);

// Kinds 3 to 15: the layer tree (6, 7, 9 and 10 exchange their pixels first).
UndoSwapResult undo_swap_layer_tree(UndoRecord& record);

// Kinds 16 to 20 and 32: a floater's attributes, or many floaters'.
UndoSwapResult undo_swap_attributes(UndoRecord& record);
// Kinds 30 and 31: objects added, deleted, relinked and moved, and the current floater.
UndoSwapResult undo_swap_objects(UndoRecord& record);

// Kind 21: per-layer planes, sizes and places of a canvas-size step.
UndoSwapResult undo_swap_canvas_size(UndoRecord& record);
// Kind 22: per-layer planes, sizes, lists and places of a resize, and the resolution.
UndoSwapResult undo_swap_resize(UndoRecord& record);
// Kinds 33 to 39: user masks, mask attributes and layer masks.
UndoSwapResult undo_swap_mask_step(UndoRecord& record);
// Kind 40: the layer mask and the colour plane from before the mask was applied.
UndoSwapResult undo_swap_layer_mask_applied(UndoRecord& record);
