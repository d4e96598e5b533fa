// The row forms of the 12-bit HLS conversions give exactly what the single
// conversions give: every 24-bit colour one way, every hue over a lattice of
// saturations and lightnesses (with the out-of-range values the single form
// clamps) the other way.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_colour.h"

namespace {

// Walks all 2^24 colours as 4096 rows of 4096 pixels and holds each row result against the single
// conversion of the same pixel, field by field.
TEST(ColourRows, EveryColourConvertsToTheSameTwelveBitForm)
{
    constexpr uint32_t kRow = 4096;
    std::vector<uint32_t> pixels(kRow);
    std::vector<HLS12> fast(kRow);
    int mismatches = 0;
    for (uint32_t first = 0; first < (1u << 24); first += kRow) {
        // The low 24 bits stay first + i, so no colour is skipped or repeated; the product only
        // fills the top byte, which neither conversion may let into its result.
        for (uint32_t i = 0; i < kRow; ++i)
            pixels[i] = ((first + i) * 0x01000193u & 0xFF000000u) | (first + i); // top bytes vary too
        rgb_to_hls12_row(pixels.data(), int32_t(kRow), fast.data());
        // After ten mismatches the comparison stops, so a broken conversion does not print
        // millions of lines.
        for (uint32_t i = 0; i < kRow && mismatches < 10; ++i) {
            HLS12 want;
            rgb_to_hls12(pixels[i], &want);
            if (fast[i].hue != want.hue || fast[i].saturation != want.saturation ||
                fast[i].lightness != want.lightness) {
                ++mismatches;
                ADD_FAILURE() << std::hex << pixels[i] << std::dec << ": " << fast[i].hue << " "
                              << fast[i].saturation << " " << fast[i].lightness << ", want " << want.hue
                              << " " << want.saturation << " " << want.lightness;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ColourRows, EveryHueConvertsBackToTheSameColour)
{
    std::vector<int16_t> levels;
    // Gives 0, 37, ... 4070, which is 111 levels; the eleven below add the ends, the middle and
    // values outside 0..4095.
    for (int v = 0; v < 4096; v += 37)
        levels.push_back(int16_t(v));
    for (int v : {1, 2, 2047, 2048, 2049, 4094, 4095, -1, -300, 4096, 9000})
        levels.push_back(int16_t(v));
    std::vector<HLS12> hls;
    // Hues run from -2 to 4097, two past either end of 0..4095.
    for (int h = -2; h < 4098; ++h)
        hls.push_back(HLS12{int16_t(h), 0, 0});
    std::vector<uint32_t> fast(hls.size());
    int mismatches = 0;
    for (int16_t s : levels)
        for (int16_t l : levels) {
            // Only saturation and lightness are rewritten; the hues set above must survive from
            // one pair of levels to the next.
            for (HLS12& c : hls)
                c.saturation = s, c.lightness = l;
            hls12_to_rgb_row(hls.data(), int32_t(hls.size()), fast.data());
            for (size_t i = 0; i < hls.size() && mismatches < 10; ++i)
                if (fast[i] != hls12_to_rgb(hls[i])) {
                    ++mismatches;
                    ADD_FAILURE() << hls[i].hue << " " << s << " " << l << ": " << std::hex << fast[i]
                                  << ", want " << hls12_to_rgb(hls[i]);
                }
        }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
