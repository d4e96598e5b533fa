// layers/composite_depth.cpp: the combined paint depth of a run, the depth
// line cache, and the impasto lighting of composited rows.
#include <algorithm>

#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "raster/wet_media_services.h"
#include "shapes/shapes_services.h"

namespace compositor {
namespace {

// A depth run starts flat (0x080000) and fully shaded.
constexpr uint32_t kDepthRunStart = 0xFF080000;
// The scale every depth method is called with: 7.5 in 16.16.
constexpr int32_t kDepthScale = 0x78000;
constexpr uint32_t kDepthBits = 0x00FFFFFF;

// The depth line held in the previous-line buffer: its document and layer
// (null for the combined depth), row, first column and pixel count. A line
// built for another document or layer is never taken for this one.
struct DepthLineCache {
    const DocumentRecord* document = nullptr;
    const FloaterRecord* layer = nullptr;
    int32_t row = -1, first = -1, count = -1;

    bool holds(const DocumentRecord* d, const FloaterRecord* l, int32_t r, int32_t f, int32_t c) const
    {
        return document == d && layer == l && row == r && first == f && count >= c;
    }
};
DepthLineCache g_depth_cache;

bool has_depth_plane(const FloaterRecord& floater)
{
    return floater.third_plane.valid != 0;
}

bool shapes_its_depth(const FloaterRecord& floater)
{
    return (floater.type == kFloaterImage || floater.type == kFloaterPlugin) && has_depth_plane(floater);
}

// A floater's own depth enters through its depth method, over the whole run.
void add_floater_depth(FloaterRecord* floater, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    uint32_t* depths = g_compositor_buffers.row_a();
    uint32_t* colours = g_compositor_buffers.row_b();
    const auto row = int16_t(y - floater->v);
    const auto column = int16_t(x - floater->h);
    tile_grid_get_row_clipped(&floater->third_plane, row, column, int16_t(count), depths);
    tile_grid_get_row_clipped(&floater->color_plane, row, column, int16_t(count), colours);
    select_depth_method(floater);
    g_depth_method(out, depths, colours, kDepthScale, int16_t(count));
}

// What an opaque floater does to the shading under it: without depth it
// hides it, with depth it is shaded in full.
void cover_depth(const FloaterRecord& floater, const uint32_t* colours, uint32_t* out, int32_t count)
{
    const bool has_depth = shapes_its_depth(floater) && floater.depth_method != kDepthMethodNone;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t t = colours[i] >> 24;
        const uint32_t coverage = out[i] >> 24;
        const uint32_t next = has_depth ? std::max(coverage, 255 - t) : std::min(coverage, t);
        out[i] = (out[i] & kDepthBits) | (next << 24);
    }
}

void depth_of_floater(FloaterRecord* floater, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    if (shapes_its_depth(*floater))
        add_floater_depth(floater, y, x, count, out);
    FloaterRun run;
    if (!clip_floater_run(*floater, y, x, count, &run))
        return;
    if (floater->type == kFloaterShape) {
        composite_shape_run(static_cast<ShapeFloaterRecord*>(floater), y, x, count, out, 1);
    } else if (floater->type == kFloaterText) {
        composite_text_run(static_cast<TextFloaterRecord*>(floater), y, x, count, out);
    } else if (floater->type != kFloaterGroup) {
        uint32_t* colours = g_compositor_buffers.row_a();
        read_plane_run(&floater->color_plane, y - floater->v, run.start, run.length, colours);
        cover_depth(*floater, colours, out + run.offset, run.length);
    }
}

void combined_depth_line(DocumentRecord* document, FloaterRecord*, int32_t y, int32_t x, int32_t count,
                         uint32_t* out)
{
    composite_depth_row(document, nullptr, int16_t(y), int16_t(x), int16_t(count), out);
}

} // namespace

void empty_depth_cache()
{
    g_depth_cache = DepthLineCache{};
}

bool impasto_lit(const DocumentRecord* document)
{
    return has_depth_plane(*document) && document->impasto_settings != nullptr &&
           document->impasto_settings->shown != 0;
}

const uint32_t* light_run(DocumentRecord* document, FloaterRecord* layer, DepthLineBuilder build, int32_t y,
                          int32_t x, int32_t count, const uint32_t* colours)
{
    CompositorBuffers& buffers = g_compositor_buffers;
    // The left neighbour is fetched when there is one and the line has room for it.
    const int32_t lead = x > 0 && count < kCompositeRunMax ? 1 : 0;
    const int32_t first = x - lead;
    const int32_t width = count + lead;
    if (y > 0 && !g_depth_cache.holds(document, layer, y - 1, first, count))
        build(document, layer, y - 1, first, width, buffers.previous_depth);
    build(document, layer, y, first, width, buffers.current_depth);
    const uint32_t* current = buffers.current_depth + lead;
    const uint32_t* previous = y > 0 ? buffers.previous_depth + lead : current;
    uint32_t* lit = buffers.row_a();
    document->impasto_settings->DepthRowToSlopes(current, previous, lit, buffers.current_depth[0],
                                                 int16_t(count));
    document->impasto_settings->ShadeRow(colours, lit, lit, int16_t(count));
    g_depth_cache = {document, layer, y, first, count};
    std::swap(buffers.current_depth, buffers.previous_depth);
    return current;
}

void light_impasto_run(DocumentRecord* document, int32_t y, int32_t x, int32_t count, uint32_t* destination)
{
    const uint32_t* depth = light_run(document, nullptr, &combined_depth_line, y, x, count, destination);
    const uint32_t* lit = g_compositor_buffers.row_a();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t coverage = depth[i] >> 24;
        if (coverage == 255)
            destination[i] = lit[i];
        else if (coverage != 0)
            destination[i] = mix_colors_dithered(destination[i], lit[i], coverage * 257);
    }
}

} // namespace compositor

void composite_depth_row(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                         int16_t count, uint32_t* out)
{
    if (count <= 0 || count > kCompositeRunMax || !init_compositor_buffers())
        return;
    std::fill_n(out, count, compositor::kDepthRunStart);
    if (compositor::has_depth_plane(*document)) {
        uint32_t* depths = g_compositor_buffers.row_a();
        compositor::read_plane_run(&document->third_plane, y, x, count, depths);
        depth_method_add_row(out, depths, nullptr, 0, count);
    }
    if (list_is_empty(&document->floaters))
        return;
    const NestedFloaterWalk nested; // the caller may be walking the tree
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        if (floater == stop)
            break;
        if ((floater->flags & kFloaterHidden) == 0)
            compositor::depth_of_floater(floater, y, x, count, out);
    }
}
