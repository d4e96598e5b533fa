// brush/row_deposit_internal.h: what the portable row deposit routines
// (row_deposit.cpp) hand to their AVX2 kernels (row_deposit_avx2.cpp).
//
// An AVX2 kernel lays a whole row of eight pixels or more whose top bytes
// stay (the canvas, or a layer keeping its transparency, with no clone
// flags), eight pixels a step and the last ones in the block that ends with
// the row, each pixel exactly the portable result.
#pragma once
#include <cstdint>

#include "brush/row_deposit_laws_internal.h"

namespace row_deposit {

// One row's pointers, taken from the row context once per call. The order
// differs from the row context's on purpose: copied as it is, the compiler
// reads two pointers at once, and that read waits for the caller's two
// separate stores to retire (a failed store-to-load forward) on every row.
struct Span {
    int32_t count;
    uint32_t* dst;
    const uint32_t* mask; // top byte: the selection mask; layers in modes 2 and 3
    const uint8_t* coverage;
    const uint32_t* source; // source-row routines only
    const uint8_t* grain;   // grain routines only
};

// A row for a kernel: the mask comes from the mask row (a layer) or from the
// destination's own top byte (the canvas); `invert` is 255 in mode 3, else 0.
struct VectorJob {
    Span span;
    deposit_laws::Forms forms;
    bool masked;
    bool mask_from_row;
    uint32_t invert;
};

// The kernels of the routines that have one. Each lays a row of count >= 8
// pixels and returns count; a shorter row it leaves alone and returns 0.
int32_t opacity_avx2(const VectorJob& job);              // deposit_opacity (dithered)
int32_t opacity_source_avx2(const VectorJob& job);       // deposit_opacity_source
int32_t grain_opacity_avx2(const VectorJob& job);        // deposit_grain_opacity
int32_t grain_opacity_source_avx2(const VectorJob& job); // deposit_grain_opacity_source

} // namespace row_deposit
