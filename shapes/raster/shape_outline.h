// shapes/raster/shape_outline.h: the outline that the renderer fills, one
// contour of cubic segments with the contours nested inside it below it as
// a tree, and the walk over such trees.
//
// Points are ShapePoints in 16.16 outline coordinates; segment i runs from
// point i to point i + 1, and a closed contour keeps a copy of point 0 in
// entry `count` (the closing segment is segment count - 1). A straight
// segment is a cubic whose handles lie on its end anchors; a point of kind 0
// (consecutive LineTo calls) is filled as a straight edge but gives no
// flattened points to visits, so it is missing from bounds, area,
// orientation and containment. Filled regions run clockwise on the screen
// (orientation 0), holes anticlockwise (1). A contour owns its point block
// (an engine block) and its children. User-interface thread only.
#pragma once
#include <cstdint>

#include "shapes/shape_point.h"
#include "toolkit/cqueue.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

// CShape::flags
constexpr uint32_t kShapeOutlineOpen = 0x1;      // points are being added
constexpr uint32_t kShapeOutlineQuad = 0x2;      // set at construction and by SetZeroQuad
constexpr uint32_t kShapeOutlineStroked = 0x4;   // the bounds include the stroke
constexpr uint32_t kShapeOutlineEvenOdd = 0x8;   // parity instead of the nonzero rule
constexpr uint32_t kShapeOutlineNoMemory = 0x10; // sticky: builders do nothing more
// Point slots are added this many at a time.
constexpr int16_t kShapeOutlineGrowth = 30;
// The most points a contour holds (its closing copy included).
constexpr int32_t kShapeOutlineMaxPoints = 32767;

// Cap styles (low nibble of line_styles) and join styles (high nibble).
constexpr uint8_t kCapButt = 0, kCapRound = 1, kCapSquare = 2;
constexpr uint8_t kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2;

class CShape;

// Callbacks and options of a walk over a contour tree (CShape::Visit).
// Answers are 16-bit; only zero and nonzero matter.
struct PathVisitor {
    // flags
    static constexpr int16_t kStop = 0x1;     // stop at the first nonzero answer
    static constexpr int16_t kInvert = 0x2;   // invert the walk's answer
    static constexpr int16_t kSegments = 0x4; // the segment callback for every point
    static constexpr int16_t kFlatten = 0x8;  // flatten cubics: move-to and point callbacks
    static constexpr int16_t kNoChildren = 0x20;
    static constexpr int16_t kCloseOpen = 0x40; // an open contour ends with a point at anchor 0

    int16_t flags = 0;
    void (*enter)(void* context, CShape* contour) = nullptr;
    void (*after_child)(void* context, CShape* child, CShape* parent) = nullptr;
    void (*begin)(void* context, CShape* contour, ShapePoint* points) = nullptr;
    int16_t (*end)(void* context, CShape* contour) = nullptr;
    int16_t (*segment)(void* context, ShapePoint* point, const FixedPoint* incoming, FixedPoint anchor,
                       FixedPoint first_handle) = nullptr;
    int16_t (*move_to)(void* context, FixedPoint anchor0, ShapePoint* points) = nullptr;
    int16_t (*point)(void* context, FixedPoint flattened, ShapePoint* point) = nullptr;
    void (*leave)(void* context, CShape* contour) = nullptr;
    int32_t tolerance = 0x10000; // 16.16 flatness
    int16_t hit_index = -1;      // the point that answered, -1 the end callback
    CShape* hit_contour = nullptr;

    // Zeroes the visitor and stores the flags, tolerance 1.0.
    void Init(int16_t new_flags);
};

class CShape : public CQueue {
  public:
    CShape() = default;
    // Destroys the children (recursively) and frees the point block.
    ~CShape() override;

    // ---- Building
    // Starts the point list: 30 slots, flags reduced to the out-of-memory bit
    // (set when the block can't be had).
    void Begin();
    // Appends a point with both handles on its anchor.
    void LineTo(FixedPoint p);
    // The last point gets kind 1 and the handles; then a point at `p`.
    void CurveTo(FixedPoint h1, FixedPoint h2, FixedPoint p);
    // As CurveTo with the handles on the anchors (the last point's second
    // handle becomes p).
    void CurveLineTo(FixedPoint p);
    // Closes an open contour (the closing segment straight unless the last
    // anchor repeats anchor 0) and recomputes the bounds.
    void Close();
    // Closes an open contour as Close does, leaving the bounds to the caller.
    void ClosePoints();
    // Appends `child` (which this contour then owns) to the children.
    void AddChild(CShape* child);

    // A copy of the tree, or null (nothing left behind) when memory is short.
    CShape* Clone() const;
    // Four straight segments round the 16.16 rectangle, clockwise on the screen.
    void SetRectangle(const IntRect& rect);
    // Four cubics approximating the ellipse inscribed in the 16.16 rectangle.
    void SetOval(const IntRect& rect);
    // Four points at the origin, closed.
    void SetZeroQuad();
    void Translate(FixedPoint v);
    // `procedure` maps every anchor and handle of the tree in place; then
    // the bounds are recomputed.
    void Transform(void* context, void (*procedure)(void* context, FixedPoint* point));

    // ---- Queries (over the tree unless said)
    void UpdateBounds();
    // 0 clockwise on the screen, 1 anticlockwise (this contour only).
    int16_t Orientation();
    // This contour to o, its children alternately; nothing for an open contour.
    void SetOrientation(int16_t o);
    // Reverses this contour's point order; every segment keeps its geometry.
    void Reverse();
    // The absolute enclosed area of this contour in square outline units.
    double Area();
    bool Contains(FixedPoint p);
    // True when every anchor of this contour lies inside `other`.
    bool IsInside(CShape& other);
    int16_t Visit(PathVisitor& visitor, void* context);
    int16_t VisitPoints(PathVisitor& visitor, void* context);

    // ---- Tree
    CShape* FirstChild() const;
    // The next contour of the same list, or null after the last.
    CShape* NextSibling(const CQueue& list) const;
    bool IsOpen() const { return (flags & kShapeOutlineOpen) != 0; }
    uint8_t CapStyle() const { return line_styles & 0x0F; }
    uint8_t JoinStyle() const { return uint8_t(line_styles >> 4); }

    // Fields in their order.
    ShapePoint* points = nullptr; // engine block; null until Begin
    int16_t capacity = 0;
    int16_t count = 0;
    uint32_t flags = kShapeOutlineOpen | kShapeOutlineQuad;
    uint8_t spare_one = 1;
    uint8_t closed_mark = 0; // the glyph builder sets it after closing
    uint8_t line_styles = 0; // cap low nibble, join high nibble
    uint8_t spare = 0;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0x10000; // 16.16
    int32_t miter_limit = 0x10000;  // 16.16 ratio of miter length to stroke width
    int16_t spare_word = 1;
    CQueue children;
    IntRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; // 16.16; empty until computed
    int32_t fill_opacity = 0x10000;
    int32_t stroke_opacity = 0x10000;

  private:
    // Room for one more point; false (out-of-memory set) when there is none.
    bool Grow();
    void Trim();
    void StrokeBounds();
};

// The winding contribution of the edge from the previous vertex b to the new
// vertex a for a horizontal ray from p to the right: +1 upward, -1 downward,
// 0 when it does not cross.
int16_t shape_edge_crossing(FixedPoint p, FixedPoint a, FixedPoint b);
