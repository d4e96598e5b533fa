// layers/mask_layer_ops.cpp: making, copying and applying layer masks.
#include <algorithm>
#include <new>
#include <vector>

#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "layers/mask_storage_internal.h"
#include "layers/row_compositor_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/tile_rows.h"

namespace {

// Builds layer masks, copies them between floaters, fills them from a layer's transparency and
// applies them to pixels. Creation is the common base: copying and filling free the old mask
// first, because create_layer_mask refuses a floater that still has one. The work then goes row by
// row, with each row's picture position turned into the coordinates of the grid being read or
// written. No undo step is opened here, so callers must open theirs around these calls.
int32_t rect_width(const OktRect& r)
{
    return int32_t(r.right) - r.left;
}

int32_t rect_height(const OktRect& r)
{
    return int32_t(r.bottom) - r.top;
}

// The floater whose pixels an application changes: its own for an image
// floater without a pending transform and for a water-colour floater, else
// its rendered copy.
FloaterRecord* pixels_to_mask(FloaterRecord* floater)
{
    if ((floater->type == kFloaterImage && floater->transform_kind == kTransformNone) ||
        floater->type == kFloaterWaterColor)
        return floater;
    return refresh_floater_rendering(floater);
}

// A floater's colour row at picture position (x, y): read and written back.
bool read_colour_row(FloaterRecord* floater, int32_t y, int32_t x, int32_t count, uint32_t* row)
{
    // The grid counts from the floater's own corner: with v at 100, picture row 120 is grid row
    // 20.
    return tile_grid_get_row_clipped(&floater->color_plane, int16_t(y - floater->v), int16_t(x - floater->h),
                                     int16_t(count), row);
}

bool write_colour_row(FloaterRecord* floater, int32_t y, int32_t x, int32_t count, const uint32_t* row)
{
    return tile_grid_put_row(&floater->color_plane, int16_t(y - floater->v), int16_t(x - floater->h),
                             int16_t(count), row);
}

} // namespace

// The two rectangles are in picture coordinates and the mask covers their union. On failure no
// mask is attached, but the view flags are already reset and the rendering discarded, even when
// the cause is an existing mask.
bool create_layer_mask(FloaterRecord* floater, const OktRect& a, const OktRect& b, uint8_t fill)
{
    floater->mask_view_shown = floater->composite_hidden = floater->mask_overlay = 0;
    discard_floater_rendering(floater);
    if (floater->layer_mask != nullptr)
        return false;
    OktRect r;
    OktUnionRect(&a, &b, &r);
    void* memory = OktNewPtrClear(int32_t(sizeof(LayerMaskRecord)));
    if (memory == nullptr)
        return false;
    auto* mask = new (memory) LayerMaskRecord{};
    if (!mask_storage::init_mask_grid(&mask->mask_pixels, mask, rect_width(r), rect_height(r), fill)) {
        // Nothing points at the record yet, so it is released here.
        OktDisposePtr(memory);
        return false;
    }
    mask->layer_mask_flag = 1;
    mask->layer_mask_enabled = 1;
    mask->layer_mask_fill = fill;
    mask->viewMasked = 1;
    mask->layer_mask_fit_bounds = floater->bounds;
    mask->layer_mask_rect = r;
    // The rectangle is kept relative to the floater's corner. With the floater's left at 100 and
    // the union's at 0, the stored left is -100.
    OktOffsetRect(&mask->layer_mask_rect, int16_t(-floater->bounds.left), int16_t(-floater->bounds.top));
    floater->layer_mask = mask;
    return true;
}

bool create_layer_mask_over_floater(FloaterRecord* floater, const OktRect& rect, uint8_t fill)
{
    return create_layer_mask(floater, floater->bounds, rect, fill);
}

// Returns true at once when both floaters already share the mask, which must not be freed, and
// false when the source has none. After that the destination's old mask is gone, even if making
// the new one fails.
bool copy_layer_mask(const FloaterRecord* source, FloaterRecord* destination, const OktRect& rect)
{
    auto* from = static_cast<LayerMaskRecord*>(source->layer_mask);
    if (from != nullptr && destination->layer_mask == from)
        return true;
    if (from == nullptr)
        return false;
    free_layer_mask(destination);
    discard_floater_rendering(destination);
    const OktRect from_bounds = from->GetBounds();
    // Parts of the new mask outside the source's take the source's fill value.
    if (!create_layer_mask(destination, from_bounds, rect, from->layer_mask_fill))
        return false;
    auto* to = static_cast<LayerMaskRecord*>(destination->layer_mask);
    // The new mask may reach further up or left than the source's when
    // `rect` does: each row lands at its own picture place.
    const OktRect to_bounds = to->GetBounds();
    const int32_t width = rect_width(from_bounds);
    // At least one byte, so that the buffer is not empty for a mask of no width.
    std::vector<uint8_t> row(size_t(std::max(width, 1)));
    for (int32_t y = 0; y < rect_height(from_bounds); ++y) {
        tile_grid_get_byte_row(&from->mask_pixels, int16_t(y), 0, int16_t(width), row.data(), 0);
        // If the source mask's top is at 50 and the new one's at 0, source row 0 goes into row 50.
        tile_grid_put_byte_row(&to->mask_pixels, int16_t(y + from_bounds.top - to_bounds.top),
                               int16_t(from_bounds.left - to_bounds.left), int16_t(width), row.data());
    }
    return true;
}

bool layer_mask_from_transparency(FloaterRecord* source, FloaterRecord* destination, const OktRect& rect,
                                  bool make_opaque)
{
    // Only a floater filling its own existing mask keeps it, and the values then go over the old
    // ones. Otherwise a new mask is made, filled with 0 where it reaches beyond the layer.
    if (source != destination || destination->layer_mask == nullptr) {
        free_layer_mask(destination);
        if (!create_layer_mask(destination, source->bounds, rect, 0))
            return false;
    }
    auto* mask = static_cast<LayerMaskRecord*>(destination->layer_mask);
    const OktRect bounds = source->bounds;
    const OktRect mask_bounds = mask->GetBounds();
    const int32_t width = rect_width(bounds);
    if (width <= 0)
        return true;
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    std::vector<uint8_t> values(static_cast<size_t>(width));
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        if (!read_colour_row(source, y, bounds.left, width, pixels.data()))
            return false;
        bool changed = false;
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t t = pixels[size_t(i)] >> 24;
            // The top byte is transparency, the mask holds its opposite: 0 gives 255, 64 gives 191
            // and 255 gives 0.
            values[size_t(i)] = uint8_t(255 - t);
            // Partly transparent pixels are made opaque, since the mask now carries their
            // transparency and it would otherwise count twice. Pixels at 0 are opaque already, and
            // those at 255 are left fully transparent.
            if (make_opaque && t != 255 && t != 0) {
                pixels[size_t(i)] &= 0x00FFFFFFu;
                changed = true;
            }
        }
        // A row is written back only if one of its pixels changed.
        if (changed)
            write_colour_row(source, y, bounds.left, width, pixels.data());
        tile_grid_put_byte_row(&mask->mask_pixels, int16_t(y - mask_bounds.top),
                               int16_t(bounds.left - mask_bounds.left), int16_t(width), values.data());
    }
    return true;
}

// Changes the pixels but leaves the mask attached, so the caller has to detach it or it would act
// a second time. Returns false without a mask, a floater to write to or memory for the buffers.
bool apply_layer_mask_to_pixels(FloaterRecord* floater)
{
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    if (mask == nullptr)
        return false;
    FloaterRecord* target = pixels_to_mask(floater);
    if (target == nullptr)
        return false;
    const OktRect bounds = floater->bounds;
    const int32_t width = rect_width(bounds);
    if (width <= 0)
        return true;
    auto* pixels = reinterpret_cast<uint32_t*>(OktNewPtr(width * 4));
    auto* bytes = reinterpret_cast<uint8_t*>(OktNewPtr(width));
    // If either buffer is missing, the loop does not run, no pixel changes, and the result is
    // false.
    const bool ready = pixels != nullptr && bytes != nullptr;
    for (int32_t y = bounds.top; ready && y < bounds.bottom; ++y) {
        if (!read_colour_row(target, y, bounds.left, width, pixels))
            continue;
        compositor::apply_layer_mask(*mask, y, bounds.left, width, pixels, bytes);
        write_colour_row(target, y, bounds.left, width, pixels);
    }
    OktDisposePtr(reinterpret_cast<char*>(bytes));
    OktDisposePtr(reinterpret_cast<char*>(pixels));
    return ready;
}
