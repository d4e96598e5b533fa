#include "brush/soft_dab.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/dab_builder.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "brush/tile_driver.h"
#include "effects/blur_buffer.h"
#include "media/liquid_ink_layer.h"
#include "raster/float_plane.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"

namespace {

// The dab's integer bounds clipped to the layer; false when they miss it.
bool clip_to_layer(const SoftDab& dab, const FloaterRecord& layer, OktRect* rect)
{
    rect->top = std::max<int16_t>(dab.int_top, 0);
    rect->left = std::max<int16_t>(dab.int_left, 0);
    rect->bottom = std::min(dab.int_bottom, layer.height);
    rect->right = std::min(dab.int_right, layer.width);
    return rect->bottom > rect->top && rect->right > rect->left;
}

bool row_buffers_hold(int32_t count)
{
    const LiquidInkBuffers& buffers = liquid_ink_buffers;
    return buffers.row != nullptr && buffers.mask_row != nullptr && buffers.row_capacity >= count;
}

// Saves the tiles under `rect` of the changed plane, then of the rendered
// colour plane, which the render after the stroke rewrites.
void prepare_tiles(LiquidInkLayer* layer, const OktRect& rect, int16_t plane)
{
    for (int16_t selector : {plane, kSoftDabRenderedPlane}) {
        const TileVisitRequest request{layer, kTileModeColor, &rect, nullptr, &selector};
        for_each_target_tile(request, soft_dab_prepare_tile);
    }
}

// The canvas row under layer row y from column left into *mask, or null
// there when the mask mode does not read it. False when the row is needed
// and cannot be read: the layer row is then left alone rather than painted
// past the selection.
bool read_mask_row(const LiquidInkLayer& layer, int16_t y, int16_t left, int16_t count, const uint32_t** mask)
{
    *mask = nullptr;
    const int32_t mode = dab_paint_record.mask_mode;
    if ((mode != 2 && mode != 3) || stroke_document == nullptr)
        return true;
    uint32_t* row = liquid_ink_buffers.mask_row;
    if (!tile_grid_get_row_clipped(&stroke_document->color_plane, int16_t(y + layer.v),
                                   int16_t(left + layer.h), count, row))
        return false;
    *mask = row;
    return true;
}

// Reads each row of `rect` of the plane, hands it to `row_fn` (first x, row
// y, row index, count, plane row, mask row) and writes it back. A row that
// cannot be read is left alone.
template <class RowFn>
void run_rows(LiquidInkLayer* layer, TileGrid* plane, const OktRect& rect, RowFn row_fn)
{
    const auto count = int16_t(rect.right - rect.left);
    uint32_t* row = liquid_ink_buffers.row;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* mask = nullptr;
        if (!read_mask_row(*layer, y, rect.left, count, &mask) ||
            !tile_grid_get_row(plane, y, rect.left, count, row))
            continue;
        row_fn(float(rect.left), float(y), int32_t(y - rect.top), int32_t(count), row, mask);
        (void)tile_grid_put_row(plane, y, rect.left, count, row);
    }
}

// The frame of the renderers that change one plane pixel by pixel: each row
// goes through `row_fn`, one of the row functions, with `extra` (the
// renderer's own arguments) between the record and the first x.
template <class RowFn, class... Extra>
void render_in_place(LiquidInkLayer* layer, const SoftDab& dab, int16_t selector, TileGrid* plane,
                     RowFn row_fn, Extra... extra)
{
    OktRect rect;
    if (!clip_to_layer(dab, *layer, &rect) || !row_buffers_hold(rect.right - rect.left))
        return;
    (void)setup_stroke_target();
    prepare_tiles(layer, rect, selector);
    run_rows(layer, plane, rect,
             [&](float x, float y, int32_t, int32_t count, uint32_t* row, const uint32_t* mask) {
                 row_fn(layer, dab, extra..., x, 1.0f, y, count, row, mask);
             });
}

// Shrinks `dab` until its rectangle on the layer, twice over, fits the work
// buffer: first to an outer radius of n = (floor(sqrt(capacity / 2)) - 1) / 2
// (60 for 30000 entries), then a pixel less each time. False when nothing
// is left to paint.
bool fit_work_buffer(const FloaterRecord& layer, SoftDab* dab, OktRect* rect)
{
    const int32_t capacity = liquid_ink_buffers.work_capacity;
    int32_t target = (int32_t(std::sqrt(double(capacity / 2))) - 1) / 2;
    for (;;) {
        if (!clip_to_layer(*dab, layer, rect))
            return false;
        const int32_t area = int32_t(rect->right - rect->left) * int32_t(rect->bottom - rect->top);
        if (2 * area <= capacity)
            return true;
        if (target < 0 || !(dab->outer_radius > 0.0f))
            return false;
        dab->radius = float(target) / dab->outer_radius * dab->radius;
        soft_dab_bounds(dab);
        --target;
    }
}

// The frame of the smoothing renderers: the rectangle of the plane copied
// into the work buffer (h rows of w entries, the rest working space),
// smoothed in place by `smooth`, then each row moved toward its smoothed
// copy by `row_fn` (the fitted dab, the smoothed row as `Smoothed` entries,
// `extra`, then the row's frame as render_in_place gives it).
template <class Smoothed, class SmoothFn, class RowFn, class... Extra>
void render_smoothed(LiquidInkLayer* layer, const SoftDab& dab, int16_t selector, TileGrid* plane,
                     SmoothFn smooth, RowFn row_fn, Extra... extra)
{
    SoftDab fitted = dab;
    OktRect rect;
    if (liquid_ink_buffers.work == nullptr || !fit_work_buffer(*layer, &fitted, &rect) ||
        !row_buffers_hold(rect.right - rect.left))
        return;
    (void)setup_stroke_target();
    prepare_tiles(layer, rect, selector);

    const auto width = int16_t(rect.right - rect.left);
    const int32_t height = rect.bottom - rect.top;
    uint32_t* copy = liquid_ink_buffers.work;
    uint32_t* row = liquid_ink_buffers.row;
    for (int32_t y = 0; y < height; ++y) {
        if (!tile_grid_get_row(plane, int16_t(rect.top + y), rect.left, width, row))
            return;
        std::memcpy(copy + y * width, row, size_t(width) * sizeof(uint32_t));
    }
    FloatPlane smoothed;
    smoothed.Clear();
    smoothed.rows = int16_t(height);
    smoothed.cols = width;
    smoothed.data = reinterpret_cast<float*>(copy);
    smoothed.scratch = smoothed.data + height * width;
    smooth(smoothed);
    run_rows(layer, plane, rect,
             [&](float x, float y, int32_t index, int32_t count, uint32_t* plane_row, const uint32_t* mask) {
                 const auto* smoothed_row = reinterpret_cast<const Smoothed*>(copy + index * width);
                 row_fn(layer, fitted, smoothed_row, extra..., x, 1.0f, y, count, plane_row, mask);
             });
    smoothed.Free();
}

} // namespace

void soft_dab_bounds(SoftDab* dab)
{
    const float radius = dab->radius;
    dab->inner_radius = std::max(0.0f, (1.0f - dab->softness) * radius);
    dab->outer_radius = (1.0f + dab->softness) * radius;
    dab->inner_radius2 = dab->inner_radius * dab->inner_radius;
    dab->outer_radius2 = dab->outer_radius * dab->outer_radius;
    // No softness leaves no ring to fade across: a hard edge, not a division by zero.
    const float ring = dab->outer_radius - dab->inner_radius;
    dab->ring_factor = ring > 0.0f ? 1.0f / ring : 0.0f;
    dab->left = dab->center_x - dab->outer_radius;
    dab->top = dab->center_y - dab->outer_radius;
    dab->right = dab->center_x + dab->outer_radius;
    dab->bottom = dab->center_y + dab->outer_radius;
    dab->int_top = floor_short(dab->top);
    dab->int_left = floor_short(dab->left);
    dab->int_bottom = ceil_short(dab->bottom);
    dab->int_right = ceil_short(dab->right);
}

void soft_dab_add_volume(LiquidInkLayer* layer, const SoftDab& dab)
{
    render_in_place(layer, dab, kSoftDabVolumePlane, &layer->third_plane, soft_dab_add_volume_row);
}

void soft_dab_drain_volume(LiquidInkLayer* layer, const SoftDab& dab)
{
    render_in_place(layer, dab, kSoftDabVolumePlane, &layer->third_plane, soft_dab_drain_volume_row);
}

void soft_dab_paint_color(LiquidInkLayer* layer, const SoftDab& dab, uint32_t color, float amount)
{
    if (dab.negate)
        return;
    // Measured from pixel centres on a radius half a pixel larger; the
    // caller's record stays exactly as it was.
    SoftDab grown = dab;
    grown.radius += 0.5f;
    soft_dab_bounds(&grown);
    render_in_place(layer, grown, kSoftDabInkColorPlane, &layer->second_plane, soft_dab_paint_color_row,
                    color, amount);
}

void soft_dab_smooth_volume(LiquidInkLayer* layer, const SoftDab& dab, float radius)
{
    const auto smooth = [radius](FloatPlane& plane) { plane.SmoothToRadius(radius); };
    render_smoothed<float>(layer, dab, kSoftDabVolumePlane, &layer->third_plane, smooth,
                           soft_dab_smooth_volume_row);
}

void soft_dab_smooth_color(LiquidInkLayer* layer, const SoftDab& dab, float radius, float amount)
{
    // The block holds packed pixels.
    const auto smooth = [radius](FloatPlane& plane) {
        BlurBuffer block{plane.ownsData, plane.rows, plane.cols, reinterpret_cast<uint32_t*>(plane.data),
                         reinterpret_cast<uint32_t*>(plane.scratch)};
        block.Blur(radius);
    };
    render_smoothed<uint32_t>(layer, dab, kSoftDabInkColorPlane, &layer->second_plane, smooth,
                              soft_dab_smooth_color_row, amount);
}

void soft_dab_prepare_tile(const TileVisitRequest& request, const TileVisit& visit)
{
    FloaterRecord* layer = request.picture;
    const int16_t selector = *static_cast<const int16_t*>(request.user);
    const uint8_t saving = dab_undo_snapshot_flag();
    UndoRecord* record = undo_newest_record();
    // The layer's own planes are saved only into a record that keeps them.
    const auto save_kept = [&](TileGrid* plane, uint8_t UndoRecord::*keeps, TileGrid UndoRecord::*snapshot) {
        if (saving != 0 && record != nullptr && record->*keeps != 0)
            undo_save_tile_before_write(plane, visit.column, visit.row, 1, &(record->*snapshot));
    };
    switch (selector) {
    case kSoftDabRenderedPlane:
        undo_save_tile_before_write(&layer->color_plane, visit.column, visit.row, saving, nullptr);
        return;
    case kSoftDabInkColorPlane:
        save_kept(&layer->second_plane, &UndoRecord::keeps_plane2, &UndoRecord::plane2_snapshot);
        return;
    case kSoftDabNamedGrid:
        undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, saving, nullptr);
        return;
    case kSoftDabFourthPlane:
        save_kept(&layer->fourth_plane, &UndoRecord::keeps_plane4, &UndoRecord::plane4_snapshot);
        return;
    case kSoftDabVolumePlane:
        save_kept(&layer->third_plane, &UndoRecord::keeps_plane3, &UndoRecord::plane3_snapshot);
        return;
    default:
        return;
    }
}
