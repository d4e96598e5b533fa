// raster/stream_copy_internal.h: the two builds of copy_swapped_words
// (defined in tile_rows.cpp, beside the runs they move), for the dispatch and
// the tests that hold them to the same bytes.
#pragma once
#include <cstdint>

namespace stream_copy_detail {
// Four words a step (SSSE3), the rest one at a time.
uint32_t copy_swapped_words_portable(void* to, const void* from, int32_t n, bool stream);
// Eight words a step; the portable kernel finishes the tail.
uint32_t copy_swapped_words_avx2(void* to, const void* from, int32_t n, bool stream);
} // namespace stream_copy_detail
