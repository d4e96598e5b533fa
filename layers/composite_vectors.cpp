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
#include "shapes/vector/shape_render.h"

namespace compositor {
namespace {

// The part of the run that `bounds` covers, in picture coordinates (`part`)
// and moved by (-x, -y) into the run's buffer (`relative`); false when they
// do not meet.
bool run_part(const OktRect& bounds, const PixelRun& run, OktRect* part, OktRect* relative)
{
    const OktRect covered = run.rect();
    if (!OktSectRect(&covered, &bounds, part))
        return false;
    *relative = OktRect{int16_t(part->top - run.y), int16_t(part->left - run.x),
                        int16_t(part->bottom - run.y), int16_t(part->right - run.x)};
    return true;
}

// The run's buffer as the shapes and text code take it: rows x width.
int16_t buffer_rows(const PixelRun& run)
{
    return int16_t(run.axis == RunAxis::kRow ? 1 : run.count);
}
int16_t buffer_width(const PixelRun& run)
{
    return int16_t(run.axis == RunAxis::kRow ? run.count : 1);
}

// One of a shape's rendered layers over the positions of `part`.
void blend_shape_layer(FloaterRecord* layer, const PixelRun& run, const OktRect& part,
                       const OktRect& relative, uint32_t* destination)
{
    const bool row = run.axis == RunAxis::kRow;
    const int32_t length = row ? part.right - part.left : part.bottom - part.top;
    uint32_t* pixels = g_compositor_buffers.row_a();
    read_plane_run(&layer->color_plane, PixelRun{part.top - layer->v, part.left - layer->h, length, run.axis},
                   pixels);
    select_row_blender(layer);
    g_row_blender(destination + (row ? relative.left : relative.top), pixels, int16_t(length));
}

} // namespace

void composite_shape_run(ShapeRecord* shape, const PixelRun& run, uint32_t* destination, uint8_t depth_mode)
{
    OktRect part;
    OktRect relative;
    if (!run_part(shape->bounds, run, &part, &relative))
        return;
    struct Side {
        FloaterRecord* rendered;
        uint32_t on_flag;
        int16_t which;
    };
    for (const Side& side : {Side{shape->cached_fill_layer, kFloaterFillOn, 0},
                             Side{shape->cached_stroke_layer, kFloaterStrokeOn, 1}}) {
        if (depth_mode == 0 && side.rendered != nullptr)
            blend_shape_layer(side.rendered, run, part, relative, destination);
        else if ((shape->flags & side.on_flag) != 0)
            composite_shape_row(shape, part, 1, destination, buffer_rows(run), buffer_width(run), relative,
                                side.which, depth_mode, 0);
    }
}

void composite_text_run(TextFloaterRecord* text, const PixelRun& run, uint32_t* destination)
{
    OktRect part;
    OktRect relative;
    if (!run_part(text->bounds, run, &part, &relative))
        return;
    const float placement[6] = {1.0f, 0.0f, 0.0f, 1.0f, float(-run.x), float(-run.y)};
    composite_text_row(text->text, placement, destination, buffer_rows(run), buffer_width(run), &relative);
}

} // namespace compositor
