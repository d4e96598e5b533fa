// shell/view_render_height.cpp: the impasto pass: composited height bands in
// picture coordinates, and the lighting of the colour band from them.
#include <algorithm>

#include "layers/floater_tree.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_reflection.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/view_render.h"
#include "shell/view_render_internal.h"

using view_render::BandContext;
using view_render::HeldTile;

namespace {

// A flat height with full shading coverage.
constexpr uint32_t kFlatHeight = 0xFF080000;

// What draw_height_tile needs for one plane. The defaults serve the canvas: no offset, and heights
// added to the flat band. Floaters set their own offset and mode.
struct HeightPass {
    BandContext* band = nullptr;
    TileGrid* plane = nullptr;
    TileGrid* colours = nullptr; // mode 12 with the replace method: the floater's colour plane
    OktPoint offset;
    ViewDrawMode mode = ViewDrawMode::kHeightAdd;
    int16_t last_column = 0;
};

// Called by walk_band_tiles for each tile piece. A tile that cannot be held leaves the band as it
// is there: flat, or with the heights drawn so far.
void draw_height_tile(void* context, int16_t column, int16_t row, const OktRect& picture_rect,
                      const OktRect& window_rect)
{
    auto* pass = static_cast<HeightPass*>(context);
    const int16_t next = column < pass->last_column ? int16_t(column + 1) : int16_t(-1);
    // Heights and colours read together must be laid out alike: both as whole tiles.
    const bool whole = pass->colours != nullptr;
    HeldTile heights;
    if (!heights.hold(pass->plane, column, row, next, whole))
        return;
    HeldTile colours;
    if (whole && !colours.hold(pass->colours, column, row, -1, whole))
        return;
    ViewRows rows;
    rows.mode = pass->mode;
    // The tile's picture position, which turns picture_rect into tile coordinates. With 240-pixel
    // tiles, row 1 and column 2 at offset v 10, h 20 start at v 250, h 500, so a picture column of
    // 510 reads tile column 10.
    const OktPoint origin{int16_t(row * kTileSide + pass->offset.v),
                          int16_t(column * kTileSide + pass->offset.h)};
    rows.source_origin = origin;
    rows.source_rect =
        OktRect{int16_t(picture_rect.top - origin.v), int16_t(picture_rect.left - origin.h),
                int16_t(picture_rect.bottom - origin.v), int16_t(picture_rect.right - origin.h)};
    rows.source = heights.pixels();
    rows.source_stride = heights.stride();
    rows.scratch = g_composite_rows.row(0);
    if (whole) {
        rows.scratch2 = g_composite_rows.row(1);
        rows.colour_source = colours.pixels();
    }
    view_render::draw_tile_rows(*pass->band, rows, window_rect);
}

// Puts the floaters' heights over the canvas heights already in the band, in walk order. The
// floaters' own planes are read, not the rendered copies that the colour pass may draw.
void draw_floater_heights(DocumentRecord* source, BandContext& band, const OktRect& area)
{
    NestedFloaterWalk nested;
    floater_walk_begin(&source->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        if ((floater->flags & kFloaterHidden) != 0 || floater->type == kFloaterGroup ||
            floater->type == kFloaterText)
            continue;
        // The walk's state is global, so this has to be read before the next floater is fetched.
        // Selection matters because floater_area takes it into account for the position.
        const bool selected = floater->selected != 0 || g_floater_walk.effective_selected != 0;
        HeightPass pass;
        const OktRect bounds = view_render::floater_area(floater, selected, &pass.offset);
        OktRect within;
        if (!OktSectRect(&bounds, &area, &within))
            continue;
        // Shapes are tested before the plane check below, so one without a height plane is still
        // rendered.
        if (floater->type == kFloaterShape) {
            view_render::render_shape_floater(floater, band);
            continue;
        }
        if (floater->third_plane.valid == 0)
            continue;
        // The method is chosen anew for each floater before its tiles are walked, since the pass
        // carries only the mode and not the method.
        select_depth_method(floater);
        pass.band = &band;
        pass.plane = &floater->third_plane;
        pass.mode = ViewDrawMode::kHeightMethod;
        // Setting the colour plane also makes draw_height_tile hold both planes as whole tiles.
        if (floater->depth_method == kDepthReplace)
            pass.colours = &floater->color_plane;
        // The right edge is exclusive, hence the - 1. With offset 20 and right edge 500, 479 / 240
        // makes column 1 the last; a right edge of 501 makes it column 2.
        pass.last_column = int16_t((within.right - 1 - pass.offset.h) / kTileSide);
        view_render::walk_band_tiles(band, floater->third_plane, pass.offset, within, draw_height_tile,
                                     &pass);
    }
}

} // namespace

// Fills light from the document's settings and returns true. Without a document, settings or a
// light map it returns false and leaves light untouched. The light map is prepared on first need
// and then kept in the settings.
bool impasto_light_for(const DocumentRecord* document, ImpastoLight* light)
{
    ImpastoSettings* settings = document != nullptr ? document->impasto_settings : nullptr;
    if (settings == nullptr)
        return false;
    if (settings->lightMap == nullptr) {
        settings->PrepareLighting();
        if (settings->lightMap == nullptr)
            return false;
    }
    light->lighting = settings;
    light->surface = settings->Surface();
    light->gain = impasto_gain(settings->amount, settings->depthScale);
    light->reflection = clone_source_reflection();
    return true;
}

// Composes the heights of source over rect, which is in picture coordinates, at one value per
// pixel and rect's width per row. The result is the interrupted state, passed in by the caller and
// possibly changed by the walks; failing to get the row buffers also returns true, before heights
// is touched.
bool compose_height_band(DocumentRecord*, uint32_t* heights, const OktRect& rect, const ViewTransforms& view,
                         bool interrupted, OktRegion* pending, DocumentRecord* source)
{
    if (!alloc_render_rows(kHeightBandRowWidth))
        return true;
    // Whatever no tile covers stays flat, including positions outside the picture. An interrupted
    // call keeps the buffer as it was.
    if (!interrupted)
        std::fill_n(heights, int32_t(rect.bottom - rect.top) * (rect.right - rect.left), kFlatHeight);
    BandContext band(heights, rect, view);
    // The height band lies in picture coordinates: the window's visible region says nothing about it.
    band.check_visible = false;
    band.pending = pending;
    band.interrupted = interrupted;
    OktRect area;
    // A hidden canvas ends the pass here, so its floaters add no heights either.
    if ((source->flags & kFloaterHidden) != 0 || !band.picture_area(source->height, source->width, &area))
        return band.interrupted;
    if (source->third_plane.valid != 0) {
        HeightPass pass;
        pass.band = &band;
        pass.plane = &source->third_plane;
        pass.last_column = int16_t((area.right - 1) / kTileSide);
        view_render::walk_band_tiles(band, source->third_plane, OktPoint{}, area, draw_height_tile, &pass);
    }
    draw_floater_heights(source, band, area);
    return band.interrupted;
}

// Lights the part of the colour band that shows the picture. The height buffer may be too small
// for that part at once, so it is worked through in chunks of rows, each composed and then lit.
// The colours have to be in the band already.
bool light_band_impasto(DocumentRecord* document, uint32_t* band, const OktRect& band_rect, uint32_t* heights,
                        int32_t height_pixels, const ViewTransforms& unit_view, bool interrupted,
                        OktRegion* pending)
{
    const OktRect mapped = view_window_rect_to_picture_rect(document->transforms, band_rect);
    const OktRect picture{0, 0, document->height, document->width};
    OktRect area;
    if (!OktSectRect(&mapped, &picture, &area))
        return interrupted;
    // The lighting reads each pixel's left and upper neighbours.
    const int32_t stride = area.right - area.left + 1;
    const int32_t chunk_rows = height_pixels / stride;
    // One row serves only as the upper neighbour, so a chunk needs at least two. For 65536 height
    // pixels and a stride of 513, a chunk has 127 rows, of which 126 are lit.
    if (chunk_rows < 2)
        return interrupted;
    ImpastoLight light;
    if (!impasto_light_for(document, &light))
        return interrupted;
    BandContext colour(band, band_rect, document->transforms);
    // Chunks overlap by one row, the upper neighbour of the next chunk. For picture rows 0 to 99
    // and 41-row chunks, the tops are -1, 39 and 79, lighting rows 0 to 39, 40 to 79 and 80 to 99.
    for (int32_t top = area.top - 1; top + 1 < area.bottom; top += chunk_rows - 1) {
        const OktRect chunk{int16_t(top), int16_t(area.left - 1),
                            int16_t(std::min<int32_t>(top + chunk_rows, area.bottom)), area.right};
        interrupted =
            compose_height_band(document, heights, chunk, unit_view, interrupted, pending, document);
        // An interrupted chunk is not lit, but the loop goes on, so the later chunks still reach
        // compose_height_band with the flag and the pending region.
        if (interrupted)
            continue;
        const OktRect lit{int16_t(chunk.top + 1), area.left, chunk.bottom, area.right};
        OktRect window = view_picture_rect_to_window_rect(document->transforms, lit);
        // Grown by one pixel on each side so that rounding in the mapping drops no edge pixel,
        // then cut to the band, the only memory that may be written.
        OktInsetRect(&window, -1, -1);
        if (!OktSectRect(&window, &band_rect, &window))
            continue;
        ViewRows rows;
        rows.mode = ViewDrawMode::kImpastoLight;
        rows.source = heights;
        rows.source_origin = OktPoint{chunk.top, chunk.left};
        rows.source_stride = stride;
        // Row 0 and column 0 are left out: they are there only to be read as neighbours.
        rows.source_rect = OktRect{1, 1, int16_t(chunk.bottom - chunk.top), int16_t(stride)};
        rows.light = &light;
        view_render::draw_tile_rows(colour, rows, window);
    }
    return interrupted;
}
