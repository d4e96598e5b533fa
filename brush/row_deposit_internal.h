// brush/row_deposit_internal.h: what the portable row deposit routines
// (row_deposit.cpp) hand to their AVX2 kernels (row_deposit_avx2.cpp).
//
// An AVX2 kernel lays whole blocks of eight pixels of a row whose top bytes
// stay (the canvas, or a layer keeping its transparency, with no clone flags)
// and reports how many pixels it laid; the portable routine finishes the row
// from there, so every pixel gets exactly the portable result.
#pragma once
#include <cstdint>

#include "brush/row_deposit_laws_internal.h"

namespace row_deposit {

// One row's pointers, taken from the row context once per call.
struct Span {
    uint32_t* dst;
    const uint8_t* coverage;
    const uint8_t* grain;   // grain routines only
    const uint32_t* source; // source-row routines only
    const uint32_t* mask;   // top byte: the selection mask; layers in modes 2 and 3
    int32_t count;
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

// The kernels of the routines that have one. Each lays count & ~7 pixels and
// returns that number.
int32_t opacity_avx2(const VectorJob& job);              // deposit_opacity (dithered)
int32_t opacity_source_avx2(const VectorJob& job);       // deposit_opacity_source
int32_t grain_opacity_avx2(const VectorJob& job);        // deposit_grain_opacity
int32_t grain_opacity_source_avx2(const VectorJob& job); // deposit_grain_opacity_source

} // namespace row_deposit
