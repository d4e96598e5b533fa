// Pixel rows to and from packed three-byte rows, at every length around the
// four-pixel steps, with guard bytes past the row that must stay untouched.
#include "raster/pixel_bytes.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Prefills the packed output, so a byte that no longer holds this value past the row marks an
// overrun.
constexpr uint8_t kGuard = 0xA5;
// Counted in bytes for the packed rows but in pixels, so 128 bytes, for the unpacked ones.
constexpr int32_t kSlack = 32;

// Each channel has its own step and offset, so swapped channels or shifted pixels show: pixel 1 is
// 0x1A12253C. The sums are not masked; from pixel 5 on, blue (5 x 53 + 7 = 272) carries a bit into
// green.
uint32_t pixel_at(int32_t i)
{
    return uint32_t(0x17 * i + 3) << 24 | uint32_t(0x11 * i + 1) << 16 | uint32_t(0x23 * i + 2) << 8 |
           uint32_t(0x35 * i + 7);
}

TEST(PixelBytes, PackedRowsHoldEachPixelsColourInOrderAndNothingPastTheRow)
{
    for (int32_t count = 0; count <= 21; ++count) {
        std::vector<uint32_t> pixels(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            pixels[size_t(i)] = pixel_at(i);
        for (const bool rgb : {true, false}) {
            // A fresh buffer for each order, so bytes left by the first pass cannot satisfy the
            // second.
            std::vector<uint8_t> out(size_t(3 * count + kSlack), kGuard);
            (rgb ? pixels_to_rgb_bytes : pixels_to_bgr_bytes)(pixels.data(), out.data(), count);
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t p = pixels[size_t(i)];
                // Read back from the finished pixel, since the carries in pixel_at make its
                // separate sums differ from the stored bytes.
                const uint8_t red = uint8_t(p >> 16), green = uint8_t(p >> 8), blue = uint8_t(p);
                EXPECT_EQ(out[size_t(3 * i)], rgb ? red : blue) << count << " pixels, pixel " << i;
                EXPECT_EQ(out[size_t(3 * i + 1)], green) << count << " pixels, pixel " << i;
                EXPECT_EQ(out[size_t(3 * i + 2)], rgb ? blue : red) << count << " pixels, pixel " << i;
            }
            for (size_t b = size_t(3 * count); b < out.size(); ++b)
                ASSERT_EQ(out[b], kGuard) << count << " pixels: byte " << b << " past the row was written";
        }
    }
}

TEST(PixelBytes, UnpackedRowsTakeTheGivenTopByteAndNothingPastTheRow)
{
    for (int32_t count = 0; count <= 21; ++count) {
        std::vector<uint8_t> bytes(static_cast<size_t>(3 * count));
        // 29 is odd, so the at most 63 bytes all differ modulo 256 and a misplaced one shows.
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = uint8_t(b * 29 + 5);
        for (const bool rgb : {true, false}) {
            // The guard's top byte is 0xDE, so no pixel written with the top byte 0xFF can equal
            // it.
            std::vector<uint32_t> pixels(size_t(count + kSlack), 0xDEADBEEFu);
            (rgb ? rgb_bytes_to_pixels : bgr_bytes_to_pixels)(bytes.data(), pixels.data(), count,
                                                              0xFF000000u);
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t first = bytes[size_t(3 * i)], second = bytes[size_t(3 * i + 1)],
                               third = bytes[size_t(3 * i + 2)];
                // Pixel 0 has bytes 05 22 3F: 0xFF05223F as rgb, 0xFF3F2205 as bgr.
                const uint32_t want = rgb ? 0xFF000000u | first << 16 | second << 8 | third
                                          : 0xFF000000u | third << 16 | second << 8 | first;
                EXPECT_EQ(pixels[size_t(i)], want) << count << " pixels, pixel " << i;
            }
            for (size_t p = size_t(count); p < pixels.size(); ++p)
                ASSERT_EQ(pixels[p], 0xDEADBEEFu)
                    << count << " pixels: pixel " << p << " past the row was written";
        }
    }
}

} // namespace
