// layers/mask_fit.cpp: keeping a layer mask over its floater as the floater
// moves and changes size. A new grid is always made before the old one is
// given up, so a failure leaves the mask as it was.
#include <algorithm>
#include <vector>

#include "layers/mask_records.h"
#include "palettes/thumbnail.h"
#include "platform/okt_geometry.h"
#include "raster/tile_rows.h"

namespace {

int32_t round_up(int32_t value, int32_t step)
{
    return (value + step - 1) / step * step;
}

int32_t tiles_for(int32_t growth, int32_t side)
{
    return growth > 0 ? (growth + side - 1) / side : 0;
}

bool contains(const OktRect& outer, const OktRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Replaces the mask's grid by one of `to`'s size holding the rows of `from`
// (the old grid's place) at their place. False with the mask unchanged.
bool rebuild_grid(LayerMaskRecord& mask, const OktRect& from, const OktRect& to)
{
    TileGrid grid;
    const int32_t width = int32_t(to.right) - to.left;
    if (!tile_grid_init_like(&grid, &mask, int16_t((width + 3) >> 2), int16_t(to.bottom - to.top),
                             &mask.mask_pixels))
        return false;
    const int32_t old_width = int32_t(from.right) - from.left;
    std::vector<uint8_t> row(size_t(std::max(old_width, 1)));
    for (int32_t y = 0; y < from.bottom - from.top; ++y) {
        if (!tile_grid_get_byte_row(&mask.mask_pixels, int16_t(y), 0, int16_t(old_width), row.data(), 0) ||
            !tile_grid_put_byte_row(&grid, int16_t(y + from.top - to.top), int16_t(from.left - to.left),
                                    int16_t(old_width), row.data())) {
            tile_grid_free(&grid);
            return false;
        }
    }
    tile_grid_free(&mask.mask_pixels);
    mask.mask_pixels = grid;
    tile_grid_set_owner(&mask.mask_pixels, &mask);
    mask.grid_shift_h += from.left - to.left;
    mask.grid_shift_v += from.top - to.top;
    forget_thumbnails_of(&mask);
    return true;
}

// Grows the grid in place by whole tiles towards `needed`; `m` becomes the
// grown place.
bool extend_mask_grid(LayerMaskRecord& mask, OktRect& m, const OktRect& needed)
{
    const int32_t above = tiles_for(m.top - needed.top, kTileSide);
    const int32_t left = tiles_for(m.left - needed.left, kMaskColumnsPerTile);
    const int32_t below = tiles_for(needed.bottom - m.bottom, kTileSide);
    const int32_t right = tiles_for(needed.right - m.right, kMaskColumnsPerTile);
    if (!tile_grid_extend(&mask.mask_pixels, int16_t(above), int16_t(left), int16_t(below), int16_t(right)))
        return false;
    mask.grid_shift_h += left * kMaskColumnsPerTile;
    mask.grid_shift_v += above * kTileSide;
    m = OktRect{int16_t(m.top - above * kTileSide), int16_t(m.left - left * kMaskColumnsPerTile),
                int16_t(m.bottom + below * kTileSide), int16_t(m.right + right * kMaskColumnsPerTile)};
    return true;
}

// A new grid for `needed`, its size rounded up to whole tiles from its top-left.
bool regrow_mask_grid(LayerMaskRecord& mask, OktRect& m, const OktRect& needed)
{
    const OktRect grown{needed.top, needed.left,
                        int16_t(needed.top + round_up(needed.bottom - needed.top, kTileSide)),
                        int16_t(needed.left + round_up(needed.right - needed.left, kMaskColumnsPerTile))};
    if (!rebuild_grid(mask, m, grown))
        return false;
    m = grown;
    return true;
}

} // namespace

bool fit_layer_mask_to_bounds(FloaterRecord* floater, const OktRect& required)
{
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    if (mask == nullptr || !mask->mask_pixels.valid)
        return false;
    const OktRect fit = mask->layer_mask_fit_bounds;
    const OktRect now = floater->bounds;
    if (fit == now)
        return true;
    OktRect m = mask->GetBounds();
    OktRect needed;
    const bool pure_move =
        fit.right - fit.left == now.right - now.left && fit.bottom - fit.top == now.bottom - now.top;
    if (pure_move) {
        OktOffsetRect(&m, int16_t(now.left - fit.left), int16_t(now.top - fit.top));
        OktUnionRect(&m, &required, &needed);
        if (!contains(m, needed)) {
            if (!rebuild_grid(*mask, m, needed))
                return false;
            m = needed;
        }
    } else {
        OktUnionRect(&now, &m, &needed);
        if (!contains(m, needed)) {
            const bool grown = needed.left < m.left ? regrow_mask_grid(*mask, m, needed)
                                                    : extend_mask_grid(*mask, m, needed);
            if (!grown)
                return false;
        }
    }
    mask->layer_mask_rect = m;
    OktOffsetRect(&mask->layer_mask_rect, int16_t(-now.left), int16_t(-now.top));
    mask->layer_mask_fit_bounds = now;
    return true;
}
