// layers/fill_flip_internal.h: what the fill and flip files share: the Fill
// dialog, and the row kernels of the flips (exposed for their tests and
// benchmarks). Private to layers/fill_flip*.cpp.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

namespace fill_flip_detail {

// Runs dialog 222 over fill_source and fill_opacity, previewing the fill of
// `area` of `target`: true after OK (the opacity taken from the slider),
// false after Cancel (both put back) or when the dialog or its preview
// (alert 11) cannot be shown.
bool run_fill_dialog(FloaterRecord* target, const OktRect& area);

// Reverses the colours of `count` packed pixels in place, each position
// keeping its own top byte. The AVX2 kernel gives the scalar one's result;
// the dispatching one picks it when the processor has AVX2.
void reverse_colours_keep_mask_scalar(uint32_t* row, int32_t count);
void reverse_colours_keep_mask_avx2(uint32_t* row, int32_t count);
void reverse_colours_keep_mask(uint32_t* row, int32_t count);
// Exchanges the colours of two rows (which must not overlap), each position
// keeping its own top byte; the kernels as above.
void exchange_colours_keep_mask_scalar(uint32_t* __restrict a, uint32_t* __restrict b, int32_t count);
void exchange_colours_keep_mask_avx2(uint32_t* __restrict a, uint32_t* __restrict b, int32_t count);
void exchange_colours_keep_mask(uint32_t* __restrict a, uint32_t* __restrict b, int32_t count);

} // namespace fill_flip_detail
