// raster/float_plane_lines.h: the line kernels of the 1-2-1 smoothing, shared by
// the float plane and the float grid smoother.
//
// A pass with step N over a line L[0 .. n-1] gives
//     out[i] = (L[i-N] + 2 L[i] + L[i+N]) x 0.25
// with L[j] beyond either end taken as the end sample. The sums are formed
// in exactly that order in every kernel, so the AVX2 kernel equals the
// portable one bit for bit.
#pragma once
#include <cstdint>

// out[i] = (a[i] + 2 b[i] + c[i]) x 0.25 for i < n. out may be any of the
// inputs (each element is read before it is written).
void smooth_mix3(float* out, const float* a, const float* b, const float* c, int32_t n);
// f = (a[i] + 2 b[i] + c[i]) x 0.25, then out[i] = out[i] + w x (f - out[i]).
void smooth_mix3_blend(float* out, const float* a, const float* b, const float* c, float w, int32_t n);

// One pass with step `step` >= 1 along a line of n samples: in -> out (which
// must not overlap).
void smooth_line(float* out, const float* in, int32_t n, int32_t step);
// The same pass mixed into `out`, which holds the pass's input p on entry:
// out[i] = p + w x (f - p).
void smooth_line_blend(float* out, const float* in, int32_t n, int32_t step, float w);

// The portable kernels, which the AVX2 ones are tested against.
void smooth_mix3_portable(float* out, const float* a, const float* b, const float* c, int32_t n);
void smooth_mix3_blend_portable(float* out, const float* a, const float* b, const float* c, float w,
                                int32_t n);
