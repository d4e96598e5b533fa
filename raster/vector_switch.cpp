// raster/vector_switch.cpp: the vector switch and the processor's AVX2 test.
#include "raster/vector_switch.h"

uint8_t g_mmx_available = 1;

namespace {
bool g_allow_avx2 = true;
}

namespace vector_switch_detail {
bool g_kernels_avx2 = cpu_has_avx2();
}

bool cpu_has_avx2()
{
    // Static initialisers ask too, possibly before the library has looked.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

bool set_kernels_allow_avx2(bool allow)
{
    const bool old = g_allow_avx2;
    g_allow_avx2 = allow;
    vector_switch_detail::g_kernels_avx2 = allow && cpu_has_avx2();
    return old;
}
