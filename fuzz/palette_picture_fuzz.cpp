// fuzz/palette_picture_fuzz.cpp: the palette picture and mask converters
// over arbitrary bytes, in a buffer of exactly their size. A picture that
// converts holds the pixels its bounds give, every one of them readable.
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "palettes/palette_picture.h"
#include "platform/okt_memory.h"

namespace {

void check_map(PixelMapHandle map, size_t pixel_bytes)
{
    if (map == nullptr)
        return;
    OktRect bounds;
    pixmap_get_bounds(map, &bounds);
    const int64_t pixels = int64_t(bounds.bottom - bounds.top) * (bounds.right - bounds.left);
    fuzz_check(pixels > 0, "a converted picture holds a pixel");
    fuzz_check(OktGetHandleSize(map) >= int64_t(sizeof(PixelMapHeader)) + pixels * int64_t(pixel_bytes),
               "a converted picture holds its pixels");
    // Read every pixel, so the sanitizer sees a block shorter than its bounds.
    volatile uint8_t sink = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*map + sizeof(PixelMapHeader));
    for (int64_t i = 0; i < pixels * int64_t(pixel_bytes); ++i)
        sink = uint8_t(sink + bytes[i]);
    OktDisposeHandle(map);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    check_map(palette_picture_from_bytes(copy.get(), size), 4);
    check_map(palette_mask_from_bytes(copy.get(), size), 1);
    return 0;
}
