// raster/vector_switch.cpp: the vector switch and the processor's AVX2 test.
#include "raster/vector_switch.h"

uint8_t g_mmx_available = 1;

namespace {
bool g_allow_avx2 = true;
}

bool cpu_has_avx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

bool kernels_use_avx2()
{
    return g_allow_avx2 && cpu_has_avx2();
}

bool set_kernels_allow_avx2(bool allow)
{
    const bool old = g_allow_avx2;
    g_allow_avx2 = allow;
    return old;
}
