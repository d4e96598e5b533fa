// raster/float_plane_smooth.cpp: the smoothing passes of the float plane,
// a row at a time: the vertical half mixes three rows of the plane into one
// row of the temp plane, the horizontal half filters each temp row back.
#include "raster/float_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "raster/float_plane_lines.h"

namespace {

// The vertical half of a pass: row y of `temp` from rows y - step, y and
// y + step of `plane` (clamped to the first and last rows).
void smooth_columns(const FloatPlane& plane, FloatPlane& temp, int32_t step)
{
    const int32_t rows = plane.rows;
    for (int32_t y = 0; y < rows; ++y) {
        const float* above = plane.data + std::ptrdiff_t(std::max(y - step, 0)) * plane.cols;
        const float* centre = plane.data + std::ptrdiff_t(y) * plane.cols;
        const float* below = plane.data + std::ptrdiff_t(std::min(y + step, rows - 1)) * plane.cols;
        smooth_mix3(temp.data + std::ptrdiff_t(y) * temp.cols, above, centre, below, plane.cols);
    }
}

} // namespace

void FloatPlane::SmoothStep(FloatPlane& temp, int32_t step)
{
    smooth_columns(*this, temp, step);
    for (int32_t y = 0; y < rows; ++y)
        smooth_line(data + std::ptrdiff_t(y) * cols, temp.data + std::ptrdiff_t(y) * temp.cols, cols, step);
}

void FloatPlane::SmoothStepBlend(FloatPlane& temp, int32_t step, float w)
{
    smooth_columns(*this, temp, step);
    for (int32_t y = 0; y < rows; ++y)
        smooth_line_blend(data + std::ptrdiff_t(y) * cols, temp.data + std::ptrdiff_t(y) * temp.cols, cols,
                          step, w);
}

void FloatPlane::SmoothToRadius(float radius)
{
    // A side below 2 has no step that fits (the level count would be
    // negative); NaN radii fail the test too.
    const int32_t half_side = std::min(cols / 2, rows / 2);
    if (!(radius >= 2.0f) || half_side < 1)
        return;
    FloatPlane temp;
    temp.rows = rows;
    temp.cols = cols;
    temp.data = scratch;

    const int32_t max_levels = int32_t(std::floor(std::log2(float(half_side))));
    const float m = std::log2(radius);
    const int32_t levels = std::min(int32_t(std::floor(m)), max_levels);
    for (int32_t i = 0; i < levels; ++i)
        SmoothStep(temp, int32_t(1) << i);
    SmoothStepBlend(temp, int32_t(1) << levels, m - float(levels));
}
