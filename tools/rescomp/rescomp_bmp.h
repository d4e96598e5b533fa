// tools/rescomp/rescomp_bmp.h: the pixels of an uncompressed BMP file, which
// the pictures of several resource types are made from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The largest picture taken: 4095 pixels keep a 'PICT' rowBytes within its
// 14 bits.
constexpr int32_t kMaxPictureWidth = 4095, kMaxPictureHeight = 32767;

// Where the pixels lie in the file and how.
struct BmpImage {
    const uint8_t* pixels; // the first stored row
    size_t stride;         // bytes a stored row, padded to 4
    int32_t width, height;
    int bytesPerPixel; // 3 (blue, green, red) or 4 (blue, green, red, alpha)
    bool topDown;

    // Row y (0 = top): `width` pixels of bytesPerPixel bytes each.
    const uint8_t* row(int32_t y) const { return pixels + size_t(topDown ? y : height - 1 - y) * stride; }
};

// Reads `bmp` (uncompressed, 24 or 32 bits a pixel, rows bottom-up or
// top-down, 1 to kMaxPictureWidth x kMaxPictureHeight pixels). False, with
// `message` saying why, for anything else or for a file that is cut short.
bool read_bmp(const uint8_t* bmp, size_t size, BmpImage& image, std::string& message);
