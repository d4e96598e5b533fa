// The vector profile row against its scalar reference on random rows, and
// whole masks built with and without the vector kernels.
#include "brush/dab_builder.h"

#include <cstdint>
#include <vector>

#include "brush/dab_builder_internal.h"
#include "raster/vector_switch.h"
#include "tests/brush/dab_builder_fixture.h"

namespace dab_builder_avx2_test {
namespace {

using dab_builder_fixture::DabBuild;

struct Lcg {
    uint32_t state;
    int32_t between(int32_t low, int32_t high)
    {
        state = state * 1664525u + 1013904223u;
        return low + int32_t((state >> 8) % uint32_t(high - low + 1));
    }
};

TEST(ProfileRowAvx2, MatchesScalarOnRandomRows)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const DistanceProfileTable tables = distance_profile_table();
    ASSERT_NE(tables.distances, nullptr);
    Lcg rng{12345};
    for (int trial = 0; trial < 2000; ++trial) {
        ProfileRow row;
        row.grid = tables.distances;
        row.curve = tables.curves + rng.between(0, 3) * kProfileCurveEntries;
        row.frame_kind = rng.between(0, 2);
        // Rows within the kernel's bounds: |x| below 2^20 over the row.
        row.dx = rng.between(300, 13000); // sizes of about 5 to 200 pixels
        row.x0 = -rng.between(0, 65536);
        row.y = rng.between(-3 * 65536, 3 * 65536);
        row.thinness = rng.between(300, 65536 * 2);
        for (OktFixed& f : row.frame)
            f = rng.between(-(1 << 23), 1 << 23);
        const int32_t count = rng.between(0, 70);
        std::vector<uint8_t> scalar(size_t(count) + 1, 0xAB), vector(size_t(count) + 1, 0xAB);
        profile_mask_row_scalar(row, scalar.data(), count);
        profile_mask_row_avx2(row, vector.data(), count);
        ASSERT_EQ(vector, scalar) << "trial " << trial << " kind " << row.frame_kind << " count " << count;
    }
}

TEST_F(DabBuild, MasksAreTheSameWithAndWithoutVectorKernels)
{
    // Round, squeezed and turned, and a squeeze too thin for the vector
    // lanes, which the scalar kernel then draws.
    struct Shape {
        float thinness, angle;
    };
    for (const Shape shape : {Shape{1, 0}, Shape{0.3f, 0}, Shape{0.4f, 0.7f}, Shape{0.001f, 1.1f}}) {
        BrushVariant v = round_variant(17.5f);
        v.thinness = shape.thinness;
        v.base_angle = shape.angle;
        v.profile = kProfileCusp;
        (void)set_kernels_allow_avx2(false);
        ASSERT_EQ(build(v), kDabBuildDone);
        const std::vector<uint8_t> scalar = mask_bytes(*current_dab_table.set(0, 0)->mask(3));
        (void)set_kernels_allow_avx2(true);
        ASSERT_EQ(build(v), kDabBuildDone);
        EXPECT_EQ(mask_bytes(*current_dab_table.set(0, 0)->mask(3)), scalar) << shape.thinness;
    }
}

} // namespace
} // namespace dab_builder_avx2_test
