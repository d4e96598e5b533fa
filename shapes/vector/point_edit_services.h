// shapes/vector/point_edit_services.h: what the point selection and the pen
// ask of the point editing tools and the selection-path notation, until they
// are built.
//
// An outline's points are not reversed for joining (the answer 0 says so: a
// freehand stroke from an open shape's first point starts a new shape); the
// recorder records nothing. User-interface thread only.
#pragma once
#include <cstdint>

struct ShapeRecord;

// Reverses an open outline's points so that its first point becomes its
// last; answers the point count, 0 when nothing was reversed.
int32_t reverse_open_shape_points(ShapeRecord* outline);
// Records the whole point and layer selection as a selection path.
void record_full_selection_path();
