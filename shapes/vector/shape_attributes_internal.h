// shapes/vector/shape_attributes_internal.h: what the shape attributes
// dialog and the Shapes preferences page share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"

// Calls fn for a shape, or for the shapes among a group's members (and
// their groups'), only the selected ones when `selected_members`.
template <class Fn> void for_shapes_under(FloaterRecord* layer, bool selected_members, Fn fn)
{
    if (layer->type == kFloaterShape) {
        fn(*static_cast<ShapeRecord*>(layer));
        return;
    }
    if (layer->type != kFloaterGroup)
        return;
    CircularList* head = &layer->floaters;
    for (CircularList* node = head->next; node != head; node = node->next)
        if (auto* member = static_cast<FloaterRecord*>(node); member->selected || !selected_members)
            for_shapes_under(member, selected_members, fn);
}

// A colour swatch item: erased and framed, a second frame when it is the
// chosen one, and inside (inset by 2) the colour, or a black cross when the
// colour is mixed. Draws in the current port.
void draw_shape_swatch(OktRect box, uint32_t color, bool mixed, bool chosen);
