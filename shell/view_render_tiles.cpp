// shell/view_render_tiles.cpp: the band context, holding tiles and walking
// the tiles of a plane that meet a band.
#include <algorithm>

#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shapes/vector/shape_render.h"
#include "shell/render_services.h"
#include "shell/view_render.h"
#include "shell/view_render_internal.h"
#include "toolkit/origin_affine.h"

namespace view_render {

// The transform pointer is kept, not copied, so the ViewTransforms must outlive the context. The
// per-pixel steps and the picture position of window pixel (0, 0) are worked out once here;
// picture_at then needs only multiplications and additions.
BandContext::BandContext(uint32_t* pixels, const OktRect& rect, const ViewTransforms& transforms)
    : band(pixels), band_rect(rect), view(&transforms), steps(view_steps(transforms.window_to_picture)),
      window_zero(view_window_to_picture_fixed(transforms, FixedPoint{}))
{
}

FixedPoint BandContext::picture_at(int32_t x, int32_t y) const
{
    // The products are 64-bit because a single term can pass 32 bits even when the sum fits: 20000
    // pixels at a step of 2.0 (0x20000) make 2621440000. At a step of 0x8000, 300 pixels add
    // 9830400, which is 150.0.
    return FixedPoint{int32_t(window_zero.x + int64_t(x) * steps.du_dx + int64_t(y) * steps.du_dy),
                      int32_t(window_zero.y + int64_t(x) * steps.dv_dx + int64_t(y) * steps.dv_dy)};
}

bool BandContext::inside_picture(int16_t height, int16_t width) const
{
    // The picture is convex: the band lies in it when its four corner pixels do.
    const int32_t xs[2] = {band_rect.left, band_rect.right - 1};
    // The rectangle's right and bottom are exclusive, so the last pixels lie one before them.
    const int32_t ys[2] = {band_rect.top, band_rect.bottom - 1};
    for (const int32_t y : ys)
        for (const int32_t x : xs) {
            const FixedPoint p = picture_at(x, y);
            // The shift drops the fraction: with a width of 100, position 99.9 gives pixel 99 and
            // passes, while 100.0 gives pixel 100 and fails.
            if (p.x < 0 || p.y < 0 || (p.x >> 16) >= width || (p.y >> 16) >= height)
                return false;
        }
    return true;
}

bool BandContext::picture_area(int16_t height, int16_t width, OktRect* area) const
{
    const OktRect mapped = view_window_rect_to_picture_rect(*view, band_rect);
    const OktRect picture{0, 0, height, width};
    return OktSectRect(&mapped, &picture, area);
}

bool HeldTile::hold(TileGrid* grid, int16_t column, int16_t row, int16_t next_column, bool whole)
{
    // Letting go of the previous tile first allows one HeldTile to be reused along a row, and
    // leaves pixels() null if the fetch below fails.
    release();
    const TileCell& cell = grid->cells[row * grid->columns + column];
    if (!whole && cell.tile == nullptr && (cell.flags & CELL_UNIFORM) != 0 &&
        (cell.flags & CELL_SHARED) == 0) {
        // A uniform cell needs no slot: one row of its value, read with stride 0.
        std::fill_n(uniform_row_, kTileSide, cell.value);
        pixels_ = uniform_row_;
        // With stride 0 each line of the tile reads the same row. slot_ stays null, so release has
        // no lock to undo. The pixels lie inside this object and last only until the next hold or
        // release.
        stride_ = 0;
        return true;
    }
    TileSlotHandle handle = tile_grid_get_tile(grid, column, row, 0, 0);
    if (handle == nullptr)
        return false;
    slot_ = tile_slot_of(handle);
    // The lock is a flag, not a count, so its earlier state is remembered; release must not unlock
    // a slot that was already locked before this hold.
    locked_before_ = slot_->flags & SLOT_LOCKED;
    slot_->flags |= SLOT_LOCKED;
    pixels_ = slot_->data;
    stride_ = kTileSide;
    // The current tile is already locked here, so fetching its neighbour cannot cost it its slot.
    // The fetch's result is ignored: the later hold of that column asks again and reports failure
    // itself. Resident and uniform neighbours need no fetch.
    if (next_column >= 0 && next_column < grid->columns) {
        const TileCell& next = grid->cells[row * grid->columns + next_column];
        if (next.tile == nullptr && (next.flags & CELL_UNIFORM) == 0)
            tile_grid_get_tile(grid, next_column, row, 0, 0);
    }
    return true;
}

void HeldTile::release()
{
    // Only a lock that hold itself set is cleared. With slot_ reset afterwards, a second release,
    // such as the destructor's, does nothing.
    if (slot_ != nullptr && locked_before_ == 0)
        slot_->flags &= ~SLOT_LOCKED;
    slot_ = nullptr;
    pixels_ = nullptr;
}

namespace {

// Adds the window area of an undrawn tile, within the visible region, to the pending region.
void add_pending(OktRegion* pending, const OktRect& window_rect)
{
    OktRegion* area = OktNewRgn();
    if (area == nullptr)
        return;
    OktRectRgn(area, &window_rect);
    // Cutting to the visible region before the union keeps covered parts of the window out of the
    // pending region.
    OktSectRgn(area, g_view_visible_rgn, area);
    OktUnionRgn(pending, area, pending);
    OktDisposeRgn(area);
}

} // namespace

// Works in plane elements to find the tile range, then adds the offset back so that the rectangles
// given to draw are in picture coordinates. The interrupted flag lives in the band, so it carries
// over to later walks with the same context.
void walk_band_tiles(BandContext& band, const TileGrid& plane, OktPoint offset, const OktRect& area,
                     TileDrawFn draw, void* context)
{
    // The area in plane elements, cut to the plane.
    const int32_t left = std::max<int32_t>(area.left - offset.h, 0);
    const int32_t top = std::max<int32_t>(area.top - offset.v, 0);
    const int32_t right = std::min<int32_t>(area.right - offset.h, int32_t(plane.columns) * kTileSide);
    const int32_t bottom = std::min<int32_t>(area.bottom - offset.v, int32_t(plane.rows) * kTileSide);
    if (left >= right || top >= bottom)
        return;
    // The bottom edge is exclusive, hence the minus one: an area ending exactly at kTileSide
    // visits row 0 only.
    for (int32_t row = top / kTileSide; row <= (bottom - 1) / kTileSide; ++row) {
        for (int32_t column = left / kTileSide; column <= (right - 1) / kTileSide; ++column) {
            const OktRect tile{int16_t(std::max(row * kTileSide, top) + offset.v),
                               int16_t(std::max(column * kTileSide, left) + offset.h),
                               int16_t(std::min((row + 1) * kTileSide, bottom) + offset.v),
                               int16_t(std::min((column + 1) * kTileSide, right) + offset.h)};
            OktRect window = view_picture_rect_to_window_rect(*band.view, tile);
            // The growth must come before the clip, so that the window rectangle handed on never
            // leaves the band.
            OktInsetRect(&window, -1, -1);
            if (!OktSectRect(&window, &band.band_rect, &window))
                continue;
            if (band.check_visible && !OktRectInRgn(&window, g_view_visible_rgn))
                continue;
            // Typing is polled before each tile that would be drawn, until the first interruption.
            // Bands without a pending region do not poll, since they could not record what was
            // left out.
            if (band.pending != nullptr && !band.interrupted && text_typing_pending())
                band.interrupted = true;
            // The walk goes on after an interruption, so that each remaining tile's area is
            // recorded. A band already interrupted but without a pending region just skips its
            // tiles.
            if (band.interrupted) {
                if (band.pending != nullptr)
                    add_pending(band.pending, window);
                continue;
            }
            draw(context, int16_t(column), int16_t(row), tile, window);
        }
    }
}

// The rows are taken by value, so the caller's source description stays unchanged while steps,
// band and window are filled in.
void draw_tile_rows(const BandContext& band, ViewRows rows, const OktRect& window_rect)
{
    rows.steps = band.steps;
    rows.band = band.band;
    rows.band_rect = band.band_rect;
    const bool uses_scratch =
        rows.mode == ViewDrawMode::kFloater || rows.mode == ViewDrawMode::kFloaterDisplayTables ||
        rows.mode == ViewDrawMode::kMaskBlend || rows.mode == ViewDrawMode::kMaskBlendTable ||
        rows.mode == ViewDrawMode::kHeightAdd || rows.mode == ViewDrawMode::kHeightMethod;
    // Modes that use the scratch rows are split into vertical strips: with scratch rows 100 wide,
    // a window from 0 to 250 is drawn as 0-100, 100-200 and 200-250. Other modes take the full
    // width at once.
    const int32_t piece = uses_scratch ? g_composite_rows.width : window_rect.right - window_rect.left;
    for (int32_t left = window_rect.left; left < window_rect.right; left += piece) {
        rows.window = OktRect{window_rect.top, int16_t(left), window_rect.bottom,
                              int16_t(std::min<int32_t>(left + piece, window_rect.right))};
        // Each strip's start is computed afresh from its own left edge, so no rounding error
        // builds up from strip to strip.
        rows.start = band.picture_at(left, window_rect.top);
        // This range test relies on the mask modes standing together in the enum, from kMaskGrey
        // to kMaskTint.
        if (rows.mode >= ViewDrawMode::kMaskGrey && rows.mode <= ViewDrawMode::kMaskTint)
            draw_mask_rows(rows);
        else
            draw_view_rows(rows);
    }
}

void render_shape_floater(FloaterRecord* floater, const BandContext& band)
{
    // Picture to window, moved so that the band's top-left corner is (0, 0).
    OriginAffine transform;
    static_cast<FixedTransform&>(transform) = band.view->picture_to_window;
    // Multiplying by 0x10000 turns whole pixels into 16.16: a band starting at x = 100 shifts the
    // output by -6553600.
    transform.OffsetOutput({-band.band_rect.left * 0x10000, -band.band_rect.top * 0x10000});
    const auto height = int16_t(band.band_rect.bottom - band.band_rect.top);
    const auto width = int16_t(band.band_rect.right - band.band_rect.left);
    const OktRect whole{0, 0, height, width};
    auto* shape = static_cast<ShapeRecord*>(floater);
    // The fill goes first so that the stroke is drawn over it.
    if ((shape->flags & kFloaterFillOn) != 0)
        render_shape_tile(shape, transform, band.band, height, width, whole, kShapePassFill);
    if ((shape->flags & kFloaterStrokeOn) != 0)
        render_shape_tile(shape, transform, band.band, height, width, whole, kShapePassStroke);
}

OktRect floater_area(const FloaterRecord* floater, bool selected, OktPoint* offset)
{
    OktRect area = floater->bounds;
    *offset = OktPoint{floater->v, floater->h};
    if (selected) {
        // Bounds and offset move by the same drag, so the floater's pixels stay aligned with its
        // area. The record itself is not changed.
        OktOffsetRect(&area, g_floater_drag_offset.h, g_floater_drag_offset.v);
        offset->v = int16_t(offset->v + g_floater_drag_offset.v);
        offset->h = int16_t(offset->h + g_floater_drag_offset.h);
    }
    return area;
}

bool layer_mask_shown_as_channel(DocumentRecord* document, const FloaterRecord* floater)
{
    const ChannelNode* channel = get_current_channel(document);
    // The final null test keeps a floater without a mask from matching a channel whose mask is
    // null too.
    return channel != nullptr && (channel->kind == 3 || channel->kind == 4) &&
           channel->mask == floater->layer_mask && floater->layer_mask != nullptr;
}

} // namespace view_render
