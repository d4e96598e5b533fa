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

#include "materials/grain_lookup.h"
#include "materials/paper_grain.h"
#include "media/watercolor_diffusion_internal.h"
#include "media/watercolor_layer.h"
#include "plugins/host/brush_services.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "toolkit/system_services.h"

namespace {

constexpr uint64_t kParkMillerModulus = 0x7FFFFFFF;

// 16807^k modulo 2^31 - 1, k = 0 .. 16.
constexpr std::array<uint64_t, 17> kDrawPowers = [] {
    std::array<uint64_t, 17> powers{};
    uint64_t p = 1;
    for (uint64_t& v : powers) {
        v = p;
        p = p * 16807 % kParkMillerModulus;
    }
    return powers;
}();

// a x b modulo 2^31 - 1 for a and b in 1 .. 2^31 - 2.
inline uint32_t draw_mul_mod(uint64_t a, uint64_t b)
{
    const uint64_t product = a * b;
    uint64_t v = (product & kParkMillerModulus) + (product >> 31);
    if (v >= kParkMillerModulus)
        v -= kParkMillerModulus;
    return uint32_t(v);
}

struct PassDirection {
    int16_t dx, q, wind; // offset (q upwards) and the direction number of its wind weight
};

// The 16 pixels at distance 2, in direction order.
constexpr PassDirection kPass16[16] = {
    {2, 0, 0},  {2, 1, 1},   {2, 2, 2},    {1, 2, 3},    {0, 2, 4},   {-1, 2, 5},  {-2, 2, 6},  {-2, 1, 7},
    {-2, 0, 8}, {-2, -1, 9}, {-2, -2, 10}, {-1, -2, 11}, {0, -2, 12}, {1, -2, 13}, {2, -2, 14}, {2, -1, 15}};
// The 8 adjacent pixels: up, right, down, left, up-left, up-right, down-right, down-left.
constexpr PassDirection kPass8[8] = {{0, 1, 4},  {1, 0, 0}, {0, -1, 12}, {-1, 0, 8},
                                     {-1, 1, 6}, {1, 1, 2}, {1, -1, 14}, {-1, -1, 10}};

template <int R> struct PassShape;
template <> struct PassShape<2> {
    static constexpr int kDirections = 16;
    static constexpr const PassDirection* kTable = kPass16;
};
template <> struct PassShape<1> {
    static constexpr int kDirections = 8;
    static constexpr const PassDirection* kTable = kPass8;
};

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
    const float bonus = s.wind_amount * 40.0f;
    const float* weights = watercolor_wind().weights;
    float wind[D];
    for (int k = 0; k < D; ++k)
        wind[k] = weights[Shape::kTable[k].wind];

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

        const float* ow[K];
        float* nw[K];
        uint32_t* np[K];
        const uint8_t* gr[K];
        for (int k = 0; k < K; ++k) {
            ow[k] = rows.old_water[slot[k]];
            nw[k] = rows.new_water[slot[k]];
            np[k] = rows.new_pigment[slot[k]];
            gr[k] = grain_store.data() + size_t(slot[k]) * size_t(n);
        }
        const uint32_t* op = rows.old_pigment[slot[R]];
        for (int32_t c = R; c < R + columns; ++c) {
            const float w = ow[R][c];
            if (!(w > 0.0f))
                continue;
            const int32_t g0 = gr[R][c];
            float best = 0.0f;
            int chosen = 0;
            for (int k = 0; k < D; ++k) {
                const PassDirection& dir = Shape::kTable[k];
                const uint32_t drawn = draw_mul_mod(state, kDrawPowers[size_t(k + 1)]);
                const float r = float(drawn) * 0x1p-31f;
                const int row = R - dir.q;
                const int32_t col = c + dir.dx;
                float score = r + s.capillary_factor * float(int32_t(gr[row][col]) - g0) + (w - ow[row][col]);
                if (wind[k] > 0.0f && r < wind[k])
                    score += bonus;
                if (k == 0 || score > best) {
                    best = score;
                    chosen = k;
                }
            }
            state = draw_mul_mod(state, kDrawPowers[D]);
            const PassDirection& to = Shape::kTable[chosen];
            const int row = R - to.q;
            const int32_t col = c + to.dx;
            diffusion_flow(s.diffusion_amount, op[c], w, &np[R][c], &nw[R][c], ow[row][col], &np[row][col],
                           &nw[row][col]);
        }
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
