// raster/layer_stack_fetch.cpp: the canvas and its floaters composited over a
// 2 x 2 neighbourhood, and the bilinear samples of it (see
// layer_stack_sampling.h).
#include "raster/layer_stack_sampling.h"

#include "layers/floater_tree.h"
#include "raster/layer_stack_internal.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/row_blenders.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_render.h"

#include <initializer_list>

namespace {

// Half-open test, so a point on the right or bottom edge is outside: with left 10 and right 12, x
// passes from 0xA0000 up to 0xBFFFF. An edge in the int16_t range still fits int32_t once scaled,
// since 32767 * 0x10000 is 2147418112.
bool stack_fixed_point_in_bounds(const OktRect& bounds, int32_t x, int32_t y)
{
    return int32_t(bounds.top) * 0x10000 <= y && y < int32_t(bounds.bottom) * 0x10000 &&
           int32_t(bounds.left) * 0x10000 <= x && x < int32_t(bounds.right) * 0x10000;
}

// Blends the layer's neighbourhood at the document point (16.16) over the
// accumulated rows: one row-blender selection serves both rows of two.
void stack_blend_layer_2x2(FloaterRecord* layer, int32_t x, int32_t y, uint32_t top[2], uint32_t bottom[2])
{
    // The origin is a whole number of pixels, so subtracting it leaves the low 16 bits of the
    // position, its fraction within a pixel, as they were.
    const int32_t lx = x - int32_t(layer->h) * 0x10000;
    const int32_t ly = y - int32_t(layer->v) * 0x10000;
    uint32_t layer_top[2], layer_bottom[2];
    // Filled by the fetch and then dropped: the caller mixes the finished rows with the canvas's
    // fractions.
    int32_t fx = 0, fy = 0;
    // An unavailable tile reads as 0, and the composite goes on with it.
    (void)layer_fetch_2x2_plane(layer, kPlaneColor, lx < 0 ? 0 : lx, ly, layer_top, layer_bottom, &fx, &fy,
                                nullptr, 0);
    // g_row_blender is shared state that the selection sets, so this must come before both calls
    // below.
    select_row_blender(layer);
    g_row_blender(top, layer_top, 2);
    g_row_blender(bottom, layer_bottom, 2);
}

// A shape's rendered fill and stroke layers, made afresh when one it wants is
// missing. False when the shape takes no part here.
bool stack_shape_layers_ready(ShapeRecord* shape)
{
    const bool fill = (shape->flags & kFloaterFillOn) != 0;
    const bool stroke = (shape->flags & kFloaterStrokeOn) != 0 && shape->stroke_width > 0;
    if (!(fill || stroke) || shape->point_count == 1)
        return false;
    // A part that is switched off may lack its layer; one missing wanted layer is enough to have
    // both rendered again.
    if ((!fill || shape->cached_fill_layer != nullptr) && (!stroke || shape->cached_stroke_layer != nullptr))
        return true;
    FloaterRecord* fill_layer = nullptr;
    FloaterRecord* stroke_layer = nullptr;
    if (!render_shape_into_layers(shape, &fill_layer, &stroke_layer))
        return false; // the old layers, if any, stay
    // Released only after the render has succeeded, and before the pointers are overwritten,
    // because the shape holds these layers between calls.
    picture_release(shape->cached_fill_layer);
    picture_release(shape->cached_stroke_layer);
    shape->cached_fill_layer = fill_layer;
    shape->cached_stroke_layer = stroke_layer;
    return true;
}

// A canvas pixel shown as its mask: the grey of its top byte, opaque.
uint32_t mask_grey(uint32_t pixel)
{
    // For example, 0x80123456 becomes 0x00808080.
    const uint32_t value = pixel >> 24;
    return value << 16 | value << 8 | value;
}

// The canvas fetch fills the four pixels and sets fx and fy; each floater is then blended over
// those same pixels in walk order, leaving the fractions alone.
void stack_fetch_2x2(DocumentRecord* document, const FloaterRecord* stop, int32_t x, int32_t y,
                     uint32_t top[2], uint32_t bottom[2], int32_t* fx, int32_t* fy, const FixedRect* rect,
                     int32_t offset, bool mask_shown = false)
{
    (void)layer_fetch_2x2_plane(document, kPlaneColor, x, y, top, bottom, fx, fy, rect, offset);
    // Done before the walk, while the top bytes are still the canvas's own; later the grey would
    // overwrite the blended floaters.
    if (mask_shown && document->show_mask != 0)
        for (uint32_t* pixel : {&top[0], &top[1], &bottom[0], &bottom[1]})
            *pixel = mask_grey(*pixel);
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = stack_walk_next_before(stop)) {
        // The point alone decides for all four pixels: a floater is blended into the whole
        // neighbourhood or not at all.
        if (!stack_fixed_point_in_bounds(floater->bounds, x, y) || stack_floater_hidden(floater))
            continue;
        switch (floater->type) {
        case kFloaterGroup: // its children come in its place
        case kFloaterText:
            break;
        case kFloaterShape: {
            auto* shape = static_cast<ShapeRecord*>(floater);
            // This break leaves only the switch, so the walk goes on with the next floater.
            if (!stack_shape_layers_ready(shape))
                break;
            // Fill first, so that the stroke lies over it. Either pointer may be null when that
            // part is not wanted.
            for (FloaterRecord* layer : {shape->cached_fill_layer, shape->cached_stroke_layer})
                if (layer != nullptr)
                    stack_blend_layer_2x2(layer, x, y, top, bottom);
            break;
        }
        default:
            stack_blend_layer_2x2(floater, x, y, top, bottom);
            break;
        }
    }
}

} // namespace

void composite_fetch_2x2(DocumentRecord* document, int32_t x, int32_t y, uint32_t top[2], uint32_t bottom[2],
                         int32_t* fx, int32_t* fy, const FixedRect* rect, int32_t offset)
{
    stack_fetch_2x2(document, nullptr, x, y, top, bottom, fx, fy, rect, offset);
}

// Despite the name, `stop` is not the only floater skipped: the walk ends there, so those after it
// are left out too.
void composite_fetch_2x2_except(DocumentRecord* document, const FloaterRecord* stop, int32_t x, int32_t y,
                                uint32_t top[2], uint32_t bottom[2], int32_t* fx, int32_t* fy,
                                const FixedRect* rect, int32_t offset)
{
    stack_fetch_2x2(document, stop, x, y, top, bottom, fx, fy, rect, offset);
}

void composite_fetch_2x2_as_shown(DocumentRecord* document, const FloaterRecord* stop, int32_t x, int32_t y,
                                  uint32_t top[2], uint32_t bottom[2], int32_t* fx, int32_t* fy)
{
    stack_fetch_2x2(document, stop, x, y, top, bottom, fx, fy, nullptr, 0, true);
}

uint32_t composite_sample_bilinear(DocumentRecord* document, int32_t x, int32_t y)
{
    return composite_sample_bilinear_except(document, nullptr, x, y);
}

uint32_t composite_sample_bilinear_except(DocumentRecord* document, const FloaterRecord* stop, int32_t x,
                                          int32_t y)
{
    uint32_t top[2], bottom[2];
    int32_t fx = 0, fy = 0;
    stack_fetch_2x2(document, stop, x, y, top, bottom, &fx, &fy, nullptr, 0);
    // The floaters are blended at whole pixels first and the result is interpolated once; the mask
    // then clears the top byte.
    return bilinear_mix_2x2(top, bottom, fx, fy) & kStackColourBytes;
}

void composite_sample_channels(DocumentRecord* document, int32_t x, int32_t y, uint16_t* red, uint16_t* green,
                               uint16_t* blue)
{
    uint32_t top[2], bottom[2];
    int32_t fx = 0, fy = 0;
    stack_fetch_2x2(document, nullptr, x, y, top, bottom, &fx, &fy, nullptr, 0);
    // A full channel comes back as 128 * 255 = 32640, and dividing by 8 gives 4080, which is 16 *
    // 255.
    bilinear_channels(top, bottom, fx, fy, red, green, blue);
    *red = uint16_t(*red / 8);
    *green = uint16_t(*green / 8);
    *blue = uint16_t(*blue / 8);
}

// Interpolates down each column by fy first, then across between the two results by fx.
void bilinear_channels(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy, uint16_t* red,
                       uint16_t* green, uint16_t* blue)
{
    // Arithmetic shifts floor the negative differences.
    auto channel = [&](int shift) {
        // Signed, so that the differences below can go negative.
        const auto byte = [shift](uint32_t word) { return int32_t((word >> shift) & 0xFF); };
        // fy counts 32768 to a pixel and the result is scaled by 128, hence the shift by 8. From 0
        // to 255 at fy = 16384: 255 * 16384 >> 8 = 16320, which is 127.5 * 128.
        const int32_t left = 128 * byte(top[0]) + (((byte(bottom[0]) - byte(top[0])) * fy) >> 8);
        const int32_t right = 128 * byte(top[1]) + (((byte(bottom[1]) - byte(top[1])) * fy) >> 8);
        // The product stays within int32_t: at most 32640 * 32767 = 1069514880.
        return uint16_t(left + (((right - left) * fx) >> 15));
    };
    *red = channel(16);
    *green = channel(8);
    *blue = channel(0);
}
