// The AVX2 layer-mask scaling equals the portable loop on random rows of
// every length around the vector width.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/vector_switch.h"
#include "shell/view_kernels_internal.h"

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

} // namespace
} // namespace view_kernels_avx2_test
