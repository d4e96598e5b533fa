// raster/stream_copy.h: copies whose target is not read again soon (rows of a
// plane larger than the caches, undo snapshots of tiles), written with stores
// that bypass the caches: a cached store would first read each target line in
// only to write it back later, and would push the working set out.
#pragma once
#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies n elements to `to` with streaming stores from its first 16-byte
// boundary on (plain stores elsewhere, and everywhere without SSE2); the
// caller ends its run of copies with stream_fence().
inline void stream_copy(uint32_t* to, const uint32_t* from, int32_t n)
{
#if defined(__SSE2__)
    int32_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i)
        to[i] = from[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    std::copy(from + i, from + n, to + i);
#else
    std::copy_n(from, n, to);
#endif
}

// Copies n 32-bit words with the bytes of each reversed: between machine
// order and the order of a file, which stores each most significant byte
// first (either way round). `to` may be `from`. With `stream`, the stores
// bypass the caches as stream_copy's do. Returns the OR of the words as
// stored, for a caller that checks their bits in the same pass. AVX2 where
// the kernels use it (vector_switch.h), the same bytes either way.
uint32_t copy_swapped_words(void* to, const void* from, int32_t n, bool stream);

// Orders the streaming stores before whatever follows.
inline void stream_fence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
