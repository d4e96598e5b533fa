// layers/composite_vectors.cpp: shape and text floaters in a composited run,
// drawn by their own code or from a shape's rendered layers.
#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"

#include <initializer_list>

#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "shapes/shapes_services.h"

namespace compositor {
namespace {

// The part of the one-row run that `bounds` covers, in picture coordinates
// (`part`) and moved by (-x, -y) into the run (`relative`); false when they
// do not meet.
bool run_part(const OktRect& bounds, int32_t y, int32_t x, int32_t count, OktRect* part, OktRect* relative)
{
    const OktRect run{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + count)};
    if (!OktSectRect(&run, &bounds, part))
        return false;
    *relative = OktRect{int16_t(part->top - y), int16_t(part->left - x), int16_t(part->bottom - y),
                        int16_t(part->right - x)};
    return true;
}

// One of a shape's rendered layers over the columns of `part`.
void blend_shape_layer(FloaterRecord* layer, const OktRect& part, const OktRect& relative,
                       uint32_t* destination)
{
    const int32_t length = part.right - part.left;
    uint32_t* row = g_compositor_buffers.row_a();
    read_plane_run(&layer->color_plane, part.top - layer->v, part.left - layer->h, length, row);
    select_row_blender(layer);
    g_row_blender(destination + relative.left, row, int16_t(length));
}

} // namespace

void composite_shape_run(ShapeFloaterRecord* shape, int32_t y, int32_t x, int32_t count,
                         uint32_t* destination, uint8_t depth_mode)
{
    OktRect part;
    OktRect relative;
    if (!run_part(shape->bounds, y, x, count, &part, &relative))
        return;
    struct Side {
        FloaterRecord* rendered;
        uint32_t on_flag;
        int16_t which;
    };
    for (const Side& side : {Side{shape->cached_fill_layer, kFloaterFillOn, 0},
                             Side{shape->cached_stroke_layer, kFloaterStrokeOn, 1}}) {
        if (depth_mode == 0 && side.rendered != nullptr)
            blend_shape_layer(side.rendered, part, relative, destination);
        else if ((shape->flags & side.on_flag) != 0)
            composite_shape_row(shape, &part, 1, destination, 1, int16_t(count), &relative, side.which, 0,
                                depth_mode);
    }
}

void composite_text_run(TextFloaterRecord* text, int32_t y, int32_t x, int32_t count, uint32_t* destination)
{
    OktRect part;
    OktRect relative;
    if (!run_part(text->bounds, y, x, count, &part, &relative))
        return;
    const float placement[6] = {1.0f, 0.0f, 0.0f, 1.0f, float(-x), float(-y)};
    composite_text_row(text->text, placement, destination, 1, int16_t(count), &relative);
}

} // namespace compositor
