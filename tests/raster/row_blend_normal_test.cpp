// The normal method: its scalar forms (dithered mixes, the skip of
// transparent and the exact copy of opaque source pixels), its vector
// formula, worked by hand for each kind of variant, and the two paths against
// each other on random rows.
#include "raster/row_blenders.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/raster/row_blend_fixture.h"

// Named apart so that unity builds keep each test file's names to itself.
namespace row_blend_normal_test {
namespace {

using row_blend_test::blend_one;
using row_blend_test::RowBlendTest;

struct NormalCase {
    const char* name;
    uint8_t vector;
    RowBlender blender;
    uint16_t opacity;
    uint32_t source, dest, want;
};

// The noise is pinned to half a unit, so the scalar mix rounds half up.
const NormalCase kNormalCases[] = {
    // Scalar, partial: an opaque source pixel weighs O itself, 0x8000 (w15 =
    // 16384): 255 x 16384 + 16384 = 128 x 32768. With (65535 x O) >> 16 =
    // 0x7FFF it would give 127.
    {"scalar_opaque_source_weighs_the_opacity", 0, &blend_row_normal, 0x8000, 0x00FFFFFF, 0x44000000,
     0x44808080},
    {"scalar_transparent_source_is_left", 0, &blend_row_normal, 0x8000, 0xFF123456, 0x44ABCDEF, 0x44ABCDEF},
    // t = 128: w = (32639 x 0x8000) >> 16 = 16319, w15 = 8159:
    // floor((255 x 8159 + 16384) / 32768) = 63.
    {"scalar_half_transparent", 0, &blend_row_normal, 0x8000, 0x80FFFFFF, 0x44000000, 0x443F3F3F},
    // Opaque forms weigh by X: t = 0 copies, t = 255 leaves, t = 128 mixes by
    // 32639 (w15 = 16319): floor((255 x 16319 + 16384) / 32768) = 127.
    {"scalar_opaque_copies", 0, &blend_row_normal_opaque, 0xFFFF, 0x00123456, 0x77ABCDEF, 0x77123456},
    {"scalar_opaque_leaves", 0, &blend_row_normal_opaque, 0xFFFF, 0xFF123456, 0x77ABCDEF, 0x77ABCDEF},
    {"scalar_opaque_half", 0, &blend_row_normal_opaque, 0xFFFF, 0x80FFFFFF, 0x77000000, 0x777F7F7F},
    {"scalar_opaque_unmasked_copies", 0, &blend_row_normal_opaque_unmasked, 0xFFFF, 0xFF123456, 0x77ABCDEF,
     0x77123456},
    // inv_masked at t = 255: X = 65535, at which the mix reaches the source.
    {"scalar_opaque_inv_masked_full", 0, &blend_row_normal_opaque_inv_masked, 0xFFFF, 0xFF123456, 0x77ABCDEF,
     0x77123456},
    // Vector, partial, one factor: o8 = (0x8000 x 257 + 0x8000) >> 16 = 129,
    // W = (255 x 129) >> 1 = 16447; hi16(32640 x 16447) = 8191;
    // (8191 + 32) >> 6 = 128.
    {"vector_masked_half_opacity", 1, &blend_row_normal, 0x8000, 0x00FFFFFF, 0x44000000, 0x44808080},
    {"vector_masked_transparent_weighs_zero", 1, &blend_row_normal, 0x8000, 0xFF123456, 0x44ABCDEF,
     0x44ABCDEF},
    // Two factors: W = hi16(((255 x 255) >> 1) x 0x4000) = 8128;
    // hi16(32640 x 8128) = 4048; (4048 + 16) >> 5 = 127.
    {"vector_by_dst_half_opacity", 1, &blend_row_normal_by_dst, 0x8000, 0x00FFFFFF, 0xFF000000, 0xFF7F7F7F},
    // No factor: W = Oh = 0x4000; hi16(32640 x 16384) = 8160; (8160 + 32) >> 6 = 128.
    {"vector_unmasked_half_opacity", 1, &blend_row_normal_unmasked, 0x8000, 0xFFFFFFFF, 0x00000000,
     0x00808080},
    // Opaque, t = 0: W = 32640; hi16(32640 x 32640) = 16256; (16256 + 32) >> 6 = 254,
    // one short of the source; downward hi16(-32640 x 32640) = -16257 gives -254.
    {"vector_opaque_stops_one_short", 1, &blend_row_normal_opaque, 0xFFFF, 0x00FFFFFF, 0x77000000,
     0x77FEFEFE},
    {"vector_opaque_stops_one_short_down", 1, &blend_row_normal_opaque, 0xFFFF, 0x00000000, 0x77FFFFFF,
     0x77010101},
    // Opaque by D = 128: W = 128 x 128 = 16384; (8160 + 32) >> 6 = 128.
    {"vector_opaque_unmasked_by_dst", 1, &blend_row_normal_opaque_unmasked_by_dst, 0xFFFF, 0x00FFFFFF,
     0x80000000, 0x80808080},
    // Opaque two factors: W = (255 x 255) >> 1 = 32512; hi16(32640 x 32512) = 16192;
    // (16192 + 32) >> 6 = 253.
    {"vector_opaque_inv_masked_by_dst", 1, &blend_row_normal_opaque_inv_masked_by_dst, 0xFFFF, 0xFFFFFFFF,
     0xFF000000, 0xFFFDFDFD},
    {"vector_opaque_unmasked_copies", 1, &blend_row_normal_opaque_unmasked, 0xFFFF, 0xFF123456, 0x77ABCDEF,
     0x77123456},
};

class NormalGolden : public RowBlendTest, public testing::WithParamInterface<NormalCase> {};

TEST_P(NormalGolden, GivesTheWorkedValue)
{
    const NormalCase& c = GetParam();
    g_mmx_available = c.vector;
    EXPECT_EQ(blend_one(c.blender, c.opacity, c.source, c.dest), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalGolden, testing::ValuesIn(kNormalCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RowBlendTest, NormalVectorFormulaTakesNoNoise)
{
    g_mmx_available = 1;
    const std::vector<uint32_t> source(50, 0x40FFFFFF), dest(50, 0x80000000);
    row_blend_test::blend(&blend_row_normal, 0x8000, source, dest);
    row_blend_test::blend(&blend_row_normal_opaque_by_dst, 0xFFFF, source, dest);
    EXPECT_EQ(g_dither_table_x4.position(), 0);
    EXPECT_EQ(g_dither_table.position(), 0);
}

// ---- The two paths against each other

struct PathPair {
    const char* name;
    RowBlender blender;
    bool opaque;
    int most; // the largest difference allowed, in levels
};
// One level, as documented, except where the opaque forms weigh one byte f by
// f x 128 (f / 256 of full) and the scalar path by f x 257 (f / 255): near
// full weight that costs up to one level more, on top of the rounding (at
// f = 255 the vector path stops one short of the source).
const PathPair kPathPairs[] = {
    {"normal", &blend_row_normal, false, 1},
    {"normal_by_dst", &blend_row_normal_by_dst, false, 1},
    {"normal_by_dst_inv", &blend_row_normal_by_dst_inv, false, 1},
    {"normal_inv_masked", &blend_row_normal_inv_masked, false, 1},
    {"normal_inv_masked_by_dst", &blend_row_normal_inv_masked_by_dst, false, 1},
    {"normal_inv_masked_by_dst_inv", &blend_row_normal_inv_masked_by_dst_inv, false, 1},
    {"normal_unmasked", &blend_row_normal_unmasked, false, 1},
    {"normal_unmasked_by_dst", &blend_row_normal_unmasked_by_dst, false, 1},
    {"normal_unmasked_by_dst_inv", &blend_row_normal_unmasked_by_dst_inv, false, 1},
    {"normal_opaque", &blend_row_normal_opaque, true, 2},
    {"normal_opaque_by_dst", &blend_row_normal_opaque_by_dst, true, 1},
    {"normal_opaque_by_dst_inv", &blend_row_normal_opaque_by_dst_inv, true, 1},
    {"normal_opaque_inv_masked", &blend_row_normal_opaque_inv_masked, true, 2},
    {"normal_opaque_inv_masked_by_dst", &blend_row_normal_opaque_inv_masked_by_dst, true, 1},
    {"normal_opaque_inv_masked_by_dst_inv", &blend_row_normal_opaque_inv_masked_by_dst_inv, true, 1},
    {"normal_opaque_unmasked", &blend_row_normal_opaque_unmasked, true, 0},
    {"normal_opaque_unmasked_by_dst", &blend_row_normal_opaque_unmasked_by_dst, true, 2},
    {"normal_opaque_unmasked_by_dst_inv", &blend_row_normal_opaque_unmasked_by_dst_inv, true, 2},
};

// The largest difference of any channel of two rows; -1 when a top byte differs.
int max_channel_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] >> 24) != (b[i] >> 24))
            return -1;
        for (const int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    }
    return most;
}

class NormalPaths : public RowBlendTest, public testing::WithParamInterface<PathPair> {};

TEST_P(NormalPaths, VectorFormulaIsNearTheScalarPath)
{
    const PathPair& p = GetParam();
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed ^ (seed >> 13);
    };
    std::vector<uint32_t> source(4000), dest(4000);
    int most = 0;
    for (int round = 0; round < 20; ++round) {
        row_blend_test::pin_random_noise(next());
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = next();
            dest[i] = next();
        }
        const uint16_t opacity = p.opaque ? 0xFFFF : uint16_t(next() >> 8);
        g_mmx_available = 0;
        const std::vector<uint32_t> scalar = row_blend_test::blend(p.blender, opacity, source, dest);
        g_mmx_available = 1;
        const std::vector<uint32_t> vector = row_blend_test::blend(p.blender, opacity, source, dest);
        const int difference = max_channel_difference(scalar, vector);
        ASSERT_GE(difference, 0) << "a top byte changed";
        most = std::max(most, difference);
    }
    EXPECT_LE(most, p.most);
}

INSTANTIATE_TEST_SUITE_P(Pairs, NormalPaths, testing::ValuesIn(kPathPairs),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace row_blend_normal_test
