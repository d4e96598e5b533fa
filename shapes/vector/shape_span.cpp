// shapes/vector/shape_span.cpp: the span writer of shape rendering and its
// shared colour row.
#include <algorithm>

#include "platform/okt_fixmath.h"
#include "raster/engine_block.h"
#include "raster/row_blenders.h"
#include "raster/row_composite.h"
#include "shapes/vector/shape_render.h"

namespace {

// Turns runs of 16.16 coverage into 32-bit pixels of a shape's colour. Each run is clipped to the
// view and cut into pieces that fit one shared colour row, then laid down as mask, as whole pixels
// or by blending. The row must be allocated before rendering, because blending through it draws
// nothing when it is null.
uint32_t* colour_row = nullptr;

uint32_t* row_pixels(const PixelMapView& view, int32_t row, int32_t x)
{
    // In a bottom-up view base is the last row: with height 10, row 9 has index 0 and row 0 has
    // index -9.
    const int32_t index = view.topDown ? row : row + 1 - view.height;
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(view.base) + int64_t(view.rowStep) * index) + x;
}

// 255 - (c >> 8), or 0 for full coverage.
uint32_t transparency_of(int32_t c)
{
    // Half coverage, 0x8000, gives 255 - 128 = 127; negative coverage counts as none and gives
    // 255.
    return c >= kFixedOne ? 0u : 255u - (static_cast<uint32_t>(std::max(c, 0)) >> 8);
}

void write_piece(ShapeSpanTarget& target, uint32_t* dst, int32_t count, const int32_t* coverages)
{
    if (target.mask_mode) {
        for (int32_t i = 0; i < count; ++i) {
            // Taking the smaller transparency means a pixel can only grow more opaque: one at 64
            // stays 64 under half coverage (127).
            const uint32_t t = std::min(dst[i] >> 24, transparency_of(coverages[i]));
            dst[i] = (dst[i] & 0x00FFFFFF) | (t << 24);
        }
        return;
    }
    const uint32_t colour = target.colour & 0x00FFFFFF;
    if (target.opaque_mode) {
        for (int32_t i = 0; i < count; ++i)
            dst[i] = colour | (transparency_of(coverages[i]) << 24);
        return;
    }
    if (target.method == 0 || target.method == 8) {
        composite_color_row_cov32(target.method, target.opacity, dst, colour, coverages, int16_t(count));
        return;
    }
    if (target.colour_row == nullptr)
        return;
    // Colour already in the row is reused, as the loop below changes just the top byte. With 100
    // pixels filled, a piece of 300 writes entries 100 to 299. The count must restart at 0 for
    // each render, since the row is shared between colours.
    if (count > target.colour_row_filled) {
        std::fill(target.colour_row + target.colour_row_filled, target.colour_row + count, colour);
        target.colour_row_filled = int16_t(count);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = OktFixMul(coverages[i], target.opacity);
        target.colour_row[i] = (target.colour_row[i] & 0x00FFFFFF) | (transparency_of(m) << 24);
    }
    // The blender must have been selected for this shape and pass before the spans arrive.
    g_row_blender(dst, target.colour_row, int16_t(count));
}

} // namespace

bool init_shape_tables()
{
    if (colour_row == nullptr)
        colour_row = static_cast<uint32_t*>(engine_alloc(kShapeColorRowPixels * sizeof(uint32_t)));
    return colour_row != nullptr;
}

void free_shape_tables()
{
    engine_free(colour_row);
    colour_row = nullptr;
}

uint32_t* shape_colour_row()
{
    return colour_row;
}

void write_shape_span(ShapeSpanTarget& target, int32_t row, int32_t x, int32_t count,
                      const int32_t* coverages)
{
    // A span is kept inside the view it was clipped to.
    if (row < 0 || row >= target.view.height)
        return;
    // For x = -3 and count 10, three coverages are skipped and seven are drawn from column 0.
    if (x < 0) {
        coverages -= x;
        count += x;
        x = 0;
    }
    count = std::min(count, target.view.width - x);
    if (count <= 0)
        return;
    uint32_t* dst = row_pixels(target.view, row, x);
    while (count > 0) {
        // A span of 5000 goes out as 2048, 2048 and 904, which also keeps the 16-bit counts in
        // range.
        const int32_t piece = std::min(count, kShapeColorRowPixels);
        write_piece(target, dst, piece, coverages);
        dst += piece;
        coverages += piece;
        count -= piece;
    }
}
