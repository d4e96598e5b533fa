/*
 * Turns round drops and projection cones into rows of coverage, and blends colours by coverage
 * into 32-bit pixels, from a buffer or straight into a tile. Each entry function checks
 * kernels_use_avx2 on every call and passes its work to the AVX2 or the portable form. The
 * portable loops go pixel by pixel through the header's inline formulas, so a change to a formula
 * must be made in the AVX2 form too, or results will differ between machines.
 */
#include "brush/spatter_brush_rows.h"

#include <span>

#include "raster/vector_switch.h"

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
    drop_coverage_row_avx2(drop, first, count, coverage);
}

void drop_blend_areas_portable(const DropShape& shape, const DropArea* areas, int32_t count,
                               const DropTile& tile, int32_t mask_mode)
{
    for (const DropArea& drop : std::span(areas, size_t(count))) {
        DropArea area;
        if (!drop_area_in_tile(drop, tile, &area))
            continue;
        // Built from the cut area, not from drop, because the centre must be in tile coordinates
        // like the columns below.
        DropRow row = drop_row_of(shape, area);
        for (int32_t i = area.top; i < area.bottom; ++i) {
            int32_t first = 0, end = 0;
            // Sets row.dy for drop_coverage_at as well as the span. With radius 5 and centre
            // (20.5, 10), row 13 has half-chord 4 and gives columns 15 to 26; row 16 lies outside
            // the disc and is skipped.
            if (!drop_row_span(&row, area.y, i, area.left, area.right, &first, &end))
                continue;
            uint32_t* pixels = tile.pixels + i * kDropTileSide;
            for (int32_t j = first; j < end; ++j) {
                const int32_t coverage = drop_coverage_at(row, j);
                // The span's margin columns usually have no coverage, and their pixels are left
                // unwritten.
                if (coverage != 0)
                    pixels[j] = blend_coverage_plain(area.colour, pixels[j], coverage, mask_mode);
            }
        }
    }
}

void drop_blend_areas(const DropShape& shape, const DropArea* areas, int32_t count, const DropTile& tile,
                      int32_t mask_mode)
{
    if (kernels_use_avx2())
        drop_blend_areas_avx2(shape, areas, count, tile, mask_mode);
    else
        drop_blend_areas_portable(shape, areas, count, tile, mask_mode);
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
    projection_coverage_row_avx2(row, first, count, coverage);
}

void projection_blend_area_portable(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode)
{
    // A copy, because ry changes with each row while the area is const.
    ProjectionRow row = area.cone;
    for (int32_t j = area.top; j < area.bottom; ++j) {
        row.ry = float(j) - area.y;
        int32_t first = 0, end = 0;
        // No test of the result is needed: an empty span leaves first at or past end, and the loop
        // does not run.
        projection_row_span(area.conic, row.x, row.ry, area.left, area.right, &first, &end);
        uint32_t* pixels = tile + j * kDropTileSide;
        for (int32_t i = first; i < end; ++i) {
            // A ray that misses the cone has value -1, which becomes coverage 0 and leaves the
            // pixel alone.
            const int32_t coverage = coverage_of_value(projection_value_at(row, i));
            if (coverage != 0)
                pixels[i] = blend_coverage_plain(area.colour, pixels[i], coverage, mask_mode);
        }
    }
}

void projection_blend_area(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode)
{
    if (kernels_use_avx2())
        projection_blend_area_avx2(area, tile, mask_mode);
    else
        projection_blend_area_portable(area, tile, mask_mode);
}

void blend_plain_row_portable(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                              const uint32_t* colours, int32_t mask_mode)
{
    // When colours is given it advances in step with pixels and coverage, so it needs count
    // entries too.
    for (int32_t i = 0; i < count; ++i)
        if (coverage[i] != 0)
            pixels[i] = blend_coverage_plain(colours != nullptr ? colours[i] : colour, pixels[i], coverage[i],
                                             mask_mode);
}

void blend_plain_row(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                     const uint32_t* colours, int32_t mask_mode, int32_t room)
{
    if (!kernels_use_avx2()) {
        blend_plain_row_portable(pixels, coverage, count, colour, colours, mask_mode);
        return;
    }
    // Only this form takes room; the portable one touches nothing past count.
    blend_plain_row_avx2(pixels, coverage, count, colour, colours, mask_mode, room);
}
