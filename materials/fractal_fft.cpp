// materials/fractal_fft.cpp: the radix-2 transforms of the fractal pattern
// maker.
//
// One kernel serves a single row and a block of interleaved sequences alike:
// a sequence of `Lanes` lanes is stored as, per position, the lanes' real
// parts then their imaginary parts, so a lane count of 1 is the plain
// (real, imaginary) layout of a row and every lane of a block goes through
// exactly the operations a single row does (the two give equal values). The
// two-dimensional transform runs rows and columns through blocks of eight
// sequences that fit the cache, the butterflies then being whole vectors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "materials/fractal_pattern.h"
#include "platform/okt_resources.h"
#include "raster/vector_switch.h"
#include "shell/alerts.h"
#include "shell/progress.h"

namespace {

constexpr int kFftBlockLanes = 8;
constexpr int kFftGroupBlocks = 1;
constexpr int kFftGroupLanes = kFftBlockLanes * kFftGroupBlocks;
constexpr int16_t kFftColumnBufferAlert = 1;
constexpr int16_t kFftTitleForward = 400;  // direction 0
constexpr int16_t kFftTitleBackward = 399; // direction 1

// The cosine table kept between runs (cos(2 pi k / n) for the n of the last
// transform; at least 4 entries so that the quarter shifts are exact), and the
// per-stage twiddles read out of it for one direction.
struct FftTables {
    int32_t length = 0;
    int16_t direction = -1;
    std::vector<float> cosines;
    // Per stage of span s (s = 2, 4, ..., length), s / 2 entries each, one
    // after another: the twiddle's cosine c, c + sin and sin - c (Gauss's
    // three-multiplication product needs the three).
    std::vector<float> c, c_plus_s, s_minus_c;
    std::vector<int32_t> bit_reversed;
};

FftTables& fft_tables()
{
    static FftTables tables;
    return tables;
}

int32_t fft_log2(int32_t length)
{
    int32_t bits = 0;
    while ((int32_t(1) << bits) < length)
        ++bits;
    return bits;
}

// Brings the tables to `length` and `direction`; false without memory.
bool prepare_fft_tables(int32_t length, int16_t direction)
{
    FftTables& t = fft_tables();
    if (t.length == length && t.direction == direction)
        return true;
    try {
        const int32_t entries = std::max<int32_t>(length, 4);
        if (int32_t(t.cosines.size()) != entries) {
            t.cosines.resize(size_t(entries));
            for (int32_t k = 0; k < entries; ++k)
                t.cosines[size_t(k)] = float(std::cos(2.0 * M_PI * k / entries));
        }
        // sin x = cos(x + 3/4 turn); -sin x = cos(x + 1/4 turn).
        const int32_t shift = direction == 0 ? entries * 3 / 4 : entries / 4;
        const size_t total = size_t(std::max<int32_t>(length - 1, 0));
        t.c.resize(total);
        t.c_plus_s.resize(total);
        t.s_minus_c.resize(total);
        size_t at = 0;
        for (int32_t span = 2; span <= length; span <<= 1) {
            const int32_t step = entries / span;
            for (int32_t k = 0; k < span / 2; ++k, ++at) {
                const int32_t j = k * step;
                const float c = t.cosines[size_t(j)];
                const float s = t.cosines[size_t((j + shift) % entries)];
                t.c[at] = c;
                t.c_plus_s[at] = c + s;
                t.s_minus_c[at] = s - c;
            }
        }
        const int32_t bits = fft_log2(length);
        t.bit_reversed.resize(size_t(length));
        for (int32_t i = 0; i < length; ++i) {
            int32_t r = 0;
            for (int32_t b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            t.bit_reversed[size_t(i)] = r;
        }
    } catch (const std::bad_alloc&) {
        t = FftTables{};
        return false;
    }
    t.length = length;
    t.direction = direction;
    return true;
}

// One butterfly on every lane of positions `a` and `b` with the twiddle
// (c, c + s, s - c): t = b x twiddle by Gauss's three products, then
// a + t and a - t.
template <int Lanes>
[[gnu::always_inline]] inline void fft_butterfly(float* a, float* b, float c, float cps, float smc)
{
    for (int lane = 0; lane < Lanes; ++lane) {
        const float br = b[lane], bi = b[Lanes + lane];
        const float k1 = c * (br + bi);
        const float k2 = br * smc;
        const float k3 = bi * cps;
        const float tr = k1 - k3, ti = k1 + k2;
        const float ar = a[lane], ai = a[Lanes + lane];
        a[lane] = ar + tr;
        a[Lanes + lane] = ai + ti;
        b[lane] = ar - tr;
        b[Lanes + lane] = ai - ti;
    }
}

// The eight-lane butterfly as whole vectors: the statements above, lane by
// lane the same operations.
using FftLanes8 = float __attribute__((vector_size(32)));

template <>
[[gnu::always_inline]] inline void fft_butterfly<8>(float* a, float* b, float c, float cps, float smc)
{
    FftLanes8 br, bi, ar, ai;
    __builtin_memcpy(&br, b, 32);
    __builtin_memcpy(&bi, b + 8, 32);
    __builtin_memcpy(&ar, a, 32);
    __builtin_memcpy(&ai, a + 8, 32);
    const FftLanes8 k1 = c * (br + bi);
    const FftLanes8 k2 = br * smc;
    const FftLanes8 k3 = bi * cps;
    const FftLanes8 tr = k1 - k3, ti = k1 + k2;
    const FftLanes8 a_re = ar + tr, a_im = ai + ti, b_re = ar - tr, b_im = ai - ti;
    __builtin_memcpy(a, &a_re, 32);
    __builtin_memcpy(a + 8, &a_im, 32);
    __builtin_memcpy(b, &b_re, 32);
    __builtin_memcpy(b + 8, &b_im, 32);
}

// The butterflies of every stage over `length` positions of `Lanes` lanes,
// already in bit-reversed order, then the 1 / sqrt(length) scale. Stages go
// two at a time (spans s and 2s over the same four positions, each butterfly
// as the single stage does it), so the data is walked half as often.
template <int Lanes> [[gnu::always_inline]] inline void fft_stages_body(float* data, int32_t length)
{
    const FftTables& t = fft_tables();
    constexpr int kStride = 2 * Lanes; // floats per position
    const float* c_table = t.c.data();
    const float* cps_table = t.c_plus_s.data();
    const float* smc_table = t.s_minus_c.data();
    int32_t half = 1;
    if ((fft_log2(length) & 1) != 0) {
        // One single stage of span 2 first (twiddle 1 at offset 0).
        for (int32_t base = 0; base < length; base += 2)
            fft_butterfly<Lanes>(data + size_t(base) * kStride, data + size_t(base + 1) * kStride, c_table[0],
                                 cps_table[0], smc_table[0]);
        half = 2;
    }
    for (; half * 4 <= length; half *= 4) {
        // Twiddles of the stage of half h start at entry h - 1.
        const float* c1 = c_table + (half - 1);
        const float* cps1 = cps_table + (half - 1);
        const float* smc1 = smc_table + (half - 1);
        const float* c2 = c_table + (2 * half - 1);
        const float* cps2 = cps_table + (2 * half - 1);
        const float* smc2 = smc_table + (2 * half - 1);
        for (int32_t base = 0; base < length; base += 4 * half) {
            float* p0 = data + size_t(base) * kStride;
            float* p1 = p0 + size_t(half) * kStride;
            float* p2 = p1 + size_t(half) * kStride;
            float* p3 = p2 + size_t(half) * kStride;
            for (int32_t q = 0; q < half; ++q) {
                const size_t at = size_t(q) * kStride;
                fft_butterfly<Lanes>(p0 + at, p1 + at, c1[q], cps1[q], smc1[q]);
                fft_butterfly<Lanes>(p2 + at, p3 + at, c1[q], cps1[q], smc1[q]);
                fft_butterfly<Lanes>(p0 + at, p2 + at, c2[q], cps2[q], smc2[q]);
                fft_butterfly<Lanes>(p1 + at, p3 + at, c2[q + half], cps2[q + half], smc2[q + half]);
            }
        }
    }
    const float scale = float(1.0 / std::sqrt(double(length)));
    const size_t floats = size_t(length) * kStride;
    for (size_t i = 0; i < floats; ++i)
        data[i] *= scale;
}

template <int Lanes> void fft_stages(float* data, int32_t length)
{
    fft_stages_body<Lanes>(data, length);
}

// The block kernel for processors with AVX2: the same statements, eight
// lanes to a register. Only "avx2" is enabled (no fused multiply-add), so the
// values are those of the portable build.
[[gnu::target("avx2")]] void fft_stages_block_avx2(float* data, int32_t length)
{
    fft_stages_body<8>(data, length);
}

void fft_stages_block(float* data, int32_t length)
{
    if (kernels_use_avx2())
        fft_stages_block_avx2(data, length);
    else
        fft_stages<8>(data, length);
}

// Gathers `lanes` sequences (up to kFftGroupLanes; each `length` values
// `pitch` complex values apart, the sequences `gap` apart) into consecutive
// blocks of eight lanes, in bit-reversed order. A group of sequences wider
// than a block reads whole runs of neighbouring columns at once.
void gather_group(const FractalComplex* first, size_t pitch, size_t gap, int lanes, int32_t length,
                  float* blocks)
{
    const int32_t* reversed = fft_tables().bit_reversed.data();
    const size_t block_floats = size_t(length) * 2 * kFftBlockLanes;
    const int whole = lanes / kFftBlockLanes, rest = lanes % kFftBlockLanes;
    for (int32_t i = 0; i < length; ++i) {
        const FractalComplex* source = first + size_t(reversed[i]) * pitch;
        float* out = blocks + size_t(i) * 2 * kFftBlockLanes;
        for (int b = 0; b < whole; ++b, source += kFftBlockLanes * gap, out += block_floats)
            for (int l = 0; l < kFftBlockLanes; ++l) {
                out[l] = source[size_t(l) * gap].re;
                out[kFftBlockLanes + l] = source[size_t(l) * gap].im;
            }
        for (int l = 0; l < rest; ++l) {
            out[l] = source[size_t(l) * gap].re;
            out[kFftBlockLanes + l] = source[size_t(l) * gap].im;
        }
    }
}

void scatter_group(const float* blocks, int lanes, int32_t length, FractalComplex* first, size_t pitch,
                   size_t gap)
{
    const size_t block_floats = size_t(length) * 2 * kFftBlockLanes;
    const int whole = lanes / kFftBlockLanes, rest = lanes % kFftBlockLanes;
    for (int32_t i = 0; i < length; ++i) {
        FractalComplex* target = first + size_t(i) * pitch;
        const float* in = blocks + size_t(i) * 2 * kFftBlockLanes;
        for (int b = 0; b < whole; ++b, target += kFftBlockLanes * gap, in += block_floats)
            for (int l = 0; l < kFftBlockLanes; ++l) {
                target[size_t(l) * gap].re = in[l];
                target[size_t(l) * gap].im = in[kFftBlockLanes + l];
            }
        for (int l = 0; l < rest; ++l) {
            target[size_t(l) * gap].re = in[l];
            target[size_t(l) * gap].im = in[kFftBlockLanes + l];
        }
    }
}

} // namespace

bool fractal_edge_is_power_of_two(int32_t edge)
{
    return edge > 0 && (edge & (edge - 1)) == 0;
}

void fft_1d(FractalComplex* row, int32_t length, int16_t direction)
{
    if (row == nullptr || !fractal_edge_is_power_of_two(length) || !prepare_fft_tables(length, direction))
        return;
    const int32_t* reversed = fft_tables().bit_reversed.data();
    for (int32_t i = 0; i < length; ++i)
        if (i < reversed[i])
            std::swap(row[i], row[reversed[i]]);
    fft_stages<1>(&row[0].re, length);
}

bool fft_2d(FractalComplex* plane, int32_t edge, int16_t direction, bool quiet)
{
    if (plane == nullptr || !fractal_edge_is_power_of_two(edge))
        return false;
    std::unique_ptr<float[]> block(new (std::nothrow) float[size_t(edge) * 2 * kFftGroupLanes]());
    if (!block || !prepare_fft_tables(edge, direction)) {
        if (!quiet)
            (void)alert_message(kFftColumnBufferAlert);
        return false;
    }
    if (!quiet) {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, direction == 1 ? kFftTitleBackward : kFftTitleForward);
        progress_begin(title);
    }
    const size_t n = size_t(edge);
    bool cancelled = false;
    // Pass 0: the rows (a row's values one apart, rows n apart); pass 1: the
    // columns (values n apart, columns one apart).
    for (int pass = 0; pass < 2 && !cancelled; ++pass) {
        const size_t pitch = pass == 0 ? 1 : n;
        const size_t gap = pass == 0 ? n : 1;
        for (int32_t first = 0; first < edge && !cancelled; first += kFftGroupLanes) {
            const int lanes = std::min<int32_t>(kFftGroupLanes, edge - first);
            FractalComplex* start = plane + size_t(first) * gap;
            gather_group(start, pitch, gap, lanes, edge, block.get());
            for (int b = 0; b * kFftBlockLanes < lanes; ++b)
                fft_stages_block(block.get() + size_t(b) * size_t(edge) * 2 * kFftBlockLanes, edge);
            scatter_group(block.get(), lanes, edge, start, pitch, gap);
            if (!quiet) {
                const int64_t done = int64_t(pass) * edge + first + lanes;
                cancelled = progress_update(uint16_t(std::min<int64_t>(0xFFFF, done * 0x8000 / edge)), 1);
            }
        }
    }
    if (!quiet)
        progress_end();
    return !cancelled;
}
