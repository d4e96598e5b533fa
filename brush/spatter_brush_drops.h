// brush/spatter_brush_drops.h: soft round drops gathered and laid tile by
// tile.
//
// A spray segment shoots many small drops close together, mostly into one
// tile. Laid one at a time, every drop would walk the tiles again, ask the
// undo store again and pin the tile again; gathered, each tile under the
// drops is visited once, and the drops that touch it are drawn into it in
// the order they were shot. Every pixel therefore receives the same drops
// in the same order as when each drop is laid on its own, and the pixels
// come out the same. A batch fills up to a fixed number of drop rectangles
// and then lays them, so it never allocates.
//
// Only drops whose colour and deposit do not depend on pixels laid by the
// drops before them may be gathered: the caller keeps drops that sample the
// target (cloning) or interleave with a depth pass on their own.
// User-interface thread only.
#pragma once
#include <cmath>
#include <cstdint>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush_rows.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/spatter_brush_wet.h"
#include "brush/tile_driver.h"
#include "raster/picture.h"
#include "toolkit/int_rect.h"

class SprayDropBatch {
  public:
    // Drops of diameter `size` and weight profile `kind` into `target`; a
    // missing target or a size that is not a positive number paints nothing.
    SprayDropBatch(FloaterRecord* target, float size, int32_t kind);
    SprayDropBatch(const SprayDropBatch&) = delete;
    SprayDropBatch& operator=(const SprayDropBatch&) = delete;

    // Adds one drop centred at (x, y), with every wrap-around replica of it;
    // a water-colour layer takes it at once through its own deposit. Inline:
    // the spray adds every drop it shoots.
    void Add(float x, float y, uint32_t color, float opacity)
    {
        if (!usable_)
            return;
        if (mode_ == kTileModeWet) {
            painted_.Union(watercolor_paint_drop(target_, x, y, color, size_, opacity, shape_.kind));
            return;
        }
        const float unit_opacity = spray_unit_opacity(opacity);
        int16_t step = 0;
        do {
            int32_t left = 0, top = 0, right = 0, bottom = 0;
            if (Bounds(x, y, &left, &top, &right, &bottom)) {
                if (count_ == kCapacity)
                    Flush();
                // Field by field: a record built on the stack and copied
                // whole would be read back before its parts are stored.
                DropArea& drop = entries_[count_++];
                drop.x = x;
                drop.y = y;
                drop.opacity = unit_opacity;
                drop.colour = color;
                drop.left = left;
                drop.top = top;
                drop.right = right;
                drop.bottom = bottom;
            }
        } while (wraps_ && wrap_around_point(&step, &x, &y, stroke_document));
    }
    // Lays what is gathered; the union of the rectangles of every drop added
    // (empty when none met the target).
    IntRect Finish();

  private:
    static constexpr int32_t kCapacity = 128;

    // The drop's pixels inside the target: from ceil(centre - r) (0 when
    // that lies outside) to ceil(centre + r) (the side when that lies
    // outside); false when the drop misses the target or its centre is not
    // a number.
    bool Bounds(float x, float y, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const
    {
        const float r = shape_.radius;
        const auto width = int32_t(target_->width), height = int32_t(target_->height);
        if (!(x + r >= 0.0f && y + r >= 0.0f && x - r < float(width) && y - r < float(height)))
            return false;
        *left = x - r < 0.0f ? 0 : int32_t(std::ceil(x - r));
        *top = y - r < 0.0f ? 0 : int32_t(std::ceil(y - r));
        *right = x + r >= float(width) ? width : int32_t(std::ceil(x + r));
        *bottom = y + r >= float(height) ? height : int32_t(std::ceil(y + r));
        return *left < *right && *top < *bottom;
    }

    void Flush();
    // True when drops go straight into the tile's pixels: a plain 32-bit
    // colour view and no canvas mask to apply.
    static bool Straight(const EngineTile& tile);
    // One drop's rows through the coverage buffer and deposit_coverage_row
    // (the canvas mask, a byte or top-byte view, depth, layer transparency);
    // `area` is the drop moved into the tile and cut to it (drop_area_in_tile).
    static void RasterInTile(const EngineTile& tile, const DropShape& shape, const DropArea& area);
    static void RasterGathered(const EngineTile& tile, const IntRect& area, void* data);
    static bool WantsTile(const IntRect& tile, const void* data);

    FloaterRecord* target_;
    float size_;
    DropShape shape_; // radius size / 2
    int16_t mode_ = 0;
    bool usable_;
    bool wraps_;
    // The gathered drops (and replicas) with their pixels inside the target.
    // No initializers run on them: the array is not cleared for every segment.
    DropArea entries_[kCapacity];
    int32_t count_ = 0;
    IntRect painted_; // of every entry laid, and of the water-colour drops
};
