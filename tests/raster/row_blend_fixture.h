// tests/raster/row_blend_fixture.h: what the row blender tests share: a
// fixture that pins the vector switch, the kernel choice and the noise, and
// restores the process-wide state the row functions touch.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/row_blenders.h"
#include "raster/vector_switch.h"
#include "toolkit/random.h"

namespace row_blend_test {

// Every noise value 16384 (half a unit): the scalar mix then rounds half up,
// and the vector mix (16384 >> 9 = 32, half of 64) rounds to nearest.
inline void pin_half_noise()
{
    std::array<int32_t, kDitherEntries> values;
    values.fill(16384);
    dither_tables_fill(values.data());
}

// The 191 noise values drawn from a small generator of our own (uniform on
// the documented 5461 .. 27306), so that runs are repeatable.
inline void pin_random_noise(uint32_t seed)
{
    std::array<int32_t, kDitherEntries> values;
    for (int32_t& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = 5461 + int32_t((seed >> 8) % 21846);
    }
    dither_tables_fill(values.data());
}

// Blend tables of the test's own in place of g_blend_tables for one scope.
class ScopedBlendTables {
  public:
    ScopedBlendTables(std::vector<int16_t> forward, std::vector<uint8_t> back)
        : saved_(g_blend_tables), forward_(std::move(forward)), back_(std::move(back))
    {
        g_blend_tables = {forward_.data(), back_.data(), int32_t(back_.size())};
    }
    ~ScopedBlendTables() { g_blend_tables = saved_; }
    ScopedBlendTables(const ScopedBlendTables&) = delete;
    ScopedBlendTables& operator=(const ScopedBlendTables&) = delete;

  private:
    BlendTables saved_;
    std::vector<int16_t> forward_; // kBlendForwardEntries values
    std::vector<uint8_t> back_;
};

class RowBlendTest : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_mmx_ = g_mmx_available;
        saved_avx2_ = set_kernels_allow_avx2(false);
        saved_blender_ = g_row_blender;
        saved_opacity_ = g_row_blender_opacity;
        saved_random_ = g_randomState;
        saved_seeded_ = g_randomSeeded;
        // Every test runs on a known formula; tests of the other set it.
        g_mmx_available = 1;
        pin_half_noise();
    }
    void TearDown() override
    {
        g_mmx_available = saved_mmx_;
        set_kernels_allow_avx2(saved_avx2_);
        g_row_blender = saved_blender_;
        g_row_blender_opacity = saved_opacity_;
        g_randomState = saved_random_;
        g_randomSeeded = saved_seeded_;
    }

  private:
    uint8_t saved_mmx_ = 1;
    bool saved_avx2_ = true;
    RowBlender saved_blender_ = nullptr;
    uint16_t saved_opacity_ = 0;
    int32_t saved_random_ = 0;
    uint8_t saved_seeded_ = 0;
};

// Runs `blender` at `opacity` over a copy of `dest` and returns it.
inline std::vector<uint32_t> blend(RowBlender blender, uint16_t opacity, const std::vector<uint32_t>& source,
                                   std::vector<uint32_t> dest)
{
    g_row_blender_opacity = opacity;
    blender(dest.data(), source.data(), int16_t(dest.size()));
    return dest;
}

// One pixel of `source` over one of `dest`.
inline uint32_t blend_one(RowBlender blender, uint16_t opacity, uint32_t source, uint32_t dest)
{
    return blend(blender, opacity, {source}, {dest})[0];
}

} // namespace row_blend_test
