// tests/support/bmp_bytes.h: small uncompressed BMP files built in memory,
// as another program or a picture file would hand them over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

// A BMP file of `width` x `height` pixels, 24 or 32 bits a pixel, uncompressed;
// `pixels` are 0xRRGGBB, top row first. Rows are stored bottom-up unless
// `topDown` (a negative height); a 32-bit pixel's fourth byte is `alphas`'
// entry (0xAA for every pixel when there are none).
inline std::vector<uint8_t> make_bmp(int32_t width, int32_t height, int bits, bool topDown,
                                     const std::vector<uint32_t>& pixels,
                                     const std::vector<uint8_t>& alphas = {})
{
    const size_t stride = (size_t(width) * size_t(bits) / 8 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(54 + stride * size_t(height), 0);
    const auto le32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    le32(2, uint32_t(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, uint32_t(width));
    le32(22, uint32_t(topDown ? -height : height));
    bmp[26] = 1;
    bmp[28] = uint8_t(bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = pixels[size_t(y * width + x)];
            uint8_t* px = &bmp[54 + size_t(topDown ? y : height - 1 - y) * stride + size_t(x * bits / 8)];
            px[0] = uint8_t(rgb), px[1] = uint8_t(rgb >> 8), px[2] = uint8_t(rgb >> 16);
            if (bits == 32)
                px[3] = alphas.empty() ? 0xAA : alphas[size_t(y * width + x)];
        }
    return bmp;
}

} // namespace test_support
