// raster/raster_sampling_bicubic.cpp: the 4 x 4 fetch and the bicubic
// samplers (see raster_sampling.h).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "raster/cubic_tables.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/raster_sampling_internal.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int kBicubicTaps = 4;

// The sixteen taps of columns c .. c + 3 and rows r .. r + 3.
bool fetch_bicubic_taps(FloaterRecord* picture, TileGrid* grid, int32_t c, int32_t r, uint32_t rows[4][4])
{
    if (c < 0 || r < 0 || c + kBicubicTaps > picture->width || r + kBicubicTaps > picture->height) {
        // A block beyond the picture's edge: each tap by the integer rule, so
        // that it is the wrapped pixel, or (a picture narrower than the block
        // in clamp mode) the nearest existing one.
        for (int j = 0; j < kBicubicTaps; ++j)
            for (int i = 0; i < kBicubicTaps; ++i) {
                int16_t tx = int16_t(c + i), ty = int16_t(r + j);
                wrap_pixel_position(picture, &tx, &ty);
                if (!grid_read_word(grid, tx, ty, &rows[j][i]))
                    return false;
            }
        return true;
    }
    if (c % kTileSide <= kTileSide - kBicubicTaps && r % kTileSide <= kTileSide - kBicubicTaps) {
        // The common case: the block inside one tile, read straight from it.
        const uint32_t* p = nullptr;
        uint32_t uniform = 0;
        if (!grid_block_at(grid, c, r, &p, &uniform))
            return false;
        for (int j = 0; j < kBicubicTaps; ++j)
            for (int i = 0; i < kBicubicTaps; ++i)
                rows[j][i] = p != nullptr ? p[j * kTileSide + i] : uniform;
        return true;
    }
    // Across a tile boundary: four rows of four.
    for (int j = 0; j < kBicubicTaps; ++j)
        if (!tile_grid_get_row(grid, int16_t(r + j), int16_t(c), kBicubicTaps, rows[j]))
            return false;
    return true;
}

// Phase 0 of the table: the weights a kernel falls back on when the table
// cannot be built, so that it reads the tap at the position.
constexpr float kBicubicTapWeights[4] = {0.0f, 1.0f, 0.0f, 0.0f};

// The four weights of a 16-bit phase: its top 12 bits pick the table entry.
const float* bicubic_weights(int32_t phase)
{
    const float* table = cubic_table();
    if (table == nullptr && cubic_table_init())
        table = cubic_table();
    return table != nullptr ? table + 4 * ((phase & 0xFFFF) >> 4) : kBicubicTapWeights;
}

// One field of the block weighed down each column, then across the columns.
template <typename Field>
double bicubic_sum(const uint32_t rows[4][4], const float* wx, const float* wy, Field field)
{
    double sum = 0.0;
    for (int i = 0; i < kBicubicTaps; ++i) {
        double column = 0.0;
        for (int j = 0; j < kBicubicTaps; ++j)
            column += double(wy[j]) * field(rows[j][i]);
        sum += double(wx[i]) * column;
    }
    return sum;
}

// Fields of `field_max` at `shifts`, each rounded and clamped into 0 .. field_max.
template <size_t N>
uint32_t bicubic_fields(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y, const int (&shifts)[N],
                        uint32_t field_max)
{
    const float* wx = bicubic_weights(phase_x);
    const float* wy = bicubic_weights(phase_y);
    uint32_t result = 0;
    for (const int s : shifts) {
        const double v =
            bicubic_sum(rows, wx, wy, [&](uint32_t word) { return double(word >> s & field_max); });
        result |= uint32_t(std::clamp(v + 0.5, 0.0, double(field_max))) << s;
    }
    return result;
}

// `value` within [low, high]; a value that is not a number gives `high`.
double bicubic_clamp(double value, double low, double high)
{
    return std::fmax(low, std::fmin(value, high));
}

uint32_t sample_plane_bicubic(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y)
{
    uint32_t rows[4][4];
    int32_t phase_x = 0, phase_y = 0;
    if (!layer_fetch_4x4_plane(picture, plane, x, y, rows, &phase_x, &phase_y, nullptr, 0))
        return 0;
    const TileGrid* grid = picture_plane(picture, plane);
    switch (grid->element_type) {
    case kElementPacked:
        return bicubic_pixel(rows, phase_x, phase_y);
    case kElementInt32:
        return bicubic_int(rows, phase_x, phase_y, grid->range_min, grid->range_max);
    case kElementFloat:
        return std::bit_cast<uint32_t>(
            bicubic_float(rows, phase_x, phase_y, grid->range_min, grid->range_max));
    case kElementRgb10:
        return bicubic_pixel10(rows, phase_x, phase_y);
    default:
        return 0; // no kernel reads other element types
    }
}

} // namespace

bool layer_fetch_4x4_plane(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y, uint32_t rows[4][4],
                           int32_t* phase_x, int32_t* phase_y, const FixedRect* rect, int32_t offset)
{
    for (int j = 0; j < kBicubicTaps; ++j)
        std::fill_n(rows[j], kBicubicTaps, 0u);
    *phase_x = 0;
    *phase_y = 0;
    TileGrid* grid = picture_plane(picture, plane);
    if (grid == nullptr || !grid->valid || picture->width <= 0 || picture->height <= 0)
        return false;
    // Half a pixel, as for the 2 x 2 block: the point is brought in so that
    // its second tap stays inside, then the block starts one tap further left
    // and up. Keeping the whole block inside instead would move a sample at
    // the first or last pixel's centre onto its neighbour; the outer taps
    // beyond the edge read the nearest (or the wrapped) pixel.
    x -= 0x8000;
    y -= 0x8000;
    wrap_fixed_position(picture, &x, &y, rect, offset, 0x10001);
    x -= 0x10000;
    y -= 0x10000;
    if (!fetch_bicubic_taps(picture, grid, x >> 16, y >> 16, rows)) {
        for (int j = 0; j < kBicubicTaps; ++j)
            std::fill_n(rows[j], kBicubicTaps, 0u);
        return false;
    }
    *phase_x = x & 0xFFFF;
    *phase_y = y & 0xFFFF;
    return true;
}

uint32_t bicubic_pixel(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y)
{
    constexpr int kBytes[] = {24, 16, 8, 0};
    return bicubic_fields(rows, phase_x, phase_y, kBytes, 0xFF);
}

uint32_t bicubic_pixel10(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y)
{
    constexpr int kFields10[] = {20, 10, 0};
    return bicubic_fields(rows, phase_x, phase_y, kFields10, 0x3FF);
}

uint32_t bicubic_int(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y, double range_min,
                     double range_max)
{
    const double v = bicubic_sum(rows, bicubic_weights(phase_x), bicubic_weights(phase_y),
                                 [](uint32_t word) { return double(word); });
    // Kept within the 32-bit words as well, whatever range the plane names,
    // so that the conversion is defined.
    const double clamped =
        std::clamp(bicubic_clamp(v + 0.5, range_min, range_max), -2147483648.0, 4294967295.0);
    return uint32_t(int64_t(clamped));
}

float bicubic_float(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y, double range_min,
                    double range_max)
{
    const double v = bicubic_sum(rows, bicubic_weights(phase_x), bicubic_weights(phase_y),
                                 [](uint32_t word) { return double(std::bit_cast<float>(word)); });
    // Also within the floats, so that the narrowing is defined.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    return float(std::clamp(bicubic_clamp(v, range_min, range_max), -kFloatMax, kFloatMax));
}

uint32_t layer_sample_color_bicubic(FloaterRecord* picture, int32_t x, int32_t y)
{
    uint32_t rows[4][4];
    int32_t phase_x = 0, phase_y = 0;
    if (!layer_fetch_4x4_plane(picture, kPlaneColor, x, y, rows, &phase_x, &phase_y, nullptr, 0))
        return 0;
    return bicubic_pixel(rows, phase_x, phase_y);
}

uint32_t layer_sample_plane1_bicubic(FloaterRecord* picture, int32_t x, int32_t y)
{
    return sample_plane_bicubic(picture, kPlaneSecond, x, y);
}

uint32_t layer_sample_plane3_bicubic(FloaterRecord* picture, int32_t x, int32_t y)
{
    return sample_plane_bicubic(picture, kPlaneFourth, x, y);
}

uint32_t layer_sample_plane4_bicubic(FloaterRecord* picture, int32_t x, int32_t y)
{
    return sample_plane_bicubic(picture, kPlaneThird, x, y);
}
