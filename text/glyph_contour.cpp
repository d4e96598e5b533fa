/*
 * Walks a tree of contours with a visitor and builds bounds, moving, winding direction and hit
 * testing on that one walk. The visitor's flags choose whether it gets whole segments or the
 * points of flattened cubics, and whether its answers end the walk. Visitors carry their running
 * state from call to call, so a contour's own data comes before its children. An answer of -1 is
 * kept for a failed flattening and passes up through every level. A closed contour may store a
 * copy of its first segment after the last, and code that changes segments must renew it.
 * Reversing and the conversion to a shape tree work on the segments directly.
 */
#include "text/glyph_contour.h"

#include <cmath>
#include <initializer_list>

#include "layers/shape_floater.h"
#include "shapes/vector/shape_record.h"
#include "text/glyphs/float_curve_flattener.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_point.h"

namespace {

// The cap kind that reaches past an open stroke's ends.
constexpr uint8_t kSquareCap = 2;

// Without this flag a visitor's answers are dropped and the walk runs to its end.
bool stops(const DTShapeProcs& v)
{
    return (v.flags & kShapeProcsStop) != 0;
}

// The answer of a walk that nothing stopped; a stopped walk gives the opposite one. With the
// result flag set, running through means 1 and being stopped means 0.
int16_t unstopped_result(const DTShapeProcs& v)
{
    return (v.flags & kShapeProcsResult) != 0 ? 1 : 0;
}

int16_t stopped_result(const DTShapeProcs& v)
{
    return int16_t(1 - unstopped_result(v));
}

// The segments and points of one contour; the contour's own answer (0 when the visitor does
// not stop), -1 when a cubic could not be flattened.
int16_t walk_segments(GlyphContour* c, DTShapeProcs& v)
{
    // Every contour's walk clears the hit, so after a walk over a tree it tells only of the
    // contour visited last.
    v.hit_index = -1;
    v.hit_contour = nullptr;
    const int32_t n = c->SegmentCount();
    ContourSegment* s = c->segments.Data();
    const bool points = (v.flags & kShapeProcsPoints) != 0;
    const auto hit = [&](int16_t r, int32_t i) {
        v.hit_contour = c;
        v.hit_index = int16_t(i);
        return r;
    };
    if (points && n > 0) {
        const int16_t r = v.FirstPoint(s[0].anchor, s);
        if (r != 0 && stops(v))
            return hit(r, 0);
    } else if (!points) {
        (void)v.BeginSegments(c, s);
    }
    const bool closed = !c->IsOpen();
    // This count includes the closing copy, so the last cubic of a closed contour finds its end at
    // s[n]. An open contour has no copy, and no cubic leaves its last node.
    const uint32_t stored = c->segments.Count();
    FloatCurveFlattener* flattener = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        ContourSegment& seg = s[i];
        if (v.flags & kShapeProcsSegments) {
            // The control that arrives at a node belongs to the segment before it. For the first
            // node of a closed contour that is the last segment; an open contour has none there
            // and the visitor gets null.
            ContourSegment* prev = i > 0 ? &s[i - 1] : closed ? &s[n - 1] : nullptr;
            const int16_t r = v.Segment(&seg, prev ? &prev->control_2 : nullptr, &seg.anchor, &seg.control_1);
            if (r != 0 && stops(v))
                return hit(r, i);
            continue;
        }
        if (!points || !seg.IsCubic() || uint32_t(i) + 1 >= stored)
            continue;
        // Fetched at the first cubic, so a contour without one cannot fail here.
        if (flattener == nullptr && (flattener = shared_float_flattener()) == nullptr)
            return -1;
        flattener->Flatten(seg.anchor, seg.control_1, seg.control_2, s[i + 1].anchor, v.tolerance);
        const FloatVector2* p = flattener->points();
        for (int32_t k = 1; k < flattener->count(); ++k) {
            const int16_t r = v.NextPoint(p[k], &seg);
            if (r != 0 && stops(v))
                return hit(r, i);
        }
    }
    // Gives an open contour a straight closing edge, which a point-in-contour count needs; the
    // answer is not looked at.
    if (!closed && n > 0 && points && (v.flags & kShapeProcsCloseOpen))
        (void)v.NextPoint(s[0].anchor, &s[n - 1]);
    const int16_t r = v.EndContour(c);
    if (!stops(v))
        return 0;
    // An index of -1 with a contour set means that the answer is about the contour as a whole, not
    // one segment.
    v.hit_index = -1;
    v.hit_contour = c;
    return r;
}

// ---- Shapes

uint16_t opacity_16(float opacity)
{
    // Full opacity would be 0x10000 in 16.16, one more than 16 bits hold. Half opacity gives
    // 0x8000.
    if (opacity == 1.0f)
        return 0xFFFF;
    const int32_t v = float_to_fixed(opacity);
    return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// How far from the origin a shape's points may lie, in pixels: the shape engine takes
// differences of 16.16 coordinates in 32 bits.
constexpr float kMostShapeCoordinate = 16383;

bool fits_a_shape(const ContourSegment& s)
{
    // The comparison is negated so that a NaN coordinate is refused as well. Two points at
    // opposite limits differ by 32766, still within the range of a signed 16.16 number.
    for (const FloatVector2& p : {s.anchor, s.control_1, s.control_2})
        if (!(std::fabs(p.x) <= kMostShapeCoordinate && std::fabs(p.y) <= kMostShapeCoordinate))
            return false;
    return true;
}

void store_shape_point(const ContourSegment& s, ShapePoint* out)
{
    out->flags = s.flags;
    float_point_to_fixed(s.anchor, &out->anchor);
    float_point_to_fixed(s.control_1, &out->first_control);
    float_point_to_fixed(s.control_2, &out->second_control);
    out->reserved[0] = out->reserved[1] = out->reserved[2] = 0;
}

// The shape of one node and, below it, of its children; null (nothing left) on failure.
ShapeRecord* shape_of(const GlyphContour& c, const PlacementMapper& mapper)
{
    ShapeRecord* shape = alloc_shape_record();
    if (shape == nullptr)
        return nullptr;
    const int32_t n = c.SegmentCount();
    if (alloc_shape_points(shape, int16_t(n)) != 0) {
        free_shape_floater(shape);
        return nullptr;
    }
    shape->depth = 2;
    shape->flags = c.flags;
    shape->stroke_ends = c.stroke_style;
    shape->fill_color = c.fill_colour;
    shape->stroke_color = c.stroke_colour;
    shape->stroke_width = float_to_fixed(c.stroke_width);
    shape->miter_limit = float_to_fixed(c.miter_limit);
    shape->fill_opacity = opacity_16(c.fill_opacity);
    shape->stroke_opacity = opacity_16(c.stroke_opacity);
    ShapePoint* points = shape_points(shape);
    // The point after the last is the closing copy of a closed contour, and one made from
    // the first anchor for an open contour, which keeps none.
    const bool has_copy = !c.IsOpen() && c.segments.Count() > uint32_t(n);
    // Runs to n inclusive, so the record must have room for n + 1 points. The test on n keeps an
    // empty contour from reading segment 0.
    for (int32_t i = 0; i <= n && n > 0; ++i) {
        ContourSegment mapped;
        mapper.MapElement(c.segments[i < n || has_copy ? uint32_t(i) : 0u], &mapped);
        // Checked after mapping, because the placement can carry a small outline out of range.
        if (!fits_a_shape(mapped)) {
            free_shape_floater(shape);
            return nullptr;
        }
        store_shape_point(mapped, &points[i]);
    }
    for (const GlyphContour* child : c.children) {
        ShapeRecord* child_shape = shape_of(*child, mapper);
        if (child_shape == nullptr) {
            free_shape_floater(shape);
            return nullptr;
        }
        // The head's previous entry is the tail of the circular list, so the children keep their
        // order.
        list_insert_after(shape->floaters.previous, child_shape);
    }
    return shape;
}

} // namespace

// ---- The visitors

int16_t CComputeBoundsProcs::BeginNode(GlyphContour* c)
{
    // The rectangle starts inside out, so the first point sets all four sides. Moving node_ on to
    // a child is harmless, since the parent has had all its points by then.
    node_ = c;
    c->bounds = {1e38f, 1e38f, -1e38f, -1e38f};
    return 0;
}

int16_t CComputeBoundsProcs::AfterChild(GlyphContour* child, GlyphContour* parent)
{
    // Runs when the child's whole subtree is done, so the bounds gather from the leaves upwards.
    parent->bounds.UnionWith(child->bounds);
    return 0;
}

int16_t CComputeBoundsProcs::FirstPoint(const FloatVector2& p, ContourSegment*)
{
    node_->bounds.ExtendToPoint(p);
    return 0;
}

int16_t CComputeBoundsProcs::NextPoint(const FloatVector2& p, ContourSegment*)
{
    node_->bounds.ExtendToPoint(p);
    return 0;
}

int16_t COutlineBoundsProcs::BeginSegments(GlyphContour* c, ContourSegment* segments)
{
    const int32_t n = c->SegmentCount();
    // The first corner of a closed contour may need the segment that arrives there, which is the
    // last one; an open contour has none.
    previous_ = n > 0 && !c->IsOpen() ? &segments[n - 1] : nullptr;
    return 0;
}

int16_t COutlineBoundsProcs::Segment(ContourSegment* s, FloatVector2* incoming, FloatVector2* anchor,
                                     FloatVector2* outgoing)
{
    if ((s->flags & kContourSegmentCorner) && incoming != nullptr && outgoing != nullptr)
        AddCorner(*incoming, *anchor, *outgoing);
    previous_ = s;
    return 0;
}

// Extends the bounds to the tip of a corner's miter. For a turn by the angle t, k is -tan(t/2) and
// sqrt(k * k + 1) is the miter's length over the stroke width.
void COutlineBoundsProcs::AddCorner(const FloatVector2& incoming, const FloatVector2& a,
                                    const FloatVector2& outgoing)
{
    FloatVector2 din = FloatVector2::Difference(a, incoming);
    // A control lying on its anchor gives no direction, so the direction comes from the segment's
    // other control.
    if (din.x == 0 && din.y == 0 && previous_ != nullptr)
        din = FloatVector2::Difference(a, previous_->control_1);
    const FloatVector2 dout = FloatVector2::Difference(outgoing, a);
    const float c = dout.y * din.x - dout.x * din.y;
    const float in_length = std::hypot(din.x, din.y);
    // A corner without a direction in has no miter: its offset would divide by zero.
    if (c == 0 || !(in_length > 0))
        return;
    const float k = (din.x * dout.x + din.y * dout.y - in_length * std::hypot(dout.x, dout.y)) / c;
    // Past the limit no miter is drawn, so the bounds stay as they are. The negated test also
    // turns away a NaN.
    if (!(std::sqrt(k * k + 1) <= root_->miter_limit))
        return;
    const float s = root_->stroke_width * 0.5f / in_length;
    const float o = s * (din.x + k * din.y), q = s * (k * din.x - din.y);
    // The sign of k picks the outer side of the turn. With din (1, 0), dout (0, 1) and a stroke of
    // 2: k = -1, o = 1, q = -1, and the tip is at (a.x + 1, a.y - 1).
    root_->bounds.ExtendToPoint(k > 0 ? FloatVector2{a.x + q, a.y + o} : FloatVector2{a.x - q, a.y - o});
}

int16_t CTranslateProcs::Segment(ContourSegment*, FloatVector2* incoming, FloatVector2* anchor,
                                 FloatVector2* outgoing)
{
    // A segment's second control moves as the incoming control of the next node, so each point
    // moves exactly once.
    for (FloatVector2* p : {incoming, anchor, outgoing})
        if (p != nullptr)
            *p = FloatVector2::Sum(*p, v_);
    return 0;
}

int16_t CTranslateProcs::EndContour(GlyphContour* c)
{
    const int32_t n = c->SegmentCount();
    if (n == 0)
        return 0;
    ContourSegment* s = c->segments.Data();
    if (!c->IsOpen()) {
        // The walk stops before the closing copy, which would otherwise stay at the old place.
        if (c->segments.Count() > uint32_t(n))
            s[n] = s[0];
    } else {
        // No segment follows the last of an open contour to move its second control.
        s[n - 1].control_2 = FloatVector2::Sum(s[n - 1].control_2, v_);
    }
    return 0;
}

int16_t CBoundaryOrientationProcs::FirstPoint(const FloatVector2& p, ContourSegment*)
{
    // Heights are taken from the first point, which keeps the products small for a contour far
    // from the origin.
    base_ = p.y;
    previous_ = p;
    return 0;
}

int16_t CBoundaryOrientationProcs::NextPoint(const FloatVector2& p, ContourSegment*)
{
    // Adds twice the signed area under the edge; only the sign is used, so it is never halved. The
    // path (0,0), (0,1), (1,1), (1,0) and back gives 2, a positive contour.
    area += ((p.y - base_) + (previous_.y - base_)) * (p.x - previous_.x);
    previous_ = p;
    return 0;
}

CPtInsideProcs::CPtInsideProcs(const FloatVector2& t, bool even_odd)
    : DTShapeProcs(kShapeProcsStop | kShapeProcsResult | kShapeProcsPoints | kShapeProcsCloseOpen), t_(t),
      even_odd_(even_odd)
{
}

int16_t CPtInsideProcs::BeginNode(GlyphContour*)
{
    count_ = 0; // a contour without points encloses nothing
    return 0;
}

int16_t CPtInsideProcs::EndContour(GlyphContour*)
{
    // A non-zero answer means outside, and it stops the walk. With a count of 2 the point is
    // outside by the even-odd rule but inside by the winding rule.
    return int16_t(even_odd_ ? (count_ % 2 == 0) : (count_ == 0));
}

int16_t CPtInsideProcs::FirstPoint(const FloatVector2& p, ContourSegment*)
{
    count_ = 0;
    previous_ = Map(p);
    return 0;
}

int16_t CPtInsideProcs::NextPoint(const FloatVector2& p, ContourSegment*)
{
    const FloatVector2 b = Map(p);
    const int32_t term = crossing_contribution(t_, b, previous_);
    // The even-odd rule counts crossings whatever their direction, so -1 must not cancel an
    // earlier +1.
    count_ += even_odd_ && term < 0 ? 1 : term;
    previous_ = b;
    return 0;
}

FloatVector2 CPtInsideTransformedProcs::Map(const FloatVector2& p) const
{
    // Points are mapped after flattening, so the tolerance is in the contour's own units, while
    // the tested point must already be in mapped space.
    FloatVector2 out;
    mapper_.MapPoint(p, &out);
    return out;
}

void contour_segment_bounds(const ContourSegment& a, const ContourSegment& b, FloatRect* out)
{
    *out = {1e38f, 1e38f, -1e38f, -1e38f};
    // A cubic lies within the hull of its four points, so this box holds the curve but may be
    // larger.
    for (const FloatVector2& p : {a.anchor, a.control_1, a.control_2, b.anchor})
        out->ExtendToPoint(p);
}

// Counts the edge from a to b against a ray from t towards larger x: 1 if y falls along the edge,
// -1 if it rises, 0 if there is no crossing.
int32_t crossing_contribution(const FloatVector2& t, const FloatVector2& b, const FloatVector2& a)
{
    if (a.y == b.y)
        return 0;
    const FloatVector2& q = a.y < b.y ? a : b;
    const FloatVector2& p = a.y < b.y ? b : a;
    const int32_t s = a.y > b.y ? 1 : -1;
    if (a.x < t.x && b.x < t.x)
        return 0;
    if (t.y < q.y || t.y > p.y)
        return 0;
    // An edge counts at its greater y but not at its smaller one, so a vertex between two edges
    // running on in the same y direction is counted once.
    if (a.x > t.x && b.x > t.x)
        return q.y == t.y ? 0 : s;
    // Positive when the edge passes to the right of t. For q (0,0), p (4,4) and t (1,2) it is 12 -
    // 8 = 4, a crossing; at t (2,2), on the edge, it is 0 and does not count.
    const float w = (q.y - p.y) * (t.x - p.x) - (q.x - p.x) * (t.y - p.y);
    return !(w > 0) || q.y == t.y ? 0 : s;
}

int32_t GlyphContour::SegmentCount() const
{
    // Keeps a count that is negative or beyond the stored segments from being used as an index: 5
    // with 3 stored gives 3.
    const int32_t n = count < 0 ? 0 : count;
    return uint32_t(n) <= segments.Count() ? n : int32_t(segments.Count());
}

int16_t GlyphContour::Walk(DTShapeProcs& v)
{
    (void)v.BeginNode(this);
    const int16_t own = walk_segments(this, v);
    if (own == -1)
        return -1;
    // The contour's own answer decides before its children are looked at, so they are not visited
    // then.
    if (stops(v) && own != 0)
        return stopped_result(v);
    if (v.flags & kShapeProcsNoChildren)
        return unstopped_result(v);
    for (GlyphContour* child : children) {
        const int16_t r = child->Walk(v);
        if (r == -1)
            return -1;
        // A child's non-zero answer turns the parent's result round. In a hit test a point inside
        // a child gives 1 there and 0 for the parent, a hole; inside a grandchild the child gives
        // 0 and the parent 1 again.
        if (stops(v) && r != 0)
            return stopped_result(v);
        (void)v.AfterChild(child, this);
    }
    (void)v.EndNode(this);
    return unstopped_result(v);
}

bool GlyphContour::ComputeBounds()
{
    CComputeBoundsProcs procs;
    if (Walk(procs) == -1)
        return false;
    if (!(flags & kGlyphContourStroked))
        return true;
    float grow = stroke_width * 0.5f;
    // The corner of a square cap lies 1.414 half widths from the stroke's end, and 1.5 covers it
    // at any angle.
    if (IsOpen() && (stroke_style & 0x0F) == kSquareCap)
        grow *= 1.5f;
    bounds.Inset(-grow, -grow);
    // The low four bits hold the cap kind; only when everything above them is zero are miters
    // added.
    return stroke_style > 15 || ExpandBoundsForMiters();
}

bool GlyphContour::ExpandBoundsForMiters()
{
    COutlineBoundsProcs procs(this);
    return Walk(procs) != -1;
}

bool GlyphContour::Translate(const FloatVector2& v)
{
    CTranslateProcs procs(v);
    if (Walk(procs) == -1)
        return false;
    bounds.OffsetByFloat(v);
    return true;
}

int16_t GlyphContour::Orientation()
{
    CBoundaryOrientationProcs procs;
    if (Walk(procs) == -1)
        return -1;
    // An area of zero counts as positive, so a contour without points gets an answer too.
    return procs.area >= 0 ? 1 : 0;
}

uint8_t GlyphContour::IsPositive()
{
    const int16_t o = Orientation();
    // A failure gives 255, which is also non-zero: compare with 1 rather than testing for truth.
    return o == -1 ? 255 : uint8_t(o == 1);
}

bool GlyphContour::SetOrientation(int16_t wanted)
{
    // An open contour returns before the recursion, so its children keep their direction as well.
    if (IsOpen())
        return true;
    const int16_t o = Orientation();
    if (o == -1)
        return false;
    if (o != wanted)
        Reverse();
    // Each level winds against the one above: wanted 1 gives children 0 and grandchildren 1. If
    // this fails midway, contours already reversed stay reversed.
    for (GlyphContour* child : children)
        if (!child->SetOrientation(int16_t(1 - wanted)))
            return false;
    return true;
}

void GlyphContour::Reverse()
{
    const int32_t n = SegmentCount();
    if (n < 2)
        return;
    ContourSegment* s = segments.Data();
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        const ContourSegment t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
    // Each piece now runs the other way: it leaves through the controls of the piece that
    // arrived, exchanged, and is of that piece's kind (a corner stays with its anchor).
    const ContourSegment first = s[0];
    const auto take_piece = [](ContourSegment& to, const ContourSegment& from) {
        to.flags = (to.flags & ~kContourSegmentKindMask) | (from.flags & kContourSegmentKindMask);
        to.control_1 = from.control_2;
        to.control_2 = from.control_1;
    };
    // Goes upwards because each node reads its successor before that one is overwritten; the first
    // node's piece was saved for the last. Nodes A, B, C become C, B, A, and C takes the piece
    // that ran from B to C.
    for (int32_t i = 0; i + 1 < n; ++i)
        take_piece(s[i], s[i + 1]);
    take_piece(s[n - 1], first);
    if (!IsOpen() && segments.Count() > uint32_t(n))
        s[n] = s[0];
}

bool GlyphContour::ContainsPoint(const FloatVector2& point)
{
    CPtInsideProcs procs(point, (flags & kGlyphContourEvenOdd) != 0);
    // A failed walk gives -1 and so counts as not inside. The fill rule of this contour is used
    // for the whole tree below it.
    return Walk(procs) == 1;
}

bool GlyphContour::ContainsPointTransformed(const FloatVector2& point, const PlacementMapper& mapper)
{
    CPtInsideTransformedProcs procs(point, (flags & kGlyphContourEvenOdd) != 0, mapper);
    return Walk(procs) == 1;
}

ShapeRecord* GlyphContour::ToShape(const PlacementMapper& mapper) const
{
    // The contour stays as it is: direction and bounds are set on the new shape, once all its
    // points and children are in place. The caller owns the result.
    ShapeRecord* shape = shape_of(*this, mapper);
    if (shape == nullptr)
        return nullptr;
    (void)set_shape_tree_orientation(shape, 1);
    compute_shape_bounds(shape);
    return shape;
}
