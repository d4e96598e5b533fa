// Every row function on random rows: no top byte ever changes, and the AVX2
// kernels give exactly what the portable kernels give, noise and random
// draws included, at every row length around the block size.
#include "raster/row_blenders.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/raster/row_blend_fixture.h"

// Named apart so that unity builds keep each test file's names to itself.
namespace row_blend_kernels_test {
namespace {

using row_blend_test::RowBlendTest;

struct Named {
    const char* name;
    RowBlender blender;
};
#define NAMED_ROW_FUNCTION(name, family, variant) Named{#name, &name},
const Named kRowFunctions[] = {ROW_BLEND_NAMED_FUNCTIONS(NAMED_ROW_FUNCTION)
                                   Named{"blend_row_show_mask", &blend_row_show_mask},
                               Named{"blend_row_show_mask_opaque", &blend_row_show_mask_opaque}};
#undef NAMED_ROW_FUNCTION
static_assert(std::size(kRowFunctions) == 20 * 9 + 9 + 2,
              "twenty families, the opaque normal forms, the mask view");

// Random pixels whose top bytes are often 0 or 255, where the methods have
// their special cases.
class RandomPixels {
  public:
    explicit RandomPixels(uint32_t seed) : seed_(seed) {}
    uint32_t next()
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ ^ (seed_ >> 15);
    }
    uint32_t pixel()
    {
        const uint32_t p = next();
        switch (next() % 4) {
        case 0:
            return p & 0x00FFFFFF;
        case 1:
            return p | 0xFF000000;
        default:
            return p;
        }
    }
    std::vector<uint32_t> row(size_t n)
    {
        std::vector<uint32_t> r(n);
        for (uint32_t& p : r)
            p = pixel();
        return r;
    }

  private:
    uint32_t seed_;
};

// Noise, ring cursors and random state set to the same values before each run.
void reset_shared_state(uint32_t seed)
{
    row_blend_test::pin_random_noise(seed);
    const int32_t start = int32_t(seed % kDitherEntries);
    g_dither_table.advance(start);
    g_dither_table_x4.advance(start);
    g_randomState = int32_t(seed % 0x7FFFFFF0u) + 1;
    g_randomSeeded = 1;
}

// Tables for the table methods (linear add, the curved mix) with negative
// forward values and a back table that sums run past at both ends.
std::vector<int16_t> uneven_forward()
{
    std::vector<int16_t> forward(kBlendForwardEntries);
    for (int32_t c = 0; c < kBlendForwardEntries; ++c)
        forward[size_t(c)] = int16_t(c * 37 % 701 - 120);
    return forward;
}
std::vector<uint8_t> uneven_back(size_t size)
{
    std::vector<uint8_t> back(size);
    for (size_t v = 0; v < size; ++v)
        back[v] = uint8_t(v * 7 + v / 256);
    return back;
}

class RowFunctions : public RowBlendTest, public testing::WithParamInterface<uint8_t> {
  private:
    row_blend_test::ScopedBlendTables tables_{uneven_forward(), uneven_back(777)};
};

TEST_P(RowFunctions, NeverChangeATopByte)
{
    g_mmx_available = GetParam();
    RandomPixels rows(11);
    for (const Named& f : kRowFunctions) {
        for (const uint16_t opacity : {uint16_t(1), uint16_t(0x8000), uint16_t(0xFFFF)}) {
            std::vector<uint32_t> source = rows.row(64);
            const std::vector<uint32_t> dest = rows.row(64);
            // Some source colours equal the destination's, which must still
            // write the destination's own top byte back.
            for (size_t i = 0; i < 64; i += 4)
                source[i] = (source[i] & 0xFF000000) | (dest[i] & 0x00FFFFFF);
            const std::vector<uint32_t> got = row_blend_test::blend(f.blender, opacity, source, dest);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i] >> 24, dest[i] >> 24) << f.name << " pixel " << i << " opacity " << opacity;
        }
    }
}

TEST_P(RowFunctions, DoNothingForCountsOfZeroOrLess)
{
    g_mmx_available = GetParam();
    RandomPixels rows(3);
    const std::vector<uint32_t> source = rows.row(16), dest = rows.row(16);
    for (const bool avx2 : {false, true}) {
        set_kernels_allow_avx2(avx2);
        for (const Named& f : kRowFunctions) {
            for (const int16_t count : {int16_t(0), int16_t(-1), int16_t(-9), int16_t(INT16_MIN)}) {
                std::vector<uint32_t> row = dest;
                g_row_blender_opacity = 0x8000;
                f.blender(row.data(), source.data(), count);
                ASSERT_EQ(row, dest) << f.name << " count " << count;
            }
        }
    }
    EXPECT_EQ(g_dither_table.position(), 0);
    EXPECT_EQ(g_dither_table_x4.position(), 0);
}

TEST_P(RowFunctions, Avx2KernelsMatchThePortableOnes)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "the processor has no AVX2";
    g_mmx_available = GetParam();
    RandomPixels rows(23);
    for (const Named& f : kRowFunctions) {
        for (const int16_t length : {0, 1, 7, 8, 9, 31, 4000}) {
            const std::vector<uint32_t> source = rows.row(size_t(length)), dest = rows.row(size_t(length));
            const uint16_t opacity = rows.next() % 3 == 0 ? 0xFFFF : uint16_t(rows.next());
            const uint32_t seed = rows.next();

            reset_shared_state(seed);
            set_kernels_allow_avx2(false);
            const std::vector<uint32_t> portable = row_blend_test::blend(f.blender, opacity, source, dest);
            const int32_t portable_ring = g_dither_table.position(),
                          portable_x4 = g_dither_table_x4.position();
            const int32_t portable_random = g_randomState;

            reset_shared_state(seed);
            set_kernels_allow_avx2(true);
            const std::vector<uint32_t> avx2 = row_blend_test::blend(f.blender, opacity, source, dest);

            ASSERT_EQ(avx2, portable) << f.name << " length " << length << " opacity " << opacity;
            EXPECT_EQ(g_dither_table.position(), portable_ring) << f.name << " length " << length;
            EXPECT_EQ(g_dither_table_x4.position(), portable_x4) << f.name << " length " << length;
            EXPECT_EQ(g_randomState, portable_random) << f.name << " length " << length;
        }
    }
}

TEST_F(RowBlendTest, Avx2DissolveFollowsTheGeneratorFromAnyStoredState)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "the processor has no AVX2";
    RandomPixels rows(5);
    const std::vector<uint32_t> source = rows.row(100), dest = rows.row(100);
    // The ends of the generator's range, and states it never produces, which
    // a caller may still have stored.
    for (const int32_t state : {1, 0x7FFFFFFE, 0, 0x7FFFFFFF, -5, INT32_MIN}) {
        std::vector<uint32_t> results[2];
        int32_t states[2] = {};
        for (const bool avx2 : {false, true}) {
            g_randomState = state;
            g_randomSeeded = 1;
            set_kernels_allow_avx2(avx2);
            results[avx2] = row_blend_test::blend(&blend_row_m9_unmasked, 0x8000, source, dest);
            states[avx2] = g_randomState;
        }
        EXPECT_EQ(results[1], results[0]) << state;
        EXPECT_EQ(states[1], states[0]) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RowFunctions, testing::Values(uint8_t(0), uint8_t(1)),
                         [](const auto& test) { return std::string(test.param ? "vector" : "scalar"); });

} // namespace
} // namespace row_blend_kernels_test
