// One-bit pictures drawn as ASCII art: patterns, cursors and icons.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// A cursor is 16 x 16 pixels, each clear, black (data and mask) or white
// (mask only); a pattern is 8 x 8 pixels and an icon 32 x 32, set or clear.
constexpr int kCursorSide = 16, kPatternSide = 8, kIconSide = 32;
constexpr char kCursorPixels[] = ".#o"; // clear, black, white
constexpr char kBitPixels[] = ".#";     // clear, set

// Appends the picture's rows as bit rows, leftmost pixel in the high bit: a
// pixel's bit is set when `set` holds its symbol index.
void put_bit_rows(const std::vector<uint8_t>& pixels, int side, std::initializer_list<uint8_t> set,
                  std::vector<uint8_t>& data)
{
    for (int y = 0; y < side; ++y) {
        uint32_t bits = 0;
        for (int x = 0; x < side; ++x) {
            const uint8_t p = pixels[size_t(y * side + x)];
            bits = (bits << 1) | uint32_t(std::find(set.begin(), set.end(), p) != set.end());
        }
        for (int k = side / 8 - 1; k >= 0; --k)
            data.push_back(uint8_t(bits >> (8 * k)));
    }
}

} // namespace

Result pattern_item(Parser& p, std::vector<uint8_t>& data)
{
    std::vector<uint8_t> pixels;
    if (auto f = p.picture(kPatternSide, kBitPixels, pixels))
        return f;
    put_bit_rows(pixels, kPatternSide, {1}, data);
    return std::nullopt;
}

// `image { 16 rows }` and `hotspot v h`, once each, in either order; 68 bytes
// of data rows, mask rows and the hot spot.
Result compile_cursor(Parser& p, int line, int16_t, Body& body)
{
    std::vector<uint8_t> pixels;
    std::optional<OktPoint> hotSpot;
    while (!p.at_block_end()) {
        if (pixels.empty() && p.accept("image")) {
            if (auto f = p.picture(kCursorSide, kCursorPixels, pixels))
                return f;
        } else if (!hotSpot && p.accept("hotspot")) {
            int64_t v = 0, h = 0;
            if (auto f = p.number(0, kCursorSide - 1, v))
                return f;
            if (auto f = p.number(0, kCursorSide - 1, h))
                return f;
            hotSpot = OktPoint{int16_t(v), int16_t(h)};
        } else {
            return p.fail("a 'CURS' resource holds one image and one hotspot");
        }
    }
    if (p.peek().kind == Tok::End)
        return std::nullopt; // the missing '}' is the fault to report
    if (pixels.empty() || !hotSpot)
        return Failure{line, "a 'CURS' resource needs an image and a hotspot"};
    put_bit_rows(pixels, kCursorSide, {1}, body.data);
    put_bit_rows(pixels, kCursorSide, {1, 2}, body.data);
    put_u16(body.data, uint16_t(hotSpot->v));
    put_u16(body.data, uint16_t(hotSpot->h));
    return std::nullopt;
}

// `image { 32 rows }`: 128 bytes, 4 a row.
Result compile_icon(Parser& p, int line, int16_t, Body& body)
{
    if (p.peek().kind == Tok::Close)
        return Failure{line, "an 'ICON' resource needs an image"};
    if (!p.accept("image"))
        return p.fail("an 'ICON' resource holds one image");
    std::vector<uint8_t> pixels;
    if (auto f = p.picture(kIconSide, kBitPixels, pixels))
        return f;
    if (!p.at_block_end())
        return p.fail("an 'ICON' resource holds one image");
    put_bit_rows(pixels, kIconSide, {1}, body.data);
    return std::nullopt;
}
