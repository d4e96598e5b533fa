// shapes/vector/shape_record.h: the shape layer (type kFloaterShape), its
// Bézier control points and the visitor that walks them.
//
// A shape's outline is a chain of cubic Bézier segments, open or closed,
// filled and stroked with its own colours, opacities and compositing methods
// (the fill method in bits 20-25 and the stroke method in bits 26-31 of the
// head's `flags`, beside kFloaterFillOn and kFloaterStrokeOn); its children
// (the head's `floaters` list) are further contours and holes. The visitor
// flattens segments into two blocks allocated once (6200 bytes of points,
// 684 bytes of subdivision stack) and shares one hit result: every walk runs
// on the user-interface thread and none nests a flattening in a callback.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/picture.h"
#include "shapes/shape_point.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct DocumentRecord;

// ShapePoint.flags beside the segment kind and the corner bit (shapes/shape_point.h)
constexpr uint32_t kShapePointSelected = 0x200000;
constexpr uint32_t kShapePointRedraw = 0x400000;       // the leaving segment must be redrawn
constexpr uint32_t kShapePointHandlesShown = 0x800000; // the handles are shown and selected

// ---- ShapeRecord

// FloaterRecord.flags of a shape, beside kFloaterFillOn (0x2) and kFloaterStrokeOn (0x4).
constexpr uint32_t kShapeOpenPath = 0x01;
constexpr uint32_t kShapeEvenOddFill = 0x08;
constexpr uint32_t kShapeBusy = 0x20; // lock_shape holds the points
constexpr uint32_t kShapeNoHits = 0x40;
constexpr uint32_t kShapeNoHitsToo = 0x40000;
constexpr uint32_t kShapeSelectionPathMark = 0x80000;

// The line style byte: the cap (0 butt, 1 round, 2 square) in the low four
// bits and the join (0 miter, 1 round, 2 bevel) in the high four.
constexpr uint8_t kShapeCapSquare = 2;
constexpr uint8_t kShapeJoinMiter = 0;

struct ShapeRecord : FloaterRecord {
    int16_t shape_kind = 0;  // 100 free path, 101 rectangle, 102 oval, 103 line
    uint32_t fill_color = 0; // 0x00RRGGBB
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0; // 16.16
    uint8_t stroke_ends = 0;  // the line style: cap (low nibble) and join (high nibble)
    uint8_t style_extra = 0;  // carried and stored with the shape
    int32_t miter_limit = 0;  // 16.16, a multiple of the stroke width
    int16_t flatness = 0;
    uint16_t fill_opacity = 0; // 0 invisible, 0xFFFF full
    uint16_t stroke_opacity = 0;
    int16_t point_count = 0;
    // point_count + 1 points, the last a copy of the first; null while the
    // shape has no outline. Owned.
    OktHandle points = nullptr;
    // Child shapes are the head's `floaters` list.
    IntRect extent; // 16.16 bounds of the outline and its children, widened for the stroke
    // The rendered fill and stroke as layers over the shape's bounds (either
    // may be null); owned, released with picture_release when replaced.
    FloaterRecord* cached_fill_layer = nullptr;
    FloaterRecord* cached_stroke_layer = nullptr;
};

// The compositing methods of the fill (flag bits 20-25) and the stroke (26-31).
constexpr int16_t shape_fill_method(const ShapeRecord& shape)
{
    return static_cast<int16_t>((shape.flags >> 20) & 0x3F);
}
constexpr int16_t shape_stroke_method(const ShapeRecord& shape)
{
    return static_cast<int16_t>((shape.flags >> 26) & 0x3F);
}

// The (n + 1)-point block of a shape of n points, in bytes.
constexpr size_t shape_points_bytes(int32_t n)
{
    return (static_cast<size_t>(n < 0 ? 0 : n) + 1) * sizeof(ShapePoint);
}

// False when the busy bit is already set; otherwise sets it and answers true.
bool lock_shape(ShapeRecord* shape);
// Clears the busy bit when `set_by_me` (lock_shape's answer) is true.
void unlock_shape(ShapeRecord* shape, bool set_by_me);

// ---- Flattening

// A flattened point: 16.16 coordinates and the curve parameter t within its
// segment (0 to 0x10000).
struct FlattenedPoint {
    int32_t x = 0, y = 0, t = 0;
};

constexpr size_t kBezierPointBlockBytes = 6200;
constexpr size_t kBezierStackBlockBytes = 684;
constexpr int kBezierStackFrames = 9;
constexpr int32_t kBezierMaxPoints = 513;

// Allocates the two flattening blocks when they are missing; true when both
// exist (false frees the one it got).
bool init_bezier_buffer();
// Frees both blocks (at quit and in tests).
void free_bezier_buffer();
// Refreshes the working pointers into the blocks; called before each
// flattening. release_bezier_buffer stands after each use and does nothing.
void prepare_bezier_buffer();
void release_bezier_buffer();
// Flattens the cubic start, first handle, second handle, end into the point
// buffer: a straight segment (handles on their anchors) gives its two ends;
// a curve is halved until each midpoint lies within `tolerance` (16.16) of
// its chord, at most 8 times (at most 513 points). False when the blocks
// (made here when missing) cannot be had.
bool flatten_bezier_with_t(const FixedPoint& start, const FixedPoint& first, const FixedPoint& second,
                           const FixedPoint& end, int32_t tolerance);
// Halves the cubic c by de Casteljau averaging (each average truncated
// toward zero): left gets the first half, right the second, sharing the
// midpoint.
// Inline: row-by-row rendering halves curves many times a row.
inline void split_bezier(const FixedPoint c[4], FixedPoint left[4], FixedPoint right[4])
{
    const auto mid = [](const FixedPoint& a, const FixedPoint& b) {
        return FixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    };
    const FixedPoint ab = mid(c[0], c[1]), bc = mid(c[1], c[2]), cd = mid(c[2], c[3]);
    const FixedPoint abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    left[0] = c[0];
    left[1] = ab;
    left[2] = abc;
    left[3] = m;
    right[0] = m;
    right[1] = bcd;
    right[2] = cd;
    right[3] = c[3];
}
// The points of the last flattening (t included) and their count.
const FlattenedPoint* bezier_buffer_points();
int32_t bezier_buffer_count();

// ---- ShapeVisitor

// ShapeVisitor.flags
constexpr int16_t kVisitStopAtHit = 0x1;
constexpr int16_t kVisitInvert = 0x2;
constexpr int16_t kVisitSegments = 0x4;
constexpr int16_t kVisitFlatten = 0x8;
constexpr int16_t kVisitRaw = 0x10; // picture coordinates; without it, window coordinates
constexpr int16_t kVisitNoChildren = 0x20;
constexpr int16_t kVisitCloseOpen = 0x40;

// A walk over a shape's points and segments. Each callback receives the
// visitor, so a caller keeps its state in `context` (or in a record that
// begins with the visitor).
struct ShapeVisitor {
    int16_t flags = 0;
    void (*on_shape_begin)(ShapeRecord* shape, ShapeVisitor& visitor) = nullptr;
    void (*on_child_done)(ShapeRecord* child, ShapeRecord* parent, ShapeVisitor& visitor) = nullptr;
    void (*on_first_point)(ShapeRecord* shape, ShapePoint* points, ShapeVisitor& visitor) = nullptr;
    int32_t (*on_shape_end)(ShapeRecord* shape, ShapeVisitor& visitor) = nullptr;
    // incoming is the previous point's second handle, or null for point 0 of
    // an open outline.
    int32_t (*on_segment)(ShapePoint* point, FixedPoint* incoming, FixedPoint* anchor, FixedPoint* outgoing,
                          ShapeVisitor& visitor) = nullptr;
    int32_t (*on_move_to)(const FlattenedPoint& flattened, ShapePoint* point,
                          ShapeVisitor& visitor) = nullptr;
    int32_t (*on_line_to)(const FlattenedPoint& flattened, ShapePoint* point,
                          ShapeVisitor& visitor) = nullptr;
    void (*on_children_done)(ShapeRecord* shape, ShapeVisitor& visitor) = nullptr;
    int32_t tolerance = kFixedOne;
    DocumentRecord* document = nullptr; // maps points to the window; the front document unless set
    void* context = nullptr;

    // Clears the record and sets the flags, the tolerance 0x10000 and the front document.
    void Init(int16_t new_flags);
    // Walks the shape and its children: 0 or 1.
    int32_t Visit(ShapeRecord* shape);
};

// What a stopping visit leaves behind: the shape that answered (null when
// none), the segment (the point whose segment answered through on_line_to,
// 0 for on_move_to, -1 for on_segment, on_shape_end and no answer) and the
// flattened point's t.
struct ShapeHitResult {
    ShapeRecord* shape = nullptr;
    int32_t segment = -1;
    int32_t t = 0;
};
extern ShapeHitResult shape_hit_result;

// The walk over one outline's points; its answer.
int32_t visit_shape_points(ShapeRecord* shape, ShapeVisitor& visitor);
// The walk of the inside tests of compound shapes: each child's answer
// combines with the parent's by the shape's fill rule.
int32_t visit_compound_inside(ShapeRecord* shape, ShapeVisitor& visitor);

// ---- Bounds, copies, orientation

// Recomputes the 16.16 bounds (outline flattened at one pixel, the children,
// the stroke with its caps and miter tips), the origin and the pixel frame.
void compute_shape_bounds(ShapeRecord* shape);
// The box of a segment's two anchors and two handles (16.16).
void segment_control_box(const ShapePoint& point, const ShapePoint& next, IntRect* out);
// Marks the shape for render, invalidates its thumbnails and answers the box
// of every anchor and handle of it and its children.
void shape_control_bounds(ShapeRecord* shape, IntRect* out);
// Moves every anchor and handle of the shape and its children, and the
// shape's own bounds, by the 16.16 offset.
void offset_shape_points(ShapeRecord* shape, FixedPoint offset);
// A deep copy without layer mask, cached copy or cached layers, marked for
// render; null (nothing left allocated) when memory runs out.
ShapeRecord* duplicate_shape_record(const ShapeRecord* shape);
// 1 when the outline runs clockwise on the screen (y down) or encloses no
// area, else 0: the scan converter fills clockwise outer outlines.
int16_t shape_orientation(ShapeRecord* shape);
// Reverses closed outlines whose orientation differs from `wanted`, their
// children to the other one; an open outline is left alone (0).
int16_t set_shape_tree_orientation(ShapeRecord* shape, int16_t wanted);
// Reverses the point order, swapping each segment's handles.
void reverse_shape_points(ShapeRecord* shape);
