// media/watercolor_diffusion_passes.cpp: the 16- and 8-direction flow passes.
//
// One loop body serves both: a window of 2R + 1 rows (R = 2 or 1) of old and
// new wet pigment and water slides down the wet rectangle; decisions are taken
// on the old rows, changes go to the new ones, and the top row of the window
// is written back once no later row can reach it. The random draws of a pixel
// (one per direction, in direction order) are the successive states of the
// engine's generator, each taken from the pixel's first state by one multiply
// with a power of 16807, so they do not wait on one another.
#include "media/watercolor_diffusion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "materials/grain_lookup.h"
#include "materials/paper_grain.h"
#include "media/watercolor_diffusion_internal.h"
#include "media/watercolor_diffusion_pass_internal.h"
#include "media/watercolor_layer.h"
#include "plugins/host/brush_services.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "toolkit/system_services.h"

namespace {

using namespace watercolor_pass;

// The grain of a window row: texture row (y + gy) and columns (x + gx), both
// wrapped into the texture; zeros without a paper.
void grain_window_row(uint8_t* out, int32_t y, int32_t x0, int32_t n, OktPoint origin)
{
    const GrainLookup& g = paper_grain_detail::lookup;
    const CurrentPaper& paper = current_paper();
    if (g.grain == nullptr || paper.width <= 0 || paper.rows <= 0) {
        std::memset(out, 0, size_t(n));
        return;
    }
    const uint8_t* row = g.grain + size_t(g.rows.of(y + origin.v)) * g.stride;
    int32_t column = g.columns.of(x0 + origin.h);
    const int32_t width = paper.width;
    for (int32_t i = 0; i < n; ++i) {
        out[i] = row[column];
        if (++column == width)
            column = 0;
    }
}

// Reads row y of a plane from column x0 for n elements; what lies outside the
// layer reads as 0.
void read_window_row(const WaterColorLayer* layer, TileGrid* grid, int32_t y, int32_t x0, int32_t n,
                     uint32_t* out)
{
    if (y < 0 || y >= layer->height) {
        std::memset(out, 0, size_t(n) * 4);
        return;
    }
    (void)tile_grid_get_row_clipped(grid, int16_t(y), int16_t(x0), int16_t(n), out);
    const int32_t lead = std::clamp<int32_t>(-x0, 0, n);
    std::memset(out, 0, size_t(lead) * 4);
    const int32_t tail_start = std::clamp<int32_t>(layer->width - x0, 0, n);
    std::memset(out + tail_start, 0, size_t(n - tail_start) * 4);
}

OktRect grown_in_layer(const OktRect& r, int32_t by, const WaterColorLayer* layer)
{
    return OktRect{int16_t(std::max<int32_t>(r.top - by, 0)), int16_t(std::max<int32_t>(r.left - by, 0)),
                   int16_t(std::min<int32_t>(r.bottom + by, layer->height)),
                   int16_t(std::min<int32_t>(r.right + by, layer->width))};
}

// x * b modulo 2^31 - 1 in each of four lanes, x in 1 .. 2^31 - 2.
inline __m128i draw_mul_mod4(__m128i x, uint64_t b)
{
    const __m128i modulus64 = _mm_set1_epi64x(int64_t(kParkMillerModulus));
    const __m128i factor = _mm_set1_epi64x(int64_t(b));
    const __m128i even = _mm_mul_epu32(x, factor);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), factor);
    const __m128i even_sum = _mm_add_epi64(_mm_and_si128(even, modulus64), _mm_srli_epi64(even, 31));
    const __m128i odd_sum = _mm_add_epi64(_mm_and_si128(odd, modulus64), _mm_srli_epi64(odd, 31));
    const __m128i sum = _mm_blend_epi16(even_sum, _mm_slli_epi64(odd_sum, 32), 0xCC);
    // Below 2^32: one subtraction of the modulus at most (unsigned minimum).
    return _mm_min_epu32(sum, _mm_sub_epi32(sum, _mm_set1_epi32(int32_t(kParkMillerModulus))));
}

// The direction a wet pixel at column c flows to: its draws (states
// `state` x 16807^(k + 1)), scores in direction order, the first best kept.
template <int R>
inline int choose_one(const PassWindow<R>& win, const PassScore<PassShape<R>::kDirections>& ps, int32_t c,
                      uint32_t state)
{
    using Shape = PassShape<R>;
    const float w = win.old_water[R][c];
    const int32_t g0 = win.grain[R][c];
    float best = 0.0f;
    int chosen = 0;
#pragma GCC unroll 16
    for (int k = 0; k < Shape::kDirections; ++k) {
        const PassDirection& dir = Shape::kTable[k];
        const uint32_t drawn = draw_mul_mod(state, kDrawPowers[size_t(k + 1)]);
        const float r = float(drawn) * 0x1p-31f;
        const int row = R - dir.q;
        const int32_t col = c + dir.dx;
        float score =
            r + ps.capillary * float(int32_t(win.grain[row][col]) - g0) + (w - win.old_water[row][col]);
        if (ps.wind[k] > 0.0f && r < ps.wind[k])
            score += ps.bonus;
        if (k == 0 || score > best) {
            best = score;
            chosen = k;
        }
    }
    return chosen;
}

// choose_one for the four pixels from column c, lane j drawing from the
// state after the wet pixels before it: `bases` holds those states. The
// same arithmetic lane by lane; a later direction wins only when strictly
// greater. Also gives the old water of each lane's chosen neighbour.
template <int R>
inline __m128i choose_four(const PassWindow<R>& win, const PassScore<PassShape<R>::kDirections>& ps,
                           int32_t c, __m128i bases, __m128 w, __m128* chosen_water)
{
    using Shape = PassShape<R>;
    const __m128 scale = _mm_set1_ps(0x1p-31f);
    const __m128 capillary = _mm_set1_ps(ps.capillary);
    const __m128 bonus = _mm_set1_ps(ps.bonus);
    int32_t g4;
    std::memcpy(&g4, win.grain[R] + c, 4);
    const __m128i g0 = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(g4));
    __m128 best = _mm_setzero_ps();
    __m128 best_water = _mm_setzero_ps();
    __m128i chosen = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int k = 0; k < Shape::kDirections; ++k) {
        const PassDirection& dir = Shape::kTable[k];
        const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(draw_mul_mod4(bases, kDrawPowers[size_t(k + 1)])), scale);
        const int row = R - dir.q;
        const int32_t col = c + dir.dx;
        int32_t n4;
        std::memcpy(&n4, win.grain[row] + col, 4);
        const __m128 grain_diff =
            _mm_cvtepi32_ps(_mm_sub_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(n4)), g0));
        const __m128 neighbour = _mm_loadu_ps(win.old_water[row] + col);
        __m128 score = _mm_add_ps(_mm_add_ps(r, _mm_mul_ps(capillary, grain_diff)), _mm_sub_ps(w, neighbour));
        if (ps.wind[k] > 0.0f)
            score = _mm_blendv_ps(score, _mm_add_ps(score, bonus), _mm_cmplt_ps(r, _mm_set1_ps(ps.wind[k])));
        if (k == 0) {
            best = score;
            best_water = neighbour;
            continue;
        }
        const __m128 better = _mm_cmpgt_ps(score, best);
        best = _mm_blendv_ps(best, score, better);
        best_water = _mm_blendv_ps(best_water, neighbour, better);
        chosen = _mm_blendv_epi8(chosen, _mm_set1_epi32(k), _mm_castps_si128(better));
    }
    *chosen_water = best_water;
    return chosen;
}

// One row of a pass over columns [first, end) of the window; returns the
// generator state after the row's draws. With `lanes`, four columns at a
// time where they fit.
template <int R>
uint32_t pass_row(const PassWindow<R>& win, const PassScore<PassShape<R>::kDirections>& ps, int32_t first,
                  int32_t end, uint32_t state, bool lanes)
{
    constexpr int D = PassShape<R>::kDirections;
    int32_t c = first;
    if (lanes && kernels_use_avx2()) {
        if constexpr (R == 2)
            state = pass_row_avx2_16(win, ps, &c, end, state);
        else
            state = pass_row_avx2_8(win, ps, &c, end, state);
    }
    if (lanes) {
        const __m128 zero = _mm_setzero_ps();
        const __m128 amount = _mm_set1_ps(ps.amount);
        for (; c + 4 <= end; c += 4) {
            const __m128 w = _mm_loadu_ps(win.old_water[R] + c);
            const int wet = _mm_movemask_ps(_mm_cmpgt_ps(w, zero));
            if (wet == 0)
                continue;
            uint32_t base[4];
            int before = 0;
            for (int j = 0; j < 4; ++j) {
                base[j] = before == 0 ? state : draw_mul_mod(state, kDrawPowers[size_t(D * before)]);
                before += (wet >> j) & 1;
            }
            const __m128i bases = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base));
            alignas(16) int32_t chosen[4];
            __m128 target_water;
            _mm_store_si128(reinterpret_cast<__m128i*>(chosen),
                            choose_four<R>(win, ps, c, bases, w, &target_water));
            // Only the lanes whose flow is above 0 move anything (a pixel
            // whose chosen neighbour is as wet gives nothing), in column order.
            const __m128 flow = _mm_mul_ps(_mm_sub_ps(w, target_water), amount);
            int moving = wet & _mm_movemask_ps(_mm_cmpgt_ps(flow, zero));
            while (moving != 0) {
                const int j = __builtin_ctz(unsigned(moving));
                moving &= moving - 1;
                flow_one<R>(win, ps.amount, c + j, chosen[j]);
            }
            state = draw_mul_mod(state, kDrawPowers[size_t(D * before)]);
        }
    }
    for (; c < end; ++c) {
        if (!(win.old_water[R][c] > 0.0f))
            continue;
        flow_one<R>(win, ps.amount, c, choose_one<R>(win, ps, c, state));
        state = draw_mul_mod(state, kDrawPowers[size_t(D)]);
    }
    return state;
}

template <int R> void diffuse_pass(WaterColorLayer* layer)
{
    using Shape = PassShape<R>;
    constexpr int K = 2 * R + 1;
    constexpr int D = Shape::kDirections;
    if (layer->water_color_dry)
        return;
    const OktRect wet = layer->water_color_wet_rect;
    const OktRect undo_area = grown_in_layer(wet, R, layer);
    if (undo_area.bottom > undo_area.top && undo_area.right > undo_area.left) {
        watercolor_save_plane_under(layer, undo_area, kWaterColorSaveWetPigment);
        watercolor_save_plane_under(layer, undo_area, kWaterColorSaveWater);
    }
    if (!watercolor_diffusion_rows_alloc(int16_t(std::min<int32_t>(layer->width + 2 * R, 0x7FFF))))
        return;
    watercolor_wind_weights();
    const OktRect area = grown_in_layer(wet, 0, layer);
    if (area.bottom <= area.top || area.right <= area.left)
        return;

    const DiffusionSettings s = diffusion_settings();
    PassScore<D> ps;
    ps.capillary = s.capillary_factor;
    ps.bonus = s.wind_amount * 40.0f;
    ps.amount = s.diffusion_amount;
    const float* weights = watercolor_wind().weights;
    for (int k = 0; k < D; ++k)
        ps.wind[k] = weights[Shape::kTable[k].wind];

    const int32_t n = area.right - area.left + 2 * R;
    const int32_t x0 = area.left - R;
    static std::vector<uint8_t> grain_store;
    grain_store.resize(size_t(K) * size_t(n));
    const OktPoint origin = dab_grain_offset();

    DiffusionRows& rows = diffusion_rows();
    int slot[K];
    for (int k = 0; k < K; ++k)
        slot[k] = k;
    const auto load = [&](int k, int32_t y) {
        const int i = slot[k];
        read_window_row(layer, &layer->fourth_plane, y, x0, n, rows.old_pigment[i]);
        read_window_row(layer, &layer->second_plane, y, x0, n,
                        reinterpret_cast<uint32_t*>(rows.old_water[i]));
        (void)diffusion_water_sanitize(rows.old_water[i], n);
        std::memcpy(rows.new_pigment[i], rows.old_pigment[i], size_t(n) * 4);
        std::memcpy(rows.new_water[i], rows.old_water[i], size_t(n) * 4);
        grain_window_row(grain_store.data() + size_t(i) * size_t(n), y, x0, n, origin);
    };
    const auto store = [&](int k, int32_t y) {
        const int i = slot[k];
        watercolor_put_wet_pigment_row(layer, int16_t(y), int16_t(x0), int16_t(n), rows.new_pigment[i]);
        watercolor_put_water_row(layer, int16_t(y), int16_t(x0), int16_t(n), rows.new_water[i]);
    };
    for (int k = 1; k < K; ++k)
        load(k, area.top - R + k - 1);

    uint32_t state =
        uint32_t(g_engineRandomSeeded ? g_engineRandomState : engine_random_seed_from_ticks(tick_count_16()));
    g_engineRandomSeeded = 1;
    const int32_t columns = area.right - area.left;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int first = slot[0];
        for (int k = 0; k + 1 < K; ++k)
            slot[k] = slot[k + 1];
        slot[K - 1] = first;
        load(K - 1, y + R);

        PassWindow<R> win;
        for (int k = 0; k < K; ++k) {
            win.old_water[k] = rows.old_water[slot[k]];
            win.new_water[k] = rows.new_water[slot[k]];
            win.new_pigment[k] = rows.new_pigment[slot[k]];
            win.grain[k] = grain_store.data() + size_t(slot[k]) * size_t(n);
        }
        win.old_pigment = rows.old_pigment[slot[R]];
        state = pass_row<R>(win, ps, R, R + columns, state, diffusion_lanes_enabled());
        store(0, y - R);
    }
    g_engineRandomState = int32_t(state);
    for (int k = 1; k < K; ++k)
        store(k, area.bottom - R + k - 1);
    layer->water_color_wet_rect = grown_in_layer(wet, R, layer);
}

} // namespace

void watercolor_diffuse_16(WaterColorLayer* layer)
{
    diffuse_pass<2>(layer);
}

void watercolor_diffuse_8(WaterColorLayer* layer)
{
    diffuse_pass<1>(layer);
}
