// The spray's soft round drops and single pixels, laid tile by tile.
#include <algorithm>
#include <cmath>
#include <span>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush.h"
#include "brush/spatter_brush_drops.h"
#include "brush/spatter_brush_rows.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/tile_driver.h"
#include "raster/picture.h"

namespace {

// Travels through the tile driver's untyped data pointer, so PaintPixel and pixel_tile_raster must
// agree on this type.
struct PixelPass {
    int32_t coverage = 0;
    uint32_t color = 0;
};

void pixel_tile_raster(const EngineTile& tile, const IntRect& area, void* data)
{
    const auto& pass = *static_cast<const PixelPass*>(data);
    int32_t coverage = pass.coverage;
    deposit_coverage_row(tile, area.top, area.left, 1, &coverage, pass.color, nullptr);
}

IntRect empty_spray_rect()
{
    IntRect rect;
    rect.SetEmpty();
    return rect;
}

DropTile drop_tile_of(const EngineTile& tile)
{
    // Filled by position, so the order must follow DropTile's fields: pixels, the tile's origin in
    // the layer, then the clip in tile coordinates.
    return {tile.pixels,   tile.left,       tile.top,        tile.clip.left,
            tile.clip.top, tile.clip.right, tile.clip.bottom};
}

} // namespace

bool SprayDropBatch::Straight(const EngineTile& tile)
{
    // The direct row kernel has no mask input, so a tile with a mask layer has to go through
    // deposit_coverage_row, which receives the whole tile.
    return tile.mask_layer == nullptr && engine_tile_blends_plain(tile);
}

void SprayDropBatch::RasterInTile(const EngineTile& tile, const DropShape& shape, const DropArea& area)
{
    DropRow row = drop_row_of(shape, area);
    // A span is never wider than the area, so the area must be no wider than kEngineRowCapacity.
    int32_t coverage[kEngineRowCapacity];
    for (int32_t i = area.top; i < area.bottom; ++i) {
        int32_t first = 0, end = 0;
        // This also stores the row's dy, which drop_coverage_row reads, so it has to run first. In
        // the buffer, coverage[0] belongs to column first, not to area.left.
        if (!drop_row_span(&row, area.y, i, area.left, area.right, &first, &end))
            continue;
        drop_coverage_row(row, first, end - first, coverage);
        deposit_coverage_row(tile, i, first, end - first, coverage, area.colour, nullptr);
    }
}

// usable_ reads shape_.radius, which works because shape_ is declared before it. Size 10 gives
// radius 5 and reciprocal 0.2; size 0 gives radius 0, so usable_ is false and Add returns before
// using the shape.
SprayDropBatch::SprayDropBatch(FloaterRecord* target, float size, int32_t kind)
    : target_(target), size_(size), shape_{size / 2.0f, 1.0f / (size / 2.0f), kind},
      usable_(target != nullptr && shape_.radius > 0.0f && std::isfinite(shape_.radius))
{
    if (usable_)
        mode_ = engine_plane_mode(target, true);
    // Without wrap-around painting no drop has a replica.
    wraps_ = stroke_document != nullptr && stroke_document->wrap_on;
    painted_.SetEmpty();
}

IntRect SprayDropBatch::Finish()
{
    // painted_ takes in gathered drops only when they are laid, so the flush must come before the
    // return.
    Flush();
    return painted_;
}

void SprayDropBatch::Flush()
{
    // With nothing gathered, entries_[0] below would be read before it was ever filled.
    if (count_ == 0)
        return;
    // The bounds are taken here rather than grown drop by drop, which would
    // chain every drop to the one before through memory.
    IntRect bounds{entries_[0].left, entries_[0].top, entries_[0].right, entries_[0].bottom};
    for (const DropArea& e : std::span(entries_, size_t(count_))) {
        bounds.left = std::min(bounds.left, e.left);
        bounds.top = std::min(bounds.top, e.top);
        bounds.right = std::max(bounds.right, e.right);
        bounds.bottom = std::max(bounds.bottom, e.bottom);
    }
    // The common bounds can span tiles that no drop meets, as with two drops at opposite corners;
    // WantsTile turns those down. Both callbacks read entries_ and count_ through this, so count_
    // is reset only after the walk.
    for_each_engine_tile(target_, mode_, bounds, RasterGathered, this, WantsTile);
    painted_.Union(bounds);
    count_ = 0;
}

void SprayDropBatch::RasterGathered(const EngineTile& tile, const IntRect&, void* data)
{
    const auto& batch = *static_cast<const SprayDropBatch*>(data);
    const DropTile in = drop_tile_of(tile);
    if (Straight(tile)) {
        // Straight into the pixels: the tile's drops go to the row kernel at once.
        drop_blend_areas(batch.shape_, batch.entries_, batch.count_, in, stroke_mask_mode);
        return;
    }
    for (const DropArea& e : std::span(batch.entries_, size_t(batch.count_))) {
        DropArea area;
        if (drop_area_in_tile(e, in, &area))
            RasterInTile(tile, batch.shape_, area);
    }
}

bool SprayDropBatch::WantsTile(const IntRect& tile, const void* data)
{
    const auto& batch = *static_cast<const SprayDropBatch*>(data);
    for (int32_t i = 0; i < batch.count_; ++i) {
        const DropArea& e = batch.entries_[i];
        // Right and bottom edges are exclusive: a drop whose right is 240 does not meet a tile
        // whose left is 240.
        if (e.left < tile.right && tile.left < e.right && e.top < tile.bottom && tile.top < e.bottom)
            return true;
    }
    return false;
}

IntRect CSpatterBrush::PaintDrop(float x, float y, uint32_t color, float size, float opacity, int32_t kind)
{
    SprayDropBatch batch(target_layer, size, kind);
    batch.Add(x, y, color, opacity);
    return batch.Finish();
}

IntRect CSpatterBrush::PaintPixel(float x, float y, uint32_t color, float opacity)
{
    IntRect painted = empty_spray_rect();
    FloaterRecord* target = target_layer;
    if (target == nullptr)
        return painted;
    const int16_t mode = engine_plane_mode(target, false);
    // Opacity becomes coverage with 65536 as full, so 0.5 gives 32768.
    const PixelPass pass{int32_t(spray_unit_opacity(opacity) * 65536.0f + 0.5f), color};
    int16_t step = 0;
    do {
        // Rounds to the nearest pixel, halves upward: 9.5 gives 10 and 9.4 gives 9. The range test
        // is made on floats, before the conversion to int32_t, so a huge or not-a-number position
        // fails it and is never converted.
        const float px = std::floor(x + 0.5f), py = std::floor(y + 0.5f);
        if (px >= 0.0f && py >= 0.0f && px < float(target->width) && py < float(target->height)) {
            const IntRect rect{int32_t(px), int32_t(py), int32_t(px) + 1, int32_t(py) + 1};
            for_each_engine_tile(target, mode, rect, pixel_tile_raster, const_cast<PixelPass*>(&pass));
            painted.Union(rect);
        }
    } while (wrap_around_point(&step, &x, &y, stroke_document));
    return painted;
}
