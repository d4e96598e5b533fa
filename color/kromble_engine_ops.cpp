// The computing opcodes of the colour formula engine, a whole row at a time.
// Each opcode is one rule: a scalar form on one element (the reference) and,
// where the integer arithmetic maps onto 16-bit lanes exactly, an SSE form on
// eight. One loop template serves every rule.
#include "color/kromble_engine_internal.h"

#include <cmath>
#include <iterator>

#include <immintrin.h>

// A named namespace: the combined units of the unity build would join an
// anonymous one with its neighbours' rule names.
namespace kromble_ops {

constexpr double kToUnit = 1.0 / 4096.0;
constexpr double kTwoPi = 6.283185307179586;

int16_t saturate16(int64_t v)
{
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// A double result of a floating-point opcode as a 4.12 value: truncated toward
// zero, beyond the range limited to it, not a number 0.
int16_t fixed_from_double(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return int16_t(v);
}

double unit(int32_t v)
{
    return double(v) * kToUnit;
}

// ---- Rules: `arity` sources; scalar(a, b, t); vec(a, b, t) on eight lanes where exact.

struct Add {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return saturate16(a + b); }
    static __m128i vec(__m128i a, __m128i b, __m128i) { return _mm_adds_epi16(a, b); }
};
struct Subtract {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return saturate16(a - b); }
    static __m128i vec(__m128i a, __m128i b, __m128i) { return _mm_subs_epi16(a, b); }
};
struct Multiply {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return saturate16((a * b + 2048) >> 12); }
    static __m128i vec(__m128i a, __m128i b, __m128i)
    {
        const __m128i lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
        const __m128i half = _mm_set1_epi32(2048);
        const __m128i p0 = _mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), half), 12);
        const __m128i p1 = _mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), half), 12);
        return _mm_packs_epi32(p0, p1);
    }
};
// (a << 12) / b cannot trap: the dividend is at most 2^27 in size, and a zero
// divisor gives the limit of the dividend's sign instead.
struct Divide {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t)
    {
        if (b == 0)
            return a < 0 ? -32768 : 32767;
        return saturate16((a * 4096) / b);
    }
};
// (a - b) x t stays inside 32 bits for every 16-bit a, b and t.
struct Mix {
    static constexpr int arity = 3;
    static int16_t scalar(int32_t a, int32_t b, int32_t t)
    {
        return saturate16((((a - b) * t + 2048) >> 12) + b);
    }
    static __m128i half_vec(__m128i a, __m128i b, __m128i t)
    {
        const __m128i a32 = _mm_cvtepi16_epi32(a), b32 = _mm_cvtepi16_epi32(b), t32 = _mm_cvtepi16_epi32(t);
        const __m128i m = _mm_mullo_epi32(_mm_sub_epi32(a32, b32), t32);
        return _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(m, _mm_set1_epi32(2048)), 12), b32);
    }
    static __m128i vec(__m128i a, __m128i b, __m128i t)
    {
        const __m128i lo = half_vec(a, b, t);
        const __m128i hi = half_vec(_mm_srli_si128(a, 8), _mm_srli_si128(b, 8), _mm_srli_si128(t, 8));
        return _mm_packs_epi32(lo, hi);
    }
};
struct Min {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return int16_t(a < b ? a : b); }
    static __m128i vec(__m128i a, __m128i b, __m128i) { return _mm_min_epi16(a, b); }
};
struct Max {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return int16_t(a > b ? a : b); }
    static __m128i vec(__m128i a, __m128i b, __m128i) { return _mm_max_epi16(a, b); }
};
struct Sqrt {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return a < 0 ? 0 : fixed_from_double(std::sqrt(unit(a)) * 4096.0);
    }
};
struct Pow {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t)
    {
        return fixed_from_double(std::pow(unit(a), unit(b)) * 4096.0);
    }
};
struct Ln {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return a <= 0 ? 0 : fixed_from_double(std::log(unit(a)) * 4096.0);
    }
};
struct Exp {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return fixed_from_double(std::exp(unit(a)) * 4096.0);
    }
};
struct Sin {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return fixed_from_double(std::sin(unit(a)) * 4096.0);
    }
};
struct Cos {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return fixed_from_double(std::cos(unit(a)) * 4096.0);
    }
};
// a is the vertical part, b the horizontal one.
struct Atan2 {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t)
    {
        return fixed_from_double(std::atan2(unit(a), unit(b)) * 4096.0);
    }
};
// Period 1.0 (4096), range 0..4096.
struct SineWave {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return fixed_from_double((std::sin(double(a) * (kTwoPi / 4096.0)) + 1.0) * 2048.0);
    }
};
struct CosineWave {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t)
    {
        return fixed_from_double((std::cos(double(a) * (kTwoPi / 4096.0)) + 1.0) * 2048.0);
    }
};
// A full turn as 0..4095.
struct Angle {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t)
    {
        double theta = std::atan2(unit(a), unit(b));
        if (theta < 0.0)
            theta += kTwoPi;
        return fixed_from_double(theta * 651.8986469044033);
    }
};
struct Step {
    static constexpr int arity = 2;
    static int16_t scalar(int32_t a, int32_t b, int32_t) { return int16_t(a < b ? 0 : 4096); }
    static __m128i vec(__m128i a, __m128i b, __m128i)
    {
        return _mm_andnot_si128(_mm_cmplt_epi16(a, b), _mm_set1_epi16(4096));
    }
};
struct Clamp {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t) { return int16_t(a < 0 ? 0 : a > 4096 ? 4096 : a); }
    static __m128i vec(__m128i a, __m128i, __m128i)
    {
        return _mm_min_epi16(_mm_max_epi16(a, _mm_setzero_si128()), _mm_set1_epi16(4096));
    }
};
// -32768 has no positive counterpart and stays.
struct Abs {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t) { return int16_t(a < 0 && a != -32768 ? -a : a); }
    static __m128i vec(__m128i a, __m128i, __m128i) { return _mm_abs_epi16(a); }
};
struct Frac {
    static constexpr int arity = 1;
    static int16_t scalar(int32_t a, int32_t, int32_t) { return int16_t(a & 0xFFF); }
    static __m128i vec(__m128i a, __m128i, __m128i) { return _mm_and_si128(a, _mm_set1_epi16(0xFFF)); }
};

template <class R>
void row_scalar(const int16_t* a, const int16_t* b, const int16_t* t, int16_t* out, int32_t width)
{
    for (int32_t i = 0; i < width; ++i)
        out[i] = R::scalar(a[i], R::arity > 1 ? b[i] : 0, R::arity > 2 ? t[i] : 0);
}

template <class R>
concept HasVector = requires(__m128i v)
{
    R::vec(v, v, v);
};

__m128i load8(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <class R>
void row_fast(const int16_t* a, const int16_t* b, const int16_t* t, int16_t* out, int32_t width)
{
    if constexpr (HasVector<R>) {
        const __m128i zero = _mm_setzero_si128();
        int32_t i = 0;
        for (; i + 8 <= width; i += 8) {
            const __m128i va = load8(a + i);
            const __m128i vb = R::arity > 1 ? load8(b + i) : zero;
            const __m128i vt = R::arity > 2 ? load8(t + i) : zero;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), R::vec(va, vb, vt));
        }
        row_scalar<R>(a + i, R::arity > 1 ? b + i : nullptr, R::arity > 2 ? t + i : nullptr, out + i,
                      width - i);
    } else {
        row_scalar<R>(a, b, t, out, width);
    }
}

struct OpcodeEntry {
    KrombleRowKernel fast = nullptr;
    KrombleRowKernel scalar = nullptr;
    int sources = 0;
};

template <class R> constexpr OpcodeEntry entry()
{
    return {&row_fast<R>, &row_scalar<R>, R::arity};
}

// Indexed by opcode. Move and swap read their sources but compute nothing.
constexpr OpcodeEntry kOpcodes[] = {
    {},                    // 0 none
    {nullptr, nullptr, 1}, // 1 move
    {nullptr, nullptr, 2}, // 2 swap
    entry<Add>(),
    entry<Subtract>(),
    entry<Multiply>(),
    entry<Divide>(),
    entry<Mix>(),
    entry<Min>(),
    entry<Max>(),
    {}, // 10 none
    entry<Sqrt>(),
    entry<Pow>(),
    entry<Ln>(),
    entry<Exp>(),
    entry<Sin>(),
    entry<Cos>(),
    entry<Atan2>(),
    entry<SineWave>(),
    entry<CosineWave>(),
    entry<Angle>(),
    {},
    {},
    {},
    {}, // 21-24 none
    entry<Step>(),
    entry<Clamp>(),
    {nullptr, nullptr, 2}, // 27 remap: its own row function
    entry<Abs>(),
    entry<Frac>(),
    {},
    {},
    {}, // 30-32 none
};
static_assert(std::size(kOpcodes) == 33);

const OpcodeEntry* opcode_entry(int16_t opcode)
{
    return opcode >= 0 && opcode < int16_t(std::size(kOpcodes)) ? &kOpcodes[opcode] : nullptr;
}

} // namespace kromble_ops

using kromble_ops::opcode_entry;
using kromble_ops::OpcodeEntry;

KrombleRowKernel kromble_row_kernel(int16_t opcode)
{
    const OpcodeEntry* e = opcode_entry(opcode);
    return e != nullptr ? e->fast : nullptr;
}

KrombleRowKernel kromble_row_kernel_scalar(int16_t opcode)
{
    const OpcodeEntry* e = opcode_entry(opcode);
    return e != nullptr ? e->scalar : nullptr;
}

int kromble_opcode_source_count(int16_t opcode)
{
    const OpcodeEntry* e = opcode_entry(opcode);
    return e != nullptr ? e->sources : 0;
}
