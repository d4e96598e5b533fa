// raster/stream_copy.h: copies whose target is not read again soon (rows of a
// plane larger than the caches, undo snapshots of tiles), written with stores
// that bypass the caches: a cached store would first read each target line in
// only to write it back later, and would push the working set out.
#pragma once
#include <algorithm>
#include <cstdint>

#include <cstring>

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

// Copies n 32-bit words with the bytes of each reversed: between machine
// order and the order of a file, which stores each most significant byte
// first (either way round). `to` may be `from`. With `stream`, the stores
// bypass the caches as stream_copy's do. Returns the OR of the words as
// stored, for a caller that checks their bits in the same pass.
inline uint32_t copy_swapped_words(void* to, const void* from, int32_t n, bool stream)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    uint32_t ored = 0;
    const auto swap_one = [&](int32_t at) {
        uint32_t word;
        std::memcpy(&word, in + 4 * at, 4);
        store_be32(out + 4 * at, word);
        ored |= __builtin_bswap32(word);
    };
    int32_t i = 0;
#if defined(__SSSE3__)
    const __m128i reverse = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    if (stream)
        for (; i < n && (reinterpret_cast<uintptr_t>(out + 4 * i) & 15) != 0; ++i)
            swap_one(i);
    __m128i vector_ored = _mm_setzero_si128();
    // Each load comes before its store, so in place is safe.
    for (; i + 4 <= n; i += 4) {
        const __m128i v =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i)), reverse);
        vector_ored = _mm_or_si128(vector_ored, v);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
    }
    vector_ored = _mm_or_si128(vector_ored, _mm_shuffle_epi32(vector_ored, _MM_SHUFFLE(1, 0, 3, 2)));
    vector_ored = _mm_or_si128(vector_ored, _mm_shuffle_epi32(vector_ored, _MM_SHUFFLE(2, 3, 0, 1)));
    ored |= uint32_t(_mm_cvtsi128_si32(vector_ored));
#else
    (void)stream;
#endif
    for (; i < n; ++i)
        swap_one(i);
    return ored;
}

// Orders the streaming stores before whatever follows.
inline void stream_fence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
