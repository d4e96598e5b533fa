// Blurs, half-size reduction and depth conversion of whole rects and maps.
#include "toolkit/pixel_blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/pixel_blit_internal.h"

using pixel_blit_internal::clip_to_map;
using pixel_blit_internal::has_pixels;
using pixel_blit_internal::pixel_address;

namespace {

// One 1-2-1 pass over `count` values `stride` apart (the edge values their own neighbours).
void smooth_run(const uint16_t* in, uint16_t* out, int32_t count, int32_t stride)
{
    // Values 0, 100, 0 at stride 1 become 25, 50, 25. The weights add up to 4, so a result never
    // exceeds the largest input and still fits a byte; the shift drops the remainder on each pass.
    for (int32_t i = 0; i < count; ++i) {
        // With stride 4 the first four values are the channels of the first pixel, and each stands
        // in for its own missing neighbour. `in` and `out` must be different buffers, since in[i -
        // stride] has to be the unsmoothed value.
        const uint16_t left = i >= stride ? in[i - stride] : in[i];
        const uint16_t right = i + stride < count ? in[i + stride] : in[i];
        out[i] = uint16_t((left + 2 * in[i] + right) >> 2);
    }
}

// Passes along the rows, then down the columns a row at a time; `stride` is the distance
// between a byte and the same channel of the next pixel.
void blur_rect(const PixelMapView& map, const PixRect& r, int32_t passes, int32_t stride)
{
    const int32_t count = (r.right - r.left) * stride;
    const auto length = static_cast<size_t>(count);
    std::vector<uint16_t> a(length), b(length), c(length);
    // All horizontal passes of a row run in the buffers, and the row is written back once. Only
    // pixels inside the rect are read, so nothing outside bleeds in.
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = pixel_address(map, r.left, y);
        std::copy_n(row, count, a.begin());
        for (int32_t p = 0; p < passes; ++p) {
            smooth_run(a.data(), b.data(), count, stride);
            a.swap(b);
        }
        std::copy(a.begin(), a.end(), row);
    }
    // a: the row above as it was, b: this row as it was, c: the row below.
    for (int32_t p = 0; p < passes; ++p) {
        // The top row counts as its own upper neighbour. Each vertical pass has to cover the whole
        // rect before the next begins, because it needs the previous pass's result in the row
        // below.
        std::copy_n(pixel_address(map, r.left, r.top), count, a.begin());
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = pixel_address(map, r.left, y);
            std::copy_n(row, count, b.begin());
            if (y + 1 < r.bottom)
                std::copy_n(pixel_address(map, r.left, y + 1), count, c.begin());
            else
                c = b;
            for (int32_t i = 0; i < count; ++i)
                row[i] = uint8_t((a[size_t(i)] + 2 * b[size_t(i)] + c[size_t(i)]) >> 2);
            // The row in the map is now smoothed, but the next one needs it as it was: that copy
            // moves from b to a, and b is refilled on the next turn.
            a.swap(b);
        }
    }
}

int32_t blur_passes(float radius)
{
    // Also catches NaN, which would otherwise reach the conversion to an integer.
    if (!(radius > 0.0f))
        return 0;
    // The limit is applied before the conversion, so a huge radius cannot overflow: 0.2 gives 1
    // pass, 2.5 gives 3, 100 gives 32.
    return int32_t(std::min(std::ceil(double(radius)), double(TQZPixelFX::kMaxBlurPasses)));
}

// Each 5-bit field is averaged on its own, rounding down (31 and 0 give 15), since a sum can need
// six bits. The top bit is taken from a, the upper pixel.
uint16_t mean_555(uint16_t a, uint16_t b)
{
    uint16_t out = a & 0x8000;
    for (int shift = 0; shift < 15; shift += 5)
        out |= uint16_t(((((a >> shift) & 31) + ((b >> shift) & 31)) >> 1) << shift);
    return out;
}

// Equal bits count whole and differing bits half; the mask removes the bit shifted in from the
// byte above. For 3 and 6: 2 + (5 >> 1) = 4.
uint32_t mean_bytes(uint32_t a, uint32_t b)
{
    // Per byte (a + b) >> 1 without carries between the bytes.
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
}

template <class Pixel, class Mean>
void halve_rows(const PixelMapView& source, PixelMapView& destination, int32_t w, int32_t h, Mean mean)
{
    for (int32_t y = 0; y < h; ++y) {
        // Row 2 * y + 1 exists because h is half the source height rounded down; the last row of
        // an odd height is left out.
        const auto* upper = pixel_rows::row<const Pixel>(source, 2 * y);
        const auto* lower = pixel_rows::row<const Pixel>(source, 2 * y + 1);
        Pixel* out = pixel_rows::row<Pixel>(destination, y);
        for (int32_t x = 0; x < w; ++x)
            out[x] = mean(upper[2 * x], lower[2 * x]);
    }
}

} // namespace

bool TQZPixelFX::Blur8(PixelMapView& map, const PixRect& rect, float radius) const
{
    PixRect r = rect;
    const int32_t passes = blur_passes(radius);
    if (map.depth != 8 || passes == 0 || !clip_to_map(map, kWholeRange, &r))
        return false;
    blur_rect(map, r, passes, 1);
    return true;
}

bool TQZPixelFX::Blur32(PixelMapView& map, const PixRect& rect, float radius) const
{
    PixRect r = rect;
    const int32_t passes = blur_passes(radius);
    if (map.depth != 32 || passes == 0 || !clip_to_map(map, kWholeRange, &r))
        return false;
    // Four values lie between equal channels of neighbouring pixels, so the channels never mix.
    // Alpha is blurred like the colours.
    blur_rect(map, r, passes, 4);
    return true;
}

bool TQZPixelFX::HalveInto(const PixelMapView& source, PixelMapView& destination) const
{
    const int32_t w = source.width / 2, h = source.height / 2;
    // A one-pixel width or height halves to 0 and is refused. A destination larger than needed is
    // accepted, and only its first w columns and h rows are written.
    if (!pixel_maps_same_format(source, destination) || w == 0 || h == 0 || destination.width < w ||
        destination.height < h)
        return false;
    if (source.depth == 32)
        halve_rows<uint32_t>(source, destination, w, h, mean_bytes);
    else if (source.depth == 16)
        halve_rows<uint16_t>(source, destination, w, h, mean_555);
    else
        return false;
    return true;
}

bool TQZPixelFX::ConvertRows(const PixelMapView& source, PixelMapView& destination) const
{
    if (!has_pixels(source) || !has_pixels(destination))
        return false;
    const int32_t w = std::min(source.width, destination.width);
    const int32_t h = std::min(source.height, destination.height);
    if (source.depth == 8 && destination.depth == 32) {
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* in = pixel_rows::row<const uint8_t>(source, y);
            uint32_t* out = pixel_rows::row<uint32_t>(destination, y);
            // The multiplication copies the grey into the three colour bytes and leaves alpha 0:
            // 0x80 becomes 0x00808080.
            for (int32_t x = 0; x < w; ++x)
                out[x] = uint32_t(in[x]) * 0x010101u;
        }
        return true;
    }
    if (source.depth == 32 && destination.depth == 8) {
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* in = pixel_rows::row<const uint32_t>(source, y);
            uint8_t* out = pixel_rows::row<uint8_t>(destination, y);
            // Alpha is ignored and the mean rounds down: 10, 20 and 31 give 61 / 3 = 20. The sum
            // is at most 765, so the result fits a byte.
            for (int32_t x = 0; x < w; ++x)
                out[x] = uint8_t((((in[x] >> 16) & 0xFF) + ((in[x] >> 8) & 0xFF) + (in[x] & 0xFF)) / 3);
        }
        return true;
    }
    return false;
}
