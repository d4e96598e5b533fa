/*
 * Releases a floater record, a shape's two cached layers ahead of the shape itself, since their
 * pointers are read from it; a null floater just gives 0.
 */
#include "layers/floater_free.h"

#include "raster/picture.h"
#include "shapes/shapes_services.h"

int16_t free_floater(FloaterRecord* floater)
{
    if (!floater)
        return 0;
    if (floater->type == kFloaterShape) {
        auto* shape = static_cast<ShapeFloaterRecord*>(floater);
        picture_release(shape->cached_fill_layer);
        picture_release(shape->cached_stroke_layer);
        shape->cached_fill_layer = shape->cached_stroke_layer = nullptr;
    }
    picture_release(floater);
    return 0;
}

void free_transform_data(TransformData*) {}
