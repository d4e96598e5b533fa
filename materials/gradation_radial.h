// materials/gradation_radial.h: the rows of a radial gradation, the one
// gradation kind whose pixels each need a vector length.
//
// Pixel i of a row lies at (dx0 + i, dy) from the centre, each offset taken
// as a 16-bit value as the picture's coordinates are; its colour is the ramp
// entry of its distance as a fraction of the largest distance. `per_unit` is
// 65536 / the largest distance (16.16). The portable and the AVX2 builds give
// the same pixels; radial_gradation_row takes the AVX2 one when
// kernels_use_avx2().
#pragma once
#include <cstdint>

void radial_gradation_row(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count, double per_unit,
                          uint32_t* pixels);

void radial_gradation_row_portable(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count,
                                   double per_unit, uint32_t* pixels);
void radial_gradation_row_avx2(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count, double per_unit,
                               uint32_t* pixels);

// The ramp index (0 .. 4,096) of the distance (dx, dy): the distance over
// the largest (OktFixDiv's truncated quotient, clamped to 1.0) in 16.16, shifted
// down by 4. The product by `per_unit` differs from the true quotient by far
// less than 1e-10, while a quotient that is not whole lies at least
// 1 / largest (> 4.6e-10) below the next whole number, so adding 1e-10 before
// truncating gives exactly the truncated quotient.
inline int32_t radial_ramp_index(int64_t length, double per_unit)
{
    const double clamped = length > INT32_MAX ? double(INT32_MAX) : double(length);
    const double r = clamped * per_unit + 1e-10;
    return (r >= 65536.0 ? 65536 : int32_t(r)) >> 4;
}
