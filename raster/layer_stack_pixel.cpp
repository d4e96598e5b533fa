// raster/layer_stack_pixel.cpp: the canvas and its floaters composited at one
// pixel, and the one-pixel blends (see layer_stack_sampling.h).
#include "raster/layer_stack_sampling.h"

#include "layers/floater_tree.h"
#include "platform/okt_geometry.h"
#include "raster/layer_stack_internal.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "shapes/paths/stroke_outline.h"
#include "shapes/shapes_services.h"
#include "toolkit/circular_list.h"

#include <initializer_list>

namespace {

// How the floaters of a one-pixel composite are drawn.
enum class StackPixelMode {
    canvas,         // over the canvas, text included
    canvas_no_text, // over the canvas, text left out
    layers_only,    // over transparent white: groups and text left out, shape hits replace
};

constexpr uint32_t kTransparentWhite = 0xFFFFFFFF;

bool stack_point_in_bounds(const OktRect& bounds, int32_t x, int32_t y)
{
    return bounds.top <= y && y < bounds.bottom && bounds.left <= x && x < bounds.right;
}

// A fill or a stroke of a shape at one pixel: its rendered layer when it has
// one, else its colour where the point hits it (blended, or replacing the
// result in the layers-only composite).
void stack_shape_part_at(ShapeRecord* shape, uint8_t stroke, int16_t lx, int16_t ly, int16_t x, int16_t y,
                         StackPixelMode mode, uint32_t* result)
{
    FloaterRecord* cached = stroke ? shape->cached_stroke_layer : shape->cached_fill_layer;
    if (cached != nullptr) {
        blend_pixel(cached, result, layer_get_color_pixel(cached, lx, ly));
        return;
    }
    const uint32_t on = stroke ? kFloaterStrokeOn : kFloaterFillOn;
    const uint16_t opacity = stroke ? shape->stroke_opacity : shape->fill_opacity;
    if ((shape->flags & on) == 0 || opacity == 0)
        return;
    const FixedPoint point{int32_t(x) * 0x10000, int32_t(y) * 0x10000};
    if (!(stroke ? point_in_shape_stroke(point, shape) : point_in_shape_fill(point, shape)))
        return;
    const uint32_t color = stroke ? shape->stroke_color : shape->fill_color;
    if (mode == StackPixelMode::layers_only)
        *result = color;
    else
        blend_pixel_method(shape, result, color, stroke);
}

void stack_text_at(TextFloaterRecord* text, int16_t x, int16_t y, uint32_t* result)
{
    const OktRect pixel{y, x, int16_t(y + 1), int16_t(x + 1)};
    OktRect clip;
    if (!OktSectRect(&pixel, &text->bounds, &clip))
        return;
    OktOffsetRect(&clip, int16_t(-x), int16_t(-y));
    const float placement[6] = {1.0f, 0.0f, 0.0f, 1.0f, -float(x), -float(y)};
    composite_text_row(text->text, placement, result, 1, 1, &clip);
}

// Blends the visible floaters before `stop` that hold (x, y) over *result.
void stack_composite_floaters_at(DocumentRecord* document, const FloaterRecord* stop, int16_t x, int16_t y,
                                 StackPixelMode mode, uint32_t* result)
{
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = stack_walk_next_before(stop)) {
        // The bounds test comes first: floaters away from the point cost one comparison.
        if (!stack_point_in_bounds(floater->bounds, x, y) || stack_floater_hidden(floater))
            continue;
        const int16_t lx = int16_t(x - floater->h < 0 ? 0 : x - floater->h);
        const int16_t ly = int16_t(y - floater->v);
        switch (floater->type) {
        case kFloaterGroup: // its children come in its place
            break;
        case kFloaterShape: {
            auto* shape = static_cast<ShapeRecord*>(floater);
            stack_shape_part_at(shape, 0, lx, ly, x, y, mode, result);
            stack_shape_part_at(shape, 1, lx, ly, x, y, mode, result);
            break;
        }
        case kFloaterText:
            if (mode == StackPixelMode::canvas)
                stack_text_at(static_cast<TextFloaterRecord*>(floater), x, y, result);
            break;
        default:
            blend_pixel(floater, result, layer_get_color_pixel(floater, lx, ly));
            break;
        }
    }
}

} // namespace

uint32_t composite_pixel(DocumentRecord* document, int16_t x, int16_t y)
{
    uint32_t result = layer_get_color_pixel(document, x, y);
    if (list_is_empty(&document->floaters))
        return result;
    stack_composite_floaters_at(document, nullptr, x, y, StackPixelMode::canvas, &result);
    return result & kStackColourBytes;
}

uint32_t composite_pixel_wrapped(DocumentRecord* document, const FloaterRecord* stop, int16_t x, int16_t y)
{
    wrap_pixel_position(document, &x, &y);
    uint32_t result = layer_get_color_pixel(document, x, y);
    stack_composite_floaters_at(document, stop, x, y, StackPixelMode::canvas_no_text, &result);
    return result & kStackColourBytes;
}

uint32_t layers_composite_pixel(DocumentRecord* document, int16_t x, int16_t y)
{
    uint32_t result = kTransparentWhite;
    if (list_is_empty(&document->floaters))
        return result;
    stack_composite_floaters_at(document, nullptr, int16_t(x + document->h), int16_t(y + document->v),
                                StackPixelMode::layers_only, &result);
    return result & kStackColourBytes;
}

uint32_t sample_and_blend_pixel(DocumentRecord* document, FloaterRecord* layer, int16_t x, int16_t y)
{
    uint32_t result = document->paper_color;
    blend_pixel(layer, &result, layer_get_color_pixel(layer, x, y));
    return result & kStackColourBytes;
}

void blend_pixel(const FloaterRecord* layer, uint32_t* destination, uint32_t source)
{
    select_row_blender(layer);
    g_row_blender(destination, &source, 1);
}

void blend_pixel_method(const ShapeRecord* shape, uint32_t* destination, uint32_t source, uint8_t stroke)
{
    select_shape_row_blender(shape->flags, shape->fill_opacity, shape->stroke_opacity, stroke);
    g_row_blender(destination, &source, 1);
}

uint32_t composite_sample_footprint(DocumentRecord* document, int16_t x, int16_t y, int32_t footprint)
{
    if (footprint < 0x18000)
        return composite_pixel(document, x, y);
    const int16_t k = int16_t(((footprint / 2) + 0x8000) >> 16);
    const uint32_t taps[5] = {
        composite_pixel(document, x, y),
        composite_pixel(document, int16_t(x - k), y),
        composite_pixel(document, int16_t(x + k), y),
        composite_pixel(document, x, int16_t(y - k)),
        composite_pixel(document, x, int16_t(y + k)),
    };
    return footprint_mean5(taps);
}
