#include "brush/spatter_brush_rows.h"

#include <cstring>

#include "raster/vector_switch.h"

namespace {

constexpr int32_t kSprayBlock = 8;

// The vector kernels do whole blocks of eight; the last few pixels of a row
// go through one more block in a padded copy, so every pixel takes the same
// path (the lanes are independent, the padding is thrown away).
template <class Kernel>
void spray_coverage_tail(int32_t first, int32_t count, int32_t* coverage, Kernel kernel)
{
    if (count <= 0)
        return;
    int32_t padded[kSprayBlock];
    kernel(first, kSprayBlock, padded);
    std::memcpy(coverage, padded, size_t(count) * sizeof(int32_t));
}

} // namespace

void drop_coverage_row_portable(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    for (int32_t i = 0; i < count; ++i)
        coverage[i] = drop_coverage_at(drop, first + i);
}

void drop_coverage_row(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    if (!kernels_use_avx2()) {
        drop_coverage_row_portable(drop, first, count, coverage);
        return;
    }
    const int32_t done = drop_coverage_row_avx2(drop, first, count, coverage);
    spray_coverage_tail(
        first + done, count - done, coverage + done,
        [&drop](int32_t at, int32_t n, int32_t* out) { drop_coverage_row_avx2(drop, at, n, out); });
}

void projection_coverage_row_portable(const ProjectionRow& row, int32_t first, int32_t count,
                                      int32_t* coverage)
{
    for (int32_t i = 0; i < count; ++i)
        coverage[i] = coverage_of_value(projection_value_at(row, first + i));
}

void projection_coverage_row(const ProjectionRow& row, int32_t first, int32_t count, int32_t* coverage)
{
    if (!kernels_use_avx2()) {
        projection_coverage_row_portable(row, first, count, coverage);
        return;
    }
    const int32_t done = projection_coverage_row_avx2(row, first, count, coverage);
    spray_coverage_tail(
        first + done, count - done, coverage + done,
        [&row](int32_t at, int32_t n, int32_t* out) { projection_coverage_row_avx2(row, at, n, out); });
}

void blend_plain_row_portable(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                              const uint32_t* colours, int32_t mask_mode)
{
    for (int32_t i = 0; i < count; ++i)
        if (coverage[i] != 0)
            pixels[i] = blend_plain_pixel(pixels[i], coverage[i], colours != nullptr ? colours[i] : colour,
                                          mask_mode);
}

void blend_plain_row(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                     const uint32_t* colours, int32_t mask_mode)
{
    if (!kernels_use_avx2()) {
        blend_plain_row_portable(pixels, coverage, count, colour, colours, mask_mode);
        return;
    }
    const int32_t done = blend_plain_row_avx2(pixels, coverage, count, colour, colours, mask_mode);
    const int32_t rest = count - done;
    if (rest <= 0)
        return;
    uint32_t padded_pixels[kSprayBlock] = {}, padded_colours[kSprayBlock] = {};
    int32_t padded_coverage[kSprayBlock] = {};
    const size_t bytes = size_t(rest) * sizeof(uint32_t);
    std::memcpy(padded_pixels, pixels + done, bytes);
    std::memcpy(padded_coverage, coverage + done, bytes);
    if (colours != nullptr)
        std::memcpy(padded_colours, colours + done, bytes);
    blend_plain_row_avx2(padded_pixels, padded_coverage, kSprayBlock, colour,
                         colours != nullptr ? padded_colours : nullptr, mask_mode);
    std::memcpy(pixels + done, padded_pixels, bytes);
}
