// The spray's soft round drops and single pixels, laid tile by tile.
#include <algorithm>
#include <cmath>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush.h"
#include "brush/spatter_brush_rows.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/spatter_services.h"
#include "brush/tile_driver.h"
#include "raster/picture.h"

namespace {

struct DropPass {
    float x = 0, y = 0; // target coordinates of the replica being drawn
    float radius = 0;
    float opacity = 0;
    int32_t kind = 2;
    uint32_t color = 0;
};

// The pixels of a drop of radius r at (x, y) inside a width x height target;
// false when the drop misses it (or its position is not a number).
bool drop_bounds(float x, float y, float r, int32_t width, int32_t height, IntRect* rect)
{
    if (!(x + r >= 0.0f && y + r >= 0.0f && x - r < float(width) && y - r < float(height)))
        return false;
    rect->left = x - r < 0.0f ? 0 : int32_t(std::ceil(x - r));
    rect->top = y - r < 0.0f ? 0 : int32_t(std::ceil(y - r));
    rect->right = x + r >= float(width) ? width : int32_t(std::ceil(x + r));
    rect->bottom = y + r >= float(height) ? height : int32_t(std::ceil(y + r));
    return rect->left < rect->right && rect->top < rect->bottom;
}

void drop_tile_raster(const EngineTile& tile, const IntRect& area, void* data)
{
    const auto& pass = *static_cast<const DropPass*>(data);
    DropRow row;
    row.x = pass.x - float(tile.left);
    row.radius = pass.radius;
    row.inv_radius = 1.0f / pass.radius;
    row.opacity = pass.opacity;
    row.kind = pass.kind;
    const float y = pass.y - float(tile.top);
    int32_t coverage[kEngineRowCapacity];
    for (int32_t i = area.top; i < area.bottom; ++i) {
        row.dy = (float(i) - y) * row.inv_radius;
        // Only the chord of the disc on this row can be covered; a pixel of
        // margin on each side keeps every pixel the formula covers.
        const float rest = 1.0f - row.dy * row.dy;
        if (!(rest > 0.0f))
            continue;
        const float half = pass.radius * std::sqrt(rest);
        const auto first =
            int32_t(std::clamp(std::floor(row.x - half) - 1.0f, float(area.left), float(area.right)));
        const auto end =
            int32_t(std::clamp(std::ceil(row.x + half) + 2.0f, float(area.left), float(area.right)));
        if (first >= end)
            continue;
        drop_coverage_row(row, first, end - first, coverage);
        deposit_coverage_row(tile, i, first, end - first, coverage, pass.color, nullptr);
    }
}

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

float drop_unit_opacity(float opacity)
{
    return opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f; // NaN gives 0
}

IntRect empty_spray_rect()
{
    IntRect rect;
    rect.SetEmpty();
    return rect;
}

} // namespace

IntRect CSpatterBrush::PaintDrop(float x, float y, uint32_t color, float size, float opacity, int32_t kind)
{
    IntRect painted = empty_spray_rect();
    FloaterRecord* target = target_layer;
    const float radius = size / 2.0f;
    if (target == nullptr || !(radius > 0.0f) || !std::isfinite(radius))
        return painted;
    const int16_t mode = engine_plane_mode(target, true);
    if (mode == kTileModeWet)
        return watercolor_paint_drop(target, x, y, color, size, opacity, kind);
    DropPass pass{x, y, radius, drop_unit_opacity(opacity), kind, color};
    int16_t step = 0;
    do {
        IntRect rect;
        if (drop_bounds(pass.x, pass.y, radius, target->width, target->height, &rect)) {
            for_each_engine_tile(target, mode, rect, drop_tile_raster, &pass);
            painted.Union(rect);
        }
    } while (wrap_around_point(&step, &pass.x, &pass.y, stroke_document));
    return painted;
}

IntRect CSpatterBrush::PaintPixel(float x, float y, uint32_t color, float opacity)
{
    IntRect painted = empty_spray_rect();
    FloaterRecord* target = target_layer;
    if (target == nullptr)
        return painted;
    const int16_t mode = engine_plane_mode(target, false);
    const PixelPass pass{int32_t(drop_unit_opacity(opacity) * 65536.0f + 0.5f), color};
    int16_t step = 0;
    do {
        const float px = std::floor(x + 0.5f), py = std::floor(y + 0.5f);
        if (px >= 0.0f && py >= 0.0f && px < float(target->width) && py < float(target->height)) {
            const IntRect rect{int32_t(px), int32_t(py), int32_t(px) + 1, int32_t(py) + 1};
            for_each_engine_tile(target, mode, rect, pixel_tile_raster, const_cast<PixelPass*>(&pass));
            painted.Union(rect);
        }
    } while (wrap_around_point(&step, &x, &y, stroke_document));
    return painted;
}
