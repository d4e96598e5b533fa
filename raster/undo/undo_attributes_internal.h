// raster/undo/undo_attributes_internal.h: the attribute fields an attribute
// entry keeps of a floater, listed once for noting and for exchanging.
#pragma once
#include <cstdint>

#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/shape_record.h"

// Calls visit(live field, kept field) for every attribute the entry keeps:
// the flags word, the name, the item-masking pair, and the words and shorts
// (a shape's stroke width, colours and opacities; a raster layer's opacity,
// feather and methods). Each kept field is wide enough for its live one.
template <class Visit>
void visit_floater_attributes(FloaterRecord& floater, UndoAttributeEntry& entry, Visit visit)
{
    visit(floater.flags, entry.flags);
    for (int i = 0; i < 32; ++i)
        visit(floater.name[i], entry.name[i]);
    visit(floater.mask_in_use, entry.byte_a);
    visit(floater.mask_inverted, entry.byte_b);
    visit(floater.composite_method, entry.shorts[0]);
    visit(floater.depth_method, entry.shorts[1]);
    if (floater.type == kFloaterShape) {
        auto& shape = static_cast<ShapeRecord&>(floater);
        visit(shape.stroke_width, entry.words[0]);
        visit(shape.fill_color, entry.words[1]);
        visit(shape.stroke_color, entry.words[2]);
        visit(shape.fill_opacity, entry.shorts[2]);
        visit(shape.stroke_opacity, entry.words[3]);
        visit(shape.miter_limit, entry.miter_limit);
        visit(shape.flatness, entry.flatness);
        visit(shape.stroke_ends, entry.line_style);
        return;
    }
    visit(floater.opacity, entry.words[0]);
    visit(floater.feather_amount, entry.words[1]);
    visit(floater.feather_on, entry.words[2]);
}
