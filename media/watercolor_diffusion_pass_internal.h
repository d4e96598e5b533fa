// media/watercolor_diffusion_pass_internal.h: what the flow passes' portable
// and AVX2 row code share: the generator's jump-ahead powers, the direction
// tables, the window a row reads and the flow of one pixel.
#pragma once
#include <array>
#include <cstdint>

#include "media/watercolor_diffusion_internal.h"

namespace watercolor_pass {

constexpr uint64_t kParkMillerModulus = 0x7FFFFFFF;

// 16807^k modulo 2^31 - 1, k = 0 .. 128 (eight pixels of 16 draws).
constexpr std::array<uint64_t, 129> kDrawPowers = [] {
    std::array<uint64_t, 129> powers{};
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

// What one row of a pass reads: the window's rows by window index.
template <int R> struct PassWindow {
    static constexpr int K = 2 * R + 1;
    const float* old_water[K];
    float* new_water[K];
    uint32_t* new_pigment[K];
    const uint8_t* grain[K];
    const uint32_t* old_pigment; // of the middle row
};

// The per-pass constants of the score.
template <int D> struct PassScore {
    float capillary = 0.0f;
    float bonus = 0.0f; // 40 x the wind amount
    float amount = 0.0f;
    float wind[D] = {};
};

// The flow of the pixel at column c to its chosen neighbour, f and the
// share already known (above 0).
template <int R>
inline void flow_one_known(const PassWindow<R>& win, int32_t c, int chosen, float f, uint32_t fraction)
{
    const PassDirection& to = PassShape<R>::kTable[chosen];
    const int row = R - to.q;
    const int32_t col = c + to.dx;
    diffusion_flow_apply(f, fraction, win.old_pigment[c], &win.new_pigment[R][c], &win.new_water[R][c],
                         &win.new_pigment[row][col], &win.new_water[row][col]);
}

template <int R> inline void flow_one(const PassWindow<R>& win, float amount, int32_t c, int chosen)
{
    const PassDirection& to = PassShape<R>::kTable[chosen];
    const int row = R - to.q;
    const int32_t col = c + to.dx;
    diffusion_flow(amount, win.old_pigment[c], win.old_water[R][c], &win.new_pigment[R][c],
                   &win.new_water[R][c], win.old_water[row][col], &win.new_pigment[row][col],
                   &win.new_water[row][col]);
}

// The AVX2 rows (media/watercolor_diffusion_avx2.cpp): eight columns at a
// time from *c while they fit before `end`, advancing *c; the generator
// state after their draws. Only on a processor with AVX2.
uint32_t pass_row_avx2_16(const PassWindow<2>& win, const PassScore<16>& ps, int32_t* c, int32_t end,
                          uint32_t state);
uint32_t pass_row_avx2_8(const PassWindow<1>& win, const PassScore<8>& ps, int32_t* c, int32_t end,
                         uint32_t state);

} // namespace watercolor_pass
