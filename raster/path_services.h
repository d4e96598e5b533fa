// raster/path_services.h: the paths and shapes services the picture record and
// the undo engine call, until that code exists. Nothing can add paths or make
// shapes yet, so there is nothing to free, move or exchange: each leaves
// everything as it is.
#pragma once
#include "toolkit/fixed_point.h"

struct CircularList;
struct UndoShapePointsEntry;

// Frees every path of a list.
void free_path_list(CircularList* head);
// Moves the paths of a list by a 16.16 offset.
void apply_path_transforms(CircularList* head, FixedPoint offset);
// Exchanges the shape's flags, point count, point handle, bounds and extent
// with the entry's (a resize step's shape-point entry).
void swap_shape_points(UndoShapePointsEntry& entry);
