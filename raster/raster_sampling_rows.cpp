// raster/raster_sampling_rows.cpp: rows of an affine walk through a plane
// (see raster_sampling.h), the transformed floaters' resampling loop.
#include <algorithm>
#include <cstdint>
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
    void hold(int32_t c, int32_t r)
    {
        if (c != column || r != row)
            load(c, r);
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

// How many points x + i dx (i = 0, 1, ...) lie in [lo, hi), x being in it.
int64_t affine_steps_within(int64_t x, int64_t dx, int64_t lo, int64_t hi)
{
    if (dx == 0)
        return INT64_MAX;
    return dx > 0 ? (hi - 1 - x) / dx + 1 : (x - lo) / -dx + 1;
}

// The tile-local element `p` of a run's nearest-neighbour reads: positions
// rounded, each row kTileSide elements apart.
void affine_nearest_run(const uint32_t* data, uint32_t uniform, int32_t u, int32_t v, int32_t du, int32_t dv,
                        int64_t n, uint32_t* out)
{
    if (data == nullptr) {
        for (int64_t j = 0; j < n; ++j)
            out[j] = uniform;
        return;
    }
    for (int64_t j = 0; j < n; ++j, u += du, v += dv)
        out[j] = data[((v + 0x8000) >> 16) * kTileSide + ((u + 0x8000) >> 16)];
}

// A run of bilinear samples whose 2 x 2 blocks lie in the tile; (u, v) are
// the block corners' tile-local 16.16 positions (after the half-pixel shift).
void affine_bilinear_run(const uint32_t* data, uint32_t uniform, int32_t u, int32_t v, int32_t du, int32_t dv,
                         int64_t n, bool vector, uint32_t* out)
{
    if (data == nullptr) {
        for (int64_t j = 0; j < n; ++j)
            out[j] = uniform;
        return;
    }
    for (int64_t j = 0; j < n; ++j, u += du, v += dv) {
        const uint32_t* p = data + (v >> 16) * kTileSide + (u >> 16);
        const int32_t fx = (u >> 1) & 0x7FFF, fy = (v >> 1) & 0x7FFF;
        out[j] = vector ? affine_vector_mix(p[0], p[1], p[kTileSide], p[kTileSide + 1], fx, fy)
                        : affine_scalar_mix(p[0], p[1], p[kTileSide], p[kTileSide + 1], fx, fy);
    }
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
    constexpr int64_t kSide = int64_t(kTileSide) << 16;
    for (int32_t i = 0; i < count;) {
        if (u < 0 || v < 0 || u >= u_end || v >= v_end) {
            out[i++] = fill;
            u += du;
            v += dv;
            continue;
        }
        if (!readable) {
            out[i++] = 0;
            u += du;
            v += dv;
            continue;
        }
        // The longest run from here whose reads lie in one tile and need no
        // edge rule, read straight from the tile; else one point by the
        // samplers' own rules (edges, seams, wrap).
        int64_t run = 0;
        if (interpolation == 0) {
            const int64_t x = u + 0x8000, y = v + 0x8000;
            const int64_t tx = (x >> 16) / kTileSide, ty = (y >> 16) / kTileSide;
            const int64_t x_lo = tx * kSide, y_lo = ty * kSide;
            const int64_t x_hi = std::min(x_lo + kSide, int64_t(width) << 16);
            const int64_t y_hi = std::min(y_lo + kSide, int64_t(height) << 16);
            if (x < x_hi && y < y_hi) {
                // The run also keeps u and v at 0 or above (x and y at half a pixel).
                run = std::min({affine_steps_within(x, du, std::max<int64_t>(x_lo, 0x8000), x_hi),
                                affine_steps_within(y, dv, std::max<int64_t>(y_lo, 0x8000), y_hi),
                                int64_t(count - i)});
                cache.hold(int32_t(tx), int32_t(ty));
                affine_nearest_run(cache.data, cache.uniform, int32_t(u - x_lo), int32_t(v - y_lo), du, dv,
                                   run, out + i);
            }
        } else if (colour) {
            const int64_t x = u - 0x8000, y = v - 0x8000;
            if (x >= 0 && y >= 0) {
                const int64_t tx = (x >> 16) / kTileSide, ty = (y >> 16) / kTileSide;
                const int64_t x_lo = tx * kSide, y_lo = ty * kSide;
                // The block's right and bottom taps stay in the tile and the picture.
                const int64_t x_hi = std::min(x_lo + kSide - 0x10000, int64_t(width - 1) << 16);
                const int64_t y_hi = std::min(y_lo + kSide - 0x10000, int64_t(height - 1) << 16);
                if (x < x_hi && y < y_hi) {
                    run = std::min({affine_steps_within(x, du, x_lo, x_hi),
                                    affine_steps_within(y, dv, y_lo, y_hi), int64_t(count - i)});
                    cache.hold(int32_t(tx), int32_t(ty));
                    affine_bilinear_run(cache.data, cache.uniform, int32_t(x - x_lo), int32_t(y - y_lo), du,
                                        dv, run, vector, out + i);
                }
            }
        }
        if (run > 0) {
            i += int32_t(run);
            u += run * du;
            v += run * dv;
            continue;
        }
        if (interpolation == 0) {
            // The rounded position of a point in the last half pixel is the edge pixel.
            const auto x = int32_t(std::min<int64_t>((u + 0x8000) >> 16, width - 1));
            const auto y = int32_t(std::min<int64_t>((v + 0x8000) >> 16, height - 1));
            out[i] = cache.word(x, y);
        } else if (!colour) {
            out[i] = layer_sample_plane4_bicubic(picture, int32_t(u), int32_t(v));
            cache.column = -1; // the sampler asked the store for tiles: the held one may be gone
        } else {
            out[i] = layer_sample_bilinear_mmx(picture, int32_t(u), int32_t(v));
            cache.column = -1;
        }
        ++i;
        u += du;
        v += dv;
    }
    return true;
}
