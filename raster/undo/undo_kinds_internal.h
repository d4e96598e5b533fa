// raster/undo/undo_kinds_internal.h: the exchanges of the kinds, shared
// between the files of the undo-kinds unit. Each answers false, having changed
// nothing, when the record needs objects that do not exist yet.
#pragma once

struct UndoRecord;

// Kinds 1 and 27: saved tiles, or whole planes with the size of a layer.
bool undo_swap_pixels(UndoRecord& record);

// Kind 21: per-layer planes, sizes and places of a canvas-size step.
bool undo_swap_canvas_size(UndoRecord& record);
// Kind 22: per-layer planes, sizes, lists and places of a resize, and the resolution.
bool undo_swap_resize(UndoRecord& record);
// Kind 40: the layer mask and the colour plane from before the mask was applied.
bool undo_swap_layer_mask_applied(UndoRecord& record);
