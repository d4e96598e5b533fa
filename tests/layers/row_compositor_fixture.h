// tests/layers/row_compositor_fixture.h: a document with floaters for the
// compositor tests, the compositor's buffers made, and the blend formulas
// written out independently of the row blenders, to compute expected rows.
//
// The noise of the dithered mixes is pinned to 16384 on the scalar formula,
// so a mix of a toward b by w is, per channel,
//     a + (((b - a) x (w >> 1) + 16384) >> 15)
// whatever order the pixels are mixed in.
#pragma once
#include <cstdint>
#include <vector>

#include "layers/row_compositor.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/raster/pinned_noise.h"

namespace row_compositor_test {

// The dithered colour mix with the pinned noise; top byte 0.
inline uint32_t mix_expected(uint32_t a, uint32_t b, uint32_t w)
{
    const int32_t w15 = int32_t((w & 0xFFFF) >> 1);
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF);
        const int32_t cb = int32_t((b >> shift) & 0xFF);
        result |= uint32_t(ca + (((cb - ca) * w15 + 16384) >> 15)) << shift;
    }
    return result;
}

class RowCompositorTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_compositor_buffers());
        composite_reset_row_cache();
    }
    void TearDown() override
    {
        composite_end();
        LayerStackTest::TearDown();
    }

    // composite_row into a fresh vector.
    std::vector<uint32_t> composite(int16_t y, int16_t x, int16_t count, uint8_t marked_only = 0)
    {
        std::vector<uint32_t> row(size_t(count), 0xDEADBEEF);
        composite_row(document_, y, x, count, row.data(), marked_only);
        return row;
    }

    PinnedNoise noise_{kScalarPath};
};

} // namespace row_compositor_test
