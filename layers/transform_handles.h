// layers/transform_handles.h: the eight handles of a floater that can be
// transformed in place, their hit test, and the drags that scale, rotate and
// skew a transformed image floater.
//
// The handles lie on the floater's reference rectangle: for a transformed
// image floater the source's bounds mapped forward through its transform,
// for a group of shapes its bounds, for a shape its 16.16 bounds. Each is a
// 7 x 7 window-pixel square around its point, painted in XOR. A plain drag
// scales about the opposite handle, a command-drag of a corner rotates about
// the centre of the floater's bounds and a command-drag of a side skews it.
// A drag edits the floater's transform only and renders its pixels once, at
// the release, as one undo step and one set_transform token. Shapes and
// groups of shapes hand the drag on to the shape drags. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct FloaterTransform;
struct OktEventRecord;

// ---- Handle ids: odd ids are sides, even ids corners

constexpr int16_t kHandleBottomLeft = 0;
constexpr int16_t kHandleLeft = 1;
constexpr int16_t kHandleTopLeft = 2;
constexpr int16_t kHandleTop = 3;
constexpr int16_t kHandleTopRight = 4;
constexpr int16_t kHandleRight = 5;
constexpr int16_t kHandleBottomRight = 6;
constexpr int16_t kHandleBottom = 7;
constexpr int16_t kTransformHandleCount = 8;
constexpr int16_t kNoTransformHandle = -1;

constexpr bool is_side_handle(int16_t id)
{
    return (id & 1) != 0;
}

// The order in which a click tests the squares: corners win over sides.
constexpr int16_t kTransformHandleHitOrder[kTransformHandleCount] = {2, 4, 0, 6, 3, 1, 5, 7};
// The order in which the squares are painted.
constexpr int16_t kTransformHandleDrawOrder[kTransformHandleCount] = {2, 3, 4, 1, 0, 7, 5, 6};

// Where a coordinate of the fixed point of a scale drag lies on the source
// rectangle.
enum class HandleEdge : uint8_t {
    kLow,    // left or top
    kMiddle, // the axis is not scaled
    kHigh,   // right or bottom
};

// One row of the handle table: the fixed point of a scale drag (anchor) and
// the axes it scales.
struct TransformHandleInfo {
    HandleEdge anchor_x;
    HandleEdge anchor_y;
    bool scales_horizontal;
    bool scales_vertical;
};
extern const TransformHandleInfo kTransformHandleTable[kTransformHandleCount];

// ---- Undo labels of the drags and of a text floater's handle drag

constexpr int16_t kUndoLabelTransformScale = 180;
constexpr int16_t kUndoLabelTransformRotate = 181;
constexpr int16_t kUndoLabelTransformSkew = 182;
constexpr int16_t kUndoLabelTextHandles = 314;

// Modifier bits of the event that starts a drag.
constexpr uint16_t kHandleCommandKey = 0x0100;
constexpr uint16_t kHandleShiftKey = 0x0200;

// Half the handle square: {v - 3, h - 3, v + 4, h + 4}.
constexpr int16_t kHandleSquareBefore = 3;
constexpr int16_t kHandleSquareAfter = 4;

// Cursors of the drags (the handle cursors of the shell): the four corners'
// resize cursors by id, the horizontal and vertical resize cursors, the
// rotation cursor and the two skew cursors.
constexpr int16_t kHandleCursorBottomLeft = 120;
constexpr int16_t kHandleCursorTopLeft = 117;
constexpr int16_t kHandleCursorTopRight = 116;
constexpr int16_t kHandleCursorBottomRight = 121;
constexpr int16_t kHandleCursorHorizontal = 118;
constexpr int16_t kHandleCursorVertical = 119;
constexpr int16_t kHandleCursorRotate = 217;
constexpr int16_t kHandleCursorSkewHorizontalSide = 123; // ids 1 and 5
constexpr int16_t kHandleCursorSkewVerticalSide = 122;   // ids 3 and 7

// ---- Drag state, kept while a drag runs

struct TransformDragState {
    FixedPoint start;     // the pointer's start point (16.16)
    FixedPoint fixed;     // the anchor or the rotation centre (16.16)
    uint8_t scales_h = 0; // the axis flags of a scale drag
    uint8_t scales_v = 0;
    OktPoint last{}; // the last window point handled
};
extern TransformDragState g_transform_drag;

// ---- Geometry

// The source a transformed image floater's handles and drags work on: its
// source floater, or level 0 of its pyramid; null when it has none.
const FloaterRecord* transform_handles_source(const FloaterRecord* floater);

// The window square of a handle at `point`, painted and hit.
OktRect transform_handle_square(OktPoint point);

// The eight handle points of the floater in 16.16 picture coordinates, by
// id; false when the floater has none (any other kind of floater, a
// transformed floater without its source).
bool transform_handle_points(const FloaterRecord* floater, FixedPoint points[kTransformHandleCount]);

// The first handle, in hit order, whose square around its window point
// holds `where`; kNoTransformHandle when none does.
int16_t transform_handle_in_points(const OktPoint window_points[kTransformHandleCount], OktPoint where);

// ---- The drags' steps (each from the starting transform, not the last step)

// A scale step: s and p are the start and current pointer in source space,
// `source` the source rectangle R. False when the step is skipped (the
// start on the anchor, a factor 0); `out` is then unchanged.
bool transform_scale_step(const FloaterTransform& start, const OktRect& source, int16_t id, bool shift,
                          FixedPoint s, FixedPoint p, FloaterTransform* out);

// A rotate step about `centre`: s and p are the start and current pointer
// in picture space. False when p lies on the centre (no angle).
bool transform_rotate_step(const FloaterTransform& start, FixedPoint centre, FixedPoint s, FixedPoint p,
                           FloaterTransform* out);

// A skew step of side `id` by the pointer's picture displacement d. False
// when the source is empty, `id` is a corner or the matrix would be
// singular; `out` is then unchanged.
bool transform_skew_step(const FloaterTransform& start, const OktRect& source, int16_t id, FixedPoint d,
                         FloaterTransform* out);

// ---- The handles in a document window

// Paints the eight squares of the front document's current floater in XOR
// (a second call erases them).
void draw_transform_handles();

// The first handle under the window point among the selected floaters of
// the front document: true with its id in `handle` (-1 otherwise).
bool transform_handle_at(OktPoint window_point, int16_t* handle);

// The mouse-down: false when no handle lies under the event's point;
// otherwise runs the matching drag and returns true with `out` 0.
bool transform_handle_hit(OktEventRecord* event, int16_t* out);

// The three drags of a transformed image floater.
void transform_scale_drag(OktEventRecord* event, int16_t id);
void transform_rotate_drag(OktEventRecord* event);
void transform_skew_drag(OktEventRecord* event, int16_t id);
