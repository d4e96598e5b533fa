// brush/captured_dab_internal.h: the vector build of the captured dab's row
// sampler.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CapturedDabBitmap;

// Whether the AVX2 row sampler takes a dab of these sides: 2 to 32767 pixels, so
// every neighbour it reads lies in the bitmap and the held points fit 32 bits.
inline bool captured_dab_fits_vector(int32_t width, int32_t height)
{
    return width >= 2 && height >= 2 && width <= 32767 && height <= 32767;
}

// Samples the points in blocks of eight, exactly as the scalar sampler;
// returns how many it did (count rounded down to eight). Needs AVX2 and a
// dab that captured_dab_fits_vector accepts.
int32_t sample_captured_dab_row_avx2(const CapturedDabBitmap& dab, const OktFixed* xs, const OktFixed* ys,
                                     int32_t count, uint8_t* out);
