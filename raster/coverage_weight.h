// raster/coverage_weight.h: the per-pixel weight of the engine's row
// compositors (row_composite.h, row_composite16.h) from an opacity and a
// coverage, both 16.16 (0x10000 is 1.0). Arithmetic shifts throughout: the
// opacity keeps 13 bits and the coverage 15, so the product fits 32 bits and
// the final shift yields 16.16. A byte coverage of 255 at full opacity gives
// 65534, not 1.0: the full-opacity fast paths treat full coverage apart.
#pragma once
#include <cstdint>

namespace coverage_weight {

constexpr int32_t from_cov32(int32_t opacity, int32_t coverage)
{
    return ((opacity >> 3) * (coverage >> 1)) >> 12;
}
constexpr int32_t from_cov8(int32_t opacity, uint32_t coverage_byte)
{
    return ((opacity >> 3) * int32_t((coverage_byte * 257) >> 1)) >> 12;
}

static_assert(from_cov8(0x10000, 255) == 65534);

} // namespace coverage_weight
