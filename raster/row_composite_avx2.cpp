// raster/row_composite_avx2.cpp: AVX2 kernels of the row compositors, eight
// pixels a step, giving exactly the portable kernels' results (the portable
// kernel finishes each row's last pixels).
//
// Pixels are worked as 16-bit lanes (blue, green, red, top byte): the mixes'
// rounded step ((x - d) x h + 0x4000) >> 15 is exactly what pmulhrsw does
// with a signed difference and a 15-bit weight, and the truncated step of the
// full-opacity colour rule is pmulhw of the doubled difference. The top lane
// gets a weight of 0, so mixes keep the destination's top byte; a weight of
// 1.0 takes the method's whole word instead.
//
// The HLS and HSV methods and the dissolve stay portable: the first two
// convert both pixels through divisions by per-pixel values (in doubles for
// HLS), the dissolve's draws are a serial chain of the engine's generator.
#include <immintrin.h>

#include "raster/row_composite_internal.h"

namespace row_composite {
namespace {

#define AVX2 [[gnu::target("avx2")]]

// ---- 16-bit lanes: lo holds pixels 0, 1, 4, 5 and hi 2, 3, 6, 7 (the
// in-lane order of the unpacks, which the pack undoes).

struct Halves {
    __m256i lo, hi;
};

AVX2 inline Halves unpack(__m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(v, zero), _mm256_unpackhi_epi8(v, zero)};
}
AVX2 inline __m256i pack(const Halves& h)
{
    return _mm256_packus_epi16(h.lo, h.hi);
}
// Eight 32-bit values (each below 0x10000) spread over the colour lanes of
// their pixels, 0 in the top lanes.
AVX2 inline Halves spread(__m256i v)
{
    const __m256i lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1, 0, 1, 0, 1, 0, 1,
                                        -1, -1, 4, 5, 4, 5, 4, 5, -1, -1);
    const __m256i hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1, 8, 9, 8, 9,
                                        8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1);
    return {_mm256_shuffle_epi8(v, lo), _mm256_shuffle_epi8(v, hi)};
}

AVX2 inline __m256i clamp_weight(__m256i w)
{
    return _mm256_min_epi32(_mm256_max_epi32(w, _mm256_setzero_si256()), _mm256_set1_epi32(0xFFFF));
}
AVX2 inline __m256i full_mask(__m256i w)
{
    return _mm256_cmpgt_epi32(w, _mm256_set1_epi32(0xFFFF));
}

// floor(p / 255) for any unsigned 16-bit p.
AVX2 inline __m256i div255(__m256i p)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(int16_t(0x8081))), 7);
}
AVX2 inline __m256i set16(int16_t v)
{
    return _mm256_set1_epi16(v);
}
AVX2 inline __m256i mul16(__m256i a, __m256i b)
{
    return _mm256_mullo_epi16(a, b);
}
// a where the lanes of `when` are set, b elsewhere.
AVX2 inline __m256i select(__m256i when, __m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, when);
}
// The source's top lane (3 of every pixel) into x.
AVX2 inline __m256i source_top(__m256i x, __m256i s)
{
    return _mm256_blend_epi16(x, s, 0x88);
}

// ---- Coverage kinds: weight() for opacities below 1.0, full() the
// coverage as a 16.16 fraction; kStride is the bytes a pixel's coverage takes
// in SpanArgs::coverage.

struct VCov32 {
    static constexpr int32_t kStride = 4;
    AVX2 static __m256i load(const SpanArgs& a, int32_t i)
    {
        return _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(static_cast<const int32_t*>(a.coverage) + i));
    }
    AVX2 static __m256i weight(const SpanArgs& a, int32_t i, __m256i opacity3)
    {
        return _mm256_srai_epi32(_mm256_mullo_epi32(opacity3, _mm256_srai_epi32(load(a, i), 1)), 12);
    }
    AVX2 static __m256i full(const SpanArgs& a, int32_t i) { return load(a, i); }
};

template <class Bytes> struct VByteCoverage : Bytes {
    AVX2 static __m256i weight(const SpanArgs& a, int32_t i, __m256i opacity3)
    {
        const __m256i c = Bytes::bytes(a, i);
        const __m256i half = _mm256_srli_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), c), 1);
        return _mm256_srai_epi32(_mm256_mullo_epi32(opacity3, half), 12);
    }
    AVX2 static __m256i full(const SpanArgs& a, int32_t i)
    {
        const __m256i c = Bytes::bytes(a, i);
        return select(_mm256_cmpeq_epi32(c, _mm256_set1_epi32(255)), _mm256_set1_epi32(0x10000),
                      _mm256_add_epi32(_mm256_slli_epi32(c, 8), c));
    }
};
struct VCoverageBytes {
    static constexpr int32_t kStride = 1;
    AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        const auto* c = static_cast<const uint8_t*>(a.coverage) + i;
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)));
    }
};
struct VInverseTopBytes {
    static constexpr int32_t kStride = 0;
    AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.src + i));
        return _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(row, 24));
    }
};
struct VInverseBytes {
    static constexpr int32_t kStride = 1;
    AVX2 static __m256i bytes(const SpanArgs& a, int32_t i)
    {
        return _mm256_sub_epi32(_mm256_set1_epi32(255), VCoverageBytes::bytes(a, i));
    }
};
struct VUniform {
    static constexpr int32_t kStride = 0;
    AVX2 static __m256i weight(const SpanArgs& a, int32_t, __m256i) { return _mm256_set1_epi32(a.opacity); }
    AVX2 static __m256i full(const SpanArgs&, int32_t) { return _mm256_set1_epi32(0x10000); }
};

struct VRow {
    AVX2 static __m256i load(const SpanArgs& a, int32_t i)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.src + i));
    }
};
struct VColour {
    AVX2 static __m256i load(const SpanArgs& a, int32_t) { return _mm256_set1_epi32(int32_t(a.color)); }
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

// ---- Methods that mix the destination toward a target x. A target says
// x in 16-bit lanes, x as whole words (what a weight of 1.0 stores), which
// pixels take part (gate) and how a channel steps toward x.

struct Target {
    AVX2 static __m256i gate(__m256i, __m256i, __m256i w) { return w; }
    // d + ((x - d) x h + 0x4000) >> 15
    AVX2 static __m256i step(__m256i d, __m256i x, __m256i h)
    {
        return _mm256_add_epi16(d, _mm256_mulhrs_epi16(_mm256_sub_epi16(x, d), h));
    }
};

struct TNormal : Target {
    AVX2 static Halves x16(const Halves& s, const Halves&) { return s; }
    AVX2 static __m256i word(__m256i s, __m256i, const Halves&) { return s; }
};

// Full coverage keeps the destination's top byte.
struct TFullColour : TNormal {
    AVX2 static __m256i word(__m256i s, __m256i d, const Halves&)
    {
        return select(_mm256_set1_epi32(int32_t(0xFF000000u)), d, s);
    }
};

// d + floor((x - d) x h / 32768): the high half of the doubled difference.
struct TFullTruncated : TNormal {
    AVX2 static __m256i step(__m256i d, __m256i x, __m256i h)
    {
        return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(x, d), 1), h));
    }
};
// d - floor(d x h / 32768) for the black colour word.
struct TFullTruncatedBlack : TNormal {
    AVX2 static __m256i step(__m256i d, __m256i, __m256i h)
    {
        return _mm256_sub_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(d, 1), h));
    }
};

struct TInvert : Target {
    AVX2 static Halves x16(const Halves&, const Halves& d)
    {
        const __m256i full = set16(255);
        return {_mm256_sub_epi16(full, d.lo), _mm256_sub_epi16(full, d.hi)};
    }
    AVX2 static __m256i word(__m256i, __m256i d, const Halves&)
    {
        return _mm256_xor_si256(d, _mm256_set1_epi32(-1));
    }
};

// 30 R + 59 G + 11 B of eight pixels as 32-bit values.
AVX2 inline __m256i luma(__m256i pixels)
{
    const __m256i pairs = _mm256_maddubs_epi16(pixels, _mm256_set1_epi32(0x001E3B0B));
    return _mm256_madd_epi16(pairs, set16(1));
}
struct TLumaLighten : TNormal {
    AVX2 static __m256i gate(__m256i s, __m256i d, __m256i w)
    {
        return _mm256_and_si256(w, _mm256_cmpgt_epi32(luma(s), luma(d)));
    }
};

// The per-channel rules of blend_rules.h in 16-bit lanes (values 0..255);
// lanes of the branch not taken may overflow and are thrown away.
struct RMultiply {
    AVX2 static __m256i rule(__m256i s, __m256i d) { return _mm256_srli_epi16(mul16(s, d), 8); }
};
struct RScreen {
    AVX2 static __m256i rule(__m256i s, __m256i d)
    {
        const __m256i full = set16(255);
        return _mm256_sub_epi16(full, div255(mul16(_mm256_sub_epi16(full, s), _mm256_sub_epi16(full, d))));
    }
};
struct ROverlay {
    AVX2 static __m256i rule(__m256i s, __m256i d)
    {
        const __m256i full = set16(255);
        const __m256i low = div255(mul16(s, _mm256_add_epi16(d, d)));
        const __m256i high = _mm256_sub_epi16(
            full,
            div255(mul16(_mm256_sub_epi16(set16(511), _mm256_add_epi16(d, d)), _mm256_sub_epi16(full, s))));
        return select(_mm256_cmpgt_epi16(set16(128), d), low, high);
    }
};
struct RHardLight {
    AVX2 static __m256i rule(__m256i s, __m256i d) { return ROverlay::rule(d, s); }
};
struct RSoftLight {
    AVX2 static __m256i rule(__m256i s, __m256i d)
    {
        const __m256i down =
            _mm256_sub_epi16(d, div255(_mm256_srli_epi16(mul16(_mm256_sub_epi16(set16(128), s), d), 1)));
        const __m256i up = _mm256_add_epi16(
            d, div255(_mm256_srli_epi16(
                   mul16(_mm256_sub_epi16(s, set16(128)), _mm256_sub_epi16(set16(255), d)), 1)));
        return select(_mm256_cmpgt_epi16(set16(128), s), down, up);
    }
};
struct RDarken {
    AVX2 static __m256i rule(__m256i s, __m256i d) { return _mm256_min_epi16(s, d); }
};
struct RLighten {
    AVX2 static __m256i rule(__m256i s, __m256i d) { return _mm256_max_epi16(s, d); }
};

template <class R> struct TPerChannel : Target {
    AVX2 static Halves x16(const Halves& s, const Halves& d)
    {
        return {source_top(R::rule(s.lo, d.lo), s.lo), source_top(R::rule(s.hi, d.hi), s.hi)};
    }
    AVX2 static __m256i word(__m256i, __m256i, const Halves& x) { return pack(x); }
};

// Mixes toward a target by the weight; 1.0 and above store the target word.
template <class T> struct MixToward {
    static constexpr bool kZeroWeightKeeps = true;
    AVX2 static __m256i apply(__m256i s, __m256i d, __m256i w)
    {
        w = T::gate(s, d, w);
        const Halves dh = unpack(d);
        const Halves xh = T::x16(unpack(s), dh);
        const Halves h = spread(_mm256_srli_epi32(clamp_weight(w), 1));
        const Halves mixed = {T::step(dh.lo, xh.lo, h.lo), T::step(dh.hi, xh.hi, h.hi)};
        return select(full_mask(w), T::word(s, d, xh), pack(mixed));
    }
};

// |d - (s x w + 0x8000) >> 16| per channel: the rounded high half is
// pmulhuw plus the top bit of pmullw. A weight of 0xFFFF already gives s
// exactly, so weights from 1.0 up are taken as 0xFFFF.
struct VDifference {
    static constexpr bool kZeroWeightKeeps = true;
    AVX2 static __m256i lanes(__m256i s, __m256i d, __m256i w)
    {
        const __m256i scaled = _mm256_add_epi16(_mm256_mulhi_epu16(s, w), _mm256_srli_epi16(mul16(s, w), 15));
        return _mm256_abs_epi16(_mm256_sub_epi16(d, scaled));
    }
    AVX2 static __m256i apply(__m256i s, __m256i d, __m256i w)
    {
        const Halves wh = spread(clamp_weight(w));
        const Halves sh = unpack(s);
        const Halves dh = unpack(d);
        return pack({lanes(sh.lo, dh.lo, wh.lo), lanes(sh.hi, dh.hi, wh.hi)});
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

template <Family F, int kSlot, class Method> AVX2 void kernel(const SpanArgs& args)
{
    // A copy the stores cannot alias, so the row pointers stay in registers.
    const SpanArgs a = args;
    using Coverage = typename VFamily<F>::Coverage;
    constexpr bool kFull = kSlot == kFullSlot || kSlot == kFullBlackSlot;
    const __m256i opacity3 = _mm256_set1_epi32(a.opacity >> 3);
    int32_t i = 0;
    for (; i + 8 <= a.count; i += 8) {
        const __m256i w = kFull ? Coverage::full(a, i) : Coverage::weight(a, i, opacity3);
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

// The methods with AVX2 kernels, for every family.
template <Family F> void use_avx2(KernelTable& t)
{
    using namespace engine_composite;
    MethodRow& m = t.method[F];
    m[kNormal] = &kernel<F, kNormal, MixToward<TNormal>>;
    m[kInvert] = &kernel<F, kInvert, MixToward<TInvert>>;
    m[kLumaLighten] = &kernel<F, kLumaLighten, MixToward<TLumaLighten>>;
    m[kMultiply] = &kernel<F, kMultiply, MixToward<TPerChannel<RMultiply>>>;
    m[kScreen] = &kernel<F, kScreen, MixToward<TPerChannel<RScreen>>>;
    m[kOverlay] = &kernel<F, kOverlay, MixToward<TPerChannel<ROverlay>>>;
    m[kSoftLight] = &kernel<F, kSoftLight, MixToward<TPerChannel<RSoftLight>>>;
    m[kHardLight] = &kernel<F, kHardLight, MixToward<TPerChannel<RHardLight>>>;
    m[kDarken] = &kernel<F, kDarken, MixToward<TPerChannel<RDarken>>>;
    m[kLighten] = &kernel<F, kLighten, MixToward<TPerChannel<RLighten>>>;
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
