/*
 * Rebuilds a group's bounds from its direct children in one pass over its circular list.
 */
#include "raster/undo/layer_undo_services.h"

#include "platform/okt_geometry.h"
#include "raster/picture.h"

void compute_group_bounds(FloaterRecord* group)
{
    OktRect bounds{};
    bool any = false;
    for (CircularList* node = group->floaters.next; node != &group->floaters; node = node->next) {
        const OktRect& child = static_cast<FloaterRecord*>(node)->bounds;
        if (OktEmptyRect(&child))
            continue;
        // The first child with a non-empty rectangle seeds the result, so the union never starts
        // from the zero rectangle.
        if (any)
            OktUnionRect(&bounds, &child, &bounds);
        else
            bounds = child;
        any = true;
    }
    group->bounds = bounds;
}
