// shapes/vector/point_edit_services.h: what the point selection asks of the
// point and segment drags, the editing commands' recorder and the
// selection-path notation, until they are built.
//
// The drags never take a click, so a click falls through to selection; the
// recorders record nothing; no outline is reversed for joining (a stroke
// from an open shape's first point starts a new shape). User-interface
// thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct OktEventRecord;
struct ShapeRecord;

// Drags an anchor or a shown handle under the pointer; false: not taken.
bool drag_shape_point_or_handle(OktEventRecord* event);
// Drags a segment itself into a new curve; false: not taken.
bool curve_drag_event(OktEventRecord* event);
// Records "control_point_move" with the 16.16 delta of a drag.
void record_control_point_move(FixedPoint delta);
// Records the whole point and layer selection as a selection path.
void record_full_selection_path();
// Reverses an open outline so that its first point becomes its last; the
// point count, or 0 when nothing was reversed.
int32_t reverse_open_shape_points(ShapeRecord* shape);
