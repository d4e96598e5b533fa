// effects/blur_lines.h: the line kernels of the step-doubling blur, shared by
// the plane engine (blur_engine.cpp) and the buffer blur (blur_buffer.cpp).
//
// The kernel is [1 2 1] / 4 per byte, (a + 2c + b + 2) >> 2, with a and b the
// pixels `step` positions before and after c; a pass's last step mixes the
// smoothed value into its input by a 16.16 weight. All integer, no result
// leaves 0..255.
#pragma once
#include <algorithm>
#include <cstdint>

#include <smmintrin.h>

namespace blur_lines {

// Byte masks of a pixel: blue, green and red; the top (transparency) byte.
constexpr uint32_t kColourBytes = 0x00FFFFFFu;
constexpr uint32_t kTopByte = 0xFF000000u;

// (a + 2c + b + 2) >> 2 in each of the four bytes, two bytes per 16-bit half.
inline uint32_t smooth3(uint32_t a, uint32_t c, uint32_t b)
{
    constexpr uint32_t kLanes = 0x00FF00FFu;
    const uint32_t even = (((a & kLanes) + 2 * (c & kLanes) + (b & kLanes) + 0x00020002u) >> 2) & kLanes;
    const uint32_t odd =
        ((((a >> 8) & kLanes) + 2 * ((c >> 8) & kLanes) + ((b >> 8) & kLanes) + 0x00020002u) >> 2) & kLanes;
    return even | odd << 8;
}

// A float weight as 16.16: the integer part of 65536 weight + 0.5.
inline int32_t weight_16_16(float weight)
{
    return int32_t(65536.0f * weight + 0.5f);
}

// in + ((res - in) x weight + 32768) >> 16 for one byte (weight 16.16, 0 .. 65536).
inline uint32_t mix_byte(uint32_t in, uint32_t res, int32_t weight)
{
    return uint32_t(int32_t(in) + (((int32_t(res) - int32_t(in)) * weight + 32768) >> 16)) & 0xFFu;
}

// mix_byte on the bytes of `bytes` (a mask of whole bytes); the others stay those of `in`.
inline uint32_t mix_pixel(uint32_t in, uint32_t res, int32_t weight, uint32_t bytes)
{
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
        mixed |= mix_byte(in >> shift & 0xFFu, res >> shift & 0xFFu, weight) << shift;
    return (mixed & bytes) | (in & ~bytes);
}

// One pixel's four bytes of in + ((res - in) x weight + 32768) >> 16, as 32-bit lanes.
inline __m128i mix_lanes(__m128i in, __m128i res, __m128i weight)
{
    const __m128i a = _mm_cvtepu8_epi32(in), b = _mm_cvtepu8_epi32(res);
    const __m128i scaled = _mm_add_epi32(_mm_mullo_epi32(_mm_sub_epi32(b, a), weight), _mm_set1_epi32(32768));
    return _mm_add_epi32(a, _mm_srai_epi32(scaled, 16));
}

// in[i] = mix_pixel(in[i], res[i], weight, bytes) for i < count, four pixels at a time.
inline void mix_pixels(uint32_t* in, const uint32_t* res, int32_t count, int32_t weight, uint32_t bytes)
{
    const __m128i w = _mm_set1_epi32(weight), keep = _mm_set1_epi32(int32_t(bytes));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(res + i));
        const __m128i m0 = mix_lanes(p, r, w);
        const __m128i m1 = mix_lanes(_mm_srli_si128(p, 4), _mm_srli_si128(r, 4), w);
        const __m128i m2 = mix_lanes(_mm_srli_si128(p, 8), _mm_srli_si128(r, 8), w);
        const __m128i m3 = mix_lanes(_mm_srli_si128(p, 12), _mm_srli_si128(r, 12), w);
        const __m128i mixed = _mm_packus_epi16(_mm_packs_epi32(m0, m1), _mm_packs_epi32(m2, m3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in + i),
                         _mm_or_si128(_mm_and_si128(mixed, keep), _mm_andnot_si128(keep, p)));
    }
    for (; i < count; ++i)
        in[i] = mix_pixel(in[i], res[i], weight, bytes);
}

// The smoothed bytes of `bytes`, the others those of c.
inline uint32_t smooth3_bytes(uint32_t a, uint32_t c, uint32_t b, uint32_t bytes)
{
    return (smooth3(a, c, b) & bytes) | (c & ~bytes);
}

// A store that writes value v at out[i].
inline auto into(uint32_t* out)
{
    return [out](int32_t i, uint32_t v) { out[i] = v; };
}

// store(i, op(a[i], c[i], b[i])) for i < count: three aligned lines.
template <class Op, class Store>
inline void smooth_lines(const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t count, Op op,
                         Store store)
{
    for (int32_t i = 0; i < count; ++i)
        store(i, op(a[i], c[i], b[i]));
}

// store(i, op(in[i - step], in[i], in[i + step])) over a run of `count`,
// the positions beyond either end taking `outside(end value)`.
template <class Op, class Outside, class Store>
inline void smooth_run(const uint32_t* in, int32_t count, int32_t step, Op op, Outside outside, Store store)
{
    if (count <= 0)
        return;
    const uint32_t before = outside(in[0]), after = outside(in[count - 1]);
    const int32_t head = std::min(step, count);
    for (int32_t i = 0; i < head; ++i)
        store(i, op(before, in[i], i + step < count ? in[i + step] : after));
    if (count > 2 * step)
        smooth_lines(in, in + step, in + 2 * step, count - 2 * step, op,
                     [&store, step](int32_t i, uint32_t v) { store(i + step, v); });
    for (int32_t i = std::max(head, count - step); i < count; ++i)
        store(i, op(i - step >= 0 ? in[i - step] : before, in[i], after));
}

// out[i] = smooth3_bytes(a[i], c[i], b[i], bytes), sixteen bytes at a time:
// with h = floor((a + b) / 2), (a + 2c + b + 2) >> 2 is (h + c + 1) >> 1.
inline void smooth_bytes(const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t count,
                         uint32_t bytes, uint32_t* out)
{
    const __m128i one = _mm_set1_epi8(1), keep = _mm_set1_epi32(int32_t(bytes));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i half = _mm_sub_epi8(_mm_avg_epu8(va, vb), _mm_and_si128(_mm_xor_si128(va, vb), one));
        const __m128i smooth = _mm_avg_epu8(half, vc);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_and_si128(smooth, keep), _mm_andnot_si128(keep, vc)));
    }
    for (; i < count; ++i)
        out[i] = smooth3_bytes(a[i], c[i], b[i], bytes);
}

// smooth_run into `out`, the middle of the run (where both neighbours lie
// inside it) handed to lines(a, c, b, count, out) whole.
template <class Op, class Outside, class Lines>
inline void smooth_run_lines(const uint32_t* in, int32_t count, int32_t step, Op op, Outside outside,
                             Lines lines, uint32_t* out)
{
    if (count <= 2 * step) {
        smooth_run(in, count, step, op, outside, into(out));
        return;
    }
    const uint32_t before = outside(in[0]), after = outside(in[count - 1]);
    for (int32_t i = 0; i < step; ++i)
        out[i] = op(before, in[i], in[i + step]);
    lines(in, in + step, in + 2 * step, count - 2 * step, out + step);
    for (int32_t i = count - step; i < count; ++i)
        out[i] = op(in[i - step], in[i], after);
}

// (a + 2c + b + 2) >> 2 of single bytes, for i < count.
inline void smooth_byte_lines(const uint8_t* a, const uint8_t* c, const uint8_t* b, int32_t count,
                              uint8_t* out)
{
    const __m128i one = _mm_set1_epi8(1);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i half = _mm_sub_epi8(_mm_avg_epu8(va, vb), _mm_and_si128(_mm_xor_si128(va, vb), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(half, vc));
    }
    for (; i < count; ++i)
        out[i] = uint8_t((a[i] + 2 * c[i] + b[i] + 2) >> 2);
}

// A run of single bytes smoothed along itself, its end values repeated.
inline void smooth_byte_run(const uint8_t* in, int32_t count, int32_t step, uint8_t* out)
{
    if (count <= 0)
        return;
    const int32_t last = count - 1;
    const auto at = [&](int32_t i) { return int32_t(in[std::clamp(i, 0, last)]); };
    const auto one = [&](int32_t i) { out[i] = uint8_t((at(i - step) + 2 * in[i] + at(i + step) + 2) >> 2); };
    if (count <= 2 * step) {
        for (int32_t i = 0; i < count; ++i)
            one(i);
        return;
    }
    for (int32_t i = 0; i < step; ++i)
        one(i);
    smooth_byte_lines(in, in + step, in + 2 * step, count - 2 * step, out + step);
    for (int32_t i = count - step; i < count; ++i)
        one(i);
}

// smooth_run for smooth3_bytes into `out`, the run's edge values repeated.
inline void smooth_run_bytes(const uint32_t* in, int32_t count, int32_t step, uint32_t bytes, uint32_t* out)
{
    smooth_run_lines(
        in, count, step,
        [bytes](uint32_t a, uint32_t c, uint32_t b) { return smooth3_bytes(a, c, b, bytes); },
        [](uint32_t v) { return v; },
        [bytes](const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t n, uint32_t* o) {
            smooth_bytes(a, c, b, n, bytes, o);
        },
        out);
}

} // namespace blur_lines
