#include "layers/floater_free.h"

#include "raster/picture.h"
#include "shapes/shapes_services.h"

int16_t free_floater(FloaterRecord* floater)
{
    if (floater == nullptr)
        return 0;
    // Image-like layers, documents, groups and shapes with their rendered
    // layers are the only records that can exist so far; a group is a bare
    // head whose children have been freed or moved by its owner.
    if (floater->type == kFloaterShape) {
        auto* shape = static_cast<ShapeFloaterRecord*>(floater);
        picture_release(shape->cached_fill_layer);
        picture_release(shape->cached_stroke_layer);
        shape->cached_fill_layer = shape->cached_stroke_layer = nullptr;
    }
    picture_release(floater);
    return 1;
}

void free_transform_data(TransformData*) {}
