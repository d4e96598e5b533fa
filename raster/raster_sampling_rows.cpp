// raster/raster_sampling_rows.cpp: rows of an affine walk through a plane
// (see raster_sampling.h), the transformed floaters' resampling loop.
#include <algorithm>
#include <smmintrin.h>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/raster_sampling_internal.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"

namespace {

// The tile the walk last read from. A tile's data stays put until another
// tile of the store is asked for, so only one is held at a time.
struct AffineTileCache {
    TileGrid* grid = nullptr;
    int32_t column = -1, row = -1;
    const uint32_t* data = nullptr; // null: a uniform cell, or none could be had
    uint32_t uniform = 0;

    void load(int32_t c, int32_t r)
    {
        column = c;
        row = r;
        if (!grid_block_at(grid, c * kTileSide, r * kTileSide, &data, &uniform)) {
            data = nullptr;
            uniform = 0;
        }
    }
    // The element at (x, y) of the grid.
    uint32_t word(int32_t x, int32_t y)
    {
        const int32_t c = x / kTileSide, r = y / kTileSide;
        if (c != column || r != row)
            load(c, r);
        return data != nullptr ? data[(y - r * kTileSide) * kTileSide + (x - c * kTileSide)] : uniform;
    }
    // The four taps (x, y) .. (x + 1, y + 1), which lie in one tile.
    void block(int32_t x, int32_t y, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d)
    {
        const int32_t tc = x / kTileSide, tr = y / kTileSide;
        if (tc != column || tr != row)
            load(tc, tr);
        if (data == nullptr) {
            *a = *b = *c = *d = uniform;
            return;
        }
        const uint32_t* p = data + (y - tr * kTileSide) * kTileSide + (x - tc * kTileSide);
        *a = p[0];
        *b = p[1];
        *c = p[kTileSide];
        *d = p[kTileSide + 1];
    }
};

// The 16-bit lane formula of the bilinear sampler on all four bytes at once:
// rows at 64 times scale, across at 32 times, 15-bit fractions.
uint32_t affine_vector_mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t fx, int32_t fy)
{
    const __m128i va = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(a)));
    const __m128i vb = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(b)));
    const __m128i vc = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(c)));
    const __m128i vd = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(d)));
    const __m128i vfy = _mm_set1_epi32(fy), vfx = _mm_set1_epi32(fx);
    const __m128i left =
        _mm_add_epi32(_mm_slli_epi32(va, 6),
                      _mm_srai_epi32(_mm_mullo_epi32(_mm_slli_epi32(_mm_sub_epi32(vc, va), 7), vfy), 16));
    const __m128i right =
        _mm_add_epi32(_mm_slli_epi32(vb, 6),
                      _mm_srai_epi32(_mm_mullo_epi32(_mm_slli_epi32(_mm_sub_epi32(vd, vb), 7), vfy), 16));
    __m128i mixed = _mm_add_epi32(_mm_srai_epi32(left, 1),
                                  _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(right, left), vfx), 16));
    mixed = _mm_srai_epi32(mixed, 5);
    mixed = _mm_max_epi32(_mm_min_epi32(mixed, _mm_set1_epi32(255)), _mm_setzero_si128());
    const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(mixed, mixed), _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(packed));
}

// The scalar formula: a + floor((b - a) f / 32768) down, then across.
uint32_t affine_scalar_mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t fx, int32_t fy)
{
    const auto lerp = [](int32_t p, int32_t q, int32_t f) { return p + int32_t((int64_t(q - p) * f) >> 15); };
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto byte = [shift](uint32_t w) { return int32_t((w >> shift) & 0xFF); };
        const int32_t v = lerp(lerp(byte(a), byte(c), fy), lerp(byte(b), byte(d), fy), fx);
        result |= uint32_t(v) << shift;
    }
    return result;
}

} // namespace

bool sample_affine_row(FloaterRecord* picture, int16_t plane, int64_t u, int64_t v, int32_t du, int32_t dv,
                       int32_t count, int16_t interpolation, uint32_t* out)
{
    if (picture == nullptr || (plane != kPlaneColor && plane != kPlaneThird) ||
        (interpolation != 0 && interpolation != 1))
        return false;
    TileGrid* grid = picture_plane(picture, plane);
    if (grid == nullptr)
        return false;
    const uint32_t fill = grid->fill;
    const int32_t width = picture->width, height = picture->height;
    const int64_t u_end = int64_t(width) << 16, v_end = int64_t(height) << 16;
    const bool readable = grid->valid && width > 0 && height > 0;
    AffineTileCache cache;
    cache.grid = grid;
    const bool colour = plane == kPlaneColor;
    const bool vector = g_mmx_available != 0;
    for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
        if (u < 0 || v < 0 || u >= u_end || v >= v_end) {
            out[i] = fill;
            continue;
        }
        if (!readable) {
            out[i] = 0;
            continue;
        }
        if (interpolation == 0) {
            // The rounded position of a point in the last half pixel is the edge pixel.
            const auto x = int32_t(std::min<int64_t>((u + 0x8000) >> 16, width - 1));
            const auto y = int32_t(std::min<int64_t>((v + 0x8000) >> 16, height - 1));
            out[i] = cache.word(x, y);
            continue;
        }
        if (!colour) {
            out[i] = layer_sample_plane4_bicubic(picture, int32_t(u), int32_t(v));
            cache.column = -1; // the sampler asked the store for tiles: the held one may be gone
            continue;
        }
        const int64_t x = u - 0x8000, y = v - 0x8000;
        const auto x0 = int32_t(x >> 16), y0 = int32_t(y >> 16);
        if (x < 0 || y < 0 || x0 > width - 2 || y0 > height - 2 || x0 % kTileSide == kTileSide - 1 ||
            y0 % kTileSide == kTileSide - 1) {
            // Edges and tile seams: the sampler's own rules (clamping, wrap).
            out[i] = layer_sample_bilinear_mmx(picture, int32_t(u), int32_t(v));
            cache.column = -1;
            continue;
        }
        uint32_t a, b, c, d;
        cache.block(x0, y0, &a, &b, &c, &d);
        const auto fx = int32_t((x >> 1) & 0x7FFF), fy = int32_t((y >> 1) & 0x7FFF);
        out[i] = vector ? affine_vector_mix(a, b, c, d, fx, fy) : affine_scalar_mix(a, b, c, d, fx, fy);
    }
    return true;
}
