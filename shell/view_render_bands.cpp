// shell/view_render_bands.cpp: compositing one colour band: the canvas (or
// the checkerboard of a hidden canvas, or the displayed mask alone), the
// visible floaters over it, and the user masks' overlays.
#include <algorithm>
#include <cstring>

#include "color/color_tables.h"
#include "layers/channel_list.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/render_services.h"
#include "shell/view_kernels_internal.h"
#include "shell/view_render.h"
#include "shell/view_render_internal.h"

using view_render::BandContext;
using view_render::HeldTile;

namespace {

// The colour correction tables while they hold a curve; null while they are
// the identity, which the kernels then skip.
const DisplayTables* view_display_tables()
{
    return color_tables_identity() ? nullptr : color_correction_tables();
}

// Layer-mask values beside a floater tile: source row r at 960 x r bytes.
constexpr int32_t kMaskRowStride = 960;
alignas(4) uint8_t g_band_mask_rows[kTileSide * kMaskRowStride];

// The whole band in one colour.
void fill_band(uint32_t* band, const OktRect& band_rect, uint32_t colour)
{
    std::fill_n(band, int32_t(band_rect.bottom - band_rect.top) * (band_rect.right - band_rect.left), colour);
}

// One colour over a window rectangle of the band.
void fill_window_rect(const BandContext& band, const OktRect& rect, uint32_t colour)
{
    const int32_t width = band.band_rect.right - band.band_rect.left;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::fill_n(band.band + (y - band.band_rect.top) * width + (rect.left - band.band_rect.left),
                    rect.right - rect.left, colour);
}

// The rows of the picture's tile (column, row) in `mode`: the tile's first
// pixel at its picture position, its valid part the picture rectangle's.
ViewRows picture_tile_rows(ViewDrawMode mode, int16_t row, int16_t column, const OktRect& picture_rect)
{
    ViewRows rows;
    rows.mode = mode;
    const OktPoint origin{int16_t(row * kTileSide), int16_t(column * kTileSide)};
    rows.source_origin = origin;
    rows.source_rect =
        OktRect{int16_t(picture_rect.top - origin.v), int16_t(picture_rect.left - origin.h),
                int16_t(picture_rect.bottom - origin.v), int16_t(picture_rect.right - origin.h)};
    return rows;
}

struct CanvasPass {
    BandContext* band = nullptr;
    uint32_t paper = 0;
    TileGrid* plane = nullptr;
    ViewDrawMode mode = ViewDrawMode::kCopy;
    int16_t last_column = 0;
};

void draw_canvas_tile(void* context, int16_t column, int16_t row, const OktRect& picture_rect,
                      const OktRect& window_rect)
{
    auto* pass = static_cast<CanvasPass*>(context);
    ViewRows rows = picture_tile_rows(pass->mode, row, column, picture_rect);
    if (pass->mode == ViewDrawMode::kCheckerboard) {
        view_render::draw_tile_rows(*pass->band, rows, window_rect);
        return;
    }
    HeldTile tile;
    if (!tile.hold(pass->plane, column, row,
                   column < pass->last_column ? int16_t(column + 1) : int16_t(-1))) {
        // A tile that cannot be read shows the paper.
        fill_window_rect(*pass->band, window_rect, pass->paper);
        return;
    }
    rows.source = tile.pixels();
    rows.source_stride = tile.stride();
    rows.tables = view_display_tables();
    view_render::draw_tile_rows(*pass->band, rows, window_rect);
}

// A mask plane as the view reads it: the picture position (v, h) of its
// value (0, 0). A user mask lies on its document; a layer mask at its bounds.
struct MaskSource {
    TileGrid* plane = nullptr;
    OktPoint origin;
};

MaskSource layer_mask_source(LayerMaskRecord& mask)
{
    const OktRect bounds = mask.GetBounds();
    return MaskSource{&mask.mask_pixels, OktPoint{bounds.top, bounds.left}};
}

MaskSource user_mask_source(MaskRecord& mask)
{
    return MaskSource{&mask.mask_pixels, OktPoint{0, 0}};
}

// The mask a document shows in place of its picture: its current floater's
// layer mask or one of its own user masks.
MaskSource displayed_mask_source(const DocumentRecord* document, void* displayed)
{
    const FloaterRecord* floater = document->current_floater;
    if (floater != nullptr && displayed == floater->layer_mask)
        return layer_mask_source(*static_cast<LayerMaskRecord*>(displayed));
    return user_mask_source(*static_cast<MaskRecord*>(displayed));
}

// Reads the mask values of a tile's source rectangle, the tile's value (0, 0)
// at picture position `tile_origin` (values outside the mask's plane read its fill).
void read_mask_rows(const MaskSource& mask, OktPoint tile_origin, const OktRect& source_rect)
{
    TileGrid* plane = mask.plane;
    const int32_t plane_width = int32_t(plane->columns) * kTileSide * 4;
    const int32_t plane_height = int32_t(plane->rows) * kTileSide;
    for (int32_t r = source_rect.top; r < source_rect.bottom; ++r) {
        uint8_t* out = g_band_mask_rows + r * kMaskRowStride + source_rect.left;
        const int32_t count = source_rect.right - source_rect.left;
        const int32_t y = tile_origin.v + r - mask.origin.v;
        const int32_t x = tile_origin.h + source_rect.left - mask.origin.h;
        const int32_t first = std::clamp(x, 0, plane_width);
        const int32_t end = std::clamp(x + count, 0, plane_width);
        std::memset(out, int(uint8_t(plane->fill)), size_t(count));
        if (y >= 0 && y < plane_height && first < end)
            tile_grid_get_byte_row(plane, int16_t(y), int16_t(first), int16_t(end - first), out + (first - x),
                                   0);
    }
}

// When a tile lies on a tile of the mask (the mask's tile columns hold four
// picture tiles side by side, 240 bytes apart), the mask tile's own rows
// serve as the mask rows; otherwise null.
const uint8_t* aligned_mask_rows(const MaskSource& mask, OktPoint tile_origin, HeldTile* held)
{
    const int32_t x = tile_origin.h - mask.origin.h;
    const int32_t y = tile_origin.v - mask.origin.v;
    if (x < 0 || y < 0 || x % kTileSide != 0 || y % kTileSide != 0)
        return nullptr;
    const int32_t column = x / kMaskRowStride;
    const int32_t row = y / kTileSide;
    if (column >= mask.plane->columns || row >= mask.plane->rows)
        return nullptr;
    if (!held->hold(mask.plane, int16_t(column), int16_t(row), -1, true))
        return nullptr;
    return reinterpret_cast<const uint8_t*>(held->pixels()) + x % kMaskRowStride;
}

// The mask rows of a tile's source rectangle, 960 bytes apart.
const uint8_t* mask_rows_of(const MaskSource& mask, OktPoint tile_origin, const OktRect& source_rect,
                            HeldTile* held)
{
    if (const uint8_t* rows = aligned_mask_rows(mask, tile_origin, held))
        return rows;
    read_mask_rows(mask, tile_origin, source_rect);
    return g_band_mask_rows;
}

// A mask drawn over the picture's tiles: alone in grey, or as an overlay.
struct MaskPass {
    BandContext* band = nullptr;
    MaskSource mask;
    ViewDrawMode mode = ViewDrawMode::kMaskGrey;
    uint32_t colour = 0;
    uint16_t opacity = 0;
};

void draw_mask_tile(void* context, int16_t column, int16_t row, const OktRect& picture_rect,
                    const OktRect& window_rect)
{
    auto* pass = static_cast<MaskPass*>(context);
    ViewRows rows = picture_tile_rows(pass->mode, row, column, picture_rect);
    HeldTile mask_tile;
    rows.source = mask_rows_of(pass->mask, rows.source_origin, rows.source_rect, &mask_tile);
    rows.source_stride = kMaskRowStride;
    rows.tables = view_display_tables();
    rows.colour = pass->colour;
    rows.opacity = pass->opacity;
    view_render::draw_tile_rows(*pass->band, rows, window_rect);
}

// Every shown user mask of the document over the picture, in its colour and opacity.
void draw_mask_overlays(const DocumentRecord* document, const TileGrid& plane, BandContext& band,
                        const OktRect& area)
{
    const CircularList& masks = document->user_masks;
    for (CircularList* at = masks.next; at != &masks; at = at->next) {
        auto* mask = static_cast<MaskRecord*>(at);
        if (mask->mask_visible == 0 || mask->mask_pixels.valid == 0)
            continue;
        MaskPass pass{&band, user_mask_source(*mask), ViewDrawMode::kMaskOverlay, mask->mask_color,
                      mask->mask_opacity};
        view_render::walk_band_tiles(band, plane, OktPoint{}, area, draw_mask_tile, &pass);
    }
}

struct FloaterPass {
    BandContext* band = nullptr;
    FloaterRecord* floater = nullptr;
    OktPoint offset;     // picture position of the floater's plane element (0, 0)
    OktPoint mask_shift; // the drag offset the floater is drawn with
    ViewDrawMode mode = ViewDrawMode::kFloater;
    LayerMaskRecord* mask = nullptr;
    int16_t last_column = 0;
};

bool identity_steps(const ViewSteps& steps)
{
    return steps.du_dx == 0x10000 && steps.dv_dx == 0 && steps.du_dy == 0 && steps.dv_dy == 0x10000;
}

// At 100% without rotation each window row of a tile is a run of one source
// row: an unmasked floater's row blender reads the tile row itself.
void blend_identity_rows(const FloaterPass& pass, const ViewRows& rows, const OktRect& window_rect)
{
    const BandContext& band = *pass.band;
    const FixedPoint first = band.picture_at(window_rect.left, window_rect.top);
    const int32_t u0 = (first.x >> 16) - rows.source_origin.h; // source column at window_rect.left
    const int32_t v0 = (first.y >> 16) - rows.source_origin.v;
    const int32_t begin = std::max<int32_t>(0, rows.source_rect.left - u0);
    const int32_t end = std::min<int32_t>(window_rect.right - window_rect.left, rows.source_rect.right - u0);
    if (begin >= end)
        return;
    const auto* pixels = static_cast<const uint32_t*>(rows.source);
    const int32_t band_width = band.band_rect.right - band.band_rect.left;
    // The tile rows are read straight from memory: ask for them ahead, as the walks do.
    ViewRows read = rows;
    read.steps = band.steps;
    const int32_t u = (u0 + begin) << 16;
    view_kernels::SourcePrefetch prefetch(read, u, v0 << 16, end - begin,
                                          window_rect.bottom - window_rect.top);
    for (int32_t y = window_rect.top; y < window_rect.bottom; ++y) {
        const int32_t v = v0 + (y - window_rect.top);
        prefetch.before_row(u, v << 16);
        if (v < rows.source_rect.top || v >= rows.source_rect.bottom)
            continue;
        g_row_blender(band.band + (y - band.band_rect.top) * band_width +
                          (window_rect.left + begin - band.band_rect.left),
                      pixels + v * rows.source_stride + u0 + begin, int16_t(end - begin));
    }
}

void draw_floater_tile(void* context, int16_t column, int16_t row, const OktRect& picture_rect,
                       const OktRect& window_rect)
{
    auto* pass = static_cast<FloaterPass*>(context);
    HeldTile tile;
    if (!tile.hold(&pass->floater->color_plane, column, row,
                   column < pass->last_column ? int16_t(column + 1) : int16_t(-1)))
        return;
    ViewRows rows;
    rows.mode = pass->mode;
    const OktPoint origin{int16_t(row * kTileSide + pass->offset.v),
                          int16_t(column * kTileSide + pass->offset.h)};
    rows.source_origin = origin;
    rows.source_rect =
        OktRect{int16_t(picture_rect.top - origin.v), int16_t(picture_rect.left - origin.h),
                int16_t(picture_rect.bottom - origin.v), int16_t(picture_rect.right - origin.h)};
    rows.source = tile.pixels();
    rows.source_stride = tile.stride();
    if (pass->mode == ViewDrawMode::kFloater && pass->mask == nullptr && identity_steps(pass->band->steps)) {
        blend_identity_rows(*pass, rows, window_rect);
        return;
    }
    rows.scratch = g_composite_rows.row(0);
    rows.scratch2 = g_composite_rows.row(1);
    rows.tables = view_display_tables();
    HeldTile mask_tile;
    if (pass->mask != nullptr) {
        // The mask moves with the floater while it is dragged.
        const OktPoint mask_origin{int16_t(origin.v - pass->mask_shift.v),
                                   int16_t(origin.h - pass->mask_shift.h)};
        rows.mask_rows =
            mask_rows_of(layer_mask_source(*pass->mask), mask_origin, rows.source_rect, &mask_tile);
    }
    view_render::draw_tile_rows(*pass->band, rows, window_rect);
}

bool is_raster_floater(int16_t type)
{
    return type == kFloaterImage || type == kFloaterPlugin || type == kFloaterWaterColor ||
           type == kFloaterLiquidInk;
}

// A floater other than an image or water-colour floater with an applied
// layer mask is drawn from its rendered copy, remade when missing or stale.
FloaterRecord* floater_for_drawing(FloaterRecord* floater)
{
    if (floater->type == kFloaterImage || floater->type == kFloaterWaterColor ||
        applied_layer_mask(floater) == nullptr)
        return floater;
    if (floater_rendered_copy(floater) == nullptr || floater_rendering_stale(floater))
        refresh_floater_rendering(floater);
    FloaterRecord* copy = floater_rendered_copy(floater);
    return copy != nullptr ? copy : floater;
}

// A text floater's glyphs composited into the band through the view moved
// to the band (and, while dragged, by the drag offset).
void draw_text_floater(TextFloaterRecord* text, const BandContext& band, OktPoint drag)
{
    if (text->text == nullptr)
        return;
    FixedTransform view = band.view->picture_to_window;
    view.OffsetOutput(
        FixedPoint{-(int32_t(band.band_rect.left) << 16), -(int32_t(band.band_rect.top) << 16)});
    view.OffsetInput(FixedPoint{-(int32_t(drag.h) << 16), -(int32_t(drag.v) << 16)});
    // x' = a (x - in.x) + c (y - in.y) + out.x, and y' alike, as a 2 x 3 matrix of reals.
    const float a = float(view.a) / 65536.0f, b = float(view.b) / 65536.0f;
    const float c = float(view.c) / 65536.0f, d = float(view.d) / 65536.0f;
    const float in_x = float(view.inX) / 65536.0f, in_y = float(view.inY) / 65536.0f;
    const float placement[6] = {a,
                                b,
                                c,
                                d,
                                float(view.outX) / 65536.0f - a * in_x - c * in_y,
                                float(view.outY) / 65536.0f - b * in_x - d * in_y};
    const int16_t height = int16_t(band.band_rect.bottom - band.band_rect.top);
    const int16_t width = int16_t(band.band_rect.right - band.band_rect.left);
    const OktRect clip{0, 0, height, width};
    composite_text_row(text->text, placement, band.band, height, width, &clip);
}

struct BandFlags {
    bool tables = false;       // display tables active
    bool current_only = false; // only the front document's current floater is drawn
    bool mask_alone = false;
    bool mask_overlay = false; // the document's shown user masks are drawn over the picture
};

void draw_floaters(DocumentRecord* document, DocumentRecord* source, BandContext& band, const OktRect& area,
                   const BandFlags& flags)
{
    NestedFloaterWalk nested;
    floater_walk_begin(&source->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        if (flags.current_only ? floater != document->current_floater : flags.mask_alone)
            continue;
        if ((floater->flags & kFloaterHidden) != 0)
            continue;
        FloaterRecord* drawn = floater_for_drawing(floater);
        const bool selected = floater->selected != 0 || g_floater_walk.effective_selected != 0;
        FloaterPass pass;
        const OktRect bounds = view_render::floater_area(drawn, selected, &pass.offset);
        OktRect within;
        if (!OktSectRect(&bounds, &area, &within))
            continue;
        if (drawn->type == kFloaterShape) {
            view_render::render_shape_floater(drawn, band);
            continue;
        }
        if (drawn->type == kFloaterText) {
            draw_text_floater(static_cast<TextFloaterRecord*>(drawn), band,
                              selected ? g_floater_drag_offset : OktPoint{});
            continue;
        }
        if (!is_raster_floater(drawn->type) || drawn->color_plane.valid == 0)
            continue;
        select_row_blender(drawn);
        pass.band = &band;
        pass.floater = drawn;
        pass.mask_shift = selected ? g_floater_drag_offset : OktPoint{};
        const bool current = floater == document->current_floater;
        pass.mode = flags.tables && current ? ViewDrawMode::kFloaterDisplayTables : ViewDrawMode::kFloater;
        pass.mask = pass.mode == ViewDrawMode::kFloater ? applied_layer_mask(drawn) : nullptr;
        if (pass.mask != nullptr && pass.mask->mask_pixels.valid == 0)
            pass.mask = nullptr;
        pass.last_column = int16_t((within.right - 1 - pass.offset.h) / kTileSide);
        view_render::walk_band_tiles(band, drawn->color_plane, pass.offset, within, draw_floater_tile, &pass);
    }
}

} // namespace

bool compose_view_band(DocumentRecord* document, uint32_t* band, const OktRect& band_rect,
                       const ViewTransforms& view, bool interrupted, OktRegion* pending,
                       DocumentRecord* source)
{
    const bool hidden = (source->flags & kFloaterHidden) != 0;
    const bool mask_view = !hidden && document->mask_view_shown != 0;
    void* displayed = get_displayed_mask(document);
    BandFlags flags;
    flags.tables = !color_tables_identity() && source == document;
    flags.mask_alone =
        mask_view && document->composite_hidden != 0 && document->mask_overlay == 0 && displayed != nullptr;
    flags.mask_overlay = mask_view && document->composite_hidden == 0 && document->mask_overlay != 0;
    flags.current_only = doc_shows_mask_overlay(document);

    if (!alloc_render_rows(kColourBandRowWidth))
        return true;
    BandContext context(band, band_rect, view);
    // The canvas covers every band pixel that shows the picture: only a band
    // reaching beyond the picture (a turned view's corners, a partial pixel
    // at an edge) needs the surround first, as the margins show it.
    if (!interrupted && !context.inside_picture(source->height, source->width))
        fill_band(band, band_rect, view_surround_colour(document));

    context.pending = pending;
    context.interrupted = interrupted;
    OktRect area;
    if (!context.picture_area(source->height, source->width, &area))
        return context.interrupted;

    CanvasPass canvas;
    canvas.band = &context;
    canvas.plane = &source->color_plane;
    canvas.paper = document->paper_color;
    canvas.mode = hidden
                      ? ViewDrawMode::kCheckerboard
                      : (flags.tables && document->current_floater == nullptr ? ViewDrawMode::kDisplayTables
                                                                              : ViewDrawMode::kCopy);
    canvas.last_column = int16_t((area.right - 1) / kTileSide);
    if (flags.mask_alone) {
        const bool grey_tables = flags.tables && document->current_floater == nullptr;
        MaskPass alone{&context, displayed_mask_source(document, displayed),
                       grey_tables ? ViewDrawMode::kMaskGreyTable : ViewDrawMode::kMaskGrey};
        view_render::walk_band_tiles(context, source->color_plane, OktPoint{}, area, draw_mask_tile, &alone);
    } else {
        view_render::walk_band_tiles(context, source->color_plane, OktPoint{}, area, draw_canvas_tile,
                                     &canvas);
    }
    draw_floaters(document, source, context, area, flags);
    if (flags.mask_overlay)
        draw_mask_overlays(document, source->color_plane, context, area);
    return context.interrupted;
}
