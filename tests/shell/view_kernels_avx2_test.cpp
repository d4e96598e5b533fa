// The AVX2 layer-mask scaling and span gathers equal the portable loops on
// random rows of every length around the vector width, at every kind of step,
// and read nothing past what they draw from.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/vector_switch.h"
#include "shell/view_kernels_internal.h"
#include "tests/shell/guarded_block.h"

namespace view_kernels_avx2_test {
namespace {

TEST(LayerMaskAvx2, EqualsThePortableLoop)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(99);
    for (int32_t count = 0; count <= 40; ++count) {
        std::vector<uint32_t> pixels(size_t(count) + 1);
        std::vector<uint8_t> mask(size_t(count) + 1);
        for (int32_t i = 0; i < count; ++i) {
            pixels[size_t(i)] = uint32_t(random());
            mask[size_t(i)] = uint8_t(random());
        }
        // The extremes of both bytes.
        if (count > 3) {
            pixels[0] |= 0xFF000000;
            pixels[1] &= 0x00FFFFFF;
            mask[2] = 0;
            mask[3] = 255;
        }
        pixels[size_t(count)] = 0xA5A5A5A5; // past the end: untouched
        std::vector<uint32_t> portable = pixels, vector = pixels;
        view_kernels::apply_layer_mask_portable(portable.data(), mask.data(), count);
        view_kernels::apply_layer_mask_avx2(vector.data(), mask.data(), count);
        ASSERT_EQ(vector, portable) << count;
        EXPECT_EQ(vector[size_t(count)], 0xA5A5A5A5u);
    }
}

TEST(LayerMask, ScalesTransparencyByTheMask)
{
    // t = 0x40, m = 0x80: 255 - ((128 x 191) >> 8) = 160; t = 255 stays.
    uint32_t pixels[] = {0x40123456, 0xFF654321, 0x00ABCDEF};
    const uint8_t mask[] = {0x80, 0x10, 255};
    view_kernels::apply_layer_mask(pixels, mask, 3);
    EXPECT_EQ(pixels[0], 0xA0123456u);
    EXPECT_EQ(pixels[1], 0xFF654321u);
    EXPECT_EQ(pixels[2], 0x01ABCDEFu); // 255 - (255 x 255 >> 8) = 1
}

constexpr int32_t kOne = 0x10000;

struct GatherSteps {
    const char* name;
    int32_t du, dv;
};

// Every loop form: rows stepping at most a column a pixel either way (the
// permute path: enlarged on both sides of a half, mirrored, unit), rows
// reduced, columns, and turned steps.
const GatherSteps kGatherSteps[] = {
    {"enlarged_three_times", 0x5555, 0},
    {"enlarged_a_little", 0xF000, 0},
    {"enlarged_twice", 0x8000, 0},
    {"enlarged_eight_times", 0x2000, 0},
    {"reduced_to_a_third", 0x30000, 0},
    {"reduced_by_a_half_and_a_bit", 0x1A3D7, 0},
    {"mirrored", -kOne, 0},
    {"mirrored_and_enlarged", -0x6000, 0},
    {"mirrored_and_enlarged_a_little", -0xF000, 0},
    {"unit", kOne, 0},
    {"down_a_column", 0, 0x5555},
    {"up_a_column_reduced", 0, -0x28000},
    {"turned", 57514, 31420},
    {"turned_and_reduced", -0x2C000, 0x13000},
};

constexpr int32_t kColumns = 240; // a tile row
constexpr int32_t kRows = 60;

// A span of `count` pixels with steps (du, dv) clipped to a kColumns x kRows
// source, started at a fractional position near the edge it moves away from,
// so that the last pixels reach the far edges of the source where they can.
bool make_span(const GatherSteps& steps, int32_t count, int32_t fraction, ClippedSpan* span)
{
    const int32_t u0 = steps.du >= 0 ? fraction : (kColumns << 16) - 1 - fraction;
    const int32_t v0 = steps.dv >= 0 ? fraction : (kRows << 16) - 1 - fraction;
    return clip_view_span(0, count, u0, v0, steps.du, steps.dv, 0, 0, kColumns << 16, kRows << 16, span);
}

// The span moved so that its last source pixel is the last word of the
// source: no pixel after it may be read.
ClippedSpan ending_at_the_last_word(ClippedSpan span, int32_t du, int32_t dv)
{
    const int32_t last_u = span.u + (span.count - 1) * du, last_v = span.v + (span.count - 1) * dv;
    const int32_t shift_u = ((kColumns - 1) << 16) - (last_u & ~0xFFFF);
    const int32_t shift_v = ((kRows - 1) << 16) - (last_v & ~0xFFFF);
    if (du >= 0 && (span.u + shift_u) >= 0)
        span.u += shift_u;
    if (dv >= 0 && (span.v + shift_v) >= 0)
        span.v += shift_v;
    return span;
}

std::string steps_name(const testing::TestParamInfo<GatherSteps>& info)
{
    return info.param.name;
}

class SpanGatherAvx2 : public testing::TestWithParam<GatherSteps> {
  protected:
    void SetUp() override
    {
        if (!cpu_has_avx2())
            GTEST_SKIP() << "no AVX2 on this processor";
    }
};

TEST_P(SpanGatherAvx2, WordsEqualThePortableLoop)
{
    const GatherSteps& steps = GetParam();
    view_test::GuardedBlock block(size_t(kColumns) * kRows * 4);
    auto* source = reinterpret_cast<uint32_t*>(block.last(size_t(kColumns) * kRows * 4));
    ASSERT_NE(source, nullptr);
    std::mt19937 random(7);
    for (int32_t i = 0; i < kColumns * kRows; ++i)
        source[i] = uint32_t(random());
    int32_t spans = 0;
    for (int32_t count = 1; count <= 40; ++count) {
        for (const int32_t fraction : {0, 1, 0x7FFF, 0xFFFF, 0x12345}) {
            ClippedSpan span;
            if (!make_span(steps, count, fraction, &span))
                continue;
            for (const ClippedSpan& at : {span, ending_at_the_last_word(span, steps.du, steps.dv)}) {
                // The stride-0 form reads one row for every row of the span.
                for (const int32_t stride : {kColumns, 0}) {
                    std::vector<uint32_t> portable(size_t(at.count) + 1, 0xA5A5A5A5), vector = portable;
                    view_kernels::gather_span_words_portable(source, stride, at, steps.du, steps.dv,
                                                             portable.data());
                    view_kernels::gather_span_words_avx2(source, stride, at, steps.du, steps.dv,
                                                         vector.data());
                    ASSERT_EQ(vector, portable)
                        << "count " << at.count << ", u " << at.u << ", v " << at.v << ", stride " << stride;
                    ++spans;
                }
            }
        }
    }
    EXPECT_GT(spans, 100);
}

TEST_P(SpanGatherAvx2, LayerMaskEqualsThePortableLoop)
{
    const GatherSteps& steps = GetParam();
    // A mask tile's rows of 960 bytes hold four tiles' masks side by side; a
    // floater on the last quarter reads from 720 bytes in, so the source's
    // last pixel reads the block's last byte.
    const size_t mask_bytes = size_t(view_kernels::kLayerMaskRowBytes) * kRows;
    view_test::GuardedBlock block(mask_bytes);
    uint8_t* tile = block.last(mask_bytes);
    ASSERT_NE(tile, nullptr);
    std::mt19937 random(11);
    for (size_t i = 0; i < mask_bytes; ++i)
        tile[i] = uint8_t(random());
    const uint8_t* mask = tile + 3 * kColumns;
    int32_t spans = 0;
    for (int32_t count = 1; count <= 40; ++count) {
        for (const int32_t fraction : {0, 0x8001, 0xFFFF}) {
            ClippedSpan span;
            if (!make_span(steps, count, fraction, &span))
                continue;
            span = ending_at_the_last_word(span, steps.du, steps.dv);
            std::vector<uint32_t> pixels(size_t(span.count) + 1);
            for (auto& p : pixels)
                p = uint32_t(random());
            pixels[0] |= 0xFF000000;
            pixels.back() = 0xA5A5A5A5;
            std::vector<uint32_t> portable = pixels, vector = pixels;
            view_kernels::apply_span_layer_mask_portable(portable.data(), mask, span, steps.du, steps.dv);
            view_kernels::apply_span_layer_mask_avx2(vector.data(), mask, span, steps.du, steps.dv);
            ASSERT_EQ(vector, portable) << "count " << span.count;
            ++spans;
        }
    }
    EXPECT_GT(spans, 30);
}

INSTANTIATE_TEST_SUITE_P(Steps, SpanGatherAvx2, testing::ValuesIn(kGatherSteps), steps_name);

// Mask rows off a 4-byte boundary take the portable loop and give its words.
TEST(SpanLayerMask, UnalignedRowsGiveThePortableWords)
{
    std::vector<uint8_t> memory(size_t(view_kernels::kLayerMaskRowBytes) * 4 + 4);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i * 37);
    const uint8_t* mask = memory.data() + 1;
    ClippedSpan span;
    ASSERT_TRUE(clip_view_span(0, 20, 0x8000, 0x8000, 57514, 31420, 0, 0, 240 << 16, 4 << 16, &span));
    std::vector<uint32_t> pixels(size_t(span.count), 0x40123456), portable = pixels;
    view_kernels::apply_span_layer_mask(pixels.data(), mask, span, 57514, 31420);
    view_kernels::apply_span_layer_mask_portable(portable.data(), mask, span, 57514, 31420);
    EXPECT_EQ(pixels, portable);
    // The first pixel: source (0, 0), mask byte 37 x 1 = 37: 255 - ((37 x 191) >> 8) = 228.
    EXPECT_EQ(pixels[0], 0xE4123456u);
}

} // namespace
} // namespace view_kernels_avx2_test
