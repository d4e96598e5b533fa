// The AVX2 kernels of the row compositors against the portable ones, on
// random rows of the lengths around the eight-pixel step, for every family,
// method and a spread of opacities (1.0 takes method 0's full-opacity rules).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/engine_random.h"
#include "raster/row_composite.h"
#include "raster/vector_switch.h"

namespace {

using Row = std::vector<uint32_t>;

// Random rows whose coverage and top bytes hit the ends (none, full, beyond
// full, below none) as often as the values between.
struct Inputs {
    // For color_maskrow the src row is passed as the mask row, so its random top bytes serve both
    // uses.
    Row dst, src;
    std::vector<uint8_t> cov8;
    std::vector<int32_t> cov32;

    // The same n and seed rebuild the same rows within one build, so a failing length can be
    // repeated.
    explicit Inputs(size_t n, uint32_t seed) : dst(n), src(n), cov8(n), cov32(n)
    {
        std::mt19937 rng(seed);
        // Half of the draws land on an end: picks 0 and 1 give 0 and 255, while picks 2 and 3 draw
        // a second number and keep its low byte.
        auto top = [&] {
            const uint32_t pick = rng() % 4;
            return pick == 0 ? 0u : pick == 1 ? 255u : rng() & 0xFF;
        };
        for (size_t i = 0; i < n; ++i) {
            dst[i] = (rng() & 0x00FFFFFF) | top() << 24;
            src[i] = (rng() & 0x00FFFFFF) | top() << 24;
            cov8[i] = uint8_t(top());
            const uint32_t pick = rng() % 6;
            // Picks 0 and 1 are exactly none and exactly 1.0, pick 2 spans 0x10000 to 0x1FFFF,
            // pick 3 spans -255 to 0, and picks 4 and 5 give 0 to 0xFFFF.
            cov32[i] = pick == 0   ? 0
                       : pick == 1 ? 0x10000
                       : pick == 2 ? int32_t(0x10000 + rng() % 0x10000)
                       : pick == 3 ? -int32_t(rng() % 0x100)
                                   : int32_t(rng() % 0x10000);
        }
    }
};

enum class Function {
    row_cov32,
    row_cov8,
    row_trans,
    color_maskrow,
    color_cov32,
    color_cov8,
    color_trans8,
    color
};
// Listed by hand: an enumerator left out here would compile but never be run.
const Function kFunctions[] = {Function::row_cov32,     Function::row_cov8,    Function::row_trans,
                               Function::color_maskrow, Function::color_cov32, Function::color_cov8,
                               Function::color_trans8,  Function::color};
// The result becomes part of a test name, so it must be unique, non-empty and made of letters,
// digits and underscores.
const char* name_of(Function f)
{
    switch (f) {
    case Function::row_cov32:
        return "row_cov32";
    case Function::row_cov8:
        return "row_cov8";
    case Function::row_trans:
        return "row_trans";
    case Function::color_maskrow:
        return "color_maskrow";
    case Function::color_cov32:
        return "color_cov32";
    case Function::color_cov8:
        return "color_cov8";
    case Function::color_trans8:
        return "color_trans8";
    case Function::color:
        return "color";
    }
    return "";
}

// The row after one call, with the engine's generator started from one
// state, and the generator's state after it (the last word).
Row composite(Function f, int16_t method, int32_t opacity, const Inputs& in, uint32_t color, bool avx2)
{
    // The switch outlives this call, so the old value is kept and put back below; a return in
    // between would leak the setting into later tests.
    const bool old = set_kernels_allow_avx2(avx2);
    // Both runs must start from the same state, or a method that draws random numbers would differ
    // for reasons unrelated to the kernels.
    g_engineRandomState = 12345;
    g_engineRandomSeeded = 1;
    // Works on a copy, so in.dst stays intact for the second run and for the next combinations.
    Row row = in.dst;
    // The count is 16 bits wide, so lengths must stay at or below 32767; the longest used is 4000.
    const auto n = int16_t(row.size());
    switch (f) {
    case Function::row_cov32:
        composite_row_cov32(method, opacity, row.data(), in.src.data(), in.cov32.data(), n);
        break;
    case Function::row_cov8:
        composite_row_cov8(method, opacity, row.data(), in.src.data(), in.cov8.data(), n);
        break;
    case Function::row_trans:
        composite_row_trans(method, opacity, row.data(), in.src.data(), n);
        break;
    case Function::color_maskrow:
        composite_color_row_maskrow(method, opacity, row.data(), in.src.data(), n, color);
        break;
    case Function::color_cov32:
        composite_color_row_cov32(method, opacity, row.data(), color, in.cov32.data(), n);
        break;
    case Function::color_cov8:
        composite_color_row_cov8(method, opacity, row.data(), color, in.cov8.data(), n);
        break;
    case Function::color_trans8:
        composite_color_row_trans8(method, opacity, row.data(), color, in.cov8.data(), n);
        break;
    case Function::color:
        composite_color_row(method, opacity, row.data(), color, n);
        break;
    }
    set_kernels_allow_avx2(old);
    // Appending the state makes the comparison also catch a kernel that leaves equal pixels but a
    // different generator state. At length 0 this word is the whole result.
    row.push_back(uint32_t(g_engineRandomState));
    return row;
}

class Avx2MatchesPortable : public testing::TestWithParam<Function> {
  protected:
    // A skip in SetUp keeps the test body from running, so the AVX2 path is not requested on a
    // processor without it.
    void SetUp() override
    {
        if (!cpu_has_avx2())
            GTEST_SKIP() << "no AVX2 on this processor";
    }
};

TEST_P(Avx2MatchesPortable, OnRandomRowsForEveryMethod)
{
    const Function f = GetParam();
    uint32_t seed = 1;
    // Around the step of eight: 7 stays below it, 8 fills it, 9 leaves one pixel over, 31 is three
    // steps and seven pixels, and 4000 is 500 steps with no remainder.
    for (const size_t length : {0, 1, 7, 8, 9, 31, 4000}) {
        const Inputs in(length, seed++);
        for (int16_t method = 0; method < engine_composite::kMethodCount; ++method) {
            for (const int32_t opacity : {0x10000, 0xFFFF, 0xC000, 0x8001, 0x1234}) {
                // The black colour word has a full-opacity rule of its own.
                for (const uint32_t color : {0x5A3C96F0u, 0x00000000u, 0xFF10E0C8u}) {
                    const Row portable = composite(f, method, opacity, in, color, false);
                    const Row avx2 = composite(f, method, opacity, in, color, true);
                    // ASSERT ends this function's test at the first mismatch, since each failure
                    // may print two long rows.
                    ASSERT_EQ(avx2, portable) << "method " << method << ", opacity " << opacity << ", length "
                                              << length << ", colour " << color;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, Avx2MatchesPortable, testing::ValuesIn(kFunctions),
                         [](const testing::TestParamInfo<Function>& param) {
                             return std::string(name_of(param.param));
                         });

} // namespace
