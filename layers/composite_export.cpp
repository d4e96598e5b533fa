// layers/composite_export.cpp: one layer's colour run lit by its own depth,
// as the native file writers store it.
#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"

#include <algorithm>

#include "media/impasto_settings.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"

namespace {

constexpr uint32_t kLayerDepthStart = 0xFF080000;
constexpr int32_t kLayerDepthScale = 0x78000;

// The depth line of one layer alone: the document's own depth for the
// canvas, else the layer's depth through its depth method. The line is in
// the layer's coordinates.
void composite_layer_depth_row(DocumentRecord* document, const FloaterRecord* key,
                               const compositor::PixelRun& line, uint32_t* out)
{
    // The key is the layer being exported; reading its planes may page tiles in.
    auto* layer = const_cast<FloaterRecord*>(key);
    const auto count = int16_t(line.count);
    std::fill_n(out, count, kLayerDepthStart);
    uint32_t* depths = g_compositor_buffers.row_a();
    compositor::read_plane_run(&layer->third_plane, line, depths);
    if (layer == document) {
        depth_method_add_row(out, depths, nullptr, 0, count);
        return;
    }
    uint32_t* colours = g_compositor_buffers.row_b();
    compositor::read_plane_run(&layer->color_plane, line, colours);
    select_depth_method(layer);
    g_depth_method(out, depths, colours, kLayerDepthScale, count);
}

bool lit_for_export(const DocumentRecord* document, const FloaterRecord* layer)
{
    return layer->third_plane.valid != 0 && compositor::impasto_lit(document) &&
           (layer == document || layer->depth_method != kDepthNone);
}

} // namespace

void read_floater_row_for_export(DocumentRecord* document, FloaterRecord* layer, int16_t y, int16_t x,
                                 int16_t count, uint32_t* out)
{
    if (count <= 0 || count > kCompositeRunMax || !init_compositor_buffers())
        return;
    compositor::read_plane_run(&layer->color_plane, y, x, count, out);
    if (!lit_for_export(document, layer))
        return;
    const uint32_t* depth = compositor::light_run(document, layer, &composite_layer_depth_row,
                                                  compositor::PixelRun{y, x, count}, out);
    const uint32_t* lit = g_compositor_buffers.row_a();
    const bool canvas = layer == document;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t coverage = depth[i] >> 24;
        const uint32_t top = out[i] & 0xFF000000u;
        if (coverage == 255 || canvas)
            out[i] = top | (lit[i] & 0x00FFFFFFu);
        else if (coverage != 0)
            out[i] = top | mix_colors_dithered(out[i], lit[i], coverage * 257);
    }
}
