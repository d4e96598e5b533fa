// raster/row_composite_internal.h: the one loop behind every row compositor
// of row_composite.h, its methods, sources and coverage kinds, and the kernel
// tables the portable and the AVX2 builds fill.
//
// A family is a source kind (a row of pixels, or one colour) with a coverage
// kind; a kernel is the span loop instantiated for one method of one family.
// The public functions pick the kernel from a table, once per row.
#pragma once
#include <array>
#include <cstdint>

#include "raster/blend_rules.h"
#include "raster/coverage_weight.h"
#include "raster/engine_random.h"
#include "raster/pixel_colour.h"
#include "raster/row_composite.h"

namespace row_composite {

// ---- Pixel arithmetic

inline int32_t channel(uint32_t pixel, int shift)
{
    return int32_t((pixel >> shift) & 0xFF);
}
inline uint32_t with_top(uint32_t colour, uint32_t top_of)
{
    return (colour & 0x00FFFFFFu) | (top_of & 0xFF000000u);
}

// Red, green and blue of a moved toward b by h / 32768 (h 0..0x8000), rounded
// to nearest; top byte 0. The step never leaves the range between a and b, so
// no channel needs clamping.
inline uint32_t step_channels15(uint32_t a, uint32_t b, int32_t h)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = channel(a, shift);
        out |= uint32_t(ca + (((channel(b, shift) - ca) * h + 0x4000) >> 15)) << shift;
    }
    return out;
}

// mix_pixel_weight, inlined into the loops.
inline uint32_t mix(uint32_t a, uint32_t b, int32_t w)
{
    if (w >= 0x10000)
        return b;
    if (w <= 0)
        return a;
    return (a & 0xFF000000u) | step_channels15(a, b, w >> 1);
}

// Each channel of a rule applied to source and destination; the top byte is
// the source's.
template <int32_t (*Rule)(int32_t, int32_t)> uint32_t per_channel(uint32_t s, uint32_t d)
{
    return (s & 0xFF000000u) | uint32_t(Rule(channel(s, 16), channel(d, 16))) << 16 |
           uint32_t(Rule(channel(s, 8), channel(d, 8))) << 8 | uint32_t(Rule(channel(s, 0), channel(d, 0)));
}

// ---- Methods. prepare() turns a source pixel into what apply() reads (the
// colour variants call it once per row); apply() returns the new destination
// pixel for weight w. kZeroWeightKeeps: a weight <= 0 leaves the pixel, so
// the loop need not call apply() there.

struct Plain {
    static constexpr bool kZeroWeightKeeps = true;
    static uint32_t prepare(uint32_t s) { return s; }
};

struct Normal : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t w) { return mix(d, s, w); }
};

struct Invert : Plain {
    // The complement of the whole word: at full weight the top byte flips too.
    static uint32_t apply(uint32_t, uint32_t d, int32_t w) { return mix(d, ~d, w); }
};

struct LumaLighten : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t w)
    {
        return blend_rule::luma(s) > blend_rule::luma(d) ? mix(d, s, w) : d;
    }
};

struct Dissolve : Plain {
    // The draw happens for every pixel, so even weight 0 copies where it is 0.
    static constexpr bool kZeroWeightKeeps = false;
    static uint32_t apply(uint32_t s, uint32_t d, int32_t w)
    {
        return int32_t(blend_rule::dissolve_draw(engine_random_next())) <= w ? s : d;
    }
};

template <int32_t (*Rule)(int32_t, int32_t)> struct PerChannel : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t w) { return mix(d, per_channel<Rule>(s, d), w); }
};

// |d - (s x w + 0x8000) >> 16| per channel: the weight scales the source
// before the difference, and nothing is mixed. A weight above 1.0 (coverage
// beyond full) acts as 1.0, so no channel leaves its byte.
struct Difference : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t w)
    {
        w = w < 0x10000 ? w : 0x10000;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t diff = channel(d, shift) - ((channel(s, shift) * w + 0x8000) >> 16);
            out |= uint32_t(diff < 0 ? -diff : diff) << shift;
        }
        return out;
    }
};

// Source hue and saturation bytes with the destination's lightness and top
// byte, in the floating HLS form.
struct HlsColor {
    static constexpr bool kZeroWeightKeeps = true;
    static uint32_t prepare(uint32_t s) { return rgb_pixel_to_hls(s); }
    static uint32_t apply(uint32_t hls_s, uint32_t d, int32_t w)
    {
        const uint32_t hls_d = rgb_pixel_to_hls(d);
        return mix(d, hls_pixel_to_rgb((hls_s & 0xFFFF0000u) | (hls_d & 0x0000FFFFu)), w);
    }
};

// The HLS variant carries the source's lightness into the hue of the
// destination, whose saturation, lightness and top byte stay: the same
// colour the layer method `lightness_hue` gives, so a picture composited
// by the engine looks as it does on a layer.
struct HlsVariant {
    static constexpr bool kZeroWeightKeeps = true;
    static uint32_t prepare(uint32_t s) { return rgb_pixel_to_hls(s); }
    static uint32_t apply(uint32_t hls_s, uint32_t d, int32_t w)
    {
        const uint32_t hls_d = rgb_pixel_to_hls(d);
        return mix(d, hls_pixel_to_rgb(((hls_s << 16) & 0xFF000000u) | (hls_d & 0x00FFFFFFu)), w);
    }
};

// The bytes of Mask from the source's packed HSV, the rest (the top byte
// included) from the destination's. kSkipGrey: a source whose saturation
// byte is 0 leaves the pixel (the saturation method).
template <uint32_t Mask, bool kSkipGrey = false> struct Hsv {
    static constexpr bool kZeroWeightKeeps = true;
    static uint32_t prepare(uint32_t s) { return rgb_to_hsv_packed(s); }
    static uint32_t apply(uint32_t hsv_s, uint32_t d, int32_t w)
    {
        if (kSkipGrey && (hsv_s & 0x00FF0000u) == 0)
            return d;
        return mix(d, hsv_packed_to_rgb((hsv_s & Mask) | (rgb_to_hsv_packed(d) & ~Mask)), w);
    }
};

// ---- Rules of method 0 at full opacity; the loop hands them the coverage
// as a 16.16 fraction (byte coverage 255 as 0x10000, c as c x 257).

// The whole source word where covered, a rounded mix in between.
using FullWord = Normal;

// Full coverage keeps the destination's top byte.
struct FullColour : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t k)
    {
        return k >= 0x10000 ? with_top(s, d) : mix(d, s, k);
    }
};

// Each channel moved by a truncated step (no rounding term): d +
// floor((s - d) x (k >> 1) / 32768); full coverage stores the whole colour.
struct FullTruncated : Plain {
    static uint32_t apply(uint32_t s, uint32_t d, int32_t k)
    {
        if (k >= 0x10000)
            return s;
        const int32_t h = k >> 1;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t cd = channel(d, shift);
            out |= uint32_t(cd + (((channel(s, shift) - cd) * h) >> 15)) << shift;
        }
        return out;
    }
};

// The black colour word darkens by d - floor(d x (k >> 1) / 32768), which
// rounds the other way from the general step toward 0.
struct FullTruncatedBlack : Plain {
    static uint32_t apply(uint32_t, uint32_t d, int32_t k)
    {
        if (k >= 0x10000)
            return 0;
        const int32_t h = k >> 1;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t cd = channel(d, shift);
            out |= uint32_t(cd - ((cd * h) >> 15)) << shift;
        }
        return out;
    }
};

// ---- Arguments every kernel takes; each family reads its own fields.

struct SpanArgs {
    uint32_t* dst = nullptr;
    const uint32_t* src = nullptr;  // the source row, or the row whose top bytes give coverage
    const void* coverage = nullptr; // int32_t or uint8_t values, by family
    uint32_t color = 0;
    int32_t opacity = 0;
    int32_t count = 0;
};

// ---- Sources: what a method reads of source pixel i.

template <class Method> struct RowSource {
    const uint32_t* row;
    explicit RowSource(const SpanArgs& a) : row(a.src) {}
    uint32_t operator[](int32_t i) const { return Method::prepare(row[i]); }
};
template <class Method> struct ColourSource {
    uint32_t prepared;
    explicit ColourSource(const SpanArgs& a) : prepared(Method::prepare(a.color)) {}
    explicit ColourSource(uint32_t color) : prepared(Method::prepare(color)) {}
    uint32_t operator[](int32_t) const { return prepared; }
};

// ---- Coverage kinds: weight() at an opacity below 1.0, full() the coverage
// as a 16.16 fraction for the rules of method 0 at full opacity.

struct Cov32 {
    const int32_t* k;
    explicit Cov32(const SpanArgs& a) : k(static_cast<const int32_t*>(a.coverage)) {}
    explicit Cov32(const int32_t* values) : k(values) {}
    int32_t weight(int32_t i, int32_t opacity) const { return coverage_weight::from_cov32(opacity, k[i]); }
    int32_t full(int32_t i) const { return k[i]; }
};

// Byte coverage (255 full) from somewhere: Get reads byte i.
template <class Get> struct ByteCoverage : Get {
    using Get::Get;
    int32_t weight(int32_t i, int32_t opacity) const
    {
        return coverage_weight::from_cov8(opacity, Get::byte(i));
    }
    int32_t full(int32_t i) const
    {
        const uint32_t c = Get::byte(i);
        return c == 255 ? 0x10000 : int32_t(c * 257);
    }
};
struct CoverageBytes {
    const uint8_t* c;
    explicit CoverageBytes(const SpanArgs& a) : c(static_cast<const uint8_t*>(a.coverage)) {}
    uint32_t byte(int32_t i) const { return c[i]; }
};
// 255 minus the top byte of a 32-bit row (the source's own, or a mask row's).
struct InverseTopBytes {
    const uint32_t* row;
    explicit InverseTopBytes(const SpanArgs& a) : row(a.src) {}
    uint32_t byte(int32_t i) const { return 255 - (row[i] >> 24); }
};
// 255 minus each byte of a transparency row.
struct InverseBytes {
    const uint8_t* t;
    explicit InverseBytes(const SpanArgs& a) : t(static_cast<const uint8_t*>(a.coverage)) {}
    uint32_t byte(int32_t i) const { return 255u - t[i]; }
};
using Cov8 = ByteCoverage<CoverageBytes>;
using SourceTrans = ByteCoverage<InverseTopBytes>;
using Trans8 = ByteCoverage<InverseBytes>;

// No coverage: the weight is the opacity (method 0 at full opacity is a fill).
struct Uniform {
    explicit Uniform(const SpanArgs&) {}
    int32_t weight(int32_t, int32_t opacity) const { return opacity; }
};

// Reads a coverage kind's full() as its weight, for the rules of method 0 at
// full opacity.
template <class Coverage> struct AtFullOpacity {
    Coverage coverage;
    int32_t weight(int32_t i, int32_t) const { return coverage.full(i); }
};

// ---- The loop

template <class Method, class Source, class Coverage>
void composite_span(uint32_t* dst, const Source& source, const Coverage& coverage, int32_t opacity,
                    int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = coverage.weight(i, opacity);
        if (Method::kZeroWeightKeeps && w <= 0)
            continue;
        dst[i] = Method::apply(source[i], dst[i], w);
    }
}

// ---- Families and kernel tables

enum Family : int {
    kRowCov32,
    kRowCov8,
    kRowTrans,
    kColorMaskRow,
    kColorCov32,
    kColorCov8,
    kColorTrans8,
    kColor,
    kFamilyCount,
};

using SpanKernel = void (*)(const SpanArgs&);
using MethodRow = std::array<SpanKernel, engine_composite::kMethodCount>;

struct KernelTable {
    std::array<MethodRow, kFamilyCount> method;
    // Method 0 at opacity exactly 1.0.
    std::array<SpanKernel, kFamilyCount> full_normal;
    // composite_color_row_cov32's full-opacity rule for the black colour word.
    SpanKernel full_normal_black;
};

// ---- Over compositing rows (the view wrappers' own): the new paint laid
// over a row whose top byte is transparency, by byte coverage.

void over_row_composite_cov8(int32_t opacity, uint32_t* dst, const uint32_t* src, const uint8_t* coverage,
                             int16_t count);
void over_row_composite_color_cov8(int32_t opacity, uint32_t* dst, uint32_t color, const uint8_t* coverage,
                                   int16_t count);

// The portable kernels, the reference for every other build.
const KernelTable& portable_kernels();
// The portable table with the AVX2 kernels in the places that have one.
const KernelTable& avx2_kernels();

} // namespace row_composite
