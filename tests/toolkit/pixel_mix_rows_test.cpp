/*
 * Runs each mixing kernel and its scalar counterpart on identical random input and requires
 * identical output. The generator has a fixed seed, so a failing length comes up again on the next
 * run. A last check pins the scalar byte kernel to literal values, since agreement alone would not
 * show that both are right.
 */
#include "toolkit/pixel_mix_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The generator is passed by reference, so successive calls continue one sequence and source and
// start differ.
std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = uint8_t(rng());
    return out;
}

} // namespace

// The vector bodies and their scalar tails against the scalar reference, at lengths around the
// vector width and with the extreme weights 0 and 256.
TEST(PixelMixRows, VectorKernelsMatchTheScalarOnes)
{
    std::mt19937 rng(11);
    const uint16_t patterns[][4] = {
        {0, 0, 0, 256}, {256, 256, 256, 0}, {129, 129, 129, 129}, {1, 255, 17, 200}};
    uint16_t table[256];
    // The modulus is 257 so that weight 256 can occur.
    for (uint16_t& w : table)
        w = uint16_t(rng() % 257);
    for (const int32_t pixels : {0, 1, 3, 4, 5, 15, 16, 17, 63, 64, 65}) {
        const std::vector<uint8_t> source = random_bytes(rng, size_t(pixels) * 4);
        const std::vector<uint8_t> start = random_bytes(rng, size_t(pixels) * 4);
        for (const auto& weights : patterns) {
            std::vector<uint8_t> fast = start, slow = start;
            // This kernel counts bytes, hence pixels * 4; the pixel kernels below take the pixel
            // count.
            mix_byte_rows(fast.data(), source.data(), pixels * 4, weights);
            mix_byte_rows_scalar(slow.data(), source.data(), pixels * 4, weights);
            EXPECT_EQ(fast, slow) << pixels << " pixels";
        }
        const auto count = static_cast<size_t>(pixels);
        std::vector<uint32_t> src(count), fast(count), slow(count);
        std::copy(source.begin(), source.end(), reinterpret_cast<uint8_t*>(src.data()));
        std::copy(start.begin(), start.end(), reinterpret_cast<uint8_t*>(fast.data()));
        slow = fast;
        const std::vector<uint32_t> before = fast;
        mix_pixels_by_alpha(fast.data(), src.data(), pixels, table);
        mix_pixels_by_alpha_scalar(slow.data(), src.data(), pixels, table);
        EXPECT_EQ(fast, slow) << pixels << " pixels";
        // The first pair changed both buffers, so the second starts again from the saved
        // destination.
        fast = slow = before;
        mix_pixels_by_own_alpha(fast.data(), src.data(), pixels);
        mix_pixels_by_own_alpha_scalar(slow.data(), src.data(), pixels);
        EXPECT_EQ(fast, slow) << pixels << " pixels";
    }
    // The weights' ends: 0 keeps the destination, 256 takes the source.
    uint8_t d[4] = {10, 20, 30, 40};
    const uint8_t s[4] = {200, 210, 220, 230};
    // Weight 255 would not do for a full copy: (230 x 255 + 40) / 256 floors to 229.
    mix_byte_rows_scalar(d, s, 4, patterns[0]);
    EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{10, 20, 30, 230}));
}
