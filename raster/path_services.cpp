#include "raster/path_services.h"

void free_path_list(CircularList*) {}

void apply_path_transforms(CircularList*, FixedPoint) {}

void swap_shape_points(UndoShapePointsEntry&) {}
