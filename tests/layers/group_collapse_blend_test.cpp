// blend_layer_row against values worked by hand from the merge formula:
// coverage from the item masking, the weight g = opacity x c + 0x8000 and
// w = g >> 16, a clear or fully covered target taking the source colour, the
// combined opacity over a partly clear target, and the noise ring moving on
// one word per pixel. The noise is pinned to 16384, which the formula adds
// before its shift by 16.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/group_collapse.h"
#include "raster/dither_tables.h"
#include "raster/vector_switch.h"
#include "tests/raster/pinned_noise.h"

namespace {

struct BlendCase {
    const char* name;
    uint32_t source, target;
    uint8_t item_on, item_inverted;
    uint16_t opacity;
    uint32_t want;
};

// Channel mixes by hand: d + ((16384 + weight x (s - d)) >> 16), the shift a floor.
const BlendCase kCases[] = {
    // w = (0x8000 x 255 + 0x8000) >> 16 = 128 over a clear target: its colour, transparency 127.
    {"half_opacity_over_clear", 0x00123456, 0xFF000000, 0, 0, 0x8000, 0x7F123456},
    // The same coverage from an opaque source under item masking.
    {"masked_opaque_source_over_clear", 0x00123456, 0xFFABCDEF, 1, 0, 0x8000, 0x7F123456},
    // Inverted masking takes the top byte itself as coverage.
    {"inverted_masking_full_byte", 0xFF123456, 0xFF000000, 1, 1, 0x8000, 0x7F123456},
    // Full opacity: w = 255 replaces, opaque.
    {"full_opacity_replaces", 0x00A0B0C0, 0x00102030, 0, 0, 0xFFFF, 0x00A0B0C0},
    // Over an opaque target the weight is 128 x 257 = 32896 and it stays opaque:
    // 0 -> 255: (16384 + 32896 x 255) >> 16 = 128; 255 -> 0: 255 + floor(-127.75) = 127.
    {"half_opacity_over_opaque", 0x00FF00FF, 0x0000FF00, 0, 0, 0x8000, 0x00807F80},
    // Over a half-clear target (top 128): o = 128 + ((127 x 127 x 257) >> 16) = 191,
    // weight = (128 << 16) / 191 = 43919; 0 -> 255: (16384 + 43919 x 255) >> 16 = 171.
    {"half_opacity_over_half_clear", 0x00FFFFFF, 0x80000000, 0, 0, 0x8000, 0x40ABABAB},
    // Opacity 0, or a clear source under item masking: nothing changes.
    {"opacity_zero_keeps", 0x00FFFFFF, 0x40123456, 0, 0, 0, 0x40123456},
    {"clear_source_masked_keeps", 0xFFFFFFFF, 0x40123456, 1, 0, 0xFFFF, 0x40123456},
    // A source of transparency 200 masked: c = 55, g = 0xFFFF x 55 + 0x8000, w = 55,
    // over clear: transparency 200.
    {"partial_coverage_over_clear", 0xC8102030, 0xFF000000, 1, 0, 0xFFFF, 0xC8102030},
};

class BlendLayerRow : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendLayerRow, MatchesWorkedValue)
{
    const PinnedNoise noise(kScalarPath);
    const BlendCase& c = GetParam();
    uint32_t target = c.target;
    blend_layer_row(&c.source, &target, 1, c.item_on, c.item_inverted, c.opacity);
    EXPECT_EQ(target, c.want) << std::hex << target;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendLayerRow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BlendCase>& p) {
                             return std::string(p.param.name);
                         });

// Each pixel takes its own noise word, whether it mixes or not: the second
// pixel mixes with the second value of the ring.
TEST(BlendLayerRowNoise, OneWordPerPixel)
{
    // Over a half-clear target the weight is 43919 (above): a channel from 0
    // to 1 gives (n + 43919) >> 16, 1 for n = 27306 and 0 for n = 5461.
    const PinnedNoise noise(kScalarPath, {27306, 5461, 27306});
    const std::vector<uint32_t> source(3, 0x00000001);
    std::vector<uint32_t> target(3, 0x80000000);
    blend_layer_row(source.data(), target.data(), 3, 0, 0, 0x8000);
    EXPECT_EQ(target[0] & 0xFF, 1u);
    EXPECT_EQ(target[1] & 0xFF, 0u);
    EXPECT_EQ(target[2] & 0xFF, 1u);
    EXPECT_EQ(g_dither_table.position(), 3);
}

TEST(BlendLayerRowNoise, UnchangedPixelsStillTakeTheirWord)
{
    const PinnedNoise noise(kScalarPath);
    const std::vector<uint32_t> source(5, 0x00FFFFFF);
    std::vector<uint32_t> target(5, 0x00000000);
    blend_layer_row(source.data(), target.data(), 5, 0, 0, 0);
    EXPECT_EQ(target, std::vector<uint32_t>(5, 0x00000000));
    EXPECT_EQ(g_dither_table.position(), 5);
}

} // namespace

namespace {

// The AVX2 eights give the portable loop's results, noise included, for
// every masking, partial and opaque runs and lengths around the eights.
TEST(BlendLayerRowKernels, Avx2MatchesPortable)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2";
    const SeededNoise seeded(12345);
    std::vector<uint32_t> source(70), target(70);
    uint32_t state = 0x2468ACE1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int32_t count : {1, 7, 8, 9, 16, 23, 70}) {
        for (int masking = 0; masking < 3; ++masking) {
            for (uint16_t opacity : {uint16_t(0), uint16_t(0x8000), uint16_t(0xB333), uint16_t(0xFFFF)}) {
                for (uint32_t& s : source)
                    s = next();
                // Opaque, clear and partly clear targets, in runs and mixed.
                for (size_t i = 0; i < target.size(); ++i) {
                    const uint32_t kind = (i / 8 + next()) % 4;
                    const uint32_t top = kind == 0 ? 0 : kind == 1 ? 255 : next() >> 24;
                    target[i] = (next() & 0x00FFFFFFu) | top << 24;
                }
                std::vector<uint32_t> portable = target;
                std::vector<uint32_t> vector = target;
                const int32_t start = g_dither_table.position();
                const bool saved = set_kernels_allow_avx2(false);
                blend_layer_row(source.data(), portable.data(), count, masking != 0, masking == 2, opacity);
                g_dither_table.cursor = g_dither_table.base + start;
                set_kernels_allow_avx2(true);
                blend_layer_row(source.data(), vector.data(), count, masking != 0, masking == 2, opacity);
                set_kernels_allow_avx2(saved);
                ASSERT_EQ(vector, portable) << count << " " << masking << " " << opacity;
                EXPECT_EQ(g_dither_table.position(), (start + count) % kDitherEntries);
            }
        }
    }
}

} // namespace
