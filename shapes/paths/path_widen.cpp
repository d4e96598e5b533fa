/*
 * Offsets closed polygons by a signed distance and applies that to the selected paths of a list.
 * widen_frisket drops tiny edges, moves each vertex to the meeting point of its two shifted edges,
 * cuts out edges whose direction flipped and stores the new points, then treats the children the
 * same way and removes remaining self-crossings. apply_outline_operation runs it on a copy, so a
 * failed or vanished result leaves the original path in the list. A memory failure is passed on
 * through the global outline_out_of_memory, which the caller clears beforehand.
 */
#include "shapes/paths/path_widen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "shapes/paths/path_alerts.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_self_intersections.h"
#include "shapes/paths/path_services.h"
#include "shapes/paths/path_walk_internal.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"

int32_t widen_width = 10 << 16, contract_width = 10 << 16, border_width = 10 << 16;
bool outline_out_of_memory = false;

namespace {

constexpr int32_t kShortEdge = 256; // 1/256 pixel
// Replaces a zero denominator in line_crossing, so parallel lines still give finite positions.
constexpr double kParallel = 1.0 / 16384.0;

struct Unit {
    int32_t x = 0, y = 0; // 16.16
};

// Coincident points give a zero vector instead of a division by zero. A step of 3 by 4 pixels
// gives 39322, 52429, which is 0.6 and 0.8.
Unit unit_of(FixedPoint from, FixedPoint to)
{
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(double(dx), double(dy));
    if (len <= 0)
        return {};
    return {int32_t(std::lround(dx / len * 65536.0)), int32_t(std::lround(dy / len * 65536.0))};
}

} // namespace

// With cross the sine and dot the cosine of the turn, t is (cos - 1) / sin. For u1 = (1, 0), u2 =
// (0, 1) and d = 10, t is -1 and the vertex moves by (10, -10), which lies on both shifted edges.
FixedPoint offset_path_vertex(FixedPoint p, FixedPoint c, FixedPoint n, int32_t d)
{
    const Unit u1 = unit_of(p, c), u2 = unit_of(c, n);
    const int32_t cross = OktFixMul(u1.x, u2.y) - OktFixMul(u1.y, u2.x);
    const int32_t dot = OktFixMul(u1.x, u2.x) + OktFixMul(u1.y, u2.y);
    // Also taken when an edge has no length or doubles straight back, where the division below has
    // no answer.
    if (cross == 0)
        return {c.x + OktFixMul(d, u2.y), c.y - OktFixMul(d, u2.x)};
    const int32_t t = OktFixDiv(dot - 0x10000, cross);
    const int32_t td = OktFixMul(t, d);
    return {c.x + OktFixMul(d, u1.y) - OktFixMul(td, u1.x), c.y - OktFixMul(d, u1.x) - OktFixMul(td, u1.y)};
}

namespace {

// Crossing of the lines Q -> R and S' -> S: positions h along Q -> R and s
// along S' -> S.
void line_crossing(FixedPoint q, FixedPoint r, FixedPoint s1, FixedPoint s, double* h, double* sp)
{
    const double ax = double(r.x) - q.x, ay = double(r.y) - q.y;
    const double bx = double(s.x) - s1.x, by = double(s.y) - s1.y;
    const double cx = double(s1.x) - q.x, cy = double(s1.y) - q.y;
    double denom = (ax * by - ay * bx) / (65536.0 * 65536.0);
    if (denom == 0)
        denom = kParallel;
    *h = (cx * by - cy * bx) / (65536.0 * 65536.0) / denom;
    *sp = (cx * ay - cy * ax) / (65536.0 * 65536.0) / denom;
}

bool bit(const std::vector<uint8_t>& bits, int k)
{
    return (bits[size_t(k) >> 3] >> (k & 7)) & 1;
}
void set_bit(std::vector<uint8_t>& bits, int k)
{
    bits[size_t(k) >> 3] = uint8_t(bits[size_t(k) >> 3] | (1 << (k & 7)));
}

// Cuts each run of reversed edges out of the offset polygon q (n points, no
// closing copy); answers the surviving points.
std::vector<FixedPoint> cut_reversed_runs(std::vector<FixedPoint> q, std::vector<uint8_t>& reversed)
{
    const int n = int(q.size());
    auto wrap = [n](int k) { return ((k % n) + n) % n; };
    // Starting from an edge that is not reversed means a run wrapping past index 0 is met at its
    // first edge, not in its middle.
    int start = 0;
    while (start < n && bit(reversed, start))
        ++start;
    for (int step = 1; step <= n; ++step) {
        const int e0 = wrap(start + step);
        if (!bit(reversed, e0) || bit(reversed, wrap(e0 - 1)))
            continue;
        int e1 = e0;
        for (int guard = 0; guard < n && bit(reversed, wrap(e1 + 1)); ++guard)
            e1 = wrap(e1 + 1);
        // Edges a and b are the survivors on either side of the run; with edges 3 and 4 reversed
        // they are 2 and 5.
        int a = wrap(e0 - 1), b = wrap(e1 + 1);
        double h = 0, s = 0;
        line_crossing(q[size_t(a)], q[size_t(wrap(a + 1))], q[size_t(wrap(b + 1))], q[size_t(b)], &h, &s);
        // A negative h puts the crossing behind the start of edge a, so that edge is swallowed too
        // and the one before it is tried. The next loop does the same forward from b.
        for (int guard = 0; h < 0 && guard < n; ++guard) {
            set_bit(reversed, a);
            a = wrap(a - 1);
            if (a == b)
                break;
            line_crossing(q[size_t(a)], q[size_t(wrap(a + 1))], q[size_t(wrap(b + 1))], q[size_t(b)], &h, &s);
        }
        for (int guard = 0; s < 0 && guard < n; ++guard) {
            set_bit(reversed, b);
            b = wrap(b + 1);
            if (b == a)
                break;
            line_crossing(q[size_t(a)], q[size_t(wrap(a + 1))], q[size_t(wrap(b + 1))], q[size_t(b)], &h, &s);
        }
        const FixedPoint qa = q[size_t(a)], ra = q[size_t(wrap(a + 1))];
        // The start of edge b moves to the crossing and the start points of reversed edges are
        // dropped below, which joins a directly to b.
        q[size_t(b)] = FixedPoint{int32_t(std::lround(qa.x + h * (double(ra.x) - qa.x))),
                                  int32_t(std::lround(qa.y + h * (double(ra.y) - qa.y)))};
    }
    std::vector<FixedPoint> kept;
    kept.reserve(q.size() + 1);
    for (int k = 0; k < n; ++k)
        if (!bit(reversed, k))
            kept.push_back(q[size_t(k)]);
    return kept;
}

// The new block is filled before the old one is released, so a failed allocation leaves the path
// unchanged. point_count leaves out the closing copy.
bool replace_points(PathRecord* path, const std::vector<FixedPoint>& points)
{
    const int32_t bytes = int32_t(points.size() + 1) * 8;
    OktHandle block = OktNewHandle(bytes);
    if (!block)
        return false;
    auto* p = reinterpret_cast<FixedPoint*>(*block);
    std::copy(points.begin(), points.end(), p);
    p[points.size()] = points.empty() ? FixedPoint{} : points.front();
    OktDisposeHandle(path->points);
    path->points = block;
    path->point_count = int16_t(points.size());
    return true;
}

} // namespace

void drop_short_path_edges(PathRecord* path)
{
    FixedPoint* p = path_points(path);
    const int n = path->point_count;
    if (!p || n <= 0)
        return;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Still the original point, because writes never go past index i.
        const FixedPoint next = p[i + 1];
        if (std::abs(int64_t(next.x) - p[i].x) > kShortEdge ||
            std::abs(int64_t(next.y) - p[i].y) > kShortEdge)
            p[kept++] = p[i];
    }
    if (kept == n)
        return;
    p[kept] = p[0];
    path->point_count = int16_t(kept);
    OktSetHandleSize(path->points, (kept + 1) * 8);
}

int16_t widen_frisket(PathRecord* path, int32_t distance)
{
    if (path->point_count <= 0 || !path_points(path)) {
        if (path->control_count <= 0 || !path_control_points(path)) {
            if (!path->group)
                return 0;
        } else {
            (void)flatten_path_curves(path);
            compute_path_bounds(path);
            path->flags = uint16_t((path->flags & ~kPathControlPoints) | kPathActive);
        }
    }
    int16_t result = 0;
    if (path->point_count > 0 && path_points(path)) {
        drop_short_path_edges(path);
        const int n = path->point_count;
        std::vector<FixedPoint> q;
        std::vector<uint8_t> reversed;
        // Allocated and released at once to learn whether a block for the points can be had before
        // the offsetting starts.
        OktHandle probe = OktNewHandle((n + 1) * 8);
        if (!probe) {
            path_stop_alert("NewHandle failed in widen_frisket");
            return -1;
        }
        OktDisposeHandle(probe);
        try {
            q.resize(size_t(n));
            reversed.assign((size_t(n) + 7) / 8, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        const bool mine = begin_path_tree_visit(path);
        const FixedPoint* p = path_points(path);
        for (int i = 0; i < n; ++i)
            q[size_t(i)] = offset_path_vertex(p[i == 0 ? n - 1 : i - 1], p[i], p[i + 1], distance);
        int count = 0;
        for (int k = 0; k < n; ++k) {
            const FixedPoint a = q[size_t(k)], b = q[size_t((k + 1) % n)];
            const Unit u = unit_of(a, b);
            const double dot =
                double(u.x) * (double(p[k + 1].x) - p[k].x) + double(u.y) * (double(p[k + 1].y) - p[k].y);
            // An edge whose direction flipped gives a negative product, and one shrunk to nothing
            // gives zero.
            if (dot <= 0) {
                set_bit(reversed, k);
                ++count;
            }
        }
        end_path_tree_visit(path, mine);
        // No edge kept its direction: a 10-pixel square contracted by 5 or more ends here. So does
        // a polygon that drop_short_path_edges left without points.
        if (count == n)
            return -2;
        if (count > 0)
            q = cut_reversed_runs(std::move(q), reversed);
        if (q.size() < 3)
            return -2;
        if (!replace_points(path, q)) {
            path_stop_alert("NewHandle failed in widen_frisket");
            return -1;
        }
        fit_path_curves(path, front_document());
    }
    // The children take the same signed distance, so the direction of their points decides which
    // way they move. Unlinking a child here is allowed because the walk has already read its
    // successor.
    for_each_path_node(&path->children, [&](PathRecord* child) {
        if (result == -1)
            return;
        const int16_t r = widen_frisket(child, distance);
        if (r == -2) {
            list_unlink(child);
            free_path(child);
        } else if (r == -1) {
            result = -1;
        }
    });
    remove_path_self_intersections(path);
    if (path_is_empty(path))
        return -2;
    return result;
}

void apply_outline_operation(CircularList* list, bool all, OutlineOperation operation)
{
    for_each_path_node(list, [&](PathRecord* path) {
        const bool selected = (path->flags & kPathSelected) != 0;
        // An open group is entered even when unselected, since selected paths may lie inside it.
        if (!selected && !all && !(path->group && path->open))
            return;
        if (path->group) {
            apply_outline_operation(&path->children, selected || all, operation);
            return;
        }
        PathRecord* copy = duplicate_path(path);
        if (!copy)
            return;
        // The old area is invalidated here and the new one at the end, so both get redrawn.
        invalidate_path_area(path);
        // The sign of the distance means outward or inward only once the points run in a known
        // direction.
        orient_path_tree(copy, 0);
        const int32_t distance = operation == kOutlineWiden      ? widen_width
                                 : operation == kOutlineContract ? -contract_width
                                                                 : border_width;
        const int16_t result = widen_frisket(copy, distance);
        if (result < 0) {
            if (result == -1)
                outline_out_of_memory = true;
            free_path(copy);
            return;
        }
        if (operation == kOutlineBorder) {
            path->flags |= kPathInverted;
            list_insert_after(list, copy);
        } else {
            // The walk saved the next node before this call, so the inserted copy is not visited
            // and offset again.
            list_insert_after(path, copy);
            list_unlink(path);
            free_path(path);
        }
        (void)flatten_path_curves(copy);
        compute_path_bounds(copy);
        copy->flags |= kPathSelected;
        invalidate_path_area(copy);
    });
}
