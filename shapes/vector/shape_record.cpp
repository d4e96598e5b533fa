// shapes/vector/shape_record.cpp: a shape's bounds, copies, moves and
// orientation.
#include "shapes/vector/shape_record.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "layers/shape_floater.h"
#include "palettes/thumbnail.h"
#include "platform/okt_memory.h"
#include "toolkit/circular_list.h"

namespace {

// Does the geometry of whole shape records: bounds, moves, deep copies and contour direction. Most
// of it runs through a ShapeVisitor, whose callbacks capture nothing and find their state in the
// visitor's context. Points are 16.16 and live in a block of n + 1 entries whose last repeats the
// first, so code that changes a closed outline must renew that copy. Children are handled either
// by the visitor or by recursion over the floaters list.
ShapeRecord* as_shape(ShapeVisitor& visitor)
{
    return static_cast<ShapeRecord*>(visitor.context);
}

void extend(IntRect& r, int32_t x, int32_t y)
{
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x);
    r.bottom = std::max(r.bottom, y);
}

// A box of zero width or height is not empty, so a horizontal line or a single point still has
// bounds.
bool is_empty(const IntRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

// ---- the miter tips of the bounds

struct Vec {
    double x = 0, y = 0;
};

Vec diff(const FixedPoint& a, const FixedPoint& b)
{
    return {(double(a.x) - b.x) / 65536.0, (double(a.y) - b.y) / 65536.0};
}

// Truncated toward zero, as the original rounds; saturated, as points read
// from a file may lie anywhere.
int32_t to_fixed(double v)
{
    // NaN fails every comparison, so the clamp would let it through to a cast that is undefined
    // for it.
    if (v != v)
        return 0;
    // The half is added for either sign before the cast truncates: 2.6 gives 3, while -2.6 gives
    // -2.
    return static_cast<int32_t>(std::clamp(v + 0.5, double(INT32_MIN), double(INT32_MAX)));
}

// The sum is formed in 64 bits and then clamped. Callers that subtract widen before negating, as
// INT32_MIN has no 32-bit negative.
int32_t saturated_sum(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The incoming direction u and the outgoing v at point i; false when the
// point makes no tip by its kind.
bool corner_directions(const ShapePoint* points, int32_t n, int32_t i, Vec* u, Vec* v)
{
    const ShapePoint& p = points[i];
    const ShapePoint& prev = points[i > 0 ? i - 1 : n - 1];
    const FixedPoint& incoming = prev.second_control;
    // A handle lying on its anchor gives no direction, so the segment's other handle stands in for
    // it; on a straight segment that handle lies on the far anchor.
    if (p.flags & kShapePointCornerBit) {
        *u = incoming == p.anchor ? diff(p.anchor, prev.first_control) : diff(p.anchor, incoming);
        *v = p.first_control == p.anchor ? diff(p.second_control, p.anchor) : diff(p.first_control, p.anchor);
        return true;
    }
    // A point without the corner bit makes a tip only where both handles next to it lie on the
    // anchor.
    if (!(incoming == p.anchor && p.first_control == p.anchor))
        return false;
    *u = diff(p.anchor, prev.first_control);
    *v = diff(p.second_control, p.anchor);
    return true;
}

void add_miter_tips(ShapeRecord* shape, const ShapePoint* points, int32_t n)
{
    const bool open = shape->flags & kShapeOpenPath;
    // Point 0 of an open path has no incoming segment, so no join.
    for (int32_t i = open ? 1 : 0; i < n; ++i) {
        Vec u, v;
        if (!corner_directions(points, n, i, &u, &v))
            continue;
        // The cross product is zero for parallel directions and for a zero vector. Skipping these
        // also keeps the divisions by c and lu below away from zero.
        const double c = v.y * u.x - v.x * u.y;
        if (c == 0)
            continue;
        const double lu = std::hypot(u.x, u.y);
        // f is minus the tangent of half the turning angle, so sqrt(f * f + 1) is the miter length
        // over the stroke width. A right-angle turn from u = (1, 0) to v = (0, 1) gives f = -1 and
        // a ratio of 1.414, which is dropped if miter_limit is 1.0.
        const double f = (v.y * u.y + v.x * u.x - std::hypot(v.x, v.y) * lu) / c;
        if (shape->miter_limit < to_fixed(std::sqrt(f * f + 1) * 65536.0))
            continue;
        // Half the stroke width, divided by the length of u because u is not normalised. In the
        // right-angle case a 2-pixel stroke gives w = 1, dx = -1 and dy = 1 pixel; f is negative,
        // so the tip lies at the anchor plus (1, -1), outside the turn.
        const double w = shape->stroke_width / 65536.0 * 0.5 / lu;
        const int32_t dy = to_fixed(65536.0 * w * (u.x + f * u.y));
        const int32_t dx = to_fixed(65536.0 * w * (f * u.x - u.y));
        const FixedPoint& a = points[i].anchor;
        if (f > 0)
            extend(shape->extent, saturated_sum(a.x, dx), saturated_sum(a.y, dy));
        else
            extend(shape->extent, saturated_sum(a.x, -int64_t(dx)), saturated_sum(a.y, -int64_t(dy)));
    }
}

int16_t to_i16(int32_t v)
{
    return static_cast<int16_t>(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

} // namespace

// Each shape in the walk gathers its own extent, and finished children are merged into their
// parent. Only the shape passed in is then widened for its stroke and given a new origin and pixel
// frame.
void compute_shape_bounds(ShapeRecord* shape)
{
    ShapeVisitor visitor;
    visitor.Init(kVisitFlatten | kVisitRaw);
    visitor.on_shape_begin = [](ShapeRecord* s, ShapeVisitor& v) {
        s->extent.SetEmpty();
        v.context = s;
    };
    const auto extend_to = [](const FlattenedPoint& p, ShapePoint*, ShapeVisitor& v) -> int32_t {
        extend(as_shape(v)->extent, p.x, p.y);
        return 0;
    };
    visitor.on_move_to = extend_to;
    visitor.on_line_to = extend_to;
    visitor.on_child_done = [](ShapeRecord* child, ShapeRecord* parent, ShapeVisitor& v) {
        if (!is_empty(child->extent))
            parent->extent.Union(child->extent);
        // on_shape_begin pointed the context at the child; this returns it to the parent, so that
        // later points extend the right box.
        v.context = parent;
    };
    visitor.Visit(shape);

    const ShapePoint* points = shape_points(shape);
    const int32_t n = points ? shape->point_count : 0;
    // A lone point is measured by its anchor and first handle alone, replacing whatever the walk
    // gathered.
    if (n == 1) {
        shape->extent.SetEmpty();
        extend(shape->extent, points[0].anchor.x, points[0].anchor.y);
        extend(shape->extent, points[0].first_control.x, points[0].first_control.y);
    }
    if (is_empty(shape->extent))
        return; // no outline: the origin and frame stay
    if (shape->flags & kFloaterStrokeOn) {
        // The corner of a square cap lies 1.414 half widths from the end point, so a further
        // quarter width covers it: a 4-pixel stroke gets 2 + 1 = 3, and the corner reaches 2.83.
        int32_t h = shape->stroke_width / 2;
        if ((shape->flags & kShapeOpenPath) && (shape->stroke_ends & 0x0F) == kShapeCapSquare)
            h += shape->stroke_width / 4;
        IntRect& e = shape->extent;
        e = {saturated_sum(e.left, -int64_t(h)), saturated_sum(e.top, -int64_t(h)), saturated_sum(e.right, h),
             saturated_sum(e.bottom, h)};
        // Tips are absolute positions measured from the anchors, so they are added after the
        // widening; before it they would be pushed out by h as well.
        if ((shape->stroke_ends >> 4) == kShapeJoinMiter && n > 1)
            add_miter_tips(shape, points, n);
    }
    const IntRect& e = shape->extent;
    // Left and top round down and right and bottom round up, so the frame covers partly touched
    // pixels: 1.25 to 2.25 becomes 1 to 3. The rounding up is done in 64 bits and can reach 32768,
    // which to_i16 holds at 32767.
    shape->h = to_i16(e.left >> 16);
    shape->v = to_i16(e.top >> 16);
    shape->bounds.top = to_i16(e.top >> 16);
    shape->bounds.left = to_i16(e.left >> 16);
    shape->bounds.bottom = to_i16(static_cast<int32_t>((int64_t(e.bottom) + 0xFFFF) >> 16));
    shape->bounds.right = to_i16(static_cast<int32_t>((int64_t(e.right) + 0xFFFF) >> 16));
}

// A cubic Bézier stays within the hull of its four control points, so this box holds the whole
// curve without flattening it.
void segment_control_box(const ShapePoint& point, const ShapePoint& next, IntRect* out)
{
    out->SetEmpty();
    for (const FixedPoint* p : {&point.anchor, &point.first_control, &point.second_control, &next.anchor})
        extend(*out, p->x, p->y);
}

void shape_control_bounds(ShapeRecord* shape, IntRect* out)
{
    shape->rendered_copy_stale = 1;
    forget_thumbnails_of(shape);
    out->SetEmpty();
    ShapeVisitor visitor;
    visitor.Init(kVisitSegments | kVisitRaw);
    visitor.context = out;
    visitor.on_segment = [](ShapePoint* point, FixedPoint*, FixedPoint*, FixedPoint*,
                            ShapeVisitor& v) -> int32_t {
        auto& box = *static_cast<IntRect*>(v.context);
        // The incoming handle is left out because it is the previous point's second_control,
        // counted with that point.
        for (const FixedPoint* p : {&point->anchor, &point->first_control, &point->second_control})
            extend(box, p->x, p->y);
        return 0;
    };
    visitor.Visit(shape);
    // A one-point outline has no segment that would reach its first handle
    // through the next anchor: both handles are counted above already.
}

void offset_shape_points(ShapeRecord* shape, FixedPoint offset)
{
    ShapeVisitor visitor;
    visitor.Init(kVisitSegments | kVisitRaw);
    visitor.context = &offset;
    visitor.on_segment = [](ShapePoint*, FixedPoint* incoming, FixedPoint* anchor, FixedPoint* outgoing,
                            ShapeVisitor& v) -> int32_t {
        const FixedPoint& d = *static_cast<FixedPoint*>(v.context);
        // A second handle moves as the incoming handle of the next point, so no handle is moved
        // twice. Incoming is null at point 0 of an open outline.
        for (FixedPoint* p : {incoming, anchor, outgoing})
            if (p)
                p->Add(d);
        return 0;
    };
    visitor.on_shape_end = [](ShapeRecord* s, ShapeVisitor&) -> int32_t {
        ShapePoint* points = shape_points(s);
        // The walk moves the n real points; the closing copy is renewed from the moved first one.
        if (points && !(s->flags & kShapeOpenPath) && s->point_count > 0)
            points[s->point_count] = points[0];
        return 0;
    };
    visitor.Visit(shape);
    // Shifted rather than recomputed, since a move changes no size. The origin h, v and the pixel
    // frame are left as they were.
    shape->extent.left += offset.x;
    shape->extent.right += offset.x;
    shape->extent.top += offset.y;
    shape->extent.bottom += offset.y;
}

ShapeRecord* duplicate_shape_record(const ShapeRecord* shape)
{
    ShapeRecord* copy = alloc_shape_record();
    if (copy == nullptr)
        return nullptr;
    *copy = *shape;
    // The assignment above also copied the source's handle and links, so this must come before any
    // path that frees the copy.
    reset_shape_owned_fields(copy);
    copy->rendered_copy_stale = 1;
    copy->bounds_dirty = shape->bounds_dirty;
    const ShapePoint* points = shape_points(shape);
    if (points != nullptr) {
        const size_t bytes = shape_points_bytes(shape->point_count);
        // OktNewHandle takes a 32-bit size, so the limit is tested before the cast.
        if (bytes > size_t(INT32_MAX) || (copy->points = OktNewHandle(int32_t(bytes))) == nullptr) {
            free_shape_floater(copy);
            return nullptr;
        }
        std::memcpy(*copy->points, points, bytes);
        copy->point_count = shape->point_count;
    }
    const CircularList* head = &shape->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const auto* child = static_cast<const FloaterRecord*>(node);
        if (child->type != kFloaterShape)
            continue;
        ShapeRecord* child_copy = duplicate_shape_record(static_cast<const ShapeRecord*>(child));
        if (child_copy == nullptr) {
            free_shape_floater(copy);
            return nullptr;
        }
        // Inserting after the head's previous node appends, which keeps the children in their
        // order.
        list_insert_after(copy->floaters.previous, child_copy);
    }
    return copy;
}

// ---- orientation

namespace {

struct OrientationSum {
    double sum = 0;
    double y0 = 0;
    double xp = 0, yp = 0;
};

} // namespace

int16_t shape_orientation(ShapeRecord* shape)
{
    OrientationSum state;
    ShapeVisitor visitor;
    visitor.Init(kVisitFlatten | kVisitRaw | kVisitNoChildren);
    // 4.0 in 16.16: the direction of the outline needs far less precision than its bounds.
    visitor.tolerance = 0x40000;
    visitor.context = &state;
    visitor.on_move_to = [](const FlattenedPoint& p, ShapePoint*, ShapeVisitor& v) -> int32_t {
        auto& s = *static_cast<OrientationSum*>(v.context);
        s.y0 = s.yp = p.y / 65536.0;
        s.xp = p.x / 65536.0;
        return 0;
    };
    visitor.on_line_to = [](const FlattenedPoint& p, ShapePoint*, ShapeVisitor& v) -> int32_t {
        auto& s = *static_cast<OrientationSum*>(v.context);
        const double x = p.x / 65536.0, y = p.y / 65536.0;
        // Adds twice the signed area between the edge and the level y0. A unit square run (0,0),
        // (1,0), (1,1), (0,1) gets -2 from its bottom edge and 0 from the others, so the sum is
        // negative and the answer 1.
        s.sum += (s.yp + y - 2 * s.y0) * (x - s.xp);
        s.xp = x;
        s.yp = y;
        return 0;
    };
    visitor.Visit(shape);
    return state.sum <= 0 ? 1 : 0;
}

void reverse_shape_points(ShapeRecord* shape)
{
    ShapePoint* points = shape_points(shape);
    const int32_t n = points ? shape->point_count : 0;
    if (n < 2)
        return;
    const bool locked = lock_shape(shape);
    // A segment's handles are stored in the point it leaves. After the reversal they sit one entry
    // too late, so each point takes those of the next, swapped; the old handles of entry 0 are
    // saved for the closing segment at n - 1.
    std::reverse(points, points + n);
    const FixedPoint first0 = points[0].first_control;
    const FixedPoint second0 = points[0].second_control;
    for (int32_t i = 0; i + 1 < n; ++i) {
        points[i].first_control = points[i + 1].second_control;
        points[i].second_control = points[i + 1].first_control;
    }
    points[n - 1].first_control = second0;
    points[n - 1].second_control = first0;
    points[n] = points[0];
    // If the shape was already locked, lock_shape answered false and the bit stays set for its
    // holder.
    unlock_shape(shape, locked);
}

int16_t set_shape_tree_orientation(ShapeRecord* shape, int16_t wanted)
{
    if (shape->flags & kShapeOpenPath)
        return 0;
    if (shape_orientation(shape) != wanted)
        reverse_shape_points(shape);
    CircularList* head = &shape->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        // Directions alternate by depth: with 1 wanted here, children get 0 and their children 1.
        // An open child returns at once, leaving its own children untouched.
        if (child->type == kFloaterShape)
            set_shape_tree_orientation(static_cast<ShapeRecord*>(child), int16_t(1 - wanted));
    }
    return 1;
}
