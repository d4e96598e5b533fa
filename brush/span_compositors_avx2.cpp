// brush/span_compositors_avx2.cpp: AVX2 kernels of the span compositors that
// move a one-byte plane toward a value (opacity, flat, grain opacity and the
// eraser), sixteen bytes a step, giving exactly the portable results
// (span_compositors.cpp finishes each row's last bytes).
//
// The weights come from the shared laws in a loop over the sixteen pixels;
// the move v + ((W (target - v) + 0x4000) >> 15) is pmulhrsw of the signed
// difference and the 15-bit weight. An uncovered pixel gets a weight of 0.
#include "brush/span_compositors_internal.h"

#include <immintrin.h>

#include <cstring>
#include <type_traits>

#define SPAN_COMPOSITORS_AVX2 __attribute__((target("avx2")))

namespace span_compositors {
namespace {

using namespace deposit_laws;

constexpr int32_t kSpanBlock = 16;

template <class Law, bool Masked> SPAN_COMPOSITORS_AVX2 int32_t move_blocks(const MoveJob& job)
{
    constexpr bool kGrain = std::is_same_v<Law, GrainOpacityLaw>;
    const Forms& f = job.forms;
    const int32_t blocks = job.count & ~(kSpanBlock - 1);
    const __m256i target = _mm256_set1_epi16(int16_t(job.target));
    for (int32_t i = 0; i < blocks; i += kSpanBlock) {
        alignas(32) uint16_t w[kSpanBlock];
        for (int32_t j = 0; j < kSpanBlock; ++j) {
            const uint32_t c = job.coverage[i + j];
            const uint32_t g = kGrain ? job.grain[i + j] : 0;
            uint32_t weight;
            if constexpr (Masked)
                weight = Law::masked(f, c, g, (job.mask[i + j] >> 24) ^ job.invert);
            else
                weight = Law::plain(f, c, g);
            w[j] = uint16_t(c != 0 ? weight : 0);
        }
        const __m256i weights = _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
        __m128i* at = reinterpret_cast<__m128i*>(job.dst + i);
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(at));
        const __m256i moved = _mm256_add_epi16(v, _mm256_mulhrs_epi16(_mm256_sub_epi16(target, v), weights));
        const __m256i packed = _mm256_packus_epi16(moved, moved);
        _mm_storeu_si128(at, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return blocks;
}

template <class Law> int32_t move_kernel(const MoveJob& job)
{
    return job.masked ? move_blocks<Law, true>(job) : move_blocks<Law, false>(job);
}

} // namespace

int32_t move_opacity_avx2(const MoveJob& job)
{
    return move_kernel<OpacityLaw>(job);
}

int32_t move_flat_avx2(const MoveJob& job)
{
    return move_kernel<FlatLaw>(job);
}

int32_t move_grain_opacity_avx2(const MoveJob& job)
{
    return move_kernel<GrainOpacityLaw>(job);
}

} // namespace span_compositors
