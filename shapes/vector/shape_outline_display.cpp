// shapes/vector/shape_outline_display.cpp: shape overlays and their hit
// tests (shape_outline_display.h).
#include "shapes/vector/shape_outline_display.h"

#include <algorithm>

#include "layers/floater_tree.h"
#include "platform/okt_colors.h"
#include "platform/okt_draw_batch.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"

// Draws the editing overlay of vector shapes in the document window and answers what lies under
// the pointer. Point hits walk the outlines and leave their answer in the shared shape_point_hit;
// segment hits run a SegmentProbe through the shape visitor, which hands each flattened vertex
// back to a callback here. Drawing maps points to the window, flattens each segment into the
// shared bezier buffer and strokes it through the current port, which OverlayPort sets up and
// restores. The last functions work out or request the redraw areas that follow an edit.
ShapePointHit shape_point_hit;
// Read anew at each drawing. A transient mark has to be erased under the same large_handles value
// it was drawn with, as another value gives a different rectangle and the exclusive-or would leave
// traces.
ShapeOverlayStyle shape_overlay_style;

namespace {

// Picture units per window pixel in 16.16. Without a front document it falls back to 1.0, so
// tolerances then equal their pixel counts.
int32_t front_inverse_zoom()
{
    const DocumentRecord* document = front_document();
    return document ? picture_inverse_zoom(*document) : kFixedOne;
}

// At 200% zoom the inverse zoom is 0.5 (32768), so 5 pixels become 163840, or 2.5 picture units.
// The product is taken in 64 bits and capped above, since at small zooms it could pass the 32-bit
// range.
int32_t pixels_to_picture(int32_t pixels, int32_t inverse_zoom)
{
    return int32_t(std::min<int64_t>(int64_t(pixels) * inverse_zoom, INT32_MAX));
}

// ---- the anchor-and-handle walk

bool hit_outline_points(ShapeRecord* shape, FixedPoint probe, int32_t tolerance)
{
    int32_t n = 0;
    ShapePoint* points = outline_points(shape, &n);
    if (points == nullptr)
        return false;
    // The answer of lock_shape goes back to unlock_shape unchanged. From here to the unlock there
    // is no early return, so the two stay paired.
    const bool locked = lock_shape(shape);
    int16_t index = -1, kind = 0;
    // Anchors get a full pass of their own before handles are looked at, so an anchor late in the
    // list wins over a handle of an earlier point. Both loops end as soon as kind is set.
    for (int32_t i = 0; i < n && kind == 0; ++i) {
        if (point_within(probe, points[i].anchor, tolerance))
            index = int16_t(i), kind = kHitAnchor;
    }
    for (int32_t i = 0; i < n && kind == 0; ++i) {
        const ShapePoint& p = points[i];
        // Both handles tested here are stored in the point the segment leaves. A point whose kind
        // bits are zero, or whose handles are not shown, offers none to grab.
        if ((p.flags & kShapePointKindMask) == 0 || !(p.flags & kShapePointHandlesShown))
            continue;
        if (point_within(probe, p.first_control, tolerance))
            index = int16_t(i), kind = kHitFirstHandle;
        else if (point_within(probe, p.second_control, tolerance))
            index = int16_t(i), kind = kHitSecondHandle;
    }
    unlock_shape(shape, locked);
    if (kind == 0)
        return false;
    // The record is written on a hit alone. After a miss, shape, index and kind keep their earlier
    // values, so readers must look at hit first.
    shape_point_hit.shape = shape;
    shape_point_hit.index = index;
    shape_point_hit.kind = kind;
    shape_point_hit.hit = 1;
    return true;
}

// ---- the segment hit

struct SegmentProbe {
    // init_probe stores the probe's own address in the visitor, so a probe must stay where it is
    // once initialised: a copy's callbacks would still write to the first one.
    ShapeVisitor visitor; // its context is this probe
    FixedPoint target;
    int32_t anchor_tolerance = 0;
    bool has_previous = false;
    FlattenedPoint previous;
    // Tells whether the previous vertex belongs to the same segment as the current one, which
    // decides where the chord's curve parameter starts.
    const ShapePoint* previous_point = nullptr;
    int32_t hit_t = 0;
};

// Product of two 16.16 values held in 64 bits. The division rounds toward zero, so small negative
// and positive distances are treated alike.
int64_t fixed_mul64(int64_t a, int64_t b)
{
    return (a * b) / kFixedOne;
}

// Whether the chord from the previous flattened point to `c` (or, for short
// chords and the first point, the point itself) lies under the target.
bool vertex_hits(SegmentProbe& probe, const FlattenedPoint& c, const ShapePoint* point)
{
    const FixedPoint& t = probe.target;
    const FlattenedPoint p = probe.previous;
    // A chord shorter than two picture units on both axes has too little length for a useful
    // direction, so it is judged by its end vertex alone.
    if (probe.has_previous &&
        (std::abs(int64_t(p.x) - c.x) >= 2 * kFixedOne || std::abs(int64_t(p.y) - c.y) >= 2 * kFixedOne)) {
        const auto beside = [](int32_t v, int32_t a, int32_t b) {
            return (int64_t(v) < int64_t(std::min(a, b)) - kFixedOne) ||
                   (int64_t(v) > int64_t(std::max(a, b)) + kFixedOne);
        };
        // Cheap rejection by the chord's box widened by one unit. It also skips the vertex test at
        // the end, so the wider anchor tolerance does not apply to such a target.
        if (beside(t.x, p.x, c.x) || beside(t.y, p.y, c.y))
            return false;
        const int64_t dx = int64_t(p.x) - c.x, dy = int64_t(p.y) - c.y;
        // The difference of two 32-bit coordinates can need 33 bits, so it is clamped before being
        // passed to fixed_hypot as 32-bit values.
        const int32_t g = fixed_hypot(int32_t(std::clamp<int64_t>(dx, -INT32_MAX, INT32_MAX)),
                                      int32_t(std::clamp<int64_t>(dy, -INT32_MAX, INT32_MAX)));
        if (g > 0) {
            const int64_t ux = dx * kFixedOne / g, uy = dy * kFixedOne / g;
            // (ux, uy) is the unit vector from c back to p; a is the target's distance from c
            // along it, b its distance from p toward c, and cross its distance to the side. For p
            // (0,0), c (10,0) and target (4,0.5): a = 6, b = 4, cross = -0.5. Neither a nor b
            // negative means the foot lies on the chord, and cross allows one unit to either side.
            const int64_t a = fixed_mul64(ux, int64_t(t.x) - c.x) + fixed_mul64(uy, int64_t(t.y) - c.y);
            const int64_t b = -(fixed_mul64(ux, int64_t(t.x) - p.x) + fixed_mul64(uy, int64_t(t.y) - p.y));
            const int64_t cross = fixed_mul64(ux, int64_t(t.y) - c.y) - fixed_mul64(uy, int64_t(t.x) - c.x);
            if (a >= 0 && b >= 0 && cross >= -kFixedOne && cross <= kFixedOne) {
                // If the previous vertex came from another point, its t measures another segment,
                // so this chord starts at 0. With t running from 0.25 to 0.5, b = 4 and g = 10,
                // the result is 0.25 + 0.25 * 4 / 10 = 0.35. Limiting b to g keeps rounding from
                // carrying the result past c.t.
                const int64_t t0 = probe.previous_point == point ? p.t : 0;
                probe.hit_t = int32_t(t0 + (int64_t(c.t) - t0) * std::min<int64_t>(b, g) / g);
                return true;
            }
        }
    }
    if (!point_within(t, {c.x, c.y}, probe.anchor_tolerance))
        return false;
    probe.hit_t = c.t;
    return true;
}

int32_t segment_hit_vertex_cb(const FlattenedPoint& c, ShapePoint* point, ShapeVisitor& visitor)
{
    auto& probe = *static_cast<SegmentProbe*>(visitor.context);
    // Tested before the vertex is stored, because vertex_hits needs the old previous vertex as the
    // start of the chord. A return of 1 reports the hit to the visitor.
    const bool hit = vertex_hits(probe, c, point);
    probe.previous = c;
    probe.previous_point = point;
    probe.has_previous = true;
    return hit ? 1 : 0;
}

// Sets the probe up once for a whole walk. The tolerance given here goes to the visitor; the
// vertex test uses its own, taken from the front document's zoom at this moment.
void init_probe(SegmentProbe& probe, FixedPoint point, int32_t tolerance)
{
    probe.visitor.Init(kVisitStopAtHit | kVisitFlatten | kVisitRaw);
    probe.visitor.tolerance = tolerance;
    probe.visitor.context = &probe;
    probe.visitor.on_move_to = segment_hit_vertex_cb;
    probe.visitor.on_line_to = segment_hit_vertex_cb;
    // Each outline starts a fresh chain: the gap between a shape's outline
    // and its child's is no chord.
    probe.visitor.on_shape_begin = [](ShapeRecord*, ShapeVisitor& visitor) {
        static_cast<SegmentProbe*>(visitor.context)->has_previous = false;
    };
    probe.target = point;
    probe.anchor_tolerance = pixels_to_picture(kPointHitPixels, front_inverse_zoom());
}

// One shape under the probe: rejected by its bounds or when it takes no
// hits, else visited; true with the hit stored.
bool probe_shape(SegmentProbe& probe, ShapeRecord* shape, bool compound, ShapeRecord** out_shape,
                 int32_t* out_segment, int32_t* out_t)
{
    // The extent is widened by one picture unit per side, matching the band of the chord test.
    // Sums are made in 64 bits so edges near the integer limits do not wrap. A stale extent would
    // hide the shape from this test.
    const IntRect& e = shape->extent;
    const FixedPoint& point = probe.target;
    if (int64_t(point.x) < int64_t(e.left) - kFixedOne || int64_t(point.x) > int64_t(e.right) + kFixedOne ||
        int64_t(point.y) < int64_t(e.top) - kFixedOne || int64_t(point.y) > int64_t(e.bottom) + kFixedOne ||
        !shape_takes_hits(*shape))
        return false;
    // The probe is reused from shape to shape, so the segment link of the last shape is cut here;
    // on_shape_begin does the same for the vertex chain.
    probe.previous_point = nullptr;
    const int32_t answer =
        compound ? visit_compound_inside(shape, probe.visitor) : probe.visitor.Visit(shape);
    // The visitor leaves the shape and segment in the shared shape_hit_result, so they are copied
    // out at once. On a miss the caller's outputs stay untouched.
    if (answer == 0 || shape_hit_result.shape == nullptr)
        return false;
    *out_shape = shape_hit_result.shape;
    *out_segment = shape_hit_result.segment;
    *out_t = probe.hit_t;
    return true;
}

bool find_segment(FloaterRecord* container, FixedPoint point, int32_t tolerance, bool compound,
                  ShapeRecord** out_shape, int32_t* out_segment, int32_t* out_t)
{
    if (container == nullptr)
        return false;
    SegmentProbe probe;
    init_probe(probe, point, tolerance);
    // The callback returns true to go on and false to stop, and the walk returns false when it was
    // stopped. Hence both negations: a hit stops the walk, and a stopped walk means found.
    return !for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
        return !probe_shape(probe, shape, compound, out_shape, out_segment, out_t);
    });
}

// ---- drawing

OktRGBColor rgb(uint32_t color)
{
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x60 becomes
    // 0x6060 and 0xFF becomes 0xFFFF, so full intensity stays full.
    return {uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
            uint16_t((color & 0xFF) * 257)};
}

void set_color(uint32_t color)
{
    const OktRGBColor c = rgb(color);
    OktRGBForeColor(&c);
}

int16_t to_pixel(int32_t fixed)
{
    // Rounds to the nearest pixel, halves upward: 1.5 gives 2 and -1.5 gives -1. The sum is 64-bit
    // so that adding the half cannot overflow, and the result is clamped to the 16-bit range of
    // window coordinates.
    return int16_t(std::clamp<int64_t>((int64_t(fixed) + 0x8000) >> 16, INT16_MIN, INT16_MAX));
}

// The document window's port made current and clipped to the image area,
// restored on destruction; `ok` is false without a window.
struct OverlayPort {
    OktPort* saved = nullptr;
    bool ok = false;
    explicit OverlayPort(DocumentRecord* document)
    {
        // The port is saved before the early return, because the destructor sets it back even when
        // ok is false.
        OktGetPort(&saved);
        if (document == nullptr || document->window == nullptr)
            return;
        OktSetPort(document->window);
        OktRect image{};
        document_view_origin(document, &image);
        OktClipRect(&image);
        OktPenNormal();
        ok = true;
    }
    ~OverlayPort()
    {
        // Pen, colour and clip are reset to defaults, not to their earlier values: the clip
        // becomes the whole port rectangle. This acts on the current port, so code inside the
        // scope must leave the document window's port current.
        if (ok) {
            OktPenNormal();
            set_color(0);
            OktPort* port = nullptr;
            OktGetPort(&port);
            OktClipRect(&port->portRect);
        }
        OktSetPort(saved);
    }
};

void begin_pen(bool transient, uint32_t color)
{
    // Black in exclusive-or mode inverts the pixels below, so a second identical drawing restores
    // them. The mode remains set until the next OktPenNormal, which OverlayPort calls on the way
    // out. The coloured branch relies on the normal pen set at its start.
    if (transient) {
        OktPenMode(kOktPatXor);
        set_color(0);
    } else {
        set_color(color);
    }
}

void line_sink(FixedPoint from, FixedPoint to, void*)
{
    // Clipped pieces need not join up, so each one moves the pen to its own start.
    OktMoveTo(to_pixel(from.x), to_pixel(from.y));
    OktLineTo(to_pixel(to.x), to_pixel(to.y));
}

// Cohen-Sutherland outcodes: 1 left, 2 right, 4 above, 8 below.
int outcode(const FixedPoint& p, const IntRect& r)
{
    // The edges count as inside, so an end moved exactly onto an edge loses the bit for that side.
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) |
           (p.y > r.bottom ? 8 : 0);
}

// Cuts the line a-b to the rectangle; false when nothing of it lies inside.
bool clip_line(FixedPoint& a, FixedPoint& b, const IntRect& r)
{
    int code_a = outcode(a, r), code_b = outcode(b, r);
    // Each end can need one cut per axis, so four rounds are enough; the closing test covers a
    // line settled by the last one.
    for (int round = 0; round < 4; ++round) {
        if ((code_a | code_b) == 0)
            return true;
        if (code_a & code_b)
            return false;
        // The references pick an end that is still outside, so the cut below changes the caller's
        // point and its code in place.
        FixedPoint& p = code_a ? a : b;
        int& code = code_a ? code_a : code_b;
        const FixedPoint& other = code_a ? b : a;
        const int64_t dx = int64_t(other.x) - p.x, dy = int64_t(other.y) - p.y;
        if (code & 3) {
            const int64_t edge = (code & 1) ? r.left : r.right;
            // The two ends share no outcode bit here, so the other end is not beyond this edge and
            // dx cannot be zero. y is worked out first because it needs the old x. With left edge
            // 0, a line from (-5,0) to (5,10) gives y = 0 + 10 * 5 / 10 = 5, then x = 0.
            p.y = int32_t(p.y + dy * (edge - p.x) / dx);
            p.x = int32_t(edge);
        } else {
            const int64_t edge = (code & 4) ? r.top : r.bottom;
            p.x = int32_t(p.x + dx * (edge - p.y) / dy);
            p.y = int32_t(edge);
        }
        code = outcode(p, r);
    }
    return (code_a | code_b) == 0;
}

void draw_polyline(const FlattenedPoint* points, int32_t count)
{
    if (count <= 0)
        return;
    OktMoveTo(to_pixel(points[0].x), to_pixel(points[0].y));
    for (int32_t i = 1; i < count; ++i)
        OktLineTo(to_pixel(points[i].x), to_pixel(points[i].y));
}

// The view rectangle in 16.16 window coordinates, right and bottom moved in by half a pixel.
IntRect view_clip(const DocumentRecord& document)
{
    const OktRect& w = document.window_rect;
    return {int32_t(w.left) * kFixedOne, int32_t(w.top) * kFixedOne, int32_t(w.right) * kFixedOne - 0x8000,
            int32_t(w.bottom) * kFixedOne - 0x8000};
}

bool same_pixel(OktPoint a, OktPoint b)
{
    return a.h == b.h && a.v == b.v;
}

void draw_handle_line(OktPoint from, OktPoint to, bool transient)
{
    begin_pen(transient, shape_overlay_style.handle_color);
    OktMoveTo(from.h, from.v);
    OktLineTo(to.h, to.v);
    // A handle lying on its anchor gets no knob. In exclusive-or drawing, a knob there would
    // cancel pixels of the anchor mark at the same spot.
    if (!same_pixel(from, to))
        draw_handle_mark(to, kMarkHandle, transient);
}

// The segment drawn into the current port (the document window's, clipped).
void segment_strokes(const DocumentRecord& document, const ShapePoint& point, const ShapePoint& next,
                     bool transient)
{
    // The points are mapped to the window before flattening, so the flattening tolerance of one
    // unit means one window pixel at any zoom. Both controls come from the point the segment
    // leaves; next supplies its anchor alone.
    const FixedPoint w[4] = {picture_to_window_fixed(document, point.anchor),
                             picture_to_window_fixed(document, point.first_control),
                             picture_to_window_fixed(document, point.second_control),
                             picture_to_window_fixed(document, next.anchor)};
    // A Bezier curve stays within the hull of its four points. If their box fits the view, the
    // polyline can be drawn without cutting each chord.
    const IntRect box = fixed_bounds_of_four_points(w);
    prepare_bezier_buffer();
    if (!flatten_bezier_with_t(w[0], w[1], w[2], w[3], kFixedOne))
        return;
    begin_pen(transient, shape_overlay_style.outline_color);
    const IntRect clip = view_clip(document);
    if (box.IsWithin(clip))
        draw_polyline(bezier_buffer_points(), bezier_buffer_count());
    else
        clip_polyline(bezier_buffer_points(), bezier_buffer_count(), clip, line_sink, nullptr);
    release_bezier_buffer();
}

// The anchor and its shown handles drawn into the current port.
void handle_strokes(const DocumentRecord& document, const ShapePoint& point, const ShapePoint* previous,
                    bool transient)
{
    const OktPoint anchor = mark_position(document, point.anchor);
    // The arriving handle is stored in the previous point and shown by that point's flag, not by
    // this one's. The anchor mark comes last so that it lies over the ends of the handle lines.
    if (previous != nullptr && (previous->flags & kShapePointHandlesShown))
        draw_handle_line(anchor, mark_position(document, previous->second_control), transient);
    if (point.flags & kShapePointHandlesShown)
        draw_handle_line(anchor, mark_position(document, point.first_control), transient);
    draw_handle_mark(anchor, (point.flags & kShapePointSelected) ? kMarkSelectedAnchor : kMarkAnchor,
                     transient);
}

void draw_outline_overlay(DocumentRecord* document, ShapeRecord* shape, bool show, bool bare)
{
    int32_t n = 0;
    ShapePoint* points = outline_points(shape, &n);
    if (points != nullptr) {
        const bool locked = lock_shape(shape);
        const bool closed = !(shape->flags & kShapeOpenPath);
        for (int32_t i = 0; i < n; ++i) {
            const bool last = i == n - 1;
            // The last point has a segment only on a closed path, where it runs back to point 0.
            // With three points that gives 0-1, 1-2 and 2-0; an open path stops after 1-2.
            if ((show || bare) && (!last || closed))
                segment_strokes(*document, points[i], points[last ? 0 : i + 1], false);
            if (show) {
                // On a closed path the point before the first is the last one. A single point has
                // no predecessor, and neither has the first point of an open path.
                const ShapePoint* previous =
                    i > 0 ? &points[i - 1] : (closed && n > 1 ? &points[n - 1] : nullptr);
                handle_strokes(*document, points[i], previous, false);
            }
        }
        unlock_shape(shape, locked);
    }
    // A null next marks a list that was not set up, while an empty list points back to its head.
    // Child shapes are drawn with the parent's show and bare, whatever their own selection or
    // fill.
    CircularList* head = &shape->floaters;
    if (head->next == nullptr)
        return;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterShape)
            draw_outline_overlay(document, static_cast<ShapeRecord*>(child), show, bare);
    }
}

} // namespace

bool point_near(FixedPoint probe, FixedPoint target)
{
    return point_within(probe, target, pixels_to_picture(kPointHitPixels, front_inverse_zoom()));
}

int32_t hit_shape_point_cb(FloaterRecord*, FloaterRecord* layer)
{
    // The answer is inverted compared with a hit test: 1 goes on, 0 stops. The probe is read from
    // shape_point_hit, so it must be stored there before this is called.
    if (layer == nullptr || layer->type != kFloaterShape)
        return 1;
    auto* shape = static_cast<ShapeRecord*>(layer);
    if (!shape_takes_hits(*shape))
        return 1;
    const int32_t tolerance = pixels_to_picture(kPointHitPixels, front_inverse_zoom());
    const bool hit = !for_each_outline(shape, [&](ShapeRecord* outline) {
        return !hit_outline_points(outline, shape_point_hit.probe, tolerance);
    });
    return hit ? 0 : 1;
}

bool hit_test_shape_points(DocumentRecord* document, FixedPoint probe)
{
    shape_point_hit.probe = probe;
    // Cleared before the null check, so a call without a document also leaves a plain miss in the
    // record.
    shape_point_hit.hit = 0;
    if (document == nullptr)
        return false;
    for_each_shape_in(&document->floaters, true,
                      [&](ShapeRecord* shape) { return hit_shape_point_cb(document, shape) != 0; });
    return shape_point_hit.hit != 0;
}

bool find_segment_at_point(FloaterRecord* container, FixedPoint point, int32_t tolerance, ShapeRecord** shape,
                           int32_t* segment, int32_t* t)
{
    return find_segment(container, point, tolerance, false, shape, segment, t);
}

bool find_segment_on_shape(ShapeRecord* shape, FixedPoint point, int32_t tolerance, int32_t* segment,
                           int32_t* t)
{
    if (shape == nullptr)
        return false;
    SegmentProbe probe;
    init_probe(probe, point, tolerance);
    ShapeRecord* hit = nullptr;
    return probe_shape(probe, shape, false, &hit, segment, t);
}

bool find_segment_at_point_compound(FloaterRecord* container, FixedPoint point, int32_t tolerance,
                                    ShapeRecord** shape, int32_t* segment, int32_t* t)
{
    return find_segment(container, point, tolerance, true, shape, segment, t);
}

OktRect handle_mark_rect(OktPoint at, int16_t kind, bool large_handles)
{
    // The rectangle lists top, left, bottom, right, with the last two exclusive. Small marks are 4
    // pixels wide, large knobs 5 and large anchors 7. For x = 10 they span 8 to 12, 8 to 13 and 7
    // to 14.
    const int16_t x = at.h, y = at.v;
    if (!large_handles)
        return {int16_t(y - 2), int16_t(x - 2), int16_t(y + 2), int16_t(x + 2)};
    if (kind == kMarkHandle)
        return {int16_t(y - 2), int16_t(x - 2), int16_t(y + 3), int16_t(x + 3)};
    return {int16_t(y - 3), int16_t(x - 3), int16_t(y + 4), int16_t(x + 4)};
}

OktPoint mark_position(const DocumentRecord& document, FixedPoint p)
{
    // The even-sided small marks centre on a line between pixels, the odd-sided large ones on a
    // pixel. Small marks therefore shift by half a window pixel in picture units, which is 1.0 at
    // an inverse zoom of 2.0. The cap prevents overflow at the far edge.
    if (!shape_overlay_style.large_handles) {
        const int32_t half = picture_inverse_zoom(document) / 2;
        p = {int32_t(std::min<int64_t>(int64_t(p.x) + half, INT32_MAX)),
             int32_t(std::min<int64_t>(int64_t(p.y) + half, INT32_MAX))};
    }
    return picture_fixed_to_window_point(document, p);
}

void draw_handle_mark(OktPoint at, int16_t kind, bool transient)
{
    const OktRect r = handle_mark_rect(at, kind, shape_overlay_style.large_handles);
    // Sets the mode without the colour and leaves it set afterwards, so callers outside an
    // OverlayPort must reset the pen themselves.
    if (transient)
        OktPenMode(kOktPatXor);
    switch (kind) {
    case kMarkHandle:
        if (!transient)
            set_color(shape_overlay_style.handle_color);
        OktPaintOval(&r);
        break;
    case kMarkAnchor:
        // The interior is erased only in colour drawing. Erased pixels could not be brought back
        // by drawing a transient mark a second time.
        if (!transient) {
            OktEraseRect(&r);
            set_color(shape_overlay_style.outline_color);
        }
        OktFrameRect(&r);
        break;
    default:
        if (!transient)
            set_color(shape_overlay_style.selected_anchor_color);
        OktPaintRect(&r);
        break;
    }
}

void clip_polyline(const FlattenedPoint* points, int32_t count, const IntRect& clip, PolylineSink line,
                   void* context)
{
    for (int32_t i = 1; i < count; ++i) {
        // The ends are copies because clip_line moves them; cutting the originals would bend the
        // next chord, which starts at the same vertex. Fewer than two points give no output.
        FixedPoint a{points[i - 1].x, points[i - 1].y}, b{points[i].x, points[i].y};
        if (clip_line(a, b, clip))
            line(a, b, context);
    }
}

void draw_shape_segment(DocumentRecord* document, const ShapePoint& point, const ShapePoint& next,
                        bool transient)
{
    OverlayPort port(document);
    if (port.ok)
        segment_strokes(*document, point, next, transient);
}

void draw_point_handles(DocumentRecord* document, const ShapePoint& point, const ShapePoint* previous,
                        bool transient)
{
    OverlayPort port(document);
    if (port.ok)
        handle_strokes(*document, point, previous, transient);
}

void draw_shape_outlines(DocumentRecord* document)
{
    OverlayPort port(document);
    if (!port.ok)
        return;
    // Thousands of short chords and marks: the port's clip is worked out once for all of them.
    const OktDrawBatch batch;
    for_each_shape_in(&document->floaters, false, [&](ShapeRecord* shape) {
        const bool show = shape->selected != 0;
        // A stroke that is switched on but has zero width counts as no stroke, since the shape
        // would otherwise have nothing visible to mark it.
        const bool bare = !(shape->flags & kFloaterFillOn) &&
                          !((shape->flags & kFloaterStrokeOn) && shape->stroke_width != 0);
        if (show || bare)
            draw_outline_overlay(document, shape, show, bare);
        return true;
    });
}

OktRect window_rect_of_area(const DocumentRecord& document, const IntRect& area, int16_t margin)
{
    // All four corners are mapped and bounded again, so the result holds even if the mapping turns
    // or flips the area.
    FixedPoint corners[4] = {
        {area.left, area.top}, {area.right, area.top}, {area.left, area.bottom}, {area.right, area.bottom}};
    for (FixedPoint& c : corners)
        c = picture_to_window_fixed(document, c);
    return pixel_rect_of_area(fixed_bounds_of_four_points(corners), margin);
}

OktRect pixel_rect_of_area(const IntRect& area, int16_t margin)
{
    const auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    // The shift rounds top and left down, and adding 0xFFFF first rounds bottom and right up. An
    // area from 2.25 to 5.25 covers pixels 2 to 6, and a margin of 4 makes that -2 to 10.
    return {clamp16((int64_t(area.top) >> 16) - margin), clamp16((int64_t(area.left) >> 16) - margin),
            clamp16(((int64_t(area.bottom) + 0xFFFF) >> 16) + margin),
            clamp16(((int64_t(area.right) + 0xFFFF) >> 16) + margin)};
}

IntRect shape_edit_area(ShapeRecord* shape)
{
    IntRect area;
    shape_control_bounds(shape, &area);
    area.Union(shape->extent);
    return area;
}

// The return value reads backwards: false means there is something to redraw. A missing front
// document also gives true.
bool shape_dirty_area_of_edit(ShapeRecord* shape, OktRect* out)
{
    DocumentRecord* document = front_document();
    int32_t n = 0;
    if (shape == nullptr || outline_points(shape, &n) == nullptr)
        return true;
    // The bounds are computed first because shape_edit_area reads the shape's extent. The 4-pixel
    // margin used below covers the largest mark, which reaches from 3 pixels before its anchor to
    // 4 after it.
    compute_shape_bounds(shape);
    const IntRect area = shape_edit_area(shape);
    if (area.IsEmpty() || document == nullptr)
        return true;
    *out = window_rect_of_area(*document, area, 4);
    return false;
}

void invalidate_shape_tree(FloaterRecord* container)
{
    if (container == nullptr || container->floaters.next == nullptr)
        return;
    DocumentRecord* document = front_document();
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* layer = static_cast<FloaterRecord*>(node);
        // A selected group is redrawn as one rectangle and not entered. Without a front document
        // it falls through to the next branch and is walked like an unselected group.
        if (layer->type == kFloaterGroup && layer->selected && document != nullptr)
            picture_invalidate_rect(document, layer->bounds);
        else if (layer->type == kFloaterGroup)
            invalidate_shape_tree(layer);
        else if (layer->type == kFloaterShape)
            invalidate_shape(static_cast<ShapeRecord*>(layer));
    }
}

// Changes flag bits alone and asks for no redraw, so a caller that wants the marks gone from the
// window must invalidate it too.
void deselect_all_shape_points(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    for_each_shape_in(&document->floaters, false, [](ShapeRecord* shape) {
        for_each_outline(shape, [](ShapeRecord* outline) {
            int32_t n = 0;
            ShapePoint* points = outline_points(outline, &n);
            const bool locked = lock_shape(outline);
            for (int32_t i = 0; points != nullptr && i <= n; ++i)
                points[i].flags &= ~(kShapePointSelected | kShapePointHandlesShown);
            unlock_shape(outline, locked);
            return true;
        });
        return true;
    });
}
