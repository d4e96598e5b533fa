// raster/row_composite_avx2.cpp: ROW_COMPOSITE_AVX2 kernels of the row compositors, eight
// pixels a step, giving exactly the portable kernels' results (the portable
// kernel finishes each row's last pixels).
//
// Pixels are mixed as 16-bit lanes (blue, green, red, top byte): the mixes'
// rounded step ((x - d) x h + 0x4000) >> 15 is exactly what pmulhrsw does
// with a signed difference and a 15-bit weight, and the truncated step of the
// full-opacity colour rule is pmulhw of the doubled difference. The top lane
// gets a weight of 0, so mixes keep the destination's top byte; a weight of
// 1.0 takes the method's whole word instead. The targets of the per-channel
// methods and the luma test come from the portable code's own formulas
// (blend_rules.h) in loops over the eight pixels that the compiler
// vectorises, so those formulas exist once.
//
// The HLS and HSV methods stay portable: they convert both pixels through
// divisions by per-pixel values (in doubles for HLS).
#include "raster/park_miller_avx2.h"
#include "raster/row_composite_internal.h"

#include <immintrin.h>

#include <array>

// Every kernel and helper here is built for AVX2; they run only when
// kernels_use_avx2() says the processor has it.
#define ROW_COMPOSITE_AVX2 [[gnu::target("avx2")]]

namespace row_composite {
namespace {

// ---- 16-bit lanes: lo holds pixels 0, 1, 4, 5 and hi 2, 3, 6, 7 (the
// in-lane order of the unpacks, which the pack undoes).

struct Halves {
    __m256i lo, hi;
};

ROW_COMPOSITE_AVX2 inline Halves unpack(__m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(v, zero), _mm256_unpackhi_epi8(v, zero)};
}
ROW_COMPOSITE_AVX2 inline __m256i pack(const Halves& h)
{
    return _mm256_packus_epi16(h.lo, h.hi);
}
// Eight 32-bit values (each below 0x10000) spread over the colour lanes of
// their pixels, 0 in the top lanes.
ROW_COMPOSITE_AVX2 inline Halves spread(__m256i v)
{
    const __m256i lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1, 0, 1, 0, 1, 0, 1,
                                        -1, -1, 4, 5, 4, 5, 4, 5, -1, -1);
    const __m256i hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1, 8, 9, 8, 9,
                                        8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1);
    return {_mm256_shuffle_epi8(v, lo), _mm256_shuffle_epi8(v, hi)};
}

ROW_COMPOSITE_AVX2 inline __m256i clamp_weight(__m256i w)
{
    return _mm256_min_epi32(_mm256_max_epi32(w, _mm256_setzero_si256()), _mm256_set1_epi32(0xFFFF));
}
ROW_COMPOSITE_AVX2 inline __m256i full_mask(__m256i w)
{
    return _mm256_cmpgt_epi32(w, _mm256_set1_epi32(0xFFFF));
}

// a where the lanes of `when` are set, b elsewhere.
ROW_COMPOSITE_AVX2 inline __m256i select(__m256i when, __m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, when);
}
// ---- Coverage kinds: weight() for opacities below 1.0, full() the
// coverage as a 16.16 fraction; kStride is the bytes a pixel's coverage takes
// in SpanArgs::coverage.

struct VCov32 {
    static constexpr int32_t kStride = 4;
    ROW_COMPOSITE_AVX2 static __m256i load(const SpanArgs& a, int32_t i)
    {
        return _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(static_cast<const int32_t*>(a.coverage) + i));
    }
    ROW_COMPOSITE_AVX2 static __m256i weight(const SpanArgs& a, int32_t i, __m256i opacity3)
    {
        return _mm256_srai_epi32(_mm256_mullo_epi32(opacity3, _mm256_srai_epi32(load(a, i), 1)), 12);
    }
    ROW_COMPOSITE_AVX2 static __m256i full(const SpanArgs& a, int32_t i) { return load(a, i); }
};

template <class Bytes> struct VByteCoverage : Bytes {
    ROW_COMPOSITE_AVX2 static __m256i weight(const SpanArgs& a, int32_t i, __m256i opacity3)
    {
        const __m256i c = Bytes::bytes(a, i);
        const __m256i half = _mm256_srli_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), c), 1);
        return _mm256_srai_epi32(_mm256_mullo_epi32(opacity3, half), 12);
    }
    ROW_COMPOSITE_AVX2 static __m256i full(const SpanArgs& a, int32_t i)
    {
        const __m256i c = Bytes::bytes(a, i);
        return select(_mm256_cmpeq_epi32(c, _mm256_set1_epi32(255)), _mm256_set1_epi32(0x10000),
                      _mm256_add_epi32(_mm256_slli_epi32(c, 8), c));
    }
};
struct VCoverageBytes {
    static constexpr int32_t kStride = 1;
    ROW_COMPOSITE_AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        const auto* c = static_cast<const uint8_t*>(a.coverage) + i;
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)));
    }
};
struct VInverseTopBytes {
    static constexpr int32_t kStride = 0;
    ROW_COMPOSITE_AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.src + i));
        return _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(row, 24));
    }
};
struct VInverseBytes {
    static constexpr int32_t kStride = 1;
    ROW_COMPOSITE_AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        return _mm256_sub_epi32(_mm256_set1_epi32(255), VCoverageBytes::bytes(a, i));
    }
};
struct VUniform {
    static constexpr int32_t kStride = 0;
    ROW_COMPOSITE_AVX2 static __m256i weight(const SpanArgs& a, int32_t, __m256i)
    {
        return _mm256_set1_epi32(a.opacity);
    }
};

struct VRow {
    ROW_COMPOSITE_AVX2 static __m256i load(const SpanArgs& a, int32_t i)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.src + i));
    }
};
struct VColour {
    ROW_COMPOSITE_AVX2 static __m256i load(const SpanArgs& a, int32_t)
    {
        return _mm256_set1_epi32(int32_t(a.color));
    }
};

template <Family> struct VFamily;
template <> struct VFamily<kRowCov32> {
    using Source = VRow;
    using Coverage = VCov32;
};
template <> struct VFamily<kRowCov8> {
    using Source = VRow;
    using Coverage = VByteCoverage<VCoverageBytes>;
};
template <> struct VFamily<kRowTrans> {
    using Source = VRow;
    using Coverage = VByteCoverage<VInverseTopBytes>;
};
template <> struct VFamily<kColorMaskRow> {
    using Source = VColour;
    using Coverage = VByteCoverage<VInverseTopBytes>;
};
template <> struct VFamily<kColorCov32> {
    using Source = VColour;
    using Coverage = VCov32;
};
template <> struct VFamily<kColorCov8> {
    using Source = VColour;
    using Coverage = VByteCoverage<VCoverageBytes>;
};
template <> struct VFamily<kColorTrans8> {
    using Source = VColour;
    using Coverage = VByteCoverage<VInverseBytes>;
};
template <> struct VFamily<kColor> {
    using Source = VColour;
    using Coverage = VUniform;
};

// ---- Methods that mix the destination toward a target word x: a target
// says x (what a weight of 1.0 stores whole), which pixels take part (gate)
// and how a channel steps toward x.

struct Target {
    ROW_COMPOSITE_AVX2 static __m256i gate(__m256i, __m256i, __m256i w) { return w; }
    // d + ((x - d) x h + 0x4000) >> 15
    ROW_COMPOSITE_AVX2 static __m256i step(__m256i d, __m256i x, __m256i h)
    {
        return _mm256_add_epi16(d, _mm256_mulhrs_epi16(_mm256_sub_epi16(x, d), h));
    }
};

struct TNormal : Target {
    ROW_COMPOSITE_AVX2 static __m256i x(__m256i s, __m256i) { return s; }
};

// Full coverage keeps the destination's top byte (the mixes keep it anyway).
struct TFullColour : Target {
    ROW_COMPOSITE_AVX2 static __m256i x(__m256i s, __m256i d)
    {
        return select(_mm256_set1_epi32(int32_t(0xFF000000u)), d, s);
    }
};

// d + floor((x - d) x h / 32768): the high half of the doubled difference.
struct TFullTruncated : TNormal {
    ROW_COMPOSITE_AVX2 static __m256i step(__m256i d, __m256i x, __m256i h)
    {
        return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(x, d), 1), h));
    }
};
// d - floor(d x h / 32768) for the black colour word.
struct TFullTruncatedBlack : TNormal {
    ROW_COMPOSITE_AVX2 static __m256i step(__m256i d, __m256i, __m256i h)
    {
        return _mm256_sub_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(d, 1), h));
    }
};

struct TInvert : Target {
    ROW_COMPOSITE_AVX2 static __m256i x(__m256i, __m256i d)
    {
        return _mm256_xor_si256(d, _mm256_set1_epi32(-1));
    }
};

// Eight words of a per-pixel function, by the portable code's own formula
// (the compiler vectorises the loop).
template <class Fn> ROW_COMPOSITE_AVX2 inline __m256i per_pixel(__m256i s, __m256i d, Fn fn)
{
    alignas(32) uint32_t sv[8], dv[8], out[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sv), s);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dv), d);
    for (int j = 0; j < 8; ++j)
        out[j] = fn(sv[j], dv[j]);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(out));
}

// Only where the source is brighter by blend_rules.h's luma.
struct TLumaLighten : TNormal {
    ROW_COMPOSITE_AVX2 static __m256i gate(__m256i s, __m256i d, __m256i w)
    {
        const __m256i brighter = per_pixel(s, d, [](uint32_t sp, uint32_t dp) {
            return blend_rule::luma(sp) > blend_rule::luma(dp) ? 0xFFFFFFFFu : 0u;
        });
        return _mm256_and_si256(w, brighter);
    }
};

// The per-channel rules of blend_rules.h, by the portable code's own
// per_channel (the compiler vectorises the loop over the eight pixels).
template <int32_t (*Rule)(int32_t, int32_t)> struct TPerChannel : Target {
    ROW_COMPOSITE_AVX2 static __m256i x(__m256i s, __m256i d)
    {
        return per_pixel(s, d, [](uint32_t sp, uint32_t dp) { return per_channel<Rule>(sp, dp); });
    }
};

// Mixes toward a target by the weight; 1.0 and above store the target word.
template <class T> struct MixToward {
    static constexpr bool kZeroWeightKeeps = true;
    ROW_COMPOSITE_AVX2 static __m256i apply(__m256i s, __m256i d, __m256i w)
    {
        w = T::gate(s, d, w);
        const __m256i x = T::x(s, d);
        const Halves dh = unpack(d);
        const Halves xh = unpack(x);
        const Halves h = spread(_mm256_srli_epi32(clamp_weight(w), 1));
        const Halves mixed = {T::step(dh.lo, xh.lo, h.lo), T::step(dh.hi, xh.hi, h.hi)};
        return select(full_mask(w), x, pack(mixed));
    }
};

// |d - (s x w + 0x8000) >> 16| per channel: the rounded high half is
// pmulhuw plus the top bit of pmullw. A weight of 0xFFFF already gives s
// exactly, so weights from 1.0 up are taken as 0xFFFF.
struct VDifference {
    static constexpr bool kZeroWeightKeeps = true;
    ROW_COMPOSITE_AVX2 static __m256i lanes(__m256i s, __m256i d, __m256i w)
    {
        const __m256i scaled =
            _mm256_add_epi16(_mm256_mulhi_epu16(s, w), _mm256_srli_epi16(_mm256_mullo_epi16(s, w), 15));
        return _mm256_abs_epi16(_mm256_sub_epi16(d, scaled));
    }
    ROW_COMPOSITE_AVX2 static __m256i apply(__m256i s, __m256i d, __m256i w)
    {
        const Halves wh = spread(clamp_weight(w));
        const Halves sh = unpack(s);
        const Halves dh = unpack(d);
        return pack({lanes(sh.lo, dh.lo, wh.lo), lanes(sh.hi, dh.hi, wh.hi)});
    }
};

// The dissolve: the generator multiplies its state by 16807 modulo 2^31 - 1,
// so the eight states of a step are the first one (drawn by the generator
// itself, which seeds it on first use) times 16807^k, k = 0 .. 7. Each pixel
// takes the whole source word where its draw is within its weight.
struct VDissolve {
    static constexpr bool kZeroWeightKeeps = false;
    ROW_COMPOSITE_AVX2 static __m256i apply(__m256i s, __m256i d, __m256i w)
    {
        const __m256i states = park_miller_avx2::states8(engine_random_next(), 0);
        g_engineRandomState = _mm256_extract_epi32(states, 7);
        const __m256i draws = _mm256_and_si256(_mm256_srli_epi32(states, 12), _mm256_set1_epi32(0xFFFF));
        return select(_mm256_cmpgt_epi32(draws, w), d, s);
    }
};

// ---- The kernel: eight pixels a step, the portable kernel of the same slot
// for the rest.

constexpr int kFullSlot = engine_composite::kMethodCount;
constexpr int kFullBlackSlot = engine_composite::kMethodCount + 1;

SpanKernel portable_slot(Family family, int slot)
{
    const KernelTable& table = portable_kernels();
    if (slot == kFullSlot)
        return table.full_normal[family];
    if (slot == kFullBlackSlot)
        return table.full_normal_black;
    return table.method[family][slot];
}

template <Family F, int kSlot, class Method> ROW_COMPOSITE_AVX2 void kernel(const SpanArgs& args)
{
    // A copy the stores cannot alias, so the row pointers stay in registers.
    const SpanArgs a = args;
    using Coverage = typename VFamily<F>::Coverage;
    constexpr bool kFull = kSlot == kFullSlot || kSlot == kFullBlackSlot;
    const __m256i opacity3 = _mm256_set1_epi32(a.opacity >> 3);
    int32_t i = 0;
    for (; i + 8 <= a.count; i += 8) {
        __m256i w;
        if constexpr (kFull)
            w = Coverage::full(a, i);
        else
            w = Coverage::weight(a, i, opacity3);
        if (Method::kZeroWeightKeeps &&
            _mm256_testz_si256(_mm256_cmpgt_epi32(w, _mm256_setzero_si256()), _mm256_set1_epi32(-1)))
            continue;
        auto* p = reinterpret_cast<__m256i*>(a.dst + i);
        _mm256_storeu_si256(p, Method::apply(VFamily<F>::Source::load(a, i), _mm256_loadu_si256(p), w));
    }
    if (i == a.count)
        return;
    SpanArgs rest = a;
    rest.dst += i;
    rest.src = a.src != nullptr ? a.src + i : nullptr;
    rest.coverage =
        a.coverage != nullptr ? static_cast<const uint8_t*>(a.coverage) + i * Coverage::kStride : nullptr;
    rest.count -= i;
    portable_slot(F, kSlot)(rest);
}

// The methods with ROW_COMPOSITE_AVX2 kernels, for every family.
template <Family F> void use_avx2(KernelTable& t)
{
    using namespace engine_composite;
    using namespace blend_rule;
    MethodRow& m = t.method[F];
    m[kNormal] = &kernel<F, kNormal, MixToward<TNormal>>;
    m[kInvert] = &kernel<F, kInvert, MixToward<TInvert>>;
    m[kLumaLighten] = &kernel<F, kLumaLighten, MixToward<TLumaLighten>>;
    m[kMultiply] = &kernel<F, kMultiply, MixToward<TPerChannel<multiply>>>;
    m[kScreen] = &kernel<F, kScreen, MixToward<TPerChannel<screen>>>;
    m[kOverlay] = &kernel<F, kOverlay, MixToward<TPerChannel<overlay>>>;
    m[kSoftLight] = &kernel<F, kSoftLight, MixToward<TPerChannel<soft_light>>>;
    m[kHardLight] = &kernel<F, kHardLight, MixToward<TPerChannel<hard_light>>>;
    m[kDarken] = &kernel<F, kDarken, MixToward<TPerChannel<darken>>>;
    m[kLighten] = &kernel<F, kLighten, MixToward<TPerChannel<lighten>>>;
    m[kDissolve] = &kernel<F, kDissolve, VDissolve>;
    m[kDifference] = &kernel<F, kDifference, VDifference>;
    if constexpr (F == kColorCov32)
        t.full_normal[F] = &kernel<F, kFullSlot, MixToward<TFullTruncated>>;
    else if constexpr (F == kColorCov8)
        t.full_normal[F] = &kernel<F, kFullSlot, MixToward<TFullColour>>;
    else if constexpr (F != kColor) // the fill stays a plain loop
        t.full_normal[F] = &kernel<F, kFullSlot, MixToward<TNormal>>;
}

} // namespace

const KernelTable& avx2_kernels()
{
    static const KernelTable table = [] {
        KernelTable t = portable_kernels();
        use_avx2<kRowCov32>(t);
        use_avx2<kRowCov8>(t);
        use_avx2<kRowTrans>(t);
        use_avx2<kColorMaskRow>(t);
        use_avx2<kColorCov32>(t);
        use_avx2<kColorCov8>(t);
        use_avx2<kColorTrans8>(t);
        use_avx2<kColor>(t);
        t.full_normal_black = &kernel<kColorCov32, kFullBlackSlot, MixToward<TFullTruncatedBlack>>;
        return t;
    }();
    return table;
}

} // namespace row_composite

#undef ROW_COMPOSITE_AVX2
