// shapes/vector/point_edit_services.h: what the point selection, the pen and
// the point drags ask of the segment drag, the point editing tools, the
// editing commands' recorders and the selection-path notation, until they
// are built.
//
// The segment drag never takes a click, so a click falls through to
// selection; the recorders record nothing; an outline's points are not
// reversed for joining (the answer 0 says so: a freehand stroke from an
// open shape's first point starts a new shape). User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct OktEventRecord;
struct ShapeRecord;

// Drags a segment itself into a new curve; false: not taken.
bool curve_drag_event(OktEventRecord* event);
// Reverses an open outline's points so that its first point becomes its
// last; answers the point count, 0 when nothing was reversed.
int32_t reverse_open_shape_points(ShapeRecord* outline);
// Records "control_point_move" with the 16.16 delta of a drag.
void record_control_point_move(FixedPoint delta);
// Records "pen_point" with the pressed and the released point.
void record_pen_point(FixedPoint p1, FixedPoint p2);
// Records "delete_back".
void record_delete_back();
// Records "corner_click" with the pressed and the released point.
void record_corner_click(FixedPoint start, FixedPoint end);
// Records "control_point_wing_change": the handle (kind 2 first, 3 second)
// of point `index` of the outline, the corner and preserve choices and the
// 16.16 total displacement.
void record_control_point_wing_change(ShapeRecord* outline, int16_t index, int16_t kind, bool corner,
                                      bool preserve, FixedPoint delta);
// Records the whole point and layer selection as a selection path.
void record_full_selection_path();
