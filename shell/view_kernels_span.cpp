// shell/view_kernels_span.cpp: clipping a window run to the source it reads.
#include <algorithm>

#include "shell/view_kernels.h"

namespace {

// ceil(a / b) for a >= 0, b > 0, exactly. Rounding the 16.16 quotient first
// could leave the first pixel a fraction of a unit outside the source, or the
// last inside pixel uncounted, when a / b lies just above an integer.
int64_t span_ceil_div(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

// Pixels to skip at the start of the run on one axis so the coordinate
// enters [lo, hi); -1 when it never does within n pixels.
int64_t span_skip(int64_t start, int64_t step, int64_t last, int64_t lo, int64_t hi)
{
    if (start < lo)
        return step >= 1 && last >= lo ? span_ceil_div(lo - start, step) : -1;
    if (start >= hi)
        return step < 0 && last < hi ? span_ceil_div(start - hi + 1, -step) : -1;
    return 0;
}

// Pixels from coordinate c (inside [lo, hi)) before the axis leaves the range.
int64_t span_room(int64_t c, int64_t step, int64_t last, int64_t lo, int64_t hi, int64_t count)
{
    if (step >= 1 && last >= hi)
        return std::min(count, span_ceil_div(hi - c, step));
    if (step < 0 && last < lo)
        return std::min(count, span_ceil_div(c - lo + 1, -step));
    return count;
}

} // namespace

ViewSteps view_steps(const FixedTransform& window_to_picture)
{
    return {window_to_picture.a, window_to_picture.b, window_to_picture.c, window_to_picture.d};
}

bool clip_view_span(int32_t first, int32_t end, int32_t u0, int32_t v0, int32_t du, int32_t dv, int32_t umin,
                    int32_t vmin, int32_t umax, int32_t vmax, ClippedSpan* out)
{
    const int64_t n = int64_t(end) - first;
    if (n <= 0 || umin >= umax || vmin >= vmax)
        return false;
    const int64_t u_last = u0 + int64_t(du) * (n - 1);
    const int64_t v_last = v0 + int64_t(dv) * (n - 1);
    const int64_t skip_u = span_skip(u0, du, u_last, umin, umax);
    const int64_t skip_v = span_skip(v0, dv, v_last, vmin, vmax);
    if (skip_u < 0 || skip_v < 0)
        return false;
    const int64_t skip = std::max(skip_u, skip_v);
    if (skip >= n)
        return false;
    const int64_t u = u0 + int64_t(du) * skip;
    const int64_t v = v0 + int64_t(dv) * skip;
    // The other axis may still lie outside at the common first pixel.
    if (u < umin || u >= umax || v < vmin || v >= vmax)
        return false;
    int64_t count = n - skip;
    count = span_room(u, du, u_last, umin, umax, count);
    count = span_room(v, dv, v_last, vmin, vmax, count);
    out->first = int32_t(first + skip);
    out->count = int32_t(count);
    out->u = int32_t(u);
    out->v = int32_t(v);
    out->kind = dv == 0 && du != 0   ? SpanKind::kRowConstant
                : du == 0 && dv != 0 ? SpanKind::kColumnConstant
                                     : SpanKind::kGeneral;
    return true;
}
