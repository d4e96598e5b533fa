#include "shapes/shapes_services.h"

#include <new>

#include "shell/alerts.h"

CScanConverter* new_scan_converter()
{
    return new (std::nothrow) CScanConverter;
}

void fill_glyph_outline(CScanConverter*, const GlyphContour&, int16_t, const FixedAffine&, PixelMapView&,
                        const IntRect&)
{
}

void free_path_list(CircularList*) {}

void apply_path_transforms(CircularList*, FixedPoint) {}

void compute_shape_bounds(ShapeFloaterRecord*) {}

void swap_shape_points(UndoShapePointsEntry&) {}

bool shape_hit_fill(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool shape_hit_stroke(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool path_list_has_attached_selection(const CircularList*)
{
    return false;
}

bool shape_render_cached_layers(ShapeFloaterRecord*, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    return false;
}

void composite_shape_row(ShapeFloaterRecord*, const OktRect*, int16_t, uint32_t*, int16_t, int16_t,
                         const OktRect*, int16_t, int16_t, uint8_t)
{
}

bool render_shape_layers(ShapeFloaterRecord*, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    report_not_available("Dropping shapes");
    return false;
}

bool rasterize_shape(ShapeFloaterRecord*)
{
    report_not_available("Converting shapes to layers");
    return false;
}
