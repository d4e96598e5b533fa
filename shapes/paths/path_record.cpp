/*
 * Creates, copies, frees, measures and edits path records, which form trees linked through
 * circular lists. Nearly every operation handles one record and then recurses into its children,
 * so holes and group members follow their parent. Point blocks are reached through handles, and a
 * polygon of n vertices keeps n + 1 entries, so edge loops read entry i + 1 without wrapping. Code
 * that moves points leaves the stored bounds stale until compute_path_bounds runs. Copying builds
 * a complete tree or frees what it had built and reports failure.
 */
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_walk_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_curves.h"
#include "toolkit/fixed_mapping.h"

namespace {

// Bytes asked of the tile cache when an allocation fails, and the margin duplicate_path wants left
// free beyond the blocks it is about to copy.
constexpr int32_t kCopyHeadroom = 60000;

// A copy of `bytes` of a handle's data, making room as the copy rules ask;
// null (and *failed) when it cannot be had. Zero bytes copy to null.
OktHandle copy_block(OktHandle source, int32_t bytes, bool* failed)
{
    if (bytes <= 0)
        return nullptr;
    OktHandle copy = OktNewHandle(bytes);
    // A failed allocation gets one retry after the tile cache has been asked to give up memory;
    // only a second failure sets *failed. A null result alone is therefore no error, since zero
    // bytes give null too.
    if (!copy) {
        tile_cache_release(kCopyHeadroom);
        copy = OktNewHandle(bytes);
    }
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(*copy, *source, size_t(bytes));
    return copy;
}

// Frees the crossing nodes a combination left linked to the path (plain
// blocks, linked through the list alone).
void free_path_crossings(PathRecord* path)
{
    CircularList* head = &path->crossings;
    if (list_is_empty(head))
        return;
    for (CircularList* node = head->next; node != head;) {
        // The successor is read before the node is disposed, because the link lives inside the
        // block being freed. The list head is not reset, so the caller must discard the record or
        // initialise the list again.
        CircularList* next = node->next;
        OktDisposePtr(node);
        node = next;
    }
}

} // namespace

FixedPoint* path_points(const PathRecord* path)
{
    return path->points && *path->points ? reinterpret_cast<FixedPoint*>(*path->points) : nullptr;
}

PathControlPoint* path_control_points(const PathRecord* path)
{
    return path->control_points && *path->control_points
               ? reinterpret_cast<PathControlPoint*>(*path->control_points)
               : nullptr;
}

PathRecord* new_path_record()
{
    void* block = OktNewPtrClear(int32_t(sizeof(PathRecord)));
    if (!block)
        return nullptr;
    // Placement new runs the member initialisers on the cleared block, which is what gives opacity
    // its 65535; clearing alone would leave it 0. free_path calls the matching destructor by hand.
    auto* path = new (block) PathRecord;
    list_init(&path->children);
    list_init(&path->crossings);
    path->bounds.SetEmpty();
    return path;
}

void set_path_name(PathRecord* path, const uint8_t* counted)
{
    // A null name counts as empty. Longer names are cut to 63 so that the length byte and the
    // characters fit the 64-byte field; bytes beyond the new length keep their old contents.
    const int length = counted ? std::min<int>(counted[0], kPathNameMax) : 0;
    path->name[0] = uint8_t(length);
    if (length > 0)
        std::memcpy(path->name + 1, counted + 1, size_t(length));
}

// ---- busy marks

void mark_path_tree(PathRecord* path)
{
    path->flags |= kPathBusy;
    for_each_path_node(&(path)->children, mark_path_tree);
}

void unmark_path_tree(PathRecord* path)
{
    path->flags &= uint16_t(~kPathBusy);
    for_each_path_node(&(path)->children, unmark_path_tree);
}

void mark_path_list(CircularList* list)
{
    for_each_path_node(list, mark_path_tree);
}

void unmark_path_list(CircularList* list)
{
    for_each_path_node(list, unmark_path_tree);
}

bool begin_path_tree_visit(PathRecord* path)
{
    // Only the root's mark is tested. A nested caller gets false, hands it back to
    // end_path_tree_visit, and so leaves the marks standing for the outer operation.
    if (path->flags & kPathBusy)
        return false;
    mark_path_tree(path);
    return true;
}

void end_path_tree_visit(PathRecord* path, bool set_by_me)
{
    if (set_by_me)
        unmark_path_tree(path);
}

bool begin_path_list_visit(CircularList* list)
{
    bool result = false;
    for_each_path_node(list, [&](PathRecord* path) { result = begin_path_tree_visit(path); });
    return result;
}

void end_path_list_visit(CircularList* list, bool set_by_me)
{
    for_each_path_node(list, [&](PathRecord* path) { end_path_tree_visit(path, set_by_me); });
}

// ---- geometry

int16_t path_orientation(PathRecord* path)
{
    const FixedPoint* p = path_points(path);
    if (path->point_count <= 0 || !p)
        return 1;
    const bool mine = begin_path_tree_visit(path);
    constexpr double kScale = 1.0 / 65536.0;
    const double y0 = p[0].y * kScale;
    double sum = 0;
    // Each term is twice the signed area between an edge and the line y = y0; subtracting y0 keeps
    // the terms small for paths far from the origin. The square (0,0), (1,0), (1,1), (0,1) gives 0
    // + 0 - 2 + 0 = -2 and so answers 0; walked the other way it gives 2 and answers 1.
    for (int i = 0; i < path->point_count; ++i)
        sum += (p[i + 1].y * kScale + p[i].y * kScale - 2 * y0) * (p[i + 1].x * kScale - p[i].x * kScale);
    end_path_tree_visit(path, mine);
    return sum < 0 ? 0 : 1;
}

void reverse_path_points(PathRecord* path)
{
    FixedPoint* p = path_points(path);
    const int n = path->point_count;
    if (n <= 0 || !p)
        return;
    // The swap covers all n + 1 entries, so the closing copy trades places with point 0 and the
    // path still starts and ends at the same vertex. For n = 4 it swaps 0 with 4 and 1 with 3, and
    // entry 2 stays.
    for (int k = 0; k < (n + 1) / 2; ++k)
        std::swap(p[k], p[n - k]);
}

void reverse_path_tree(PathRecord* path)
{
    reverse_path_points(path);
    for_each_path_node(&(path)->children, reverse_path_tree);
}

int16_t orient_path_tree(PathRecord* path, int16_t wanted)
{
    if (path_orientation(path) != wanted)
        reverse_path_points(path);
    // Directions alternate by depth: with wanted 1 the children get 0 and their children 1, so a
    // hole runs against the outline around it. A group has no points to reverse but still counts
    // as a level.
    for_each_path_node(&(path)->children,
                       [&](PathRecord* child) { orient_path_tree(child, int16_t(1 - wanted)); });
    return 1;
}

void compute_path_bounds(PathRecord* path)
{
    path->bounds.SetEmpty();
    const FixedPoint* p = path_points(path);
    if (!path->group && path->point_count > 0 && p) {
        // Kept in locals so that the loop runs four points at a time.
        int32_t left = path->bounds.left, top = path->bounds.top;
        int32_t right = path->bounds.right, bottom = path->bounds.bottom;
        // The closing copy is left out because it repeats point 0. The running edges start from
        // what SetEmpty stored, so those values must give way to the first point.
        for (int i = 0; i < path->point_count; ++i) {
            left = std::min(left, p[i].x);
            top = std::min(top, p[i].y);
            right = std::max(right, p[i].x);
            bottom = std::max(bottom, p[i].y);
        }
        path->bounds = {left, top, right, bottom};
    }
    if (path->control_count > 0 && path_control_points(path)) {
        IntRect control;
        control_point_bounds(path, &control);
        path->bounds.Union(control);
    }
    // Each child is recomputed before its bounds are merged, so stale child bounds never reach the
    // parent.
    for_each_path_node(&(path)->children, [&](PathRecord* child) {
        compute_path_bounds(child);
        path->bounds.Union(child->bounds);
    });
}

void compute_path_list_bounds(CircularList* list, bool groups_only)
{
    for_each_path_node(list, [&](PathRecord* path) {
        if (!groups_only || path->group)
            compute_path_bounds(path);
    });
}

// The ray runs from p towards larger x, and the sign tells whether the edge rises or falls in y
// from a to b.
int edge_crossing(FixedPoint p, FixedPoint a, FixedPoint b)
{
    if (a.y == b.y)
        return 0;
    const bool a_low = a.y < b.y;
    const FixedPoint lo = a_low ? a : b;
    const FixedPoint hi = a_low ? b : a;
    const int direction = a_low ? 1 : -1;
    if (p.y < lo.y || p.y > hi.y)
        return 0;
    if (p.x > lo.x && p.x > hi.x)
        return 0;
    // An edge counts for y above lo.y up to and including hi.y. A ray through a vertex shared by
    // two edges climbing in y thus meets just one of them; counting both would flip the parity.
    if (p.x < lo.x && p.x < hi.x)
        return p.y == lo.y ? 0 : direction;
    // Cross product test for a point within the edge's x range: f > g means p lies at smaller x
    // than the edge. For the edge (0,0) to (4,4), the point (1,2) gives f = 12 and g = 8, a
    // crossing; (3,2) gives f = 4 and g = 8, none. A point exactly on the line gives f == g and
    // does not count.
    const int32_t f = OktFixMul(p.x - hi.x, lo.y - hi.y);
    const int32_t g = OktFixMul(p.y - hi.y, lo.x - hi.x);
    if (f != g && p.y != lo.y && int64_t(f) - g > 0)
        return direction;
    return 0;
}

namespace {

bool any_child_contains(FixedPoint point, PathRecord* path)
{
    bool hit = false;
    for_each_path_node(&(path)->children,
                       [&](PathRecord* child) { hit = hit || path_contains_point(point, child); });
    return hit;
}

} // namespace

bool path_contains_point(FixedPoint point, PathRecord* path)
{
    if (path->flags & kPathExcluded)
        return false;
    if (path->group)
        return any_child_contains(point, path);
    // Curve-form paths are tested against their curves, not the derived points. With the curve bit
    // set but no control points, the test below answers false even if a point block exists.
    if ((path->flags & kPathControlPoints) && path->control_count > 0 && path->control_points)
        return point_in_curved_path(path, point);
    const FixedPoint* p = path_points(path);
    if (path->point_count <= 0 || !p || (path->flags & kPathControlPoints))
        return false;
    const bool mine = begin_path_tree_visit(path);
    uint8_t count = 0;
    for (int i = 0; i < path->point_count; ++i) {
        const int c = edge_crossing(point, p[i + 1], p[i]);
        // The sign is dropped because only parity matters. The 8-bit count may wrap, which is
        // harmless: 256 is even, so the low bit stays right.
        count = uint8_t(count + (c < 0 ? -c : c));
    }
    end_path_tree_visit(path, mine);
    if ((count & 1) == 0)
        return false;
    // A point in a child lies in a hole, hence outside. As the child applies the same rule to its
    // own children, an island within a hole counts as inside again.
    return !any_child_contains(point, path);
}

PathRecord* find_path_at_point(const FixedPoint* point, CircularList* list)
{
    PathRecord* found = nullptr;
    for_each_path_node(list, [&](PathRecord* path) {
        if (found)
            return;
        // A group is searched whatever its own active bit says; the bit is tested on plain paths.
        // Holes are not candidates themselves, they only make path_contains_point refuse.
        if (path->group)
            found = find_path_at_point(point, &path->children);
        else if ((path->flags & kPathActive) && path_contains_point(*point, path))
            found = path;
    });
    return found;
}

bool path_is_active(const PathRecord* path)
{
    if (!path->group)
        return (path->flags & kPathActive) != 0;
    // A group's own active bit is ignored, so a group without members is inactive.
    bool active = false;
    for_each_path_node(&(const_cast<PathRecord*>(path))->children,
                       [&](PathRecord* child) { active = active || path_is_active(child); });
    return active;
}

bool path_list_has_attached_selection(const CircularList* list)
{
    bool found = false;
    for_each_path_node(const_cast<CircularList*>(list), [&](PathRecord* path) {
        found = found || ((path->flags & kPathActive) && path->points != nullptr);
    });
    return found;
}

bool path_is_empty(const PathRecord* path)
{
    // A group is never empty by this test, even when it has no members.
    return !path->group && (path->point_count <= 0 || !path->points) &&
           (path->control_count <= 0 || !path->control_points);
}

// ---- copies and lifetime

PathRecord* duplicate_path(const PathRecord* path)
{
    PathRecord* copy = new_path_record();
    if (!copy)
        return nullptr;
    *copy = *path;
    // The assignment also brought over the source's handles. They must be dropped before anything
    // can fail, or free_path on the copy would release blocks the source still owns.
    list_init(&copy->children);
    list_init(&copy->crossings);
    copy->points = nullptr;
    copy->control_points = nullptr;
    copy->flags = uint16_t(path->flags & ~kPathBusy);
    const bool has_points = path->point_count > 0 && path_points(path);
    const bool has_controls = path->control_count > 0 && path_control_points(path);
    const int32_t point_bytes = has_points ? (int32_t(path->point_count) + 1) * 8 : 0;
    const int32_t control_bytes = has_controls ? int32_t(path->control_count) * kPathControlPointBytes : 0;
    // Room is made ahead of the copies. Four vertices take 5 * 8 = 40 bytes and four control
    // points 4 * 28 = 112; with 50000 bytes free the shortfall is 152 - 50000 + 60000 = 10152. The
    // sum is done in 64 bits and clamped for the call.
    const int64_t shortfall = int64_t(point_bytes) + control_bytes - OktFreeMem() + kCopyHeadroom;
    if (shortfall > 0)
        tile_cache_release(int32_t(std::min<int64_t>(shortfall, INT32_MAX)));
    bool failed = false;
    copy->points = copy_block(path->points, point_bytes, &failed);
    copy->control_points = copy_block(path->control_points, control_bytes, &failed);
    // A count without a readable block is set to 0 in the copy, so that its counts agree with the
    // blocks it really has.
    if (!has_points)
        copy->point_count = 0;
    if (!has_controls)
        copy->control_count = 0;
    if (failed) {
        free_path(copy);
        return nullptr;
    }
    for_each_path_node(&(const_cast<PathRecord*>(path))->children, [&](PathRecord* child) {
        if (failed)
            return;
        PathRecord* child_copy = duplicate_path(child);
        if (!child_copy) {
            failed = true;
            return;
        }
        // Inserting after the head's previous node appends, which keeps the children in source
        // order. Linking each child at once also lets free_path release the finished ones if a
        // later child fails.
        list_insert_after(copy->children.previous, child_copy);
    });
    if (failed) {
        free_path(copy);
        return nullptr;
    }
    return copy;
}

void free_path(PathRecord* path)
{
    if (!path)
        return;
    // The record itself is not unlinked here; a caller must take it out of its list first, or the
    // neighbours keep pointing at freed memory. Children are unlinked one by one before their own
    // release.
    OktDisposeHandle(path->points);
    OktDisposeHandle(path->control_points);
    for_each_path_node(&(path)->children, [](PathRecord* child) {
        list_unlink(child);
        free_path(child);
    });
    free_path_crossings(path);
    path->~PathRecord();
    OktDisposePtr(path);
}

void free_path_list(CircularList* list)
{
    if (!list)
        return;
    for_each_path_node(list, [](PathRecord* path) {
        list_unlink(path);
        free_path(path);
    });
    list_init(list);
}

namespace {

template <class Take> bool copy_paths(CircularList* destination, const CircularList* source, Take take)
{
    // The destination is emptied before the source is read, so the two must be different lists.
    // The take test sees top-level paths only: an accepted group is copied whole, inactive members
    // included.
    free_path_list(destination);
    bool failed = false;
    for_each_path_node(const_cast<CircularList*>(source), [&](PathRecord* path) {
        if (failed || !take(path))
            return;
        PathRecord* copy = duplicate_path(path);
        if (!copy) {
            failed = true;
            return;
        }
        list_insert_after(destination->previous, copy);
    });
    if (failed)
        free_path_list(destination);
    return !failed;
}

} // namespace

bool copy_path_list(CircularList* destination, const CircularList* source)
{
    return copy_paths(destination, source, [](const PathRecord*) { return true; });
}

bool copy_active_paths(CircularList* destination, const CircularList* source)
{
    return copy_paths(destination, source, [](const PathRecord* path) { return path_is_active(path); });
}

void apply_path_transforms(CircularList* list, FixedPoint offset)
{
    if (offset.x == 0 && offset.y == 0)
        return;
    for_each_path_node(list, [&](PathRecord* path) {
        walk_path_points(path, [offset](FixedPoint& point) { point.Add(offset); });
        // Walking the points does not touch the bounds, so they are rebuilt for the whole tree
        // afterwards. A zero offset returns earlier and leaves the bounds as they were.
        compute_path_bounds(path);
    });
}

void walk_path_points(PathRecord* path, PathPointOperation operation, void* context)
{
    if (FixedPoint* p = path_points(path); p && path->point_count > 0 && !path->group) {
        const bool mine = begin_path_tree_visit(path);
        // Entry n is included so the closing copy moves with point 0 and the polygon stays closed.
        // The operation gets a reference straight into the handle's block, so it must not resize
        // or free that block.
        for (int i = 0; i <= path->point_count; ++i)
            operation(p[i], context);
        end_path_tree_visit(path, mine);
    }
    if (PathControlPoint* c = path_control_points(path); c && !path->group) {
        // The same outermost-only rule as the tree visit, kept in a separate bit and on this path
        // alone: the bit is cleared only if it was not already set on entry.
        const bool mine = !(path->flags & kPathControlBusy);
        path->flags |= kPathControlBusy;
        for (int i = 0; i < path->control_count; ++i) {
            operation(c[i].anchor, context);
            operation(c[i].first_handle, context);
            operation(c[i].second_handle, context);
        }
        if (mine)
            path->flags &= uint16_t(~kPathControlBusy);
    }
    for_each_path_node(&path->children,
                       [&](PathRecord* child) { walk_path_points(child, operation, context); });
}

// ---- replaying recorded coordinates

void FixedMapping::MapShape(PathRecord* path) const
{
    const bool mine = begin_path_tree_visit(path);
    if (FixedPoint* p = path_points(path); p && path->point_count > 0)
        for (int i = 0; i <= path->point_count; ++i)
            MapPoint(p[i]);
    end_path_tree_visit(path, mine);
    for_each_path_node(&(path)->children, [this](PathRecord* child) { MapShape(child); });
}

void FixedMapping::MapShapeList(CircularList* list) const
{
    for_each_path_node(list, [this](PathRecord* path) {
        // Only the top-level path's own active bit decides; MapShape then maps its children
        // whatever their flags.
        if (path->flags & kPathActive)
            MapShape(path);
    });
}
