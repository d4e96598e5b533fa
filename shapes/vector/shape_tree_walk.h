// shapes/vector/shape_tree_walk.h: the walks over the shapes of a layer list
// that the point tools share: groups are entered, other layers skipped, each
// shape's child outlines reached through the shape.
//
// A visit answers true to go on and false to stop the whole walk. Nesting
// stops at kShapeTreeDepth, which no stored document goes past.
#pragma once
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/circular_list.h"

constexpr int kShapeTreeDepth = 32;

// True when the shape takes part in hit tests and marquees.
inline bool shape_takes_hits(const ShapeRecord& shape)
{
    return (shape.flags & (kShapeNoHits | kShapeNoHitsToo)) == 0;
}

// The shapes of the list (bottom layer first, or topmost first with
// `topmost_first`), groups entered in the same order; false when a visit stopped.
template <class Visit>
bool for_each_shape_in(CircularList* head, bool topmost_first, Visit&& visit, int depth = 0)
{
    if (head == nullptr || head->next == nullptr || depth >= kShapeTreeDepth)
        return true;
    CircularList* node = topmost_first ? head->previous : head->next;
    while (node != head) {
        CircularList* following = topmost_first ? node->previous : node->next;
        auto* layer = static_cast<FloaterRecord*>(node);
        if (layer->type == kFloaterGroup) {
            if (!for_each_shape_in(&layer->floaters, topmost_first, visit, depth + 1))
                return false;
        } else if (layer->type == kFloaterShape) {
            if (!visit(static_cast<ShapeRecord*>(layer)))
                return false;
        }
        node = following;
    }
    return true;
}

// The outline itself and then its child outlines (recursively, in list
// order); false when a visit stopped.
template <class Visit> bool for_each_outline(ShapeRecord* shape, Visit&& visit, int depth = 0)
{
    if (!visit(shape))
        return false;
    if (depth >= kShapeTreeDepth)
        return true;
    CircularList* head = &shape->floaters;
    if (head->next == nullptr)
        return true;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterShape &&
            !for_each_outline(static_cast<ShapeRecord*>(child), visit, depth + 1))
            return false;
    }
    return true;
}

// The shape of the list's tree whose outline tree holds `outline`, or null.
inline ShapeRecord* shape_holding_outline(CircularList* head, ShapeRecord* outline)
{
    ShapeRecord* owner = nullptr;
    for_each_shape_in(head, false, [&](ShapeRecord* shape) {
        for_each_outline(shape, [&](ShapeRecord* o) {
            if (o == outline)
                owner = shape;
            return owner == nullptr;
        });
        return owner == nullptr;
    });
    return owner;
}

// The outline's points when its block holds the count it claims, else null
// (with *count 0).
inline ShapePoint* outline_points(ShapeRecord* shape, int32_t* count)
{
    ShapePoint* points = shape_points(shape);
    if (points == nullptr || shape->point_count <= 0 ||
        size_t(OktGetHandleSize(shape->points)) < shape_points_bytes(shape->point_count)) {
        *count = 0;
        return nullptr;
    }
    *count = shape->point_count;
    return points;
}

// Entries 0 to n - 1 of every outline of the shape, each with its successor
// entry, under the outline's lock, until `each` answers false; entry n is
// then refreshed from entry 0.
template <class Each> void for_each_outline_point(ShapeRecord* shape, Each&& each)
{
    for_each_outline(shape, [&](ShapeRecord* outline) {
        int32_t n = 0;
        ShapePoint* points = outline_points(outline, &n);
        if (points == nullptr)
            return true;
        const bool locked = lock_shape(outline);
        bool go_on = true;
        for (int32_t i = 0; i < n && go_on; ++i)
            go_on = each(points[i], points[i + 1]);
        points[n] = points[0];
        unlock_shape(outline, locked);
        return go_on;
    });
}
