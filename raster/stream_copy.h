// raster/stream_copy.h: copies whose target is not read again soon (rows of a
// plane larger than the caches, undo snapshots of tiles), written with stores
// that bypass the caches: a cached store would first read each target line in
// only to write it back later, and would push the working set out.
#pragma once
#include <algorithm>
#include <cstdint>

#include "toolkit/be_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSSE3__)
#include <tmmintrin.h>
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

// Copies n elements stored most significant byte first (a file's order) to
// `to` in machine order; with `stream`, as stream_copy does.
inline void copy_big_endian_words(uint32_t* to, const uint8_t* from, int32_t n, bool stream)
{
    int32_t i = 0;
#if defined(__SSSE3__)
    const __m128i reverse = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    if (stream)
        for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i)
            to[i] = load_be32(from + 4 * i);
    for (; i + 4 <= n; i += 4) {
        const __m128i v =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * i)), reverse);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    }
#else
    (void)stream;
#endif
    for (; i < n; ++i)
        to[i] = load_be32(from + 4 * i);
}

// Orders the streaming stores before whatever follows.
inline void stream_fence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
