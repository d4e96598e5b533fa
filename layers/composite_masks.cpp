// layers/composite_masks.cpp: a floater's layer mask laid over its run.
#include <algorithm>
#include <cstring>

#include <smmintrin.h>

#include "layers/mask_records.h"
#include "layers/mask_storage_internal.h"
#include "layers/row_compositor_internal.h"
#include "raster/tile_rows.h"

namespace compositor {
namespace {

// Each transparency t becomes 255 - (((255 - t) x m) >> 8). A clear pixel
// (t = 255) comes out of the formula clear, so every lane takes the same
// steps.
uint32_t masked_pixel(uint32_t pixel, uint32_t value)
{
    const uint32_t opacity = 255 - (pixel >> 24);
    const uint32_t masked = 255 - ((opacity * value) >> 8);
    return (pixel & 0x00FFFFFFu) | (masked << 24);
}

// Four pixels at a time in 32-bit lanes (SSE4.1 is in the baseline). The
// product is at most 255 x 255 and each lane's high half is zero, so the
// 16-bit multiply gives it exactly.
void scale_transparency(uint32_t* pixels, const uint8_t* values, int32_t count)
{
    const __m128i full = _mm_set1_epi32(255);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t packed;
        std::memcpy(&packed, values + i, sizeof packed);
        const __m128i value = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed));
        __m128i* lane = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i pixel = _mm_loadu_si128(lane);
        const __m128i opacity = _mm_sub_epi32(full, _mm_srli_epi32(pixel, 24));
        const __m128i masked = _mm_sub_epi32(full, _mm_srli_epi32(_mm_mullo_epi16(opacity, value), 8));
        _mm_storeu_si128(lane, _mm_or_si128(_mm_and_si128(pixel, colour), _mm_slli_epi32(masked, 24)));
    }
    for (; i < count; ++i)
        pixels[i] = masked_pixel(pixels[i], values[i]);
}

} // namespace

void apply_layer_mask(LayerMaskRecord& mask, int32_t y, int32_t column, int32_t count, uint32_t* pixels,
                      uint8_t* bytes)
{
    // A mask without a plane has nothing to say.
    TileGrid* plane = &mask.mask_pixels;
    if (plane->valid == 0)
        return;
    const OktRect bounds = mask.GetBounds();
    mask_storage::read_row_clipped(plane, y - bounds.top, column - bounds.left, count, bytes);
    scale_transparency(pixels, bytes, count);
}

} // namespace compositor
