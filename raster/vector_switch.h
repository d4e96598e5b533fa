// raster/vector_switch.h: which arithmetic the mixes, samplers and row
// blenders use, and which instruction set runs them.
//
// g_mmx_available chooses between two documented formulas: the scalar one
// (dithered rounding at a per-pixel random threshold) and the vector one
// (four 16-bit lanes, round to nearest), which may differ by one level per
// channel. It is on by default, as on every processor the program runs on;
// golden tests set it to the path they check.
//
// Independently of that choice, the hot kernels have AVX2 builds that give
// exactly the results of the portable code; they are taken when the
// processor has AVX2 and kernels_use_avx2() says so.
#pragma once
#include <cstdint>

extern uint8_t g_mmx_available; // 1: the vector formulas; 0: the scalar ones

// True when the processor can run the AVX2 kernels (asked once).
bool cpu_has_avx2();
// True when the AVX2 kernels are used: the processor has them and tests have
// not turned them off. Kernel tables read this when they choose; row routines
// ask it per row, so it is one load.
namespace vector_switch_detail {
extern bool g_kernels_avx2;
}
inline bool kernels_use_avx2()
{
    return vector_switch_detail::g_kernels_avx2;
}
// Tests only: forbids (false) or allows again (true) the AVX2 kernels, so the
// portable kernels can be checked on the same machine. Returns the old value.
bool set_kernels_allow_avx2(bool allow);
