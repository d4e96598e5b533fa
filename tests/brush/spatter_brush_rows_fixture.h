// tests/brush/spatter_brush_rows_fixture.h: what the tests of the spray
// engines' area kernels share: a tile of random pixels and its generator,
// and a kernel run in both its forms.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "brush/spatter_brush_rows.h"
#include "raster/vector_switch.h"

// A kDropTileSide x kDropTileSide tile of random pixels and the generator
// that filled it, which goes on to draw the trials' marks.
struct RandomDropTile {
    static constexpr int32_t kSide = kDropTileSide;

    explicit RandomDropTile(uint32_t seed) : engine(seed), pixels(size_t(kSide) * kSide)
    {
        for (uint32_t& pixel : pixels)
            pixel = engine();
    }
    // A float in [0, 1), and a random word.
    float Unit() { return unit(engine); }
    uint32_t Word() { return engine(); }

    std::mt19937 engine;
    std::uniform_real_distribution<float> unit{0.0f, 1.0f};
    std::vector<uint32_t> pixels;
};

// `kernel` run on copies of `tile`, in the portable form and then, where the
// processor has it, the AVX2 form; success when both leave `expected`.
template <class Kernel>
testing::AssertionResult both_forms_paint(const std::vector<uint32_t>& tile,
                                          const std::vector<uint32_t>& expected, Kernel kernel)
{
    for (const bool avx2 : {false, true}) {
        if (avx2 && !cpu_has_avx2())
            continue;
        std::vector<uint32_t> painted = tile;
        set_kernels_allow_avx2(avx2);
        kernel(painted.data());
        set_kernels_allow_avx2(true);
        if (painted != expected)
            return testing::AssertionFailure() << (avx2 ? "the AVX2" : "the portable") << " form differs";
    }
    return testing::AssertionSuccess();
}
