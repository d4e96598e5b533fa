// raster/pixel_map_view_tint.cpp: gradient tints, which fade a 32-bit or
// 5-5-5 view toward a colour along its rows or its columns.
#include "raster/pixel_map_view.h"

#include <algorithm>
#include <vector>

#include "raster/pixel_map_view_internal.h"

namespace {

// The ramp of a tint over n lines. Directions 0 and 1 are strongest at line 0
// (the top row or left column), 2 and 3 at line n - 1; 0 and 2 run down the
// rows, 1 and 3 across the columns.
struct Ramp {
    int16_t direction;
    double b, c;
    int16_t shape;
    int32_t n;
};

// The position t and amount a of line k by their formulas.
struct RampPoint {
    double t, a;
};
RampPoint ramp_point(const Ramp& ramp, int32_t k)
{
    const double n = ramp.n;
    if (ramp.direction < 2)
        return {1.0 - k / n, ramp.c + k * (ramp.b - ramp.c) / n};
    return {(k + 1) / n, ramp.b + (k + 1) * (ramp.c - ramp.b) / n};
}

// The weights W (4096 is the whole colour) of `count` lines from line
// `first`. Position and amount add their steps once per line from line 0 (or
// from `first` when that lies before the ramp), so a view showing part of a
// gradient gets the very weights of the whole one.
std::vector<int32_t> ramp_weights(const Ramp& ramp, int32_t first, int32_t count)
{
    const double n = ramp.n;
    const double t_step = ramp.direction < 2 ? -1.0 / n : 1.0 / n;
    const double a_step = ramp.direction < 2 ? (ramp.b - ramp.c) / n : (ramp.c - ramp.b) / n;
    int32_t k = std::min(first, 0);
    RampPoint p = ramp_point(ramp, k);
    for (; k < first; ++k) {
        p.t += t_step;
        p.a += a_step;
    }
    std::vector<int32_t> weights(size_t(std::max(count, 0)));
    for (int32_t& w : weights) {
        w = int32_t(gradient_shape(ramp.shape, p.t) * p.a * 4096);
        p.t += t_step;
        p.a += a_step;
    }
    return weights;
}

// Each colour channel v moves by W / 4096 of the way to the colour's; the top
// byte or flag bit stays.
template <class Format> struct Tint {
    using P = typename Format::Pixel;
    int32_t color[3];

    explicit Tint(P c)
    {
        for (int i = 0; i < 3; ++i)
            color[i] = channel_of(c, Format::kColor[i]);
    }
    P operator()(P p, int32_t w) const
    {
        uint32_t result = p & (Format::kTop.mask << Format::kTop.shift);
        for (int i = 0; i < 3; ++i) {
            const int32_t v = channel_of(p, Format::kColor[i]);
            result |= place_channel(Format::fit(v + ((w * (color[i] - v)) >> 12)), Format::kColor[i]);
        }
        return P(result);
    }
};

// Tints `width` x `height` pixels of the view, whose row 0 and column 0 are
// line `first` of the ramp in its direction.
template <class Format>
void tint_view(const PixelMapView& view, typename Format::Pixel color, const Ramp& ramp, int32_t first,
               int32_t width, int32_t height)
{
    using P = typename Format::Pixel;
    if (ramp.direction < 0 || ramp.direction > 3 || ramp.n < 1 || width <= 0 || height <= 0)
        return;
    const bool along_rows = ramp.direction % 2 == 0;
    const std::vector<int32_t> weights = ramp_weights(ramp, first, along_rows ? height : width);
    const Tint<Format> tint(color);
    view_rows::RowCursor<P> rows(view);
    for (int32_t y = 0; y < height; ++y, rows.next()) {
        P* p = rows.get();
        if (along_rows) {
            const int32_t w = weights[size_t(y)];
            for (int32_t x = 0; x < width; ++x)
                p[x] = tint(p[x], w);
        } else {
            for (int32_t x = 0; x < width; ++x)
                p[x] = tint(p[x], weights[size_t(x)]);
        }
    }
}

template <class Format>
void tint_whole_view(const PixelMapView& view, typename Format::Pixel color, int16_t direction, double b,
                     double c, int16_t shape)
{
    const Ramp ramp{direction, b, c, shape, direction % 2 == 0 ? view.height : view.width};
    tint_view<Format>(view, color, ramp, 0, view.width, view.height);
}

// The view shows `area` of a gradient spanning `gradient`; pixels beyond the
// view are left alone.
template <class Format>
void tint_view_in_rect(const PixelMapView& view, typename Format::Pixel color, int16_t direction, double b,
                       double c, int16_t shape, const IntRect& area, const IntRect& gradient)
{
    IntRect a = area;
    a.OffsetMinus(gradient.TopLeft());
    const bool along_rows = direction % 2 == 0;
    const Ramp ramp{direction, b, c, shape, along_rows ? gradient.Height() : gradient.Width()};
    tint_view<Format>(view, color, ramp, along_rows ? a.top : a.left, std::min(a.Width(), view.width),
                      std::min(a.Height(), view.height));
}

} // namespace

double gradient_shape(int16_t shape, double t)
{
    switch (shape) {
    case 1:
        return 3 * t * t - 2 * t * t * t;
    case 2:
        return t * t;
    case 3:
        return 2 * t - t * t;
    }
    return t;
}

void PixelMapView::GradientTint32(uint32_t color, int16_t direction, double b, double c, int16_t shape)
{
    tint_whole_view<Pixel32Format>(*this, color, direction, b, c, shape);
}

void PixelMapView::GradientTint16(uint16_t color, int16_t direction, double b, double c, int16_t shape)
{
    tint_whole_view<Pixel555Format>(*this, color, direction, b, c, shape);
}

void PixelMapView::GradientTintInRect32(uint32_t color, int16_t direction, double b, double c, int16_t shape,
                                        const IntRect& area, const IntRect& gradient)
{
    tint_view_in_rect<Pixel32Format>(*this, color, direction, b, c, shape, area, gradient);
}

void PixelMapView::GradientTintInRect16(uint16_t color, int16_t direction, double b, double c, int16_t shape,
                                        const IntRect& area, const IntRect& gradient)
{
    tint_view_in_rect<Pixel555Format>(*this, color, direction, b, c, shape, area, gradient);
}
