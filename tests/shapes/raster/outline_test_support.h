// tests/shapes/raster/outline_test_support.h: outlines made point by point,
// a coverage grid that row procedures write into, and a reference coverage
// measured by dense point sampling, independent of the scan converter.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"

namespace outline_test {

constexpr int32_t kOne = 0x10000;

inline FixedPoint px(double x, double y)
{
    return {int32_t(x * kOne), int32_t(y * kOne)};
}

// A closed polygon (straight segments in curve form, as glyphs are built).
inline CShape* polygon(std::initializer_list<FixedPoint> points)
{
    auto* shape = new CShape;
    shape->Begin();
    FixedPoint previous{};
    bool first = true;
    for (FixedPoint p : points) {
        if (first)
            shape->LineTo(p);
        else
            shape->CurveTo(previous, p, p);
        previous = p;
        first = false;
    }
    shape->Close();
    return shape;
}

// A clockwise (on the screen) rectangle.
inline CShape* rectangle(double l, double t, double r, double b)
{
    return polygon({px(l, t), px(r, t), px(r, b), px(l, b)});
}

// Coverage values per pixel, written by grid_proc.
struct Grid {
    int32_t width = 0, height = 0;
    std::vector<int32_t> values;
    int32_t rows_called = 0;
    Grid(int32_t w, int32_t h) : width(w), height(h), values(size_t(w) * size_t(h), 0) {}
    int32_t at(int32_t x, int32_t y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

inline void grid_proc(void* user, int32_t row, int32_t first, int32_t count, const int32_t* coverage)
{
    auto* grid = static_cast<Grid*>(user);
    ++grid->rows_called;
    for (int32_t i = 0; i < count; ++i)
        grid->values[size_t(row) * size_t(grid->width) + size_t(first + i)] += coverage[i];
}

// The fraction (16.16) of n x n sample points of each pixel for which
// `inside` holds.
inline Grid sampled(int32_t w, int32_t h, int32_t n, const std::function<bool(double, double)>& inside)
{
    Grid g(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t hits = 0;
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i)
                    hits += inside(x + (i + 0.5) / n, y + (j + 0.5) / n) ? 1 : 0;
            g.values[size_t(y) * size_t(w) + size_t(x)] = int32_t(int64_t(hits) * kOne / (n * n));
        }
    return g;
}

// Even-odd / nonzero winding of a closed polygon (pixel coordinates) at a point.
inline int32_t winding(const std::vector<std::pair<double, double>>& poly, double x, double y)
{
    int32_t w = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        auto [x0, y0] = poly[i];
        auto [x1, y1] = poly[(i + 1) % poly.size()];
        if ((y0 <= y) != (y1 <= y)) {
            const double xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
            if (xc > x)
                w += y1 > y0 ? 1 : -1;
        }
    }
    return w;
}

} // namespace outline_test
