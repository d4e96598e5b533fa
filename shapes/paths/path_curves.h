// shapes/paths/path_curves.h: the two forms of a path's outline: flattening
// the Bezier control points into the polygon, and fitting a smooth closed
// Bezier outline (with corners where the polygon turns sharply) to a polygon.
// Also the inside test and the bounds of curved paths. User-interface thread
// only: the flattening buffer and the fitting state are shared.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct IntRect;
struct PathRecord;

// Set when fitting found no memory; the callers show message 11.
extern bool curve_fit_failed;

// Rebuilds the points from the control points (children too) and clears the
// control-points and transient flags. False, the path untouched, without
// control points, when the point block cannot be resized, or when a
// flattened count would pass 32766.
bool flatten_path_curves(PathRecord* path);
// Calls `callback` for every consecutive pair of each segment's flattened
// points with the pair's index within the segment.
using PathSegmentCallback = void (*)(void* context, FixedPoint a, FixedPoint b, int32_t index);
void walk_path_curve_segments(PathRecord* path, PathSegmentCallback callback, void* context);
// Inside test of a path given by control points (even-odd, holes excluded).
bool point_in_curved_path(PathRecord* path, FixedPoint point);
// Bounds of the anchors and handles; the empty accumulator without control points.
void control_point_bounds(PathRecord* path, IntRect* rect);
// False with the window rectangle of the control points (grown by 4 pixels)
// in `rect`; true when there is nothing to show.
bool path_curve_window_rect(PathRecord* path, IntRect* rect, DocumentRecord* document);
// Replaces the control points by a fit to the polygon (children too) and
// sets the bezier-closed, control-points and selected flags.
void fit_path_curves(PathRecord* path, DocumentRecord* document);
