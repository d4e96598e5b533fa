// raster/undo/undo_kinds_internal.h: the exchanges of the kinds, shared
// between the files of the undo-kinds unit. Each answers false, having changed
// nothing, when the record needs objects that do not exist yet.
#pragma once

struct UndoRecord;

// Kinds 1 and 27: saved tiles, or whole planes with the size of a layer.
bool undo_swap_pixels(UndoRecord& record);
