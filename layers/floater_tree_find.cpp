// The tree's queries: parents, top-level floaters and bounds.
#include "layers/floater_tree.h"

#include "layers/floater_tree_internal.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "shapes/shapes_services.h"

namespace {

// Walks the container front to back, groups included, until `floater` comes.
bool walk_back_to(FloaterRecord* container, FloaterRecord* floater)
{
    floater_walk_begin_back(&container->floaters, 1);
    while (FloaterRecord* found = floater_walk_prev())
        if (found == floater)
            return true;
    return false;
}

// The owner of walk level `level` (>= 1) of a front-to-back walk.
FloaterRecord* owner_of_level(int16_t level)
{
    return static_cast<FloaterRecord*>(g_floater_walk.cursors[level - 1]->next);
}

} // namespace

// Both queries walk inside whatever walk their caller is running, so each
// sets that walk aside for the time of its own.

FloaterRecord* find_floater_parent(FloaterRecord* container, FloaterRecord* floater)
{
    NestedFloaterWalk outer;
    if (!walk_back_to(container, floater))
        return nullptr;
    const int16_t depth = g_floater_walk.depth;
    // A group comes as the walk descends into it: the depth already counts
    // its children's level.
    const int16_t own_level = floater->type == kFloaterGroup ? int16_t(depth - 1) : depth;
    return own_level <= 0 ? container : owner_of_level(own_level);
}

FloaterRecord* find_top_level_floater(DocumentRecord* document, FloaterRecord* floater)
{
    NestedFloaterWalk outer;
    if (!walk_back_to(document, floater))
        return nullptr;
    return floater_walk_top_ancestor(floater);
}

void compute_group_bounds(FloaterRecord* container)
{
    if (container->is_document || !floater_is_container(container) || list_is_empty(&container->floaters))
        return;
    OktRect bounds{};
    bool first = true;
    for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next) {
        FloaterRecord* child = static_cast<FloaterRecord*>(node);
        if (floater_is_container(child))
            compute_group_bounds(child);
        if (first)
            bounds = child->bounds;
        else
            OktUnionRect(&bounds, &child->bounds, &bounds);
        first = false;
    }
    container->bounds = bounds;
    if (container->type == kFloaterGroup) {
        container->h = bounds.left;
        container->v = bounds.top;
    }
}

void get_floater_bounds(FloaterRecord* floater, OktRect* out)
{
    if (floater_is_container(floater))
        compute_group_bounds(floater);
    else if (floater->type == kFloaterShape)
        compute_shape_bounds(static_cast<ShapeRecord*>(floater));
    *out = floater->bounds;
}
