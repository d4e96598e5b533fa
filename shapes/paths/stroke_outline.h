// shapes/paths/stroke_outline.h: the band a shape's stroke covers (caps at
// the ends of an open outline, joins at its corners), built from the shape's
// flattened points and used three ways: turned into a path, scan-converted,
// and hit-tested. Also the point-in-fill tests of shapes. The outliner is one
// program-wide state: user-interface thread only, not re-entrant.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct OriginAffine;
struct PathRecord;
struct ShapeRecord;

// The stroke band as a path (a closed outline gives an outer path with one
// hole), flags 0x2802, or null. Its bounds are left to the caller.
PathRecord* stroke_to_path(ShapeRecord* shape);
// Adds the stroke band's edges, mapped through the transform with its output
// origin moved by minus `origin` (pixels), to the current scan converter.
void scan_shape_stroke(ShapeRecord* shape, const OriginAffine& transform, FixedPoint origin);
// True when the 16.16 picture point lies on the stroke band.
bool point_in_shape_stroke(FixedPoint point, ShapeRecord* shape);
// True when the point lies inside the shape's own outline (open outlines
// closed), by the shape's fill rule; the compound form combines a compound
// shape's outlines.
bool point_in_shape_fill(FixedPoint point, ShapeRecord* shape);
bool point_in_compound_fill(FixedPoint point, ShapeRecord* shape);

namespace stroke_outline {
// Segments per full turn for a half width in pixels: trunc(2 pi / sqrt(2k / h))
// within 8..100; a half width <= 0 or NaN takes 8.
int segment_count(double half_width, double k);
// Crossing sign of the edge e0 -> e1 for point h (the stroke's ray rule).
int crossing_sign(FixedPoint e0, FixedPoint e1, FixedPoint h);
} // namespace stroke_outline
