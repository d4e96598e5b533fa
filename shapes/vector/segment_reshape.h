// shapes/vector/segment_reshape.h: one cubic segment of a shape's outline
// changed geometrically: pulled by a point on it (the curve drag of the
// shape selection tool and of a replayed "curve_move"), and split in two at
// a curve parameter without changing the drawn curve.
//
// A segment runs from point i's anchor P0 through point i's first and
// second handles c1, c2 to the next anchor P3 (point 0's for the last
// segment of a closed outline). It is straight when c1 == P0 and c2 == P3
// exactly. Values are 16.16 picture coordinates; the curve parameter t is
// 16.16 (0 at P0, 0x10000 at P3). The solvers keep to the framework's
// fixed-point arithmetic, so a replay reproduces a drag bit for bit; they
// divide only by values they have checked to be non-zero. User-interface
// thread only (the drag and the split use the shared shape state).
#pragma once
#include <cstdint>

#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct OktEventRecord;

// The undo label of a curve drag, its token's id.
constexpr int16_t kCurveDragUndoLabel = 193;
// The cursor shown while a segment is dragged.
constexpr int16_t kCurveDragCursor = 143;
// The dot product (16.16) of two unit vectors above which, or below whose
// negative, the handles count as parallel: 0.9 as the framework's ratio.
constexpr int32_t kNearlyParallelDot = 58982;
// split_shape_segment stops here: a point count must fit the record's 16 bits.
constexpr int32_t kShapePointLimit = 32766;

// New handles for the segment (P0, c1, c2, P3) so that its point at t moves
// by `delta`; false (outputs untouched) when the system has no solution.
// A handle lying on its anchor stays there and the grabbed point may slide
// along the curve; two nearly parallel handles only grow or shrink by
// |delta| along their own directions.
bool solve_segment_handles(FixedPoint p0, FixedPoint c1, FixedPoint c2, FixedPoint p3, int32_t t,
                           FixedPoint delta, FixedPoint* new_c1, FixedPoint* new_c2);
// True when the directions of a and b are within the parallel threshold,
// either way round; false when either vector is zero (it has no direction).
bool handles_nearly_parallel(FixedPoint a, FixedPoint b);
// The segment from A (whose own handle lies on it) with free handle c toward
// B: the new free handle that moves the point at t by `delta`; false when
// the case is degenerate or no parameter in (0, 1) fits.
bool solve_single_handle(FixedPoint a, FixedPoint c, FixedPoint b, int32_t t, FixedPoint delta,
                         FixedPoint* new_c);

// Inserts a point after point i of the outline at parameter t of the
// segment leaving point i, keeping the drawn curve: a straight segment
// gives two straight halves with their inner handles at the halves'
// midpoints, a curve is subdivided by de Casteljau's construction. The new
// point has flags exactly kShapePointCubic and point i's three extra words.
// The closing copy is refreshed and the busy bit left as it was. Opens no
// undo step and redraws nothing. False, the outline untouched, when i is no
// segment of it (the last point of an open outline has none), the outline is at kShapePointLimit points or
// its block cannot grow.
bool split_shape_segment(ShapeRecord* shape, int32_t i, int32_t t);

// The curve drag over the front document. With an event, *from is the
// pressed point and the drag follows the mouse until release, leaving the
// last point in *to; without one, *from and *to are given and one step is
// applied. One undo step and one recorded "curve_move" from, to. False, with
// nothing changed, when no segment lies under *from strictly between its
// anchors.
bool curve_drag(OktEventRecord* event, FixedPoint* from, FixedPoint* to);
// The shape selection tool's entry: curve_drag with the event.
bool curve_drag_event(OktEventRecord* event);
