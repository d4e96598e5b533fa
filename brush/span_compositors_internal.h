// brush/span_compositors_internal.h: what the portable span compositors
// (span_compositors.cpp) hand to their AVX2 kernels
// (span_compositors_avx2.cpp).
//
// A kernel lays whole blocks of sixteen one-byte pixels (a stride of 1) of a
// linear move and reports how many it laid; the portable loop finishes the row
// from there, so every byte gets exactly the portable result.
#pragma once
#include <cstdint>

#include "brush/row_deposit_laws_internal.h"

namespace span_compositors {

struct MoveJob {
    uint8_t* dst;
    const uint8_t* coverage;
    const uint8_t* grain; // the grain-opacity law only
    const uint32_t* mask; // top byte: the mask value, modes 2 and 3
    int32_t count;
    deposit_laws::Forms forms;
    uint32_t target; // the value moved toward
    bool masked;
    uint32_t invert; // 255 in mode 3, else 0
};

// Each lays count & ~15 bytes of a move by its law and returns that number.
int32_t move_opacity_avx2(const MoveJob& job);
int32_t move_flat_avx2(const MoveJob& job);
int32_t move_grain_opacity_avx2(const MoveJob& job);

} // namespace span_compositors
