#include "brush/spatter_brush_rows.h"

#include "raster/vector_switch.h"

void drop_coverage_row_portable(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    for (int32_t i = 0; i < count; ++i)
        coverage[i] = drop_coverage_at(drop, first + i);
}

void drop_coverage_row(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    const int32_t done = kernels_use_avx2() ? drop_coverage_row_avx2(drop, first, count, coverage) : 0;
    drop_coverage_row_portable(drop, first + done, count - done, coverage + done);
}

void projection_coverage_row_portable(const ProjectionRow& row, int32_t first, int32_t count,
                                      int32_t* coverage)
{
    for (int32_t i = 0; i < count; ++i)
        coverage[i] = coverage_of_value(projection_value_at(row, first + i));
}

void projection_coverage_row(const ProjectionRow& row, int32_t first, int32_t count, int32_t* coverage)
{
    const int32_t done = kernels_use_avx2() ? projection_coverage_row_avx2(row, first, count, coverage) : 0;
    projection_coverage_row_portable(row, first + done, count - done, coverage + done);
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
    const int32_t done =
        kernels_use_avx2() ? blend_plain_row_avx2(pixels, coverage, count, colour, colours, mask_mode) : 0;
    blend_plain_row_portable(pixels + done, coverage + done, count - done, colour,
                             colours != nullptr ? colours + done : nullptr, mask_mode);
}
