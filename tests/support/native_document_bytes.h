// tests/support/native_document_bytes.h: pictures written by hand in the
// native document format's plainest form, for the tests that open or place
// a file through the program's own reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A document of one block with raw rows, the native format's plainest form:
// a 64-byte header (version 0x20000, flags 0x0003: raw rows of a document
// block; 32-bit pixels, 256 levels; 72 pixels per inch; no chunks, no next
// block), the 256-byte level map 0 ... 255, then the rows, each pixel as
// its top byte, red, green and blue. `pixel` gives 0x00RRGGBB (top byte 0).
template <typename Pixel> std::vector<uint8_t> raw_native_document(int height, int width, Pixel pixel)
{
    constexpr size_t kHeader = 64, kLevels = 256;
    std::vector<uint8_t> bytes(kHeader + kLevels, 0);
    const auto put16 = [&](size_t at, uint32_t v) {
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    put32(0, 0x00020000);
    put16(4, uint32_t(height));
    put16(6, uint32_t(width));
    put16(8, 0x0003);
    put16(10, 7);
    put16(12, 256);
    put32(14, uint32_t(kHeader + kLevels));
    put16(30, 72);
    put32(40, 0x3FE66666); // 1.8
    for (size_t i = 0; i < kLevels; ++i)
        bytes[kHeader + i] = uint8_t(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            bytes.insert(bytes.end(), {0, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    return bytes;
}
