#include "toolkit/coverage_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "toolkit/geometry_internal.h"
#include "toolkit/pixel_rows_internal.h"
#include "toolkit/toolkit_maths.h"

using geometry_internal::round_to_fixed;

namespace {

// How many rows (columns) ahead of the one being blended a pixel is prefetched.
constexpr int32_t kPrefetchAhead = 32;

// Outcodes of the clip window.
constexpr int kRightOf = 1, kLeftOf = 2, kAbove = 4, kBelow = 8;

struct ClipWindow {
    float xmin, xmax, ymin, ymax;
    int code(float x, float y) const
    {
        return (x > xmax ? kRightOf : 0) | (x < xmin ? kLeftOf : 0) | (y < ymin ? kAbove : 0) |
               (y > ymax ? kBelow : 0);
    }
};

struct ClipEnd {
    float* x;
    float* y;
    float* t;
};

// Moves `p` onto the line where its `along` coordinate is `edge`, the other coordinate and t
// following by the same fraction of the way toward `q`.
void move_to_edge(float* along_p, float* other_p, float* t_p, float along_q, float other_q, float t_q,
                  float edge)
{
    if (along_q != *along_p) {
        const float f = (edge - *along_p) / (along_q - *along_p);
        *other_p += (other_q - *other_p) * f;
        *t_p += (t_q - *t_p) * f;
    }
    *along_p = edge;
}

// The coverage of an end row (column): plain for the end the segment arrives at, compensated
// for the end it starts from so that it completes the previous segment's blend of that row.
int32_t plain_end_coverage(int32_t c, int32_t f)
{
    return (c * f) >> 8;
}

int32_t compensated_end_coverage(int32_t c, int32_t f)
{
    const int32_t d = ((256 - f) * c) >> 8;
    const int32_t e = 256 - d;
    const int32_t m = e == 0 ? 256 : ((0x10000 / e) * f) >> 8;
    return (c * m) >> 8;
}

// The coverage of pixel i of a span of n pixels whose outer pixels hold cl and cr (0..128).
int32_t span_coverage(int32_t i, int32_t n, int32_t cl, int32_t cr, int32_t middle)
{
    if (n == 1)
        return 2 * cl;
    if (n == 2)
        return i == 0 ? 2 * cl : 2 * cr;
    return i == 0 ? cl : i == n - 1 ? cr : middle;
}

// One segment, major axis y when kSteep (a horizontal span per row) and x otherwise (a vertical
// span per column). The arguments are given as (minor, major) pairs.
template <bool kSteep>
void draw_spans(const IntRect& bounds, const PixelMapView& target, float minor0, float major0, float minor1,
                float major1, float opacity, uint32_t colour, bool toward_end)
{
    const int32_t major_lo = kSteep ? bounds.top : bounds.left;
    const int32_t major_hi = kSteep ? bounds.bottom : bounds.right;
    const int32_t minor_lo = kSteep ? bounds.left : bounds.top;
    const int32_t minor_hi = kSteep ? bounds.right : bounds.bottom;

    const float d_minor = minor1 - minor0;
    const float d_major = major1 - major0;
    const float slope = d_minor * (1.0f / d_major);
    int32_t hw = 0x8000;
    if (d_minor != 0.0f) {
        const double length = fast_sqrt(double(d_minor * d_minor + d_major * d_major), 1e-38, 0.5f, 3.0f);
        hw = std::max(round_to_fixed(0.5 * length / d_major), 0x8000);
    }

    const int32_t m0 = round_to_fixed(minor0), j0 = round_to_fixed(major0);
    const int32_t j1 = round_to_fixed(major1);
    const int32_t s = round_to_fixed(slope);
    const int32_t first = j0 >> 16;
    const int32_t end = int32_t((int64_t(j1) + 0xFFFF) >> 16);
    const int32_t last = end - 1;
    const int32_t start = std::max(first, major_lo);
    const int32_t stop = std::min(end, major_hi);
    if (start >= stop)
        return;

    const int32_t centre = m0 + int32_t((int64_t(start) * 65536 - j0) * s / 65536);
    // The span's centre at the last line drawn, as the loop below steps to it:
    // the rounded slope can carry it past the segment's own end over a long
    // edge, so the box is taken from what is drawn, not from m1.
    const int32_t centre_last = centre + int32_t(int64_t(stop - 1 - start) * s);
    const int32_t box_lo = (std::min(centre, centre_last) - hw) >> 16;
    const int32_t box_hi = int32_t((int64_t(std::max(centre, centre_last)) + hw + 0xFFFF) >> 16);
    const IntRect box = kSteep ? IntRect{box_lo, start, box_hi, stop} : IntRect{start, box_lo, stop, box_hi};
    if (box.IsDisjoint(bounds))
        return;
    const bool test_each = !box.IsWithin(bounds);

    const int32_t f0 = (((j0 + 0x10000) & ~0xFFFF) - j0) >> 8;
    const int32_t f1 = (j1 - ((j1 - 1) & ~0xFFFF)) >> 8;
    const int32_t opacity_fixed = int32_t(opacity);
    // 0x10000 scales by one exactly, so only a lower opacity needs the product.
    const bool scale_opacity = opacity_fixed < 0x10000;

    // Pixel (minor, major) lies at line_start(major) + minor x minor_step.
    const ptrdiff_t minor_step = kSteep ? ptrdiff_t(4) : ptrdiff_t(target.rowStep);
    const auto line_start = [&target](int32_t major) {
        return kSteep ? pixel_rows::row_bytes(target, major)
                      : pixel_rows::row_bytes(target, 0) + ptrdiff_t(major) * 4;
    };

    int32_t lo = centre - hw;
    int32_t hi = centre + hw;
    for (int32_t major = start; major < stop; ++major, lo += s, hi += s) {
        const int32_t a = ((lo + 0x10000) & ~0xFFFF) - lo;
        const int32_t b = hi - ((hi - 1) & ~0xFFFF);
        const int32_t cl = a >> 9, cr = b >> 9;
        const int32_t first_px = lo >> 16;
        const int32_t n = ((hi + 0xFFFF) >> 16) - first_px;
        const int32_t middle = std::min((hi - lo) >> 8, 255);
        const bool end_row = major == first || major == last;
        uint8_t* const origin = line_start(major);
        // Each row (column) of a long edge lies in other cache lines: ask for the one a few
        // steps ahead so that its read does not stall the blend. The address is kept inside
        // the bounds.
        if (major + kPrefetchAhead < stop) {
            const int32_t ahead = std::clamp((lo + kPrefetchAhead * s) >> 16, minor_lo, minor_hi - 1);
            __builtin_prefetch(line_start(major + kPrefetchAhead) + ptrdiff_t(ahead) * minor_step, 1);
        }
        for (int32_t i = 0; i < n; ++i) {
            const int32_t minor = first_px + i;
            if (test_each && (minor < minor_lo || minor >= minor_hi))
                continue;
            int32_t c = span_coverage(i, n, cl, cr, middle);
            if (scale_opacity)
                c = int32_t((int64_t(opacity_fixed) * c) >> 16);
            if (end_row) {
                if (major == first)
                    c = toward_end ? compensated_end_coverage(c, f0) : plain_end_coverage(c, f0);
                if (major == last)
                    c = toward_end ? plain_end_coverage(c, f1) : compensated_end_coverage(c, f1);
            }
            auto* pixel = reinterpret_cast<uint32_t*>(origin + ptrdiff_t(minor) * minor_step);
            *pixel = blend_coverage_rgb(colour, *pixel, c);
        }
    }
}

} // namespace

void CoverageRaster::Reset()
{
    bounds = nullptr;
    target = nullptr;
}

bool CoverageRaster::ClipSegment(float* x0, float* y0, float* t0, float* x1, float* y1, float* t1) const
{
    const ClipWindow w{float(bounds->left) - 2.0f, float(bounds->right) + 2.0f, float(bounds->top) - 2.0f,
                       float(bounds->bottom) + 2.0f};
    int c0 = w.code(*x0, *y0);
    int c1 = w.code(*x1, *y1);
    for (int step = 0;; ++step) {
        if ((c0 | c1) == 0)
            return true;
        if ((c0 & c1) != 0 || step == 8)
            return false;
        const bool first = c0 != 0;
        const ClipEnd p = first ? ClipEnd{x0, y0, t0} : ClipEnd{x1, y1, t1};
        const ClipEnd q = first ? ClipEnd{x1, y1, t1} : ClipEnd{x0, y0, t0};
        const int code = first ? c0 : c1;
        if (code & kLeftOf)
            move_to_edge(p.x, p.y, p.t, *q.x, *q.y, *q.t, w.xmin);
        else if (code & kRightOf)
            move_to_edge(p.x, p.y, p.t, *q.x, *q.y, *q.t, w.xmax);
        else if (code & kBelow)
            move_to_edge(p.y, p.x, p.t, *q.y, *q.x, *q.t, w.ymax);
        else
            move_to_edge(p.y, p.x, p.t, *q.y, *q.x, *q.t, w.ymin);
        (first ? c0 : c1) = w.code(*p.x, *p.y);
    }
}

void CoverageRaster::DrawEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour)
{
    if (!bounds || !target || !(opacity > 0.0f))
        return;
    // A NaN or infinite end has no place to be drawn (and would pass the outcode tests).
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    float t0 = 0.0f, t1 = 1.0f;
    if (!ClipSegment(&x0, &y0, &t0, &x1, &y1, &t1))
        return;
    const float dx = x0 - x1, dy = y0 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        y0 += 0.5f;
        y1 += 0.5f;
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(t0, t1);
        }
        DrawShallowEdge(x0, y0, x1, y1, opacity, colour, t1 > t0);
        return;
    }
    x0 += 0.5f;
    x1 += 0.5f;
    if (dy == 0.0f)
        return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(t0, t1);
    }
    DrawSteepEdge(x0, y0, x1, y1, opacity, colour, t1 > t0);
}

void CoverageRaster::DrawSteepEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour,
                                   bool toward_end)
{
    draw_spans<true>(*bounds, *target, x0, y0, x1, y1, opacity, colour, toward_end);
}

void CoverageRaster::DrawShallowEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour,
                                     bool toward_end)
{
    draw_spans<false>(*bounds, *target, y0, x0, y1, x1, opacity, colour, toward_end);
}

uint32_t blend_coverage_rgb(uint32_t colour, uint32_t pixel, int32_t coverage)
{
    const int32_t weight = coverage <= 255 ? coverage * 257 : 0xFFFF;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t k = int32_t((colour >> shift) & 0xFF);
        const int32_t x = int32_t((pixel >> shift) & 0xFF);
        out |= uint32_t(x + (((k - x) * weight + 0x8000) >> 16)) << shift;
    }
    return out;
}
