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

// Orders the streaming stores before whatever follows.
inline void stream_fence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
