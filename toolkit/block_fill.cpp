/*
 * Fills and copies memory through two interchangeable paths, one on plain integer words and one on
 * SSE2 registers, chosen by a global switch at each call into the shared fill or forward-copy
 * code. A fill is first turned into a byte length and a 4-byte pattern, so longs, shorts and bytes
 * share one loop. Copies run forward unless block_move finds the destination above the source,
 * where it works down from the end instead. Zero and negative counts become zero lengths or return
 * early, so the loops need no sign check.
 */
#include "toolkit/block_fill.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

// Nonzero selects Sse2Path, zero ScalarPath. The short-distance and backward branches of
// block_move never look at it.
uint8_t g_toolkitUseMmx = 0;

namespace {

// Fill patterns are 4 bytes in memory order; the byte written next is always
// the pattern's low byte, and rotating it moves the stream on by one byte.
static_assert(std::endian::native == std::endian::little, "fill patterns assume little-endian words");

// memcpy makes the access valid at any address; dereferencing a uint32_t pointer would need an
// aligned one.
inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store64(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

// Each path fills and copies 32- and 16-byte groups. A copy group loads all
// of its source before it stores, so a forward copy stays right whenever
// the destination lies below the source.
struct ScalarPath {
    // Not needed for correctness here, since store32 takes any address; it only brings the word
    // stores onto word boundaries.
    static constexpr uintptr_t kAlign = 4;

    static void fill32(uint8_t* d, uint32_t pattern)
    {
        for (int i = 0; i < 32; i += 4)
            store32(d + i, pattern);
    }
    static void fill16(uint8_t* d, uint32_t pattern)
    {
        for (int i = 0; i < 16; i += 4)
            store32(d + i, pattern);
    }
    static void move32(uint8_t* d, const uint8_t* s)
    {
        const uint64_t a = load64(s), b = load64(s + 8), c = load64(s + 16), e = load64(s + 24);
        store64(d, a);
        store64(d + 8, b);
        store64(d + 16, c);
        store64(d + 24, e);
    }
    static void move16(uint8_t* d, const uint8_t* s)
    {
        const uint64_t a = load64(s), b = load64(s + 8);
        store64(d, a);
        store64(d + 8, b);
    }
};

struct Sse2Path {
    // The fills use _mm_store_si128, which faults unless the address is a multiple of 16, so
    // pattern_fill_as must align d before calling them.
    static constexpr uintptr_t kAlign = 16;

    static void fill32(uint8_t* d, uint32_t pattern)
    {
        const __m128i v = _mm_set1_epi32(int32_t(pattern));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), v);
    }
    static void fill16(uint8_t* d, uint32_t pattern)
    {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_set1_epi32(int32_t(pattern)));
    }
    // Copies never align their pointers, so both the loads and the stores are the unaligned kind.
    static void move32(uint8_t* d, const uint8_t* s)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
    }
    static void move16(uint8_t* d, const uint8_t* s)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    }
};

// Writes n bytes of the repeating pattern from d, any alignment.
template <class Path> void pattern_fill_as(uint8_t* d, size_t n, uint32_t pattern)
{
    // Writes single bytes up to the boundary, turning the pattern with each one. With 0x44332211
    // and one byte to go, 0x11 is written and the pattern becomes 0x11443322, so the next word
    // continues with 22 33 44 11. A short fill may end here with n at 0.
    for (; n > 0 && (reinterpret_cast<uintptr_t>(d) & (Path::kAlign - 1)) != 0; --n) {
        *d++ = uint8_t(pattern);
        pattern = std::rotr(pattern, 8);
    }
    // Groups are whole multiples of 4 bytes, so the pattern stays in phase without rotation, and
    // steps of 32 and 16 keep d aligned.
    for (; n >= 32; n -= 32, d += 32)
        Path::fill32(d, pattern);
    for (; n >= 16; n -= 16, d += 16)
        Path::fill16(d, pattern);
    for (; n >= 4; n -= 4, d += 4)
        store32(d, pattern);
    for (; n > 0; --n) {
        *d++ = uint8_t(pattern);
        pattern = std::rotr(pattern, 8);
    }
}

void pattern_fill(void* dst, size_t n, uint32_t pattern)
{
    auto* d = static_cast<uint8_t*>(dst);
    if (g_toolkitUseMmx)
        pattern_fill_as<Sse2Path>(d, n, pattern);
    else
        pattern_fill_as<ScalarPath>(d, n, pattern);
}

void copy_words_forward(uint8_t* d, const uint8_t* s, size_t words)
{
    for (; words > 0; --words, d += 4, s += 4)
        store32(d, load32(s));
}

void copy_bytes_forward(uint8_t* d, const uint8_t* s, size_t n)
{
    for (; n > 0; --n)
        *d++ = *s++;
}

// Copies bytes [0, n) from the last one down.
void copy_bytes_backward(uint8_t* d, const uint8_t* s, size_t n)
{
    while (n > 0) {
        --n;
        d[n] = s[n];
    }
}

// block_copy: whole words in 32- and 16-byte groups, then single words,
// then the 0-3 tail bytes.
template <class Path> void copy_forward_as(uint8_t* d, const uint8_t* s, size_t n)
{
    // For n = 55 there are 13 words: one 32-byte group, one 16-byte group, one single word, then 3
    // tail bytes.
    size_t words = n / 4;
    for (; words >= 8; words -= 8, d += 32, s += 32)
        Path::move32(d, s);
    for (; words >= 4; words -= 4, d += 16, s += 16)
        Path::move16(d, s);
    copy_words_forward(d, s, words);
    copy_bytes_forward(d + words * 4, s + words * 4, n % 4);
}

void copy_forward(void* dst, const void* src, size_t n)
{
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    if (g_toolkitUseMmx)
        copy_forward_as<Sse2Path>(d, s, n);
    else
        copy_forward_as<ScalarPath>(d, s, n);
}

// Widens before multiplying, so where size_t is 64 bits, 0x40000000 longs give 0x100000000 bytes
// instead of wrapping to 0.
size_t byte_count(int32_t n, size_t unit)
{
    return n > 0 ? size_t(n) * unit : 0;
}

} // namespace

void block_fill(uint32_t value, void* dst, int32_t n)
{
    if (n <= 0)
        return;
    const size_t stream = size_t(n) & ~size_t(3);
    pattern_fill(dst, stream, value);
    // The tail pattern has the same byte in all four places, so rotation leaves it unchanged. With
    // value 0x44332211 and n = 7 the bytes are 11 22 33 44 11 11 11.
    pattern_fill(static_cast<uint8_t*>(dst) + stream, size_t(n) & 3, (value & 0xFF) * 0x01010101u);
}

void block_fill_longs(uint32_t value, void* dst, int32_t n)
{
    pattern_fill(dst, byte_count(n, 4), value);
}

void block_fill_shorts(uint16_t value, void* dst, int32_t n)
{
    // The multiply puts the value in both halves, 0x1234 giving 0x12341234, so an odd count still
    // ends on a whole value.
    pattern_fill(dst, byte_count(n, 2), value * 0x00010001u);
}

void block_fill_bytes(uint8_t value, void* dst, int32_t n)
{
    pattern_fill(dst, byte_count(n, 1), value * 0x01010101u);
}

void block_copy(void* dst, const void* src, int32_t n)
{
    copy_forward(dst, src, byte_count(n, 1));
}

void block_copy_longs(void* dst, const void* src, int32_t n)
{
    copy_forward(dst, src, byte_count(n, 4));
}

void block_move(void* dst, const void* src, int32_t n)
{
    if (n <= 0)
        return;
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    const size_t count = size_t(n);
    // Taken on integers because the pointers may belong to different objects, where pointer
    // subtraction is undefined. The sign picks the direction, the size picks the copy unit.
    const intptr_t distance = intptr_t(d) - intptr_t(s);
    if (distance == 0)
        return;
    if (distance <= -32) {
        copy_forward(d, s, count);
    } else if (distance <= -4) {
        copy_words_forward(d, s, count / 4);
        copy_bytes_forward(d + (count & ~size_t(3)), s + (count & ~size_t(3)), count % 4);
    } else if (distance < 0) {
        copy_bytes_forward(d, s, count);
    } else if (distance >= 4) {
        // Going down, the 0-3 odd bytes at the top move first, then words from the highest. For
        // count = 10 that is bytes 9 and 8, then the words at 4 and 0. Each store lands above the
        // source bytes still to be read.
        const size_t body = count & ~size_t(3);
        copy_bytes_backward(d + body, s + body, count % 4);
        for (size_t at = body; at > 0; at -= 4)
            store32(d + at - 4, load32(s + at - 4));
    } else {
        copy_bytes_backward(d, s, count);
    }
}

void fill_longs(void* dst, int32_t n, uint32_t value)
{
    pattern_fill(dst, byte_count(n, 4), value);
}

void fill_longs_u16(void* dst, uint16_t n, uint32_t value)
{
    pattern_fill(dst, size_t(n) * 4, value);
}

void fill_shorts(void* dst, int32_t n, uint16_t value)
{
    pattern_fill(dst, byte_count(n, 2), value * 0x00010001u);
}

void fill_shorts_u16(void* dst, uint16_t n, uint16_t value)
{
    pattern_fill(dst, size_t(n) * 2, value * 0x00010001u);
}
