// shapes/raster/shape_outline.cpp: building contours, walking contour trees,
// and the queries made of walks.
#include "shapes/raster/shape_outline.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "raster/engine_block.h"
#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/outline_internal.h"
#include "toolkit/growable_array.h"

namespace {

// The kind field's value once segment_kind has shifted it down, for comparing against that
// function's result.
constexpr int16_t kSegmentKindCubic = 1;

int16_t segment_kind(const ShapePoint& p)
{
    return int16_t((p.flags & kShapePointKindMask) >> 16);
}

void set_cubic_kind(ShapePoint* p)
{
    // The field is cleared first so that an earlier kind's bits can't mix with the cubic one.
    p->flags = (p->flags & ~kShapePointKindMask) | kShapePointCubic;
}

void unite_into(IntRect* into, const IntRect& r)
{
    // An empty rectangle must not stretch the union toward wherever its coordinates happen to lie.
    if (outline_internal::rect_is_empty(r))
        return;
    into->Union(r);
}

// ---- Bounds

struct BoundsWalk {
    CShape* current = nullptr;
};

void bounds_enter(void* context, CShape* contour)
{
    // Old bounds are dropped on the way in, so every contour the walk enters is measured afresh.
    contour->bounds.SetEmpty();
    // It need not be restored after a child: a contour's own points are all visited before its
    // first child is entered.
    static_cast<BoundsWalk*>(context)->current = contour;
}

int16_t bounds_move_to(void* context, FixedPoint anchor, ShapePoint*)
{
    outline_internal::extend_to_point(&static_cast<BoundsWalk*>(context)->current->bounds, anchor);
    return 0;
}

int16_t bounds_point(void* context, FixedPoint p, ShapePoint*)
{
    outline_internal::extend_to_point(&static_cast<BoundsWalk*>(context)->current->bounds, p);
    return 0;
}

void bounds_after_child(void*, CShape* child, CShape* parent)
{
    // By now the child's bounds already include its own descendants, so one union per child
    // carries the whole tree upward.
    unite_into(&parent->bounds, child->bounds);
}

// Miter tips of the stroke of a tree, into the root's bounds.
struct MiterWalk {
    // The root's width and miter limit apply to every contour of the walk, and the tips of all of
    // them go into its bounds.
    CShape* root = nullptr;
    const ShapePoint* previous = nullptr;
};

void miter_begin(void* context, CShape* contour, ShapePoint* points)
{
    // Point 0 of a closed contour is reached from the last point, so the walk starts out with that
    // one as the previous.
    static_cast<MiterWalk*>(context)->previous = contour->count > 0 ? &points[contour->count - 1] : nullptr;
}

int16_t miter_segment(void* context, ShapePoint* point, const FixedPoint* incoming, FixedPoint anchor,
                      FixedPoint first_handle)
{
    auto* walk = static_cast<MiterWalk*>(context);
    const ShapePoint* previous = walk->previous;
    // Moved on before any return, so that the next call sees the right neighbour even when this
    // join yields no tip.
    walk->previous = point;
    // A null incoming handle marks the first point of an open contour, which has no join.
    if (incoming == nullptr || previous == nullptr)
        return 0;
    FixedPoint a, b;
    if (point->flags & kShapePointCornerBit) {
        // `a` is the direction of arrival. A straight segment has its second handle on this
        // anchor, which would give a zero vector, so the previous point's first handle is used; on
        // a straight segment that is the previous anchor.
        a = *incoming == anchor
                ? FixedPoint{anchor.x - previous->first_control.x, anchor.y - previous->first_control.y}
                : FixedPoint{anchor.x - incoming->x, anchor.y - incoming->y};
        // The direction of leaving, with the same fallback: a first handle on the anchor says
        // nothing, so the second one is taken.
        b = first_handle == anchor
                ? FixedPoint{point->second_control.x - anchor.x, point->second_control.y - anchor.y}
                : FixedPoint{first_handle.x - anchor.x, first_handle.y - anchor.y};
    } else if (*incoming == anchor && first_handle == anchor) {
        a = {anchor.x - previous->first_control.x, anchor.y - previous->first_control.y};
        b = {point->second_control.x - anchor.x, point->second_control.y - anchor.y};
    } else {
        return 0;
    }
    const double ax = a.x / 65536.0, ay = a.y / 65536.0, bx = b.x / 65536.0, by = b.y / 65536.0;
    const double h = ax * by - ay * bx;
    // No turn, a full reversal or a zero-length side: there is no tip, and the division by h would
    // fail. Past this line la and lb are above 0.
    if (h == 0)
        return 0;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // With t the angle of the turn, f is -tan(t / 2), and sqrt(1 + f * f) is the ratio of miter
    // length to stroke width. A right angle gives f = -1 or 1 and a ratio of about 1.414, compared
    // with the limit in 16.16.
    const double f = (ax * bx + ay * by - la * lb) / h;
    if (outline_internal::to_fixed(std::sqrt(1 + f * f)) > walk->root->miter_limit)
        return 0;
    // Turns the arriving vector into one of half the stroke width.
    const double scale = walk->root->stroke_width / 65536.0 / 2 / la;
    // Puts the tip on the outer side of the turn. For a = (10, 0), b = (0, 10) and a width of 2
    // pixels, f = -1, scale = 0.1 and the tip lies at (+1, -1) from the anchor.
    const double sign = f > 0 ? 1.0 : -1.0;
    const FixedPoint tip{anchor.x + int32_t(sign * outline_internal::to_fixed(scale * (f * ax - ay))),
                         anchor.y + int32_t(sign * outline_internal::to_fixed(scale * (f * ay + ax)))};
    outline_internal::extend_to_point(&walk->root->bounds, tip);
    return 0;
}

// ---- Orientation and area

struct AreaWalk {
    // Heights are measured from the first anchor, which keeps the products small for a contour far
    // from the origin.
    int32_t y0 = 0;
    FixedPoint previous;
    double sum = 0;
};

int16_t area_move_to(void* context, FixedPoint anchor, ShapePoint*)
{
    auto* walk = static_cast<AreaWalk*>(context);
    walk->y0 = anchor.y;
    walk->previous = anchor;
    return 0;
}

int16_t area_point(void* context, FixedPoint p, ShapePoint*)
{
    auto* walk = static_cast<AreaWalk*>(context);
    const FixedPoint q = walk->previous;
    // Adds twice the signed area between the edge and the line at y0. The unit square (0,0),
    // (1,0), (1,1), (0,1), clockwise on the screen, sums to -2. Starting from a double keeps the
    // additions from overflowing int32_t.
    walk->sum += ((double(q.y) + p.y - 2.0 * walk->y0) / 65536.0) * ((double(p.x) - q.x) / 65536.0);
    walk->previous = p;
    return 0;
}

double signed_area_sum(CShape* contour)
{
    PathVisitor visitor;
    // The children are left out: orientation and area are those of the single contour.
    visitor.Init(PathVisitor::kFlatten | PathVisitor::kNoChildren);
    visitor.move_to = area_move_to;
    visitor.point = area_point;
    AreaWalk walk;
    contour->Visit(visitor, &walk);
    return walk.sum;
}

// ---- Containment

struct ContainsWalk {
    // The signed sum of crossings, or with parity their plain number.
    int16_t count = 0;
    FixedPoint p;
    FixedPoint previous;
    bool parity = false;
};

int16_t contains_move_to(void* context, FixedPoint anchor, ShapePoint*)
{
    auto* walk = static_cast<ContainsWalk*>(context);
    // Every contour with points starts from zero, so holes are judged separately from their
    // parent.
    walk->count = 0;
    walk->previous = anchor;
    return 0;
}

int16_t contains_point(void* context, FixedPoint p, ShapePoint*)
{
    auto* walk = static_cast<ContainsWalk*>(context);
    const int16_t crossing = shape_edge_crossing(walk->p, p, walk->previous);
    // Two crossings in the same direction add up to 2 either way, which is inside by winding and
    // outside by parity. Two opposite ones give 0 without parity.
    walk->count = int16_t(walk->count + (walk->parity ? std::abs(crossing) : crossing));
    walk->previous = p;
    return 0;
}

// "Outside" ends the walk of a contour.
int16_t contains_end(void* context, CShape*)
{
    // Non-zero means outside, which under kStop breaks off the walk before the contour's children
    // are visited.
    auto* walk = static_cast<ContainsWalk*>(context);
    return walk->parity ? int16_t((walk->count & 1) == 0) : int16_t(walk->count == 0);
}

// A contour tree flattened once as Contains walks it, for testing many points: per contour
// (in the walk's order) the points its point callbacks would get, after its move-to anchor.
class FlatTree {
  public:
    explicit FlatTree(bool parity) : parity_(parity) {}

    // False when memory is short (the tree is then of no use).
    bool Add(CShape* contour)
    {
        Node node;
        node.has_points = contour->points != nullptr && contour->count > 0;
        node.first = points_.Count();
        if (node.has_points && !AddPoints(*contour))
            return false;
        node.end = points_.Count();
        // An index rather than a reference, because adding the children may move the array.
        const uint32_t at = nodes_.Count();
        if (!nodes_.Append(node))
            return false;
        for (CShape* child = contour->FirstChild(); child != nullptr;
             child = child->NextSibling(contour->children))
            if (!Add(child))
                return false;
        // Nodes lie parent first, then descendants. For a root with children A and B, where A has
        // one child, the order is root 0, A 1, its child 2, B 3: A's subtree_end is 3 and leads
        // straight to B.
        nodes_[at].subtree_end = nodes_.Count();
        return true;
    }

    // Contains(p) of the tree's root.
    bool Contains(FixedPoint p) const
    {
        // Needs a successful Add first, which puts the root at node 0. The root's fill rule serves
        // the whole tree.
        ContainsWalk walk;
        walk.p = p;
        walk.parity = parity_;
        return Inside(0, walk);
    }

  private:
    struct Node {
        bool has_points = false;
        uint32_t first = 0, end = 0; // its points: the move-to anchor, then the visited ones
        uint32_t subtree_end = 0;    // the node after its descendants
    };

    bool AddPoints(const CShape& c)
    {
        if (!points_.Append(c.points[0].anchor))
            return false;
        for (int16_t i = 0; i < c.count; ++i) {
            const ShapePoint& point = c.points[i];
            BezierFlattener* flattener = path_flattener();
            // Skips what VisitPoints skips, so both ways of testing see the same points.
            if (segment_kind(point) != kSegmentKindCubic || flattener == nullptr)
                continue;
            // Uses the tolerance that PathVisitor::Init sets. For the last point of a closed
            // contour, i + 1 reads the closing copy of point 0.
            flattener->Flatten(point.anchor, point.first_control, point.second_control,
                               c.points[i + 1].anchor, 0x10000);
            const FixedPoint* flat = nullptr;
            const int16_t n = flattener->GetPoints(&flat);
            // Entry 0 is the segment's start, which the move-to or the segment before has already
            // added.
            for (int16_t k = 1; k < n; ++k)
                if (!points_.Append(flat[k]))
                    return false;
        }
        // An open contour is closed back to its first anchor, matching Contains' kCloseOpen.
        return !c.IsOpen() || points_.Append(c.points[0].anchor);
    }

    // The walk's answer for the subtree at node i: inside it and in none of its children's.
    bool Inside(uint32_t i, ContainsWalk& walk) const
    {
        const Node& node = nodes_[i];
        if (node.has_points) {
            (void)contains_move_to(&walk, points_[node.first], nullptr);
            for (uint32_t k = node.first + 1; k < node.end; ++k)
                (void)contains_point(&walk, points_[k], nullptr);
        }
        if (contains_end(&walk, nullptr) != 0)
            return false;
        // Jumps from child to child over their descendants; Inside goes into those itself.
        for (uint32_t child = i + 1; child < node.subtree_end; child = nodes_[child].subtree_end)
            if (Inside(child, walk))
                return false;
        return true;
    }

    bool parity_;
    GrowableArray<Node> nodes_;
    GrowableArray<FixedPoint> points_;
};

// a * b / 65536 truncated toward zero.
int64_t scaled_product(int64_t a, int64_t b)
{
    return (a * b) / 65536;
}

} // namespace

void PathVisitor::Init(int16_t new_flags)
{
    *this = PathVisitor{};
    flags = new_flags;
    tolerance = 0x10000;
}

CShape::~CShape()
{
    // The contour owns its children. Each is unlinked before it is deleted, so the list never
    // holds a dead entry, and deletion goes down the tree.
    while (!children.Empty()) {
        CQueue* child = children.next;
        child->Unlink();
        delete static_cast<CShape*>(child);
    }
    if (points != nullptr)
        engine_free(points);
}

// ---- Building

void CShape::Begin()
{
    if (points != nullptr)
        engine_free(points);
    count = 0;
    // Clears all flags, styles included, so settings kept there have to be made after Begin. The
    // children stay.
    flags = 0;
    capacity = kShapeOutlineGrowth;
    points = static_cast<ShapePoint*>(engine_alloc(size_t(capacity) * sizeof(ShapePoint)));
    if (points == nullptr) {
        capacity = 0;
        // LineTo, CurveTo and CurveLineTo do nothing while this flag is set, so a caller can build
        // a whole contour and look at the flag once at the end.
        flags |= kShapeOutlineNoMemory;
    }
}

bool CShape::Grow()
{
    // One slot always stays free for the closing copy of point 0.
    if (count + 1 < capacity && points != nullptr)
        return true;
    // Computed in 32 bits, so the limit is checked before the value is narrowed to the int16_t
    // capacity.
    const int32_t wanted = int32_t(capacity) + kShapeOutlineGrowth;
    if (wanted > kShapeOutlineMaxPoints) {
        flags |= kShapeOutlineNoMemory;
        return false;
    }
    const size_t bytes = size_t(wanted) * sizeof(ShapePoint);
    // The old block is given up only when the new one exists, so a failure leaves the contour
    // readable.
    void* block = points == nullptr ? engine_alloc(bytes) : engine_realloc(points, bytes);
    if (block == nullptr) {
        // The points made so far stay.
        flags |= kShapeOutlineNoMemory;
        return false;
    }
    points = static_cast<ShapePoint*>(block);
    capacity = int16_t(wanted);
    return true;
}

void CShape::LineTo(FixedPoint p)
{
    if ((flags & kShapeOutlineNoMemory) || !Grow())
        return;
    flags |= kShapeOutlineOpen;
    ShapePoint& point = points[count];
    point = ShapePoint{};
    // Both handles start on the anchor. They belong to the segment leaving this point and are set
    // when CurveTo, CurveLineTo or ClosePoints makes that segment a cubic; flattening walks pass
    // over it until then.
    point.anchor = point.first_control = point.second_control = p;
    ++count;
}

void CShape::CurveTo(FixedPoint h1, FixedPoint h2, FixedPoint p)
{
    // Room is made before the last point is changed, so a failure can't leave it with handles
    // toward a point that was never added.
    if ((flags & kShapeOutlineNoMemory) || !Grow())
        return;
    // A segment's handles live on the point it starts from. As the very first call there is no
    // such point: h1 and h2 are dropped and p just starts the contour.
    if (count > 0) {
        ShapePoint& last = points[count - 1];
        set_cubic_kind(&last);
        last.first_control = h1;
        last.second_control = h2;
    }
    LineTo(p);
}

void CShape::CurveLineTo(FixedPoint p)
{
    if ((flags & kShapeOutlineNoMemory) || !Grow())
        return;
    if (count > 0) {
        ShapePoint& last = points[count - 1];
        set_cubic_kind(&last);
        // The first handle stays where it was, normally on the last point's own anchor, and the
        // second moves to p, which makes a straight cubic.
        last.second_control = p;
    }
    LineTo(p);
}

void CShape::ClosePoints()
{
    if (!(flags & kShapeOutlineOpen) || count <= 0 || points == nullptr)
        return;
    flags &= ~kShapeOutlineOpen;
    // The last point repeats the first, and the segment arriving there already closes the contour.
    // A square given as five points keeps four; a single point leaves none.
    if (points[count - 1].anchor == points[0].anchor) {
        --count;
    } else {
        ShapePoint& last = points[count - 1];
        // Otherwise a straight cubic is added from the last point back to the first.
        set_cubic_kind(&last);
        last.second_control = points[0].anchor;
    }
    Trim();
    // Walks read points[count] as the end of the last segment. The write comes after Trim, which
    // may move the block but leaves room for count + 1 points.
    points[count] = points[0];
}

void CShape::Trim()
{
    if (count + 1 == capacity)
        return;
    // A block that can't shrink is kept as it is: it still has the room.
    if (void* block = engine_realloc(points, size_t(count + 1) * sizeof(ShapePoint))) {
        points = static_cast<ShapePoint*>(block);
        capacity = int16_t(count + 1);
    } else {
        flags |= kShapeOutlineNoMemory;
    }
}

void CShape::Close()
{
    // Calling it on a contour that is already closed only recomputes the bounds.
    if (flags & kShapeOutlineOpen)
        ClosePoints();
    UpdateBounds();
}

void CShape::AddChild(CShape* child)
{
    // Linking before the list head appends, so children are walked in the order they were added.
    // The parent takes ownership: its destructor deletes the child.
    child->LinkBefore(&children);
}

CShape* CShape::FirstChild() const
{
    return children.Empty() ? nullptr : static_cast<CShape*>(children.next);
}

// The list is circular and ends at its head, so the caller passes the parent's own list to
// recognise the end.
CShape* CShape::NextSibling(const CQueue& list) const
{
    return next == &list ? nullptr : static_cast<CShape*>(next);
}

// ---- Walks

int16_t CShape::Visit(PathVisitor& visitor, void* context)
{
    // The answer when nothing stops the walk; a stop returns the opposite.
    const int16_t b = (visitor.flags & PathVisitor::kInvert) ? 1 : 0;
    const bool stop = (visitor.flags & PathVisitor::kStop) != 0;
    if (visitor.enter)
        visitor.enter(context, this);
    // A stop returns at once: neither the children nor `leave` are reached. Without kStop the
    // callbacks' results are ignored.
    if (VisitPoints(visitor, context) != 0 && stop)
        return int16_t(1 - b);
    // Returns ahead of `leave`, which is therefore not called on a walk without children.
    if (visitor.flags & PathVisitor::kNoChildren)
        return b;
    for (CShape* child = FirstChild(); child != nullptr; child = child->NextSibling(children)) {
        // Under kInvert a child that ran to its end returns 1 and so stops its parent with 0.
        // Contains relies on this: a point inside a hole is outside the contour around it.
        if (child->Visit(visitor, context) != 0 && stop)
            return int16_t(1 - b);
        if (visitor.after_child)
            visitor.after_child(context, child, this);
    }
    if (visitor.leave)
        visitor.leave(context, this);
    return b;
}

int16_t CShape::VisitPoints(PathVisitor& visitor, void* context)
{
    // Reset for each contour, so after the walk they describe the last one visited.
    visitor.hit_index = -1;
    visitor.hit_contour = nullptr;
    const bool stop = (visitor.flags & PathVisitor::kStop) != 0;
    const bool flatten = (visitor.flags & PathVisitor::kFlatten) != 0;
    const bool has_points = points != nullptr && count > 0;
    // Either move_to or begin is called, not both. On a flattening walk with a move_to, begin
    // serves only contours without points, and its `points` may then be null.
    if (has_points && flatten && visitor.move_to) {
        const int16_t r = visitor.move_to(context, points[0].anchor, points);
        if (r != 0 && stop) {
            visitor.hit_contour = this;
            visitor.hit_index = 0;
            return r;
        }
    } else if (visitor.begin) {
        visitor.begin(context, this, points);
    }
    const bool open = IsOpen();
    for (int16_t i = 0; has_points && i < count; ++i) {
        ShapePoint& point = points[i];
        const int16_t previous = i == 0 ? int16_t(count - 1) : int16_t(i - 1);
        if ((visitor.flags & PathVisitor::kSegments) && visitor.segment) {
            // The handle by which the contour arrives at this point, stored on the point before
            // it. For point 0 of a closed contour that is the last point.
            const FixedPoint* incoming = (i == 0 && open) ? nullptr : &points[previous].second_control;
            const int16_t r = visitor.segment(context, &point, incoming, point.anchor, point.first_control);
            if (r != 0 && stop) {
                visitor.hit_contour = this;
                return r;
            }
        } else if (flatten && visitor.point && segment_kind(point) == kSegmentKindCubic) {
            BezierFlattener* flattener = path_flattener();
            if (flattener == nullptr)
                continue;
            // At the last point of a closed contour, i + 1 is the closing copy, so code that
            // changes point 0 must refresh the copy before the next walk.
            flattener->Flatten(point.anchor, point.first_control, point.second_control, points[i + 1].anchor,
                               visitor.tolerance);
            const FixedPoint* flat = nullptr;
            const int16_t n = flattener->GetPoints(&flat);
            // Starts at 1 because the callbacks already have the segment's start.
            for (int16_t k = 1; k < n; ++k) {
                const int16_t r = visitor.point(context, flat[k], &point);
                if (r != 0 && stop) {
                    visitor.hit_index = i;
                    visitor.hit_contour = this;
                    return r;
                }
            }
        }
    }
    if (has_points && open && flatten && (visitor.flags & PathVisitor::kCloseOpen) && visitor.point) {
        // The added straight edge is reported as belonging to the last point.
        const int16_t r = visitor.point(context, points[0].anchor, &points[count - 1]);
        if (r != 0 && stop) {
            visitor.hit_index = int16_t(count - 1);
            visitor.hit_contour = this;
            return r;
        }
    }
    if (visitor.end) {
        const int16_t r = visitor.end(context, this);
        // With kStop the end callback's result becomes the contour's answer. hit_contour is set
        // even when that is 0, so only the return value tells whether the walk stopped; index -1
        // stands for the contour as a whole.
        if (stop) {
            visitor.hit_index = -1;
            visitor.hit_contour = this;
            return r;
        }
    }
    return 0;
}

// ---- Queries

void CShape::UpdateBounds()
{
    PathVisitor visitor;
    // Measures the flattened curves rather than the handles, which may lie well outside the shape.
    visitor.Init(PathVisitor::kFlatten);
    visitor.enter = bounds_enter;
    visitor.move_to = bounds_move_to;
    visitor.point = bounds_point;
    visitor.after_child = bounds_after_child;
    BoundsWalk walk;
    Visit(visitor, &walk);
    if (!(flags & kShapeOutlineStroked) || outline_internal::rect_is_empty(bounds))
        return;
    int32_t half = stroke_width / 2;
    // A square cap's corner lies about 1.414 half widths from the end point, so 1.5 covers any
    // direction: a width of 4 gives 3, where 2.83 is needed.
    if (IsOpen() && CapStyle() == kCapSquare)
        half += half / 2;
    // A negative inset grows the rectangle. The miter tips come afterwards, since they extend the
    // grown bounds.
    bounds.InsetBy(-half, -half);
    if (JoinStyle() == kJoinMiter)
        StrokeBounds();
}

void CShape::StrokeBounds()
{
    PathVisitor visitor;
    // Without kFlatten the walk calls begin and hands over the points with their handles, which
    // miter_segment needs for the directions at each join.
    visitor.Init(PathVisitor::kSegments);
    visitor.begin = miter_begin;
    visitor.segment = miter_segment;
    MiterWalk walk{this, nullptr};
    Visit(visitor, &walk);
}

int16_t CShape::Orientation()
{
    // 0 is clockwise on the screen and 1 anticlockwise; a contour without area counts as 1.
    return signed_area_sum(this) >= 0 ? 1 : 0;
}

double CShape::Area()
{
    // The sum is twice the area, in square pixels.
    return std::fabs(signed_area_sum(this)) * 0.5;
}

void CShape::Reverse()
{
    if (count < 2 || points == nullptr)
        return;
    for (int16_t i = 0, j = int16_t(count - 1); i < j; ++i, --j) {
        const ShapePoint t = points[i];
        points[i] = points[j];
        points[j] = t;
    }
    // Kept aside because the loop overwrites point 0, while the reversed closing segment needs
    // these handles at the last point.
    const FixedPoint first0 = points[0].first_control, second0 = points[0].second_control;
    // After the swap the handles of the segment from k to k + 1 sit on k + 1, where it used to
    // start, and in the wrong order. With A, B, C turned into C, B, A, the segment from C to B
    // takes B's handles exchanged.
    for (int16_t k = 0; k + 1 < count; ++k) {
        points[k].first_control = points[k + 1].second_control;
        points[k].second_control = points[k + 1].first_control;
    }
    points[count - 1].first_control = second0;
    points[count - 1].second_control = first0;
    points[count] = points[0];
}

void CShape::SetOrientation(int16_t o)
{
    // An open contour is left alone together with its children.
    if (IsOpen())
        return;
    if (Orientation() != o)
        Reverse();
    // Directions alternate with depth: with 0 at the root, holes get 1 and shapes inside the holes
    // 0 again, which is what the winding sum of the scan converter needs.
    for (CShape* child = FirstChild(); child != nullptr; child = child->NextSibling(children))
        child->SetOrientation(int16_t(1 - o));
}

bool CShape::Contains(FixedPoint p)
{
    PathVisitor visitor;
    // True when p lies in this contour and in none of its children, each judged by the same rule,
    // so a point on an island within a hole is inside again.
    visitor.Init(PathVisitor::kStop | PathVisitor::kInvert | PathVisitor::kFlatten | PathVisitor::kCloseOpen);
    visitor.move_to = contains_move_to;
    visitor.point = contains_point;
    visitor.end = contains_end;
    ContainsWalk walk;
    walk.p = p;
    // Only this contour's fill rule counts, for its children as well.
    walk.parity = (flags & kShapeOutlineEvenOdd) != 0;
    return Visit(visitor, &walk) != 0;
}

bool CShape::IsInside(CShape& other)
{
    // The other tree is flattened once for all the points (point by point when memory is short).
    FlatTree flat((other.flags & kShapeOutlineEvenOdd) != 0);
    // Nothing is flattened when there is no point to test; a contour without points is inside any
    // other.
    const bool flattened = points != nullptr && count > 0 && flat.Add(&other);
    // Tests this contour's own anchors only, not the curves between them nor its children.
    for (int16_t i = 0; points != nullptr && i < count; ++i)
        if (!(flattened ? flat.Contains(points[i].anchor) : other.Contains(points[i].anchor)))
            return false;
    return true;
}

int16_t shape_edge_crossing(FixedPoint p, FixedPoint a, FixedPoint b)
{
    // A horizontal edge is not counted; the edges adjoining it decide the crossing.
    if (a.y == b.y)
        return 0;
    const FixedPoint upper = a.y > b.y ? a : b; // the larger y
    const FixedPoint lower = a.y > b.y ? b : a;
    // The crossing is looked for on the ray from p toward larger x, and the sign tells the edge's
    // vertical direction.
    const int16_t d = b.y > a.y ? 1 : -1;
    if (a.x < p.x && b.x < p.x)
        return 0;
    if (p.y < lower.y || p.y > upper.y)
        return 0;
    // The edge lies wholly to the right. Its smaller y is left out and its larger y counted, so a
    // vertex between two edges running the same way counts once, not twice.
    if (a.x > p.x && b.x > p.x)
        return p.y == lower.y ? 0 : d;
    const int64_t dy = int64_t(lower.y) - upper.y, px = int64_t(p.x) - upper.x;
    const int64_t dx = int64_t(lower.x) - upper.x, py = int64_t(p.y) - upper.y;
    constexpr int64_t kSmall = 0xAA0000;
    // Differences of 32-bit coordinates can reach 32 bits each, and their product would overflow
    // int64_t, so large ones are multiplied as doubles. Small ones are truncated to 16.16 before
    // they are compared.
    const bool small = std::llabs(dy) <= kSmall && std::llabs(px) <= kSmall && std::llabs(dx) <= kSmall &&
                       std::llabs(py) <= kSmall;
    const double v = small ? double(scaled_product(dy, px) - scaled_product(dx, py))
                           : double(dy) * double(px) - double(dx) * double(py);
    // v is positive when the edge passes to the right of p. For a = (0, 0), b = (2, 2), p = (0.5,
    // 1) gives 1 and counts, p = (1.5, 1) gives -1, and a point on the edge gives 0 and does not
    // count.
    return v > 0 && p.y != lower.y ? d : 0;
}

// ---- Auxiliary operations

CShape* CShape::Clone() const
{
    auto* copy = new (std::nothrow) CShape;
    if (copy == nullptr)
        return nullptr;
    // The fields are copied one by one because the list links must not be: the copy belongs to no
    // parent, and the caller owns it.
    copy->capacity = capacity;
    copy->count = count;
    copy->flags = flags;
    copy->spare_one = spare_one;
    copy->closed_mark = closed_mark;
    copy->line_styles = line_styles;
    copy->spare = spare;
    copy->fill_color = fill_color;
    copy->stroke_color = stroke_color;
    copy->stroke_width = stroke_width;
    copy->miter_limit = miter_limit;
    copy->spare_word = spare_word;
    copy->bounds = bounds;
    copy->fill_opacity = fill_opacity;
    copy->stroke_opacity = stroke_opacity;
    if (points != nullptr) {
        copy->points = static_cast<ShapePoint*>(engine_alloc(size_t(capacity) * sizeof(ShapePoint)));
        if (copy->points == nullptr) {
            delete copy;
            return nullptr;
        }
        // Includes the closing copy behind the last point: a closed contour of four points copies
        // five.
        const int32_t kept = count + 1 <= capacity ? count + 1 : capacity;
        std::memcpy(copy->points, points, size_t(kept) * sizeof(ShapePoint));
    } else {
        copy->capacity = 0;
    }
    for (const CShape* child = FirstChild(); child != nullptr; child = child->NextSibling(children)) {
        CShape* child_copy = child->Clone();
        if (child_copy == nullptr) {
            // Also frees the children already attached, so a failure part way down returns null
            // and leaks nothing.
            delete copy;
            return nullptr;
        }
        copy->AddChild(child_copy);
    }
    return copy;
}

namespace {

// A block of exactly n points, or null (the contour marked out of memory).
bool replace_points(CShape* shape, int16_t n)
{
    // Allocated before the old block is freed, so the contour keeps its points when memory is
    // short.
    auto* block = static_cast<ShapePoint*>(engine_alloc(size_t(n) * sizeof(ShapePoint)));
    if (block == nullptr) {
        shape->flags |= kShapeOutlineNoMemory;
        return false;
    }
    if (shape->points != nullptr)
        engine_free(shape->points);
    std::memset(static_cast<void*>(block), 0, size_t(n) * sizeof(ShapePoint));
    shape->points = block;
    shape->capacity = n;
    // The last slot is for the closing copy, which the caller has to fill.
    shape->count = int16_t(n - 1);
    return true;
}

// k = 36162/65536 of the way from `a` towards `corner`, both terms truncated.
int32_t toward_corner(int32_t a, int32_t corner)
{
    // The weights add up to 65536. From 0 toward 65536 the result is 36162, about 0.55 of the way,
    // the fraction at which a cubic follows a quarter ellipse closely. The products are 64-bit
    // because coordinates are 16.16.
    return int32_t(int64_t(a) * 29374 / 65536) + int32_t(int64_t(corner) * 36162 / 65536);
}

FixedPoint toward_corner(FixedPoint a, FixedPoint corner)
{
    return {toward_corner(a.x, corner.x), toward_corner(a.y, corner.y)};
}

} // namespace

void CShape::SetRectangle(const IntRect& rect)
{
    if (!replace_points(this, 5))
        return;
    // Clockwise on the screen, which is orientation 0.
    const FixedPoint corners[4] = {rect.TopLeft(), rect.TopRight(), rect.BottomRight(), rect.BottomLeft()};
    for (int16_t i = 0; i < 4; ++i) {
        ShapePoint& p = points[i];
        set_cubic_kind(&p);
        // Handles on the two anchors make a straight side, stored as a cubic so that flattening
        // walks include it.
        p.anchor = p.first_control = corners[i];
        p.second_control = corners[(i + 1) % 4];
    }
    points[4] = points[0];
    UpdateBounds();
}

void CShape::SetOval(const IntRect& rect)
{
    if (!replace_points(this, 5))
        return;
    // Summed in 64 bits, since two large 16.16 coordinates can overflow 32.
    const int32_t cx = int32_t((int64_t(rect.left) + rect.right) / 2);
    const int32_t cy = int32_t((int64_t(rect.top) + rect.bottom) / 2);
    const FixedPoint anchors[4] = {{cx, rect.bottom}, {rect.right, cy}, {cx, rect.top}, {rect.left, cy}};
    const FixedPoint corners[4] = {rect.BottomRight(), rect.TopRight(), rect.TopLeft(), rect.BottomLeft()};
    for (int16_t i = 0; i < 4; ++i) {
        ShapePoint& p = points[i];
        set_cubic_kind(&p);
        p.anchor = anchors[i];
        // Both handles of a quarter lean toward the same corner, each from its own anchor. For 0
        // .. 100 the first quarter leaves (50, 100) toward (100, 100), and its first handle lands
        // near x = 77.6.
        p.first_control = toward_corner(anchors[i], corners[i]);
        p.second_control = toward_corner(anchors[(i + 1) % 4], corners[i]);
    }
    points[4] = points[0];
    // The anchors run bottom, right, top, left, anticlockwise on the screen, so this turns them
    // round. It flattens the contour and so needs the closing copy made just before.
    SetOrientation(0);
    UpdateBounds();
}

void CShape::SetZeroQuad()
{
    if (!replace_points(this, 5))
        return;
    // Covers the fifth point too, so the closing copy matches point 0. All coordinates stay at the
    // zeros replace_points left.
    for (int16_t i = 0; i < 5; ++i)
        set_cubic_kind(&points[i]);
    flags = (flags & ~kShapeOutlineOpen) | kShapeOutlineQuad;
    UpdateBounds();
}

void CShape::Translate(FixedPoint v)
{
    // A closed contour has one point more to move, the closing copy; an open one has no valid
    // point there.
    const int32_t n = points == nullptr ? 0 : (IsOpen() ? count : count + 1);
    for (int32_t i = 0; i < n; ++i) {
        points[i].anchor.Add(v);
        points[i].first_control.Add(v);
        points[i].second_control.Add(v);
    }
    // The bounds can simply be shifted, as a translation changes no size. Empty bounds stay as
    // they are.
    if (!outline_internal::rect_is_empty(bounds))
        bounds.OffsetBy(v);
    for (CShape* child = FirstChild(); child != nullptr; child = child->NextSibling(children))
        child->Translate(v);
}

void CShape::Transform(void* context, void (*procedure)(void* context, FixedPoint* point))
{
    // Handles are mapped like anchors, which carries the curves exactly under an affine mapping.
    // The stroke width is not changed.
    for (int16_t i = 0; points != nullptr && i < count; ++i) {
        procedure(context, &points[i].anchor);
        procedure(context, &points[i].first_control);
        procedure(context, &points[i].second_control);
    }
    // Copied instead of mapped, so the procedure sees every point once and the copy equals point 0
    // exactly.
    if (points != nullptr && !IsOpen() && count > 0)
        points[count] = points[0];
    for (CShape* child = FirstChild(); child != nullptr; child = child->NextSibling(children))
        child->Transform(context, procedure);
    // Comes after the children, because the walk measures the whole tree from its new points.
    UpdateBounds();
}
