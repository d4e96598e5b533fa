// shapes/vector/shape_outline_display.h: the outlines, anchors and handles
// of shapes drawn over the picture, and the two hit questions of the shape
// tools: which anchor or handle lies under the pointer, and which segment
// (and where on it).
//
// Transient marks are drawn by exclusive-or, so drawing one twice restores
// the window; the window update draws them in colour. Hit tolerances are
// window pixels through the front document's inverse zoom. The hit record
// and the flattening blocks are single shared instances: user-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct DocumentRecord;
struct FloaterRecord;

// ---- hit testing

// What the anchor-and-handle walk found.
constexpr int16_t kHitAnchor = 1;
constexpr int16_t kHitFirstHandle = 2;  // the handle leaving the point
constexpr int16_t kHitSecondHandle = 3; // the handle arriving at the next anchor
struct ShapePointHit {
    FixedPoint probe; // 16.16 picture point tested
    uint8_t hit = 0;
    ShapeRecord* shape = nullptr; // the shape or child outline hit
    int16_t index = 0;
    int16_t kind = 0;
};
extern ShapePointHit shape_point_hit;

// Anchors and handles hit within 5 window pixels, segments within 2.
constexpr int32_t kPointHitPixels = 5;
constexpr int32_t kSegmentHitPixels = 2;

// |probe - target| below 5 window pixels of the front document on both axes.
bool point_near(FixedPoint probe, FixedPoint target);
// The same against a tolerance in picture units.
constexpr bool point_within(FixedPoint probe, FixedPoint target, int32_t tolerance)
{
    const int64_t dx = int64_t(probe.x) - target.x, dy = int64_t(probe.y) - target.y;
    return dx < tolerance && -dx < tolerance && dy < tolerance && -dy < tolerance;
}

// The anchor-and-handle walk of the document's layers, topmost first: the
// first anchor of a shape within the point tolerance, else the first shown
// handle of a point with a segment; shapes that take no hits are skipped.
// The answer (also in shape_point_hit) is whether something was hit.
bool hit_test_shape_points(DocumentRecord* document, FixedPoint probe);
// One layer of that walk: 1 to go on, 0 (the hit recorded) to stop.
int32_t hit_shape_point_cb(FloaterRecord* container, FloaterRecord* layer);

// The first shape of the container's tree, bottom layer first, whose outline
// passes within `tolerance` of the point: its segment and the 16.16 curve
// parameter at the foot of the perpendicular. The compound form answers by
// the fill rules of compound shapes.
bool find_segment_at_point(FloaterRecord* container, FixedPoint point, int32_t tolerance, ShapeRecord** shape,
                           int32_t* segment, int32_t* t);
bool find_segment_at_point_compound(FloaterRecord* container, FixedPoint point, int32_t tolerance,
                                    ShapeRecord** shape, int32_t* segment, int32_t* t);
// The same test on one shape (and its child outlines).
bool find_segment_on_shape(ShapeRecord* shape, FixedPoint point, int32_t tolerance, int32_t* segment,
                           int32_t* t);

// ---- drawing

// The overlay colours (0x00RRGGBB) and the large-handles choice of the shape preferences.
struct ShapeOverlayStyle {
    uint32_t outline_color = 0x6060FF;
    uint32_t selected_anchor_color = 0xFF0000;
    uint32_t handle_color = 0x6060FF;
    bool large_handles = false;
};
extern ShapeOverlayStyle shape_overlay_style;

// Marks: a handle knob, an unselected and a selected anchor.
constexpr int16_t kMarkHandle = 1;
constexpr int16_t kMarkAnchor = 2;
constexpr int16_t kMarkSelectedAnchor = 3;
// The window rectangle of a mark centred on `at`.
OktRect handle_mark_rect(OktPoint at, int16_t kind, bool large_handles);
// The window pixel a mark of the picture point sits on.
OktPoint mark_position(const DocumentRecord& document, FixedPoint picture_point);
void draw_handle_mark(OktPoint at, int16_t kind, bool transient);

// The segment leaving `point` (ending at `next`'s anchor), flattened at one
// window pixel; parts outside the view are clipped away before drawing.
void draw_shape_segment(DocumentRecord* document, const ShapePoint& point, const ShapePoint& next,
                        bool transient);
// The anchor of the point with its shown handles (the one arriving from
// `previous`, which may be null, and the one leaving it).
void draw_point_handles(DocumentRecord* document, const ShapePoint& point, const ShapePoint* previous,
                        bool transient);
// Every shape's overlay in colour: selected shapes with their handles, shapes
// that neither fill nor stroke as bare outlines. The window update calls it.
void draw_shape_outlines(DocumentRecord* document);

// The polyline through `points` drawn only inside `clip` (16.16): each chord
// is cut to the rectangle before it reaches the drawing calls. `line` gets
// the 16.16 ends of each visible piece.
using PolylineSink = void (*)(FixedPoint from, FixedPoint to, void* context);
void clip_polyline(const FlattenedPoint* points, int32_t count, const IntRect& clip, PolylineSink line,
                   void* context);

// ---- redraw areas and the point marks

// The window rectangle spanning a 16.16 picture area, rounded outwards and
// grown by `margin` pixels, each edge clamped to 16 bits.
OktRect window_rect_of_area(const DocumentRecord& document, const IntRect& area, int16_t margin);
// The pixel rectangle holding a 16.16 area, rounded outwards, grown by
// `margin`, each edge clamped to 16 bits.
OktRect pixel_rect_of_area(const IntRect& area, int16_t margin);
// The area of the shape's outline, anchors and handles (16.16).
IntRect shape_edit_area(ShapeRecord* shape);
// The window rectangle to redraw after an edit of the shape: false with
// `out` set; true (`out` untouched) when the shape has no area.
bool shape_dirty_area_of_edit(ShapeRecord* shape, OktRect* out);
// Redraws every shape of the document's or group's tree.
void invalidate_shape_tree(FloaterRecord* container);
// Clears the selected and handles-shown marks of every point of every shape.
void deselect_all_shape_points(DocumentRecord* document);
