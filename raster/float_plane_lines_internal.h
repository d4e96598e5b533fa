// raster/float_plane_lines_internal.h: the AVX2 builds of the smoothing line
// kernels; called only when kernels_use_avx2() says the processor has AVX2.
#pragma once
#include <cstdint>

void smooth_mix3_avx2(float* out, const float* a, const float* b, const float* c, int32_t n);
void smooth_mix3_blend_avx2(float* out, const float* a, const float* b, const float* c, float w, int32_t n);
