#include "shapes/paths/path_combine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_alerts.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_walk_internal.h"

namespace path_combining {
namespace {

// Room the engine keeps: before a record or a crossing (which fails without
// it), and around a result's point block.
constexpr int32_t kRecordHeadroom = 30000;
constexpr int32_t kReleaseStep = 60000;
constexpr int32_t kGrowHeadroom = 64000;
constexpr int32_t kGrowFloor = 32000;
// Crossings of one combination; beyond them it is refused.
constexpr int kMaxCrossings = 32767;

// Side tests run on exact integers: 16.16 differences reach 2^32, their
// products 2^64.
using Wide = __int128;

struct Vec {
    int64_t x = 0, y = 0;
    friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
    friend bool operator==(Vec a, Vec b) = default;
};

Vec vec(FixedPoint p)
{
    return {p.x, p.y};
}
Vec doubled(FixedPoint p)
{
    return {int64_t(p.x) * 2, int64_t(p.y) * 2};
}
Wide cross(Vec a, Vec b)
{
    return Wide(a.x) * b.y - Wide(a.y) * b.x;
}
Wide dot(Vec a, Vec b)
{
    return Wide(a.x) * b.x + Wide(a.y) * b.y;
}
// The left normal: the side a path's region lies on.
Vec left_normal(Vec d)
{
    return {-d.y, d.x};
}

// A closed outline: points 0 to n, the last repeating the first.
struct RingView {
    const FixedPoint* p = nullptr;
    int n = 0;
};

// Whether the doubled point q lies on the outline.
bool on_outline(RingView ring, Vec q)
{
    for (int i = 0; i < ring.n; ++i) {
        const Vec a = doubled(ring.p[i]), b = doubled(ring.p[i + 1]);
        if (cross(b - a, q - a) == 0 && std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) &&
            std::min(a.y, b.y) <= q.y && q.y <= std::max(a.y, b.y))
            return true;
    }
    return false;
}

// Even-odd inside test of a doubled point that is not on the outline.
bool outline_contains(RingView ring, Vec q)
{
    bool inside = false;
    for (int i = 0; i < ring.n; ++i) {
        const Vec a = doubled(ring.p[i]), b = doubled(ring.p[i + 1]);
        if ((a.y > q.y) == (b.y > q.y))
            continue;
        // The edge meets the ray's line right of q.
        const Wide side = cross(b - a, q - a);
        if ((b.y > a.y) ? side > 0 : side < 0)
            inside = !inside;
    }
    return inside;
}

// A doubled point of the outline (a vertex, else an edge's midpoint) that
// `clear` accepts; false when there is none.
template <class Clear> bool outline_test_point(RingView ring, Clear clear, Vec* out)
{
    for (int i = 0; i < ring.n; ++i)
        if (clear(doubled(ring.p[i]))) {
            *out = doubled(ring.p[i]);
            return true;
        }
    for (int i = 0; i < ring.n; ++i) {
        const Vec mid = vec(ring.p[i]) + vec(ring.p[i + 1]);
        if (clear(mid)) {
            *out = mid;
            return true;
        }
    }
    return false;
}

// Where ray v lies against a corner of an outline that left along `out` and
// came from `back` (pointing to the previous point): 1 strictly on the
// outline's left, 0 along one of the two rays, -1 elsewhere.
int corner_side(Vec out, Vec back, Vec v)
{
    if ((cross(out, v) == 0 && dot(out, v) > 0) || (cross(back, v) == 0 && dot(back, v) > 0))
        return 0;
    const Wide turn = cross(out, back);
    bool left = false;
    if (turn > 0)
        left = cross(out, v) > 0 && cross(v, back) > 0;
    else if (turn < 0)
        left = cross(out, v) > 0 || cross(v, back) > 0;
    else
        left = dot(out, back) < 0 && cross(out, v) > 0; // straight on; a spike has no left
    return left ? 1 : -1;
}

enum class Failure { none, memory, shape };

// One outline taking part: a path or one of its holes or islands.
struct Ring {
    PathRecord* path = nullptr;
    int depth = 0;        // 0 the path itself, 1 its holes, 2 their islands ...
    bool second = false;  // of the second path
    bool flipped = false; // reversed for the combination
    IntRect box;
    RingView view() const { return {path_points(path), path->point_count}; }
};

// An exact position along an edge, num / den in [0, 1).
struct Ratio {
    Wide num, den;
};

struct Entry {
    CrossingNode* node;
    double t;
};

class Combination {
  public:
    Combination(int16_t kind, PathRecord* first, PathRecord* second) : kind_(kind), first_(first)
    {
        collect(first, 0, false);
        collect(second, 0, true);
        entries_.resize(rings_.size());
    }

    bool reversed(bool second) const
    {
        return second ? (kind_ == 0 || kind_ == 1) : (kind_ == 0 || kind_ == 2);
    }

    void prepare()
    {
        for (Ring& ring : rings_) {
            const int16_t wanted = int16_t((ring.depth & 1) ^ (reversed(ring.second) ? 1 : 0));
            if (path_orientation(ring.path) != wanted) {
                reverse_path_points(ring.path);
                ring.flipped = true;
            }
        }
    }

    // Frees every crossing made (linked to its outline or not yet) and
    // undoes the reversals.
    void restore()
    {
        for (size_t r = 0; r < rings_.size(); ++r) {
            for (const Entry& e : entries_[r])
                OktDisposePtr(e.node);
            list_init(&rings_[r].path->crossings);
            if (rings_[r].flipped)
                reverse_path_points(rings_[r].path);
        }
    }

    Failure find_crossings(bool pair_overlaps)
    {
        if (!pair_overlaps)
            return Failure::none;
        for (size_t a = 0; a < rings_.size(); ++a)
            for (size_t b = 0; b < rings_.size(); ++b)
                if (!rings_[a].second && rings_[b].second && boxes_meet(rings_[a].box, rings_[b].box))
                    if (Failure f = cross_rings(a, b); f != Failure::none)
                        return f;
        for (size_t r = 0; r < rings_.size(); ++r)
            if (!link_in_order(r))
                return Failure::shape;
        return Failure::none;
    }

    bool touched() const { return crossings_ > 0; }

    Failure trace(std::vector<PathRecord*>* made)
    {
        for (const std::vector<Entry>& list : entries_)
            for (const Entry& e : list)
                if (!e.node->visited && (e.node->kind & 1) == 0)
                    if (Failure f = trace_from(e.node, made); f != Failure::none)
                        return f;
        return Failure::none;
    }

    // The outlines without crossings that bound the union of the two left sides.
    Failure keep_uncrossed(std::vector<PathRecord*>* made)
    {
        for (size_t r = 0; r < rings_.size(); ++r) {
            const Ring& ring = rings_[r];
            if (!entries_[r].empty() || !outside_other_left(ring))
                continue;
            const RingView v = ring.view();
            std::vector<FixedPoint> points(v.p, v.p + v.n);
            if (Failure f = add_result(points, made); f != Failure::none)
                return f;
        }
        return Failure::none;
    }

  private:
    static bool boxes_meet(const IntRect& a, const IntRect& b)
    {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    }

    void collect(PathRecord* path, int depth, bool second)
    {
        if (path->point_count >= 3 && path_points(path)) {
            Ring ring;
            ring.path = path;
            ring.depth = depth;
            ring.second = second;
            ring.box.SetEmpty();
            const RingView v = ring.view();
            for (int i = 0; i < v.n; ++i)
                ring.box.Union(IntRect{v.p[i].x, v.p[i].y, v.p[i].x, v.p[i].y});
            rings_.push_back(ring);
        }
        for_each_path_node(&path->children, [&](PathRecord* child) { collect(child, depth + 1, second); });
    }

    static Vec back_from(RingView v, int i)
    {
        for (int k = 1; k <= v.n; ++k) {
            const FixedPoint q = v.p[(i - k + v.n) % v.n];
            if (q.x != v.p[i].x || q.y != v.p[i].y)
                return vec(q) - vec(v.p[i]);
        }
        return {};
    }

    Failure cross_rings(size_t ia, size_t ib)
    {
        const RingView a = rings_[ia].view(), b = rings_[ib].view();
        for (int i = 0; i < a.n; ++i) {
            const Vec a0 = vec(a.p[i]), a1 = vec(a.p[i + 1]);
            if (a0 == a1)
                continue;
            for (int j = 0; j < b.n; ++j) {
                const Vec b0 = vec(b.p[j]), b1 = vec(b.p[j + 1]);
                if (b0 == b1 || std::max(a0.x, a1.x) < std::min(b0.x, b1.x) ||
                    std::max(b0.x, b1.x) < std::min(a0.x, a1.x) ||
                    std::max(a0.y, a1.y) < std::min(b0.y, b1.y) ||
                    std::max(b0.y, b1.y) < std::min(a0.y, a1.y))
                    continue;
                if (Failure f = edge_pair(ia, i, ib, j); f != Failure::none)
                    return f;
            }
        }
        return Failure::none;
    }

    // The contacts of edge i of outline ia with edge j of outline ib, each
    // edge taken from its start up to (not including) its end, so that a
    // contact at a point is met once, on the edges that leave it.
    Failure edge_pair(size_t ia, int i, size_t ib, int j)
    {
        const RingView a = rings_[ia].view(), b = rings_[ib].view();
        const Vec a0 = vec(a.p[i]), d1 = vec(a.p[i + 1]) - a0;
        const Vec b0 = vec(b.p[j]), d2 = vec(b.p[j + 1]) - b0;
        const Vec w = b0 - a0;
        Wide den = cross(d1, d2);
        if (den != 0) {
            Wide tn = cross(w, d2), un = cross(w, d1);
            if (den < 0) {
                den = -den;
                tn = -tn;
                un = -un;
            }
            if (tn < 0 || tn >= den || un < 0 || un >= den)
                return Failure::none;
            return contact(ia, i, ib, j, Ratio{tn, den}, Ratio{un, den});
        }
        if (cross(w, d1) != 0)
            return Failure::none; // parallel, apart
        // Collinear: each start lying on the other edge is a contact.
        const Wide along_b = dot(a0 - b0, d2), along_a = dot(w, d1);
        if (along_b >= 0 && along_b < dot(d2, d2))
            if (Failure f = contact(ia, i, ib, j, Ratio{0, 1}, Ratio{along_b, dot(d2, d2)});
                f != Failure::none)
                return f;
        if (along_a > 0 && along_a < dot(d1, d1))
            return contact(ia, i, ib, j, Ratio{along_a, dot(d1, d1)}, Ratio{0, 1});
        return Failure::none;
    }

    // A contact at position t along edge i of outline ia and u along edge j
    // of outline ib: a crossing when both outlines pass from one side of the
    // other to its other side.
    Failure contact(size_t ia, int i, size_t ib, int j, Ratio t_at, Ratio u_at)
    {
        const RingView a = rings_[ia].view(), b = rings_[ib].view();
        const Vec a0 = vec(a.p[i]), d1 = vec(a.p[i + 1]) - a0;
        const Vec d2 = vec(b.p[j + 1]) - vec(b.p[j]);
        const Wide tn = t_at.num, un = u_at.num;
        const bool a_at_start = tn == 0, b_at_start = un == 0;
        const Vec a_back = a_at_start ? back_from(a, i) : Vec{-d1.x, -d1.y};
        const Vec b_back = b_at_start ? back_from(b, j) : Vec{-d2.x, -d2.y};
        if (a_back == Vec{} || b_back == Vec{})
            return Failure::none;
        // The first path's rays against the second's corner: along it is outside.
        const bool a_before = corner_side(d2, b_back, a_back) == 1;
        const bool a_after = corner_side(d2, b_back, d1) == 1;
        // The second's rays against the first's corner; a ray along the first
        // outline is decided by the side the second's left side lies on.
        const auto b_inside = [&](Vec ray, Vec ray_edge) {
            const int side = corner_side(d1, a_back, ray);
            if (side != 0)
                return side == 1;
            const Vec normal = left_normal(ray_edge);
            const bool along_out = cross(d1, ray) == 0 && dot(d1, ray) > 0;
            const Vec a_edge = along_out ? d1 : Vec{-a_back.x, -a_back.y};
            return cross(a_edge, normal) > 0;
        };
        const bool b_before = b_inside(b_back, Vec{-b_back.x, -b_back.y});
        const bool b_after = b_inside(d2, d2);
        if ((a_before != a_after) != (b_before != b_after))
            return Failure::shape;
        if (a_before == a_after)
            return Failure::none;
        const double t = double(tn) / double(t_at.den), u = double(un) / double(u_at.den);
        FixedPoint at = a.p[i];
        if (b_at_start)
            at = b.p[j];
        else if (!a_at_start)
            at = FixedPoint{int32_t(std::lround(double(a0.x) + t * double(d1.x))),
                            int32_t(std::lround(double(a0.y) + t * double(d1.y)))};
        CrossingNode* on_a = new_node(at, rings_[ia].path, i, t, a_before, a_after);
        CrossingNode* on_b = on_a ? new_node(at, rings_[ib].path, j, u, b_before, b_after) : nullptr;
        if (!on_b) {
            if (on_a)
                OktDisposePtr(on_a);
            return Failure::memory;
        }
        on_a->partner = on_b;
        on_b->partner = on_a;
        entries_[ia].push_back({on_a, t});
        entries_[ib].push_back({on_b, u});
        return ++crossings_ > kMaxCrossings ? Failure::shape : Failure::none;
    }

    static CrossingNode* new_node(FixedPoint at, PathRecord* path, int edge, double t, bool before,
                                  bool after)
    {
        if (OktFreeMem() < kRecordHeadroom) {
            tile_cache_release(kReleaseStep);
            if (OktFreeMem() < kRecordHeadroom)
                return nullptr;
        }
        void* block = OktNewPtrClear(int32_t(sizeof(CrossingNode)));
        if (!block)
            return nullptr;
        auto* node = new (block) CrossingNode;
        node->x = at.x;
        node->y = at.y;
        node->t = int32_t(std::lround(t * 65536.0));
        node->edge = int16_t(edge);
        node->path = path;
        node->kind = int16_t((after ? 1 : 0) | (before ? 2 : 0));
        return node;
    }

    // Links an outline's crossings in edge, then position order; their kinds
    // must alternate along it.
    bool link_in_order(size_t r)
    {
        std::vector<Entry>& list = entries_[r];
        std::sort(list.begin(), list.end(), [](const Entry& x, const Entry& y) {
            return x.node->edge != y.node->edge ? x.node->edge < y.node->edge : x.t < y.t;
        });
        // Crossings at one point with two outlines of the other path (a hole
        // touching its outline there) take the order that alternates.
        const auto same_place = [](const Entry& x, const Entry& y) {
            return x.node->edge == y.node->edge && x.t == y.t;
        };
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const Entry& before = list[(k + list.size() - 1) % list.size()];
            if (same_place(list[k], list[k + 1]) && list[k].node->kind == before.node->kind)
                std::swap(list[k], list[k + 1]);
        }
        CircularList* head = &rings_[r].path->crossings;
        for (const Entry& e : list)
            list_insert_after(head->previous, e.node);
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k].node->kind == list[(k + 1) % list.size()].node->kind)
                return false;
        return true;
    }

    CrossingNode* next_on_outline(CrossingNode* node) const
    {
        CircularList* next = node->next;
        if (next == &node->path->crossings)
            next = next->next;
        return static_cast<CrossingNode*>(next);
    }

    static CrossingNode* first_on_outline(const CrossingNode* node)
    {
        return static_cast<CrossingNode*>(node->path->crossings.next);
    }

    static void append(std::vector<FixedPoint>* points, FixedPoint p)
    {
        if (points->empty() || points->back().x != p.x || points->back().y != p.y)
            points->push_back(p);
    }

    Failure trace_from(CrossingNode* start, std::vector<PathRecord*>* made)
    {
        std::vector<FixedPoint> points;
        CrossingNode* at = start;
        start->visited = start->partner->visited = 1;
        for (int steps = 0;; ++steps) {
            if (steps > 2 * crossings_)
                return Failure::shape;
            append(&points, FixedPoint{at->x, at->y});
            CrossingNode* next = next_on_outline(at);
            const RingView v{path_points(at->path), at->path->point_count};
            int count = (next->edge - at->edge + v.n) % v.n;
            if (count == 0 && next == first_on_outline(at))
                count = v.n; // round the whole outline back to the same edge
            for (int k = 1; k <= count; ++k)
                append(&points, v.p[(at->edge + k) % v.n]);
            if (next == start || next->partner == start)
                break;
            if (next->visited)
                return Failure::shape;
            next->visited = next->partner->visited = 1;
            at = next->partner;
        }
        if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
            points.pop_back();
        return add_result(points, made);
    }

    // Whether an uncrossed outline lies outside the other path's left side.
    bool outside_other_left(const Ring& ring) const
    {
        const auto clear = [&](Vec q) {
            for (const Ring& o : rings_)
                if (o.second != ring.second && on_outline(o.view(), q))
                    return false;
            return true;
        };
        Vec q;
        bool in_left = false;
        if (outline_test_point(ring.view(), clear, &q)) {
            for (const Ring& o : rings_)
                if (o.second != ring.second && outline_contains(o.view(), q))
                    in_left = !in_left;
            in_left = in_left != reversed(!ring.second);
        } else if (ring.second) {
            in_left = lies_along_left(ring);
        }
        return !in_left;
    }

    // An outline of the second path lying wholly on the first's outlines is
    // inside the first's left side when it runs the same way as the edge its
    // first edge lies on.
    bool lies_along_left(const Ring& ring) const
    {
        const RingView v = ring.view();
        const Vec mid = vec(v.p[0]) + vec(v.p[1]);
        const Vec dir = vec(v.p[1]) - vec(v.p[0]);
        for (const Ring& o : rings_) {
            if (o.second)
                continue;
            const RingView ov = o.view();
            for (int i = 0; i < ov.n; ++i)
                if (on_outline(RingView{ov.p + i, 1}, mid))
                    return dot(vec(ov.p[i + 1]) - vec(ov.p[i]), dir) > 0;
        }
        return false;
    }

    Failure add_result(const std::vector<FixedPoint>& points, std::vector<PathRecord*>* made) const
    {
        if (points.size() <= 2)
            return Failure::none;
        if (points.size() > 32766)
            return Failure::shape;
        if (OktFreeMem() < kRecordHeadroom)
            tile_cache_release(kReleaseStep);
        PathRecord* path = new_path_record();
        if (!path)
            return Failure::memory;
        const int32_t bytes = int32_t((points.size() + 1) * sizeof(FixedPoint));
        if (OktFreeMem() - bytes < kGrowHeadroom)
            tile_cache_release(bytes);
        OktHandle block = OktFreeMem() - bytes >= kGrowFloor ? OktNewHandle(bytes) : nullptr;
        while (!block && OktFreeMem() - bytes >= kGrowFloor && tile_cache_release(kReleaseStep) > 0)
            block = OktNewHandle(bytes);
        if (!block) {
            free_path(path);
            return Failure::memory;
        }
        auto* p = reinterpret_cast<FixedPoint*>(*block);
        std::copy(points.begin(), points.end(), p);
        p[points.size()] = p[0];
        path->points = block;
        path->point_count = int16_t(points.size());
        path->flags = first_->flags & (kPathActive | kPathWinding | kPathCarried);
        path->feather_radius = first_->feather_radius;
        path->opacity = first_->opacity;
        set_path_name(path, first_->name);
        made->push_back(path);
        return Failure::none;
    }

    int16_t kind_;
    PathRecord* first_;
    std::vector<Ring> rings_;
    std::vector<std::vector<Entry>> entries_;
    int crossings_ = 0;
};

RingView view_of(const PathRecord* path)
{
    return {path_points(path), path->point_count};
}

// Whether outline r lies inside outline s (a point of r off s decides).
bool outline_inside(const PathRecord* r, const PathRecord* s)
{
    const RingView sv = view_of(s);
    Vec q;
    if (!outline_test_point(
            view_of(r), [&](Vec p) { return !on_outline(sv, p); }, &q))
        return false;
    return outline_contains(sv, q);
}

// Two outlines lying wholly on each other bound nothing between them (the
// same outline once each way round): both go.
void drop_coinciding(std::vector<PathRecord*>& made)
{
    const auto off = [](const PathRecord* r, const PathRecord* s) {
        const RingView sv = view_of(s);
        Vec q;
        return outline_test_point(
            view_of(r), [&](Vec p) { return !on_outline(sv, p); }, &q);
    };
    std::vector<bool> gone(made.size(), false);
    for (size_t r = 0; r < made.size(); ++r)
        for (size_t s = r + 1; s < made.size() && !gone[r]; ++s)
            if (!gone[s] && !off(made[r], made[s]) && !off(made[s], made[r]))
                gone[r] = gone[s] = true;
    std::vector<PathRecord*> kept;
    for (size_t r = 0; r < made.size(); ++r) {
        if (gone[r])
            free_path(made[r]);
        else
            kept.push_back(made[r]);
    }
    made.swap(kept);
}

// Nests the result outlines: each lies in as many others as its depth; odd
// depths are holes of the deepest outline holding them, even ones stand as
// paths of their own. Appends the paths to `list`.
void nest_results(std::vector<PathRecord*>& made, CircularList* list)
{
    drop_coinciding(made);
    for (PathRecord* path : made)
        (void)orient_path_tree(path, 0);
    const size_t count = made.size();
    std::vector<int> depth(count, 0);
    std::vector<std::vector<bool>> inside(count, std::vector<bool>(count, false));
    for (size_t r = 0; r < count; ++r)
        for (size_t s = 0; s < count; ++s)
            if (r != s && outline_inside(made[r], made[s])) {
                inside[r][s] = true;
                ++depth[r];
            }
    std::vector<PathRecord*> tops;
    for (size_t r = 0; r < count; ++r) {
        if ((depth[r] & 1) == 0) {
            tops.push_back(made[r]);
            continue;
        }
        size_t parent = count;
        for (size_t s = 0; s < count; ++s)
            if (inside[r][s] && depth[s] == depth[r] - 1)
                parent = s;
        if (parent == count)
            tops.push_back(made[r]);
        else
            list_insert_after(made[parent]->children.previous, made[r]);
    }
    for (PathRecord* top : tops) {
        (void)orient_path_tree(top, 0);
        compute_path_bounds(top);
        list_insert_after(list->previous, top);
    }
    made.clear();
}

bool pair_overlaps(PathRecord* first, PathRecord* second)
{
    compute_path_bounds(first);
    compute_path_bounds(second);
    const IntRect& a = first->bounds;
    const IntRect& b = second->bounds;
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

} // namespace
} // namespace path_combining

bool combine_two_paths(int16_t kind, PathRecord* first, PathRecord* second, CircularList* result_list,
                       bool* touched)
{
    using namespace path_combining;
    *touched = false;
    if (!first || !second || first == second || first->group || second->group || kind < 0 || kind > 3)
        return false;
    const bool first_mine = begin_path_tree_visit(first);
    const bool second_mine = begin_path_tree_visit(second);
    Combination combination(kind, first, second);
    combination.prepare();
    std::vector<PathRecord*> made;
    Failure failure = combination.find_crossings(pair_overlaps(first, second));
    if (failure == Failure::none)
        failure = combination.trace(&made);
    if (failure == Failure::none)
        failure = combination.keep_uncrossed(&made);
    *touched = failure == Failure::none && combination.touched();
    combination.restore();
    end_path_tree_visit(second, second_mine);
    end_path_tree_visit(first, first_mine);
    if (failure != Failure::none) {
        for (PathRecord* path : made)
            free_path(path);
        if (failure == Failure::memory)
            path_memory_alert();
        return false;
    }
    nest_results(made, result_list);
    return true;
}

namespace path_combining {
namespace {

void mark_active(CircularList* list)
{
    for_each_path_node(list, [](PathRecord* path) { path->flags |= kPathActive; });
}

void move_paths(CircularList* from, CircularList* to)
{
    for_each_path_node(from, [&](PathRecord* path) {
        list_unlink(path);
        list_insert_after(to->previous, path);
    });
    list_init(from);
}

// Both paths oriented to 0, then combined into `results` (made empty first).
bool combine_oriented(int16_t kind, PathRecord* first, PathRecord* second, CircularList* results,
                      bool* touched)
{
    (void)orient_path_tree(first, 0);
    (void)orient_path_tree(second, 0);
    list_init(results);
    return combine_two_paths(kind, first, second, results, touched);
}

bool subtract_from_active(CircularList* list, PathRecord* other, CircularList* result_list)
{
    bool ok = true;
    for_each_path_node(list, [&](PathRecord* path) {
        if (!ok || !path_is_active(path))
            return;
        CircularList results;
        bool touched = false;
        ok = combine_oriented(1, other, path, &results, &touched);
        mark_active(&results);
        move_paths(&results, result_list);
    });
    return ok;
}

bool add_to_active(CircularList* list, PathRecord* other, CircularList* result_list)
{
    PathRecord* copy = duplicate_path(other);
    if (!copy) {
        path_memory_alert();
        return false;
    }
    bool ok = true;
    for_each_path_node(list, [&](PathRecord* path) {
        if (!ok || !path_is_active(path))
            return;
        CircularList results;
        bool touched = false;
        ok = combine_oriented(3, path, copy, &results, &touched);
        if (!ok)
            return;
        if (!touched) {
            free_path_list(&results);
            PathRecord* kept = duplicate_path(path);
            if (!kept) {
                path_memory_alert();
                ok = false;
                return;
            }
            kept->flags |= kPathActive;
            list_insert_after(result_list->previous, kept);
            return;
        }
        if (!list_is_empty(&results)) {
            // The union grows in place of the copy; any outline standing
            // apart from it (an island in a hole) is kept beside it.
            PathRecord* grown = as_path(results.next);
            list_unlink(grown);
            free_path(copy);
            copy = grown;
        }
        mark_active(&results);
        move_paths(&results, result_list);
    });
    if (!ok) {
        free_path(copy);
        return false;
    }
    copy->flags |= kPathActive;
    list_insert_after(result_list->previous, copy);
    return true;
}

} // namespace
} // namespace path_combining

bool combine_active_paths(CircularList* list, PathRecord* other, int16_t kind, CircularList* result_list)
{
    using namespace path_combining;
    if (!list || !other || !result_list || (kind != 1 && kind != 2))
        return false;
    if (list_is_empty(result_list))
        list_init(result_list);
    const bool ok =
        kind == 1 ? add_to_active(list, other, result_list) : subtract_from_active(list, other, result_list);
    if (!ok)
        free_path_list(result_list);
    return ok;
}
