// raster/float_plane_lines.cpp: the portable line kernels of the 1-2-1
// smoothing, the run-time choice of their AVX2 builds, and the line passes
// with their edge rule.
#include "raster/float_plane_lines.h"

#include <algorithm>

#include "raster/float_plane_lines_internal.h"
#include "raster/vector_switch.h"

namespace {

inline float mix3(float a, float b, float c)
{
    return (a + 2.0f * b + c) * 0.25f;
}

inline float blend(float p, float f, float w)
{
    return p + w * (f - p);
}

} // namespace

void smooth_mix3_portable(float* out, const float* a, const float* b, const float* c, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = mix3(a[i], b[i], c[i]);
}

void smooth_mix3_blend_portable(float* out, const float* a, const float* b, const float* c, float w,
                                int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = blend(out[i], mix3(a[i], b[i], c[i]), w);
}

void smooth_mix3(float* out, const float* a, const float* b, const float* c, int32_t n)
{
    if (kernels_use_avx2())
        smooth_mix3_avx2(out, a, b, c, n);
    else
        smooth_mix3_portable(out, a, b, c, n);
}

void smooth_mix3_blend(float* out, const float* a, const float* b, const float* c, float w, int32_t n)
{
    if (kernels_use_avx2())
        smooth_mix3_blend_avx2(out, a, b, c, w, n);
    else
        smooth_mix3_blend_portable(out, a, b, c, w, n);
}

namespace {

// The samples whose neighbour at distance `step` lies beyond an end: the
// first min(step, n) and, past them, those from n - step on.
struct LineEdges {
    int32_t head; // samples [0, head) reach before the start
    int32_t tail; // samples [tail, n) reach past the end (tail >= head)
};

LineEdges line_edges(int32_t n, int32_t step)
{
    const int32_t head = std::min(step, n);
    return {head, std::max(head, n - step)};
}

// The one-sample form of the pass at i, with both neighbours clamped to the line.
inline float clamped_mix3(const float* in, int32_t n, int32_t step, int32_t i)
{
    return mix3(in[std::max(i - step, 0)], in[i], in[std::min(i + step, n - 1)]);
}

} // namespace

void smooth_line(float* out, const float* in, int32_t n, int32_t step)
{
    const LineEdges e = line_edges(n, step);
    for (int32_t i = 0; i < e.head; ++i)
        out[i] = clamped_mix3(in, n, step, i);
    if (e.tail > e.head)
        smooth_mix3(out + e.head, in + e.head - step, in + e.head, in + e.head + step, e.tail - e.head);
    for (int32_t i = e.tail; i < n; ++i)
        out[i] = clamped_mix3(in, n, step, i);
}

void smooth_line_blend(float* out, const float* in, int32_t n, int32_t step, float w)
{
    const LineEdges e = line_edges(n, step);
    for (int32_t i = 0; i < e.head; ++i)
        out[i] = blend(out[i], clamped_mix3(in, n, step, i), w);
    if (e.tail > e.head)
        smooth_mix3_blend(out + e.head, in + e.head - step, in + e.head, in + e.head + step, w,
                          e.tail - e.head);
    for (int32_t i = e.tail; i < n; ++i)
        out[i] = blend(out[i], clamped_mix3(in, n, step, i), w);
}
