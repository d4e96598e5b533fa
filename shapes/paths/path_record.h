// shapes/paths/path_record.h: paths ("friskets") and the path lists that hold
// them.
//
// A path is a closed polygon of 16.16 picture points, optionally with a curve
// form (Bezier control points) and with child paths: the holes of a plain
// path, the members of a group. Documents and layers keep their paths in a
// CircularList of PathRecords; a list owns its paths, a path its point
// blocks, its children and its crossing nodes.
//
// Busy marks stand in for locks: an operation that needs the point block
// calls begin_path_tree_visit, keeps the answer and hands it back to
// end_path_tree_visit, so only the outermost operation clears the marks.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

// Flag bits of PathRecord::flags.
constexpr uint16_t kPathBusy = 0x0001;          // the point block is being walked
constexpr uint16_t kPathSelected = 0x0002;      // picked with the path selection tools
constexpr uint16_t kPathInverted = 0x0004;      // selects its outside
constexpr uint16_t kPathControlPoints = 0x0008; // the outline is the curve form; points derive from it
constexpr uint16_t kPathCarried = 0x0200;       // carried, copied and stored unchanged
constexpr uint16_t kPathExcluded = 0x0400;      // never contains a point
constexpr uint16_t kPathWinding = 0x0800;       // nonzero winding; without it even-odd
constexpr uint16_t kPathTransient = 0x1000;     // dropped by the next mask trace, never rendered
constexpr uint16_t kPathActive = 0x2000;        // takes part in the selection mask
constexpr uint16_t kPathControlBusy = 0x4000;   // the control point block is being walked
constexpr uint16_t kPathBezierClosed = 0x8000;  // the last curve segment returns to control point 0

constexpr int kPathNameMax = 63; // characters of a path's name

// One control point of the curve form: the segment leaving control point i
// is the cubic anchor i, first handle i, second handle i, anchor i + 1. The
// same seven words open a shape point, so shape points convert by copying.
struct PathControlPoint {
    int32_t flags = 0;
    FixedPoint anchor;
    FixedPoint first_handle;
    FixedPoint second_handle;
};
static_assert(sizeof(PathControlPoint) == 28);
constexpr int32_t kPathControlPointBytes = 28;

// One path or one group of paths. Allocated cleared by new_path_record and
// released by free_path.
struct PathRecord : CircularList {
    uint16_t flags = 0;
    int16_t point_count = 0;    // vertices n; the block holds n + 1 points, the last repeats the first
    OktHandle points = nullptr; // FixedPoint[n + 1], 16.16 picture coordinates
    CircularList children;      // holes of a plain path, members of a group
    CircularList crossings;     // CrossingNodes while the path is being combined; else empty
    IntRect bounds;             // points, control points and children; valid after compute_path_bounds
    int16_t group_level = 0;    // 0 to 100
    int16_t control_count = 0;  // m
    OktHandle control_points = nullptr;  // PathControlPoint[m] (at least m)
    int32_t feather_radius = 0;          // of the selection made from the path; 0 none
    uint16_t opacity = 65535;            // of the selection made from the path
    uint8_t group = 0;                   // 1: no points of its own, the children are members
    uint8_t open = 0;                    // a group whose members are handled one by one
    uint8_t name[kPathNameMax + 1] = {}; // counted string
};

// The path a list node is (paths are the only nodes of path lists).
inline PathRecord* as_path(CircularList* node)
{
    return static_cast<PathRecord*>(node);
}
inline const PathRecord* as_path(const CircularList* node)
{
    return static_cast<const PathRecord*>(node);
}

// The point and control point arrays (null without a block).
FixedPoint* path_points(const PathRecord* path);
PathControlPoint* path_control_points(const PathRecord* path);

// A new record, cleared, with empty children and crossings lists and full
// opacity; null when memory runs out.
PathRecord* new_path_record();
// Sets the path's name from a counted string, cut to 63 characters.
void set_path_name(PathRecord* path, const uint8_t* counted);

// ---- busy marks
[[nodiscard]] bool begin_path_tree_visit(PathRecord* path);
void end_path_tree_visit(PathRecord* path, bool set_by_me);
// The list forms answer as their last path does (false for an empty list).
[[nodiscard]] bool begin_path_list_visit(CircularList* list);
void end_path_list_visit(CircularList* list, bool set_by_me);
void mark_path_tree(PathRecord* path);
void unmark_path_tree(PathRecord* path);
void mark_path_list(CircularList* list);
void unmark_path_list(CircularList* list);

// ---- geometry
// 0 when the signed area sum is below 0, else 1 (also for a path without points).
int16_t path_orientation(PathRecord* path);
// Reverses the path when its orientation differs from `wanted`, then orients
// every child with 1 - wanted; answers 1.
int16_t orient_path_tree(PathRecord* path, int16_t wanted);
void reverse_path_points(PathRecord* path);
void reverse_path_tree(PathRecord* path);
void compute_path_bounds(PathRecord* path);
void compute_path_list_bounds(CircularList* list, bool groups_only);
// Ray crossing of point `p` with the edge from `a` (entry i + 1) to `b`
// (entry i): +1, -1 or 0.
int edge_crossing(FixedPoint p, FixedPoint a, FixedPoint b);
// Even-odd inside test with holes (the winding bit does not change it).
bool path_contains_point(FixedPoint point, PathRecord* path);
// The first active plain path of the list (groups searched through their
// members) that contains the point, or null.
PathRecord* find_path_at_point(const FixedPoint* point, CircularList* list);
// True for an active plain path, or a group with an active member.
bool path_is_active(const PathRecord* path);
// True when a top-level path of the list is active and has its point block.
bool path_list_has_attached_selection(const CircularList* list);
// True when the path has neither points nor control points.
bool path_is_empty(const PathRecord* path);

// ---- copies and lifetime
// A deep copy with the busy bit cleared, or null (nothing left allocated).
PathRecord* duplicate_path(const PathRecord* path);
// Frees an unlinked path with its blocks, children and crossing nodes.
void free_path(PathRecord* path);
// Unlinks and frees every path; the head is left an empty list.
void free_path_list(CircularList* list);
// The destination becomes an empty list, then gets a copy of every path of
// the source (copy_active_paths: of the active top-level ones). A failed copy
// leaves the destination empty and answers false.
bool copy_path_list(CircularList* destination, const CircularList* source);
bool copy_active_paths(CircularList* destination, const CircularList* source);
// Moves every point and control point of the list's paths (children too) by
// a 16.16 offset and recomputes their bounds.
void apply_path_transforms(CircularList* list, FixedPoint offset);

// Calls `operation` on every point of the path, which may change it: for a
// group its members'; for a plain path points 0 to n (the closing copy too)
// under the busy mark, then the anchor and both handles of each control
// point under the control points busy bit, then its holes. The bounds are
// left to the caller.
using PathPointOperation = void (*)(FixedPoint& point, void* context);
void walk_path_points(PathRecord* path, PathPointOperation operation, void* context);
template <class Operation> void walk_path_points(PathRecord* path, Operation&& operation)
{
    walk_path_points(
        path, [](FixedPoint& point, void* context) { (*static_cast<Operation*>(context))(point); },
        &operation);
}
