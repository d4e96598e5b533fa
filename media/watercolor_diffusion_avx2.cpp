// media/watercolor_diffusion_avx2.cpp: settling and the flow passes' scoring,
// eight pixels a step, for processors with AVX2.
//
// Lane by lane these do the portable code's arithmetic in the same order
// (single-precision multiplies and adds, no fused operations, truncating
// conversions), so the planes and the generator state come out bit for bit
// the same; the tests compare the two.
#include <cstring>

#include <immintrin.h>

#include "media/watercolor_diffusion_internal.h"
#include "media/watercolor_diffusion_pass_internal.h"

// Settles pigment and runs flow-pass rows on eight pixels at once. For a pass row, each group of
// eight columns gets its random bases from the generator state, choose_eight scores the neighbours
// of all lanes together, and the resulting flows are then applied pixel by pixel through
// flow_one_known. Settling treats each pixel on its own, so it stays in vectors from load to
// store. Both loops take whole groups of eight and report how far they got, leaving a shorter tail
// to the caller. The macro enables AVX2 for single functions, so the processor must be known to
// have it before they are entered.
#define DIFFUSION_AVX2 [[gnu::target("avx2")]]

namespace {

using namespace watercolor_pass;

// Brings a grain byte to about 0..1: 128 gives 0.50196 and 255 gives 1.000008.
constexpr float kSettleGrainUnit = 0.0039216f;

// x * b modulo 2^31 - 1 in each of eight lanes, x in 1 .. 2^31 - 2.
DIFFUSION_AVX2 inline __m256i draw_mul_mod8(__m256i x, uint64_t b)
{
    const __m256i modulus64 = _mm256_set1_epi64x(int64_t(kParkMillerModulus));
    const __m256i factor = _mm256_set1_epi64x(int64_t(b));
    // The multiply reads only the low 32 bits of each 64-bit lane, so the even lanes go in as they
    // are and the odd ones are shifted down first.
    const __m256i even = _mm256_mul_epu32(x, factor);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), factor);
    // 2^31 is 1 modulo 2^31 - 1, so adding the product's high part to its low 31 bits keeps the
    // residue. The product is below 2^62, so the sum fits a 32-bit lane.
    const __m256i even_sum = _mm256_add_epi64(_mm256_and_si256(even, modulus64), _mm256_srli_epi64(even, 31));
    const __m256i odd_sum = _mm256_add_epi64(_mm256_and_si256(odd, modulus64), _mm256_srli_epi64(odd, 31));
    const __m256i sum = _mm256_blend_epi32(even_sum, _mm256_slli_epi64(odd_sum, 32), 0xAA);
    // The unsigned minimum subtracts the modulus only where needed: 5 minus the modulus wraps to
    // 0x80000006, so 5 stays, while modulus + 5 becomes 5.
    return _mm256_min_epu32(sum, _mm256_sub_epi32(sum, _mm256_set1_epi32(int32_t(kParkMillerModulus))));
}

DIFFUSION_AVX2 inline __m256i grain8(const uint8_t* p)
{
    int64_t g8;
    std::memcpy(&g8, p, 8);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(g8));
}

// The chosen direction of eight pixels and the old water of each one's
// chosen neighbour (see choose_one in the portable code).
template <int R>
DIFFUSION_AVX2 inline __m256i choose_eight(const PassWindow<R>& win,
                                           const PassScore<PassShape<R>::kDirections>& ps, int32_t c,
                                           __m256i bases, __m256 w, __m256* chosen_water)
{
    using Shape = PassShape<R>;
    const __m256 scale = _mm256_set1_ps(0x1p-31f);
    const __m256 capillary = _mm256_set1_ps(ps.capillary);
    const __m256 bonus = _mm256_set1_ps(ps.bonus);
    const __m256i g0 = grain8(win.grain[R] + c);
    __m256 best = _mm256_setzero_ps();
    __m256 best_water = _mm256_setzero_ps();
    __m256i chosen = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (int k = 0; k < Shape::kDirections; ++k) {
        const PassDirection& dir = Shape::kTable[k];
        // Draw k + 1 of a pixel is its base times 16807^(k + 1), reached without stepping the
        // generator. Draws stay below 2^31, so the signed conversion holds.
        const __m256 r =
            _mm256_mul_ps(_mm256_cvtepi32_ps(draw_mul_mod8(bases, kDrawPowers[size_t(k + 1)])), scale);
        // q counts upwards but window rows count downwards: with R = 2, q = 2 is row 0.
        const int row = R - dir.q;
        const int32_t col = c + dir.dx;
        const __m256 grain_diff = _mm256_cvtepi32_ps(_mm256_sub_epi32(grain8(win.grain[row] + col), g0));
        const __m256 neighbour = _mm256_loadu_ps(win.old_water[row] + col);
        __m256 score = _mm256_add_ps(_mm256_add_ps(r, _mm256_mul_ps(capillary, grain_diff)),
                                     _mm256_sub_ps(w, neighbour));
        // The draw that enters the score also decides the bonus: a weight of 0.25 earns it in
        // about a quarter of the draws.
        if (ps.wind[k] > 0.0f)
            score = _mm256_blendv_ps(score, _mm256_add_ps(score, bonus),
                                     _mm256_cmp_ps(r, _mm256_set1_ps(ps.wind[k]), _CMP_LT_OQ));
        // The first direction seeds the best outright, because scores can be negative and would
        // all lose to a start of 0.
        if (k == 0) {
            best = score;
            best_water = neighbour;
            continue;
        }
        // Strictly greater, so on a tie the direction earlier in the table stays.
        const __m256 better = _mm256_cmp_ps(score, best, _CMP_GT_OQ);
        best = _mm256_blendv_ps(best, score, better);
        best_water = _mm256_blendv_ps(best_water, neighbour, better);
        chosen = _mm256_blendv_epi8(chosen, _mm256_set1_epi32(k), _mm256_castps_si256(better));
    }
    *chosen_water = best_water;
    return chosen;
}

// Neighbours of dry lanes are loaded along with those of wet ones, so water and grain must be
// readable R columns beyond the groups on both sides. The state must lie in 1 .. 2^31 - 2; it
// advances D draws for a wet pixel and none for a dry one.
template <int R>
DIFFUSION_AVX2 uint32_t pass_row_eight(const PassWindow<R>& win,
                                       const PassScore<PassShape<R>::kDirections>& ps, int32_t* column,
                                       int32_t end, uint32_t state)
{
    constexpr int D = PassShape<R>::kDirections;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 amount = _mm256_set1_ps(ps.amount);
    const __m256 full = _mm256_set1_ps(65536.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    int32_t c = *column;
    for (; c + 8 <= end; c += 8) {
        const __m256 w = _mm256_loadu_ps(win.old_water[R] + c);
        const int wet = _mm256_movemask_ps(_mm256_cmp_ps(w, zero, _CMP_GT_OQ));
        if (wet == 0)
            continue;
        alignas(32) uint32_t base[8];
        int before = 0;
        for (int j = 0; j < 8; ++j) {
            // Each lane starts where the wet pixels before it leave the generator. With 16
            // directions and only lanes 0 and 2 wet, lane 0 starts at the state, lane 2 at the
            // state x 16807^16, and the group ends at x 16807^32. Eight wet lanes reach power 128,
            // the table's last entry.
            base[j] = before == 0 ? state : draw_mul_mod(state, kDrawPowers[size_t(D * before)]);
            before += (wet >> j) & 1;
        }
        __m256 target_water;
        alignas(32) int32_t chosen[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(chosen),
                           choose_eight<R>(win, ps, c,
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(base)), w,
                                           &target_water));
        // The flows and their shares as diffusion_flow makes them; only the
        // lanes whose flow is above 0 move anything, in column order.
        const __m256 flow = _mm256_mul_ps(_mm256_sub_ps(w, target_water), amount);
        int moving = wet & _mm256_movemask_ps(_mm256_cmp_ps(flow, zero, _CMP_GT_OQ));
        if (moving == 0) {
            // The wet pixels used their draws even though nothing flows, so the state still has to
            // advance.
            state = draw_mul_mod(state, kDrawPowers[size_t(D * before)]);
            continue;
        }
        // A flow of 0.25 from water 1 gives 16384.5, cut to 16384. Dry lanes may divide by 0, but
        // moving leaves their results out.
        __m256 share = _mm256_add_ps(_mm256_mul_ps(_mm256_div_ps(flow, w), full), half);
        share = _mm256_min_ps(_mm256_and_ps(share, _mm256_cmp_ps(share, zero, _CMP_GT_OQ)), full);
        alignas(32) float flows[8];
        alignas(32) int32_t fractions[8];
        _mm256_store_ps(flows, flow);
        _mm256_store_si256(reinterpret_cast<__m256i*>(fractions), _mm256_cvttps_epi32(share));
        while (moving != 0) {
            // Two lanes can flow into the same target, and one lane's target can be another's
            // source; the clamps in diffusion_flow_apply then make the result depend on the order.
            const int j = __builtin_ctz(unsigned(moving));
            moving &= moving - 1;
            flow_one_known<R>(win, c + j, chosen[j], flows[j], uint32_t(fractions[j]));
        }
        state = draw_mul_mod(state, kDrawPowers[size_t(D * before)]);
    }
    *column = c;
    return state;
}

} // namespace

namespace watercolor_pass {

// Radius 2: a window of five rows and 16 draws for a wet pixel.
uint32_t pass_row_avx2_16(const PassWindow<2>& win, const PassScore<16>& ps, int32_t* c, int32_t end,
                          uint32_t state)
{
    return pass_row_eight<2>(win, ps, c, end, state);
}

// Radius 1: a window of three rows and 8 draws for a wet pixel.
uint32_t pass_row_avx2_8(const PassWindow<1>& win, const PassScore<8>& ps, int32_t* c, int32_t end,
                         uint32_t state)
{
    return pass_row_eight<1>(win, ps, c, end, state);
}

} // namespace watercolor_pass

// ---- settling, eight pixels a step

namespace {

DIFFUSION_AVX2 inline __m256i settle_channel8(__m256i words, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(words, shift), _mm256_set1_epi32(0x3FF));
}

// Truncation keeps small amounts in place: a channel of 3 at fraction 0.25 moves 0.
DIFFUSION_AVX2 inline __m256i settle_moved8(__m256i channel, __m256 fraction)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), fraction));
}

// Channels may pass 1023 before this clamp: dry 1000 and wet 900 with pickup 0.5 become 500 and
// 1400, a fraction of 0.25 moves 350 back, and wet 1050 is stored as 1023.
DIFFUSION_AVX2 inline __m256i settle_pack8(const __m256i* c)
{
    const __m256i lo = _mm256_setzero_si256();
    const __m256i hi = _mm256_set1_epi32(0x3FF);
    const __m256i r = _mm256_min_epi32(_mm256_max_epi32(c[0], lo), hi);
    const __m256i g = _mm256_min_epi32(_mm256_max_epi32(c[1], lo), hi);
    const __m256i b = _mm256_min_epi32(_mm256_max_epi32(c[2], lo), hi);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 20), _mm256_slli_epi32(g, 10)), b);
}

} // namespace

DIFFUSION_AVX2 int32_t diffusion_settle_span_avx2(const DiffusionSettings& s, float* water,
                                                  const uint8_t* grain, uint32_t* dry, uint32_t* wet,
                                                  int32_t count)
{
    const __m256 pickup = _mm256_set1_ps(s.pickup);
    const __m256 threshold = _mm256_set1_ps(s.evaporation_threshold);
    const __m256 dry_rate = _mm256_set1_ps(s.dry_rate);
    const __m256 soak = _mm256_set1_ps(s.grain_soak_in);
    const __m256 unit = _mm256_set1_ps(kSettleGrainUnit);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    const bool pickup_on = s.pickup > 0.0f;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 w = _mm256_loadu_ps(water + i);
        const __m256 wet_lanes = _mm256_cmp_ps(w, zero, _CMP_GT_OQ);
        if (_mm256_movemask_ps(wet_lanes) == 0)
            continue;
        const __m256i dry_in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dry + i));
        const __m256i wet_in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wet + i));
        __m256i d[3] = {settle_channel8(dry_in, 20), settle_channel8(dry_in, 10), settle_channel8(dry_in, 0)};
        __m256i sw[3] = {settle_channel8(wet_in, 20), settle_channel8(wet_in, 10),
                         settle_channel8(wet_in, 0)};
        if (pickup_on) {
            for (int c = 0; c < 3; ++c) {
                const __m256i m = settle_moved8(d[c], pickup);
                d[c] = _mm256_sub_epi32(d[c], m);
                sw[c] = _mm256_add_epi32(sw[c], m);
            }
        }
        const __m256 below = _mm256_cmp_ps(w, threshold, _CMP_LT_OQ);
        // Water 1 with threshold 0.2 and dry rate 0.5 loses 0.2 + 0.8 x 0.5 = 0.6, so f starts at
        // 0.6.
        const __m256 e_rate = _mm256_add_ps(threshold, _mm256_mul_ps(_mm256_sub_ps(w, threshold), dry_rate));
        __m256 f = _mm256_div_ps(e_rate, w);
        // The ordered comparison clears NaN as well as values not above 0.
        f = _mm256_and_ps(f, _mm256_cmp_ps(f, zero, _CMP_GT_OQ));
        f = _mm256_min_ps(f, one);
        const __m256 g = _mm256_cvtepi32_ps(grain8(grain + i));
        const __m256 factor =
            _mm256_add_ps(one, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(g, unit), one), soak));
        // Grain scales the pigment share, not the evaporated water: grain 0 with soak-in 0.5 turns
        // 0.6 into 0.3. A share of 1 is left whole, so a pixel losing all its water keeps no
        // pigment suspended.
        f = _mm256_blendv_ps(f, _mm256_mul_ps(f, factor), _mm256_cmp_ps(f, one, _CMP_LT_OQ));
        // Below the threshold all the water goes and everything suspended settles, whatever the
        // grain.
        const __m256 fraction = _mm256_blendv_ps(f, one, below);
        const __m256 evaporated = _mm256_blendv_ps(e_rate, w, below);
        for (int c = 0; c < 3; ++c) {
            const __m256i m = settle_moved8(sw[c], fraction);
            sw[c] = _mm256_sub_epi32(sw[c], m);
            d[c] = _mm256_add_epi32(d[c], m);
        }
        // Dry lanes went through the arithmetic too; the blends put their original values back.
        const __m256i keep = _mm256_castps_si256(wet_lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dry + i),
                            _mm256_blendv_epi8(dry_in, settle_pack8(d), keep));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(wet + i),
                            _mm256_blendv_epi8(wet_in, settle_pack8(sw), keep));
        __m256 left = _mm256_sub_ps(w, evaporated);
        // A value minus itself is 0 only when finite, so infinite or NaN water becomes 0.
        left = _mm256_and_ps(left, _mm256_cmp_ps(_mm256_sub_ps(left, left), zero, _CMP_EQ_OQ));
        _mm256_storeu_ps(water + i, _mm256_blendv_ps(w, left, wet_lanes));
    }
    return i;
}
