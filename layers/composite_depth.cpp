// layers/composite_depth.cpp: the combined paint depth of a run, the depth
// line cache, and the impasto lighting of composited rows.
#include <algorithm>

#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"
#include "media/impasto_settings.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"

namespace compositor {
namespace {

// A depth run starts flat (0x080000) and fully shaded.
constexpr uint32_t kDepthRunStart = 0xFF080000;
constexpr uint32_t kDepthBits = 0x00FFFFFF;

// The depth line held in the previous-line buffer: its document, builder key
// (the layer, or the stop floater of a combined depth), axis, line (row for
// rows, column for columns), first position and pixel count. A line built for
// another document, key or axis is never taken for this one: a pass that
// goes from rows to columns starts again.
struct DepthLineCache {
    const DocumentRecord* document = nullptr;
    const FloaterRecord* layer = nullptr;
    RunAxis axis = RunAxis::kRow;
    int32_t line = -1, first = -1, count = -1;

    bool holds(const DocumentRecord* d, const FloaterRecord* l, RunAxis a, int32_t n, int32_t f,
               int32_t c) const
    {
        return document == d && layer == l && axis == a && line == n && first == f && count >= c;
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

// The run in a floater's plane coordinates.
PixelRun in_floater(const FloaterRecord& floater, const PixelRun& run)
{
    return PixelRun{run.y - floater.v, run.x - floater.h, run.count, run.axis};
}

// A floater's own depth enters through its depth method, over the whole run.
void add_floater_depth(FloaterRecord* floater, const PixelRun& run, uint32_t* out)
{
    uint32_t* depths = g_compositor_buffers.row_a();
    uint32_t* colours = g_compositor_buffers.row_b();
    const PixelRun local = in_floater(*floater, run);
    read_plane_run(&floater->third_plane, local, depths);
    read_plane_run(&floater->color_plane, local, colours);
    select_depth_method(floater);
    g_depth_method(out, depths, colours, kImpastoReplaceOffset, int16_t(run.count));
}

// What an opaque floater does to the shading under it: without depth it
// hides it, with depth it is shaded in full.
void cover_depth(const FloaterRecord& floater, const uint32_t* colours, uint32_t* out, int32_t count)
{
    const bool has_depth = shapes_its_depth(floater) && floater.depth_method != kDepthNone;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t t = colours[i] >> 24;
        const uint32_t coverage = out[i] >> 24;
        const uint32_t next = has_depth ? std::max(coverage, 255 - t) : std::min(coverage, t);
        out[i] = (out[i] & kDepthBits) | (next << 24);
    }
}

// An image floater whose coverage another source gives, over its whole
// plane rather than its bounds.
void depth_of_covered_floater(FloaterRecord* floater, const DepthCoverage& coverage, const PixelRun& run,
                              uint32_t* out)
{
    if (shapes_its_depth(*floater))
        add_floater_depth(floater, run, out);
    const OktRect plane{floater->v, floater->h, int16_t(floater->v + floater->height),
                        int16_t(floater->h + floater->width)};
    FloaterRun part;
    if (!clip_run(plane, floater->h, floater->v, run, &part))
        return;
    uint32_t* colours = g_compositor_buffers.row_a();
    read_floater_run(&floater->color_plane, run.axis, part, colours);
    coverage.replace(run, part, colours);
    cover_depth(*floater, colours, out + part.offset, part.length);
}

void depth_of_floater(FloaterRecord* floater, const PixelRun& run, uint32_t* out)
{
    if (shapes_its_depth(*floater))
        add_floater_depth(floater, run, out);
    FloaterRun part;
    if (!clip_floater_run(*floater, run, &part))
        return;
    if (floater->type == kFloaterShape) {
        composite_shape_run(static_cast<ShapeRecord*>(floater), run, out, 1);
    } else if (floater->type == kFloaterText) {
        composite_text_run(static_cast<TextFloaterRecord*>(floater), run, out);
    } else if (floater->type != kFloaterGroup) {
        uint32_t* colours = g_compositor_buffers.row_a();
        read_floater_run(&floater->color_plane, run.axis, part, colours);
        cover_depth(*floater, colours, out + part.offset, part.length);
    }
}

} // namespace

void combined_depth_line(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& line,
                         uint32_t* out)
{
    composite_depth_run(document, stop, line, out, nullptr);
}

void empty_depth_cache()
{
    g_depth_cache = DepthLineCache{};
}

bool impasto_lit(const DocumentRecord* document)
{
    return has_depth_plane(*document) && document->impasto_settings != nullptr &&
           document->impasto_shown != 0;
}

const uint32_t* light_run(DocumentRecord* document, const FloaterRecord* layer, DepthLineBuilder build,
                          const PixelRun& run, const uint32_t* colours)
{
    CompositorBuffers& buffers = g_compositor_buffers;
    const bool row = run.axis == RunAxis::kRow;
    // Along the run: the pixel before it is fetched when there is one and the
    // line has room for it. Across: the line before is row y - 1 or column x - 1.
    const int32_t along = row ? run.x : run.y;
    const int32_t line = row ? run.y : run.x;
    const int32_t lead = along > 0 && run.count < kCompositeRunMax ? 1 : 0;
    const int32_t first = along - lead;
    const int32_t width = run.count + lead;
    const auto line_run = [&](int32_t n) {
        return row ? PixelRun{n, first, width, run.axis} : PixelRun{first, n, width, run.axis};
    };
    if (line > 0 && !g_depth_cache.holds(document, layer, run.axis, line - 1, first, run.count))
        build(document, layer, line_run(line - 1), buffers.previous_depth);
    build(document, layer, line_run(line), buffers.current_depth);
    const uint32_t* current = buffers.current_depth + lead;
    const uint32_t* previous = line > 0 ? buffers.previous_depth + lead : current;
    uint32_t* lit = buffers.row_a();
    document->impasto_settings->DepthRowToSlopes(current, previous, lit, buffers.current_depth[0],
                                                 int16_t(run.count));
    document->impasto_settings->ShadeRow(colours, lit, lit, int16_t(run.count));
    g_depth_cache = {document, layer, run.axis, line, first, run.count};
    std::swap(buffers.current_depth, buffers.previous_depth);
    return current;
}

void light_composited_run(DocumentRecord* document, const FloaterRecord* key, DepthLineBuilder build,
                          const PixelRun& run, uint32_t* destination)
{
    const uint32_t* depth = light_run(document, key, build, run, destination);
    const uint32_t* lit = g_compositor_buffers.row_a();
    for (int32_t i = 0; i < run.count; ++i) {
        const uint32_t coverage = depth[i] >> 24;
        if (coverage == 255)
            destination[i] = lit[i];
        else if (coverage != 0)
            destination[i] = mix_colors_dithered(destination[i], lit[i], coverage * 257);
    }
}

void light_impasto_run(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& run,
                       uint32_t* destination)
{
    light_composited_run(document, stop, &combined_depth_line, run, destination);
}

void composite_depth_run(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& run,
                         uint32_t* out, const DepthCoverage* coverage)
{
    std::fill_n(out, run.count, kDepthRunStart);
    if (has_depth_plane(*document)) {
        uint32_t* depths = g_compositor_buffers.row_a();
        read_plane_run(&document->third_plane, run, depths);
        depth_method_add_row(out, depths, nullptr, 0, int16_t(run.count));
    }
    if (list_is_empty(&document->floaters))
        return;
    const NestedFloaterWalk nested; // the caller may be walking the tree
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        if (floater == stop)
            break;
        if ((floater->flags & kFloaterHidden) != 0)
            continue;
        if (coverage != nullptr && floater == coverage->floater && floater->type == kFloaterImage)
            depth_of_covered_floater(floater, *coverage, run, out);
        else
            depth_of_floater(floater, run, out);
    }
}

} // namespace compositor

void composite_depth_row(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                         int16_t count, uint32_t* out)
{
    if (count <= 0 || count > kCompositeRunMax || !init_compositor_buffers())
        return;
    compositor::composite_depth_run(document, stop, compositor::PixelRun{y, x, count}, out, nullptr);
}
