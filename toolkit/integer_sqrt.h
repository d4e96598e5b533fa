// toolkit/integer_sqrt.h: the table-driven integer square root of nozzle grids
// and gradation rendering.
#pragma once
#include <cstdint>

// floor(√n) for every n from 0 to INT32_MAX (at most 46340); 0 for n <= 0.
// A 192-entry table gives a first estimate and one Newton step refines it.
int32_t isqrt_fast(int32_t n);
