// layers/mask_layer_record.cpp: a layer mask's rectangles and its row window.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/stroke_state.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"

#include "platform/okt_geometry.h"
#include "raster/tile_rows.h"

namespace {

// Places a floater's layer mask in picture coordinates, copies its values into a fixed window and
// finds the origin painting uses. The mask's rectangle is kept relative to the fit bounds, so
// GetBounds adds the two, and GetOriginRect, GetRow and target_origin all start from its result.
// GetRow hands every caller the same static window.
int16_t scaled(int16_t value, double factor)
{
    // lround takes halves away from zero: 5 x 0.5 gives 3 and -5 x 0.5 gives -3.
    return int16_t(std::lround(double(value) * factor));
}

void scale_rect(OktRect& rect, double factor)
{
    rect = OktRect{scaled(rect.top, factor), scaled(rect.left, factor), scaled(rect.bottom, factor),
                   scaled(rect.right, factor)};
}

} // namespace

OktRect LayerMaskRecord::GetBounds() const
{
    OktRect bounds = layer_mask_rect;
    OktOffsetRect(&bounds, layer_mask_fit_bounds.left, layer_mask_fit_bounds.top);
    return bounds;
}

OktRect LayerMaskRecord::GetOriginRect() const
{
    const OktRect bounds = GetBounds();
    OktRect origin = layer_mask_fit_bounds;
    // The inverse view of GetBounds: with a fit left of 50 and a mask left of 30, the result's
    // left is 20.
    OktOffsetRect(&origin, int16_t(-bounds.left), int16_t(-bounds.top));
    return origin;
}

void LayerMaskRecord::Resize(double factor)
{
    scale_rect(layer_mask_fit_bounds, factor);
    scale_rect(layer_mask_rect, factor);
}

const uint8_t* LayerMaskRecord::GetRow(int32_t row, int32_t column)
{
    static uint8_t window[kMaskWindowBytes];
    // Filled first, because the loop below writes only where window and mask overlap.
    std::memset(window, layer_mask_fill, sizeof window);
    const OktRect bounds = GetBounds();
    const int32_t left = std::max<int32_t>(column, bounds.left);
    const int32_t right = std::min<int32_t>(column + kMaskColumnsPerTile, bounds.right);
    const int32_t top = std::max<int32_t>(row, bounds.top);
    const int32_t bottom = std::min<int32_t>(row + kTileSide, bounds.bottom);
    // Without overlap nothing is copied. With bounds.left 100 and column 0, grid column 0 lands at
    // window byte 100 of its row.
    for (int32_t y = top; y < bottom && left < right; ++y)
        tile_grid_get_byte_row(&mask_pixels, int16_t(y - bounds.top), int16_t(left - bounds.left),
                               int16_t(right - left),
                               window + (y - row) * kMaskColumnsPerTile + (left - column), 0);
    return window;
}

bool layer_mask_is_current_channel(const FloaterRecord* floater, const DocumentRecord* document)
{
    const ChannelNode* channel = get_current_channel(document);
    // The null test keeps a floater without a mask from matching a channel whose mask is null.
    return floater->layer_mask != nullptr && channel != nullptr && channel->mask == floater->layer_mask;
}

namespace {

// The target's painting origin on one axis: its layer mask's picture corner
// while the stroke paints into a layer mask, else the layer's origin.
template <class Pick> int16_t target_origin(const FloaterRecord* target, Pick pick)
{
    if (target == nullptr)
        target = stroke_target_layer;
    if (target == nullptr)
        return 0;
    const auto* mask = static_cast<const LayerMaskRecord*>(target->layer_mask);
    if (mask != nullptr && stroke_selection != nullptr && stroke_selection->kind == kChannelKindLayerMask) {
        const OktRect bounds = mask->GetBounds();
        return pick(OktPoint{bounds.top, bounds.left});
    }
    return pick(OktPoint{target->v, target->h});
}

} // namespace

int16_t target_origin_x(const FloaterRecord* target)
{
    return target_origin(target, [](OktPoint p) { return p.h; });
}

int16_t target_origin_y(const FloaterRecord* target)
{
    return target_origin(target, [](OktPoint p) { return p.v; });
}
