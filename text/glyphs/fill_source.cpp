/*
 * Answers what colour a fill has at a pixel, and copies fills and turns them into bytes and back.
 * The pattern rectangle and the pixel block belong together: SetPatternRect replaces both, and
 * sampling, copying and writing take their width and pixel count from the rectangle. Setting a
 * pattern leaves the kind alone, so Sample keeps returning the plain colour until the kind is set
 * as well. Without pixels it also falls back to that colour, which is what a failed allocation
 * leads to.
 */
#include "text/glyphs/fill_source.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "toolkit/be_io.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/memory_savers.h"

namespace {

// The pixel at (column, row) of a pattern, both already inside it.
uint32_t fill_pattern_pixel(const uint32_t* pixels, int32_t width, int32_t column, int32_t row)
{
    return pixels[size_t(row) * size_t(width) + size_t(column)];
}

// The remainder in C++ takes the sign of the offset, so a negative one is moved up by one extent:
// with extent 4, offset -1 gives column 3. The extent must not be 0.
int32_t fill_wrap(int32_t offset, int32_t extent)
{
    const int32_t r = offset % extent;
    return r < 0 ? r + extent : r;
}

// Where offset `o` falls in a pattern of `extent` stretched over [low, high): the quotient
// taken as 16 bits, then clamped into the pattern. An empty span gives the nearer edge.
int32_t fill_stretch(int32_t o, int32_t low, int32_t high, int32_t extent)
{
    // In 64 bits neither this difference nor the product below can overflow. A pattern 8 wide over
    // [10, 30) puts offset 15 at 5 * 8 / 20 = 2; offset 30 gives 8, which is clamped to 7.
    const int64_t span = int64_t(high) - low;
    int32_t index = 0;
    if (span <= 0)
        index = o < low ? 0 : extent - 1;
    else
        index = int16_t((int64_t(o) - low) * extent / span);
    return index < 0 ? 0 : index >= extent ? extent - 1 : index;
}

} // namespace

FillSource::FillSource(uint8_t top, uint8_t red, uint8_t green, uint8_t blue)
    : colour_(uint32_t(top) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue)
{
}

FillSource::~FillSource()
{
    FreePixels();
}

void FillSource::Clear()
{
    // The colour and both rectangles stay, so Sample goes on with the old colour.
    kind_ = 0;
    FreePixels();
}

void FillSource::FreePixels()
{
    memmgr_free(pixels_);
    // The null marks the fill as having no pixels, which Sample tests, and keeps a later call from
    // releasing the same block again.
    pixels_ = nullptr;
}

bool FillSource::SetPatternRect(const OktRect& rect)
{
    FreePixels();
    pattern_rect_ = rect;
    if (pattern_width() < 1 || pattern_height() < 1)
        return false;
    // The allocator takes a 32-bit size, and a rectangle of 65535 x 65535 would need 17179344900
    // bytes; without the test below the cast would cut that down to a block too small for the
    // pattern.
    const size_t bytes = pattern_pixel_count() * 4;
    if (bytes > UINT32_MAX)
        return false;
    pixels_ = static_cast<uint32_t*>(memmgr_alloc(uint32_t(bytes)));
    if (!pixels_ && ensure_free_memory())
        pixels_ = static_cast<uint32_t*>(memmgr_alloc(uint32_t(bytes)));
    return pixels_ != nullptr;
}

bool FillSource::AllocatePattern(int16_t rows, int16_t columns)
{
    return SetPatternRect({0, 0, rows, columns});
}

void FillSource::CenterPatternRect()
{
    // The shift is half the size, rounded down, so it centres a rectangle that starts at (0, 0),
    // as AllocatePattern makes it: 0 to 5 becomes -2 to 3. Width and height stay the same, so the
    // pixels still fit.
    const int32_t half_w = pattern_width() / 2, half_h = pattern_height() / 2;
    pattern_rect_ = {int16_t(pattern_rect_.top - half_h), int16_t(pattern_rect_.left - half_w),
                     int16_t(pattern_rect_.bottom - half_h), int16_t(pattern_rect_.right - half_w)};
}

bool FillSource::Assign(const FillSource& other)
{
    // Going on would free the very pixels that are to be copied.
    if (&other == this)
        return true;
    // The kind stays 0 until the pixels are in place, so a failed copy is a solid fill in the
    // other's colour.
    kind_ = 0;
    colour_ = other.colour_;
    FreePixels();
    if (other.pixels_) {
        if (!SetPatternRect(other.pattern_rect_))
            return false;
        std::memcpy(pixels_, other.pixels_, pattern_pixel_count() * 4);
    }
    kind_ = other.kind_;
    return true;
}

uint32_t FillSource::Sample(int16_t x, int16_t y) const
{
    if (kind_ == 0 || !pixels_)
        return colour_;
    const int32_t width = pattern_width(), height = pattern_height();
    const int16_t dx = int16_t(x - pattern_rect_.left), dy = int16_t(y - pattern_rect_.top);
    if (kind_ == 1)
        return fill_pattern_pixel(pixels_, width, fill_wrap(dx, width), fill_wrap(dy, height));
    // The offsets are already relative to the pattern's top-left corner, so the stretch rectangle
    // is measured from there too.
    const IntRect& s = stretch_rect_;
    return fill_pattern_pixel(pixels_, width, fill_stretch(dx, s.left, s.right, width),
                              fill_stretch(dy, s.top, s.bottom, height));
}

int32_t FillSource::SerializedSize() const
{
    if (kind_ == 0)
        return 5;
    // One kind byte, four 16-bit edges and 4 bytes a pixel: a 2 x 3 pattern takes 9 + 24 = 33.
    return int32_t(9 + 4 * pattern_pixel_count());
}

void FillSource::Write(uint8_t*& cursor) const
{
    *cursor++ = uint8_t(kind_);
    if (kind_ == 0) {
        store_be32(cursor, colour_);
        cursor += 4;
        return;
    }
    for (int16_t v : {pattern_rect_.top, pattern_rect_.left, pattern_rect_.bottom, pattern_rect_.right}) {
        store_be16(cursor, uint16_t(v));
        cursor += 2;
    }
    const size_t count = pixels_ ? pattern_pixel_count() : 0;
    for (size_t i = 0; i < count; ++i, cursor += 4)
        store_be32(cursor, pixels_[i]);
}

bool FillSource::Read(const uint8_t*& cursor, const uint8_t* end)
{
    if (end - cursor < 1)
        return false;
    kind_ = int8_t(*cursor++);
    if (kind_ == 0) {
        if (end - cursor < 4)
            return false;
        colour_ = load_be32(cursor);
        cursor += 4;
        return true;
    }
    FreePixels();
    if (end - cursor < 8)
        return false;
    const OktRect rect{int16_t(load_be16(cursor)), int16_t(load_be16(cursor + 2)),
                       int16_t(load_be16(cursor + 4)), int16_t(load_be16(cursor + 6))};
    // The size is checked against the bytes behind the rectangle before anything is allocated, so
    // a damaged rectangle cannot ask for a huge block.
    const int32_t width = int32_t(rect.right) - rect.left, height = int32_t(rect.bottom) - rect.top;
    if (width < 1 || height < 1 || size_t(width) * size_t(height) * 4 > size_t(end - cursor - 8))
        return false;
    if (!SetPatternRect(rect))
        return false;
    cursor += 8;
    const size_t count = pattern_pixel_count();
    for (size_t i = 0; i < count; ++i, cursor += 4)
        pixels_[i] = load_be32(cursor);
    return true;
}

const FillSource& constant_fill_source(int index)
{
    static const std::array<FillSource, kConstantFillSourceCount> sources{{
        {255, 0, 128, 128},
        {255, 0, 0, 0},
        {0, 255, 240, 240},
        {0, 208, 136, 136},
        {0, 244, 255, 244},
        {0, 132, 192, 132},
        {0, 232, 232, 255},
        {0, 164, 164, 224},
        {0, 0, 0, 0},
        {0, 255, 255, 255},
        {0, 255, 0, 0},
        {0, 0, 255, 0},
        {0, 208, 208, 208},
    }};
    // An index out of range gives entry 0. The entries are built on the first call and shared by
    // all callers.
    return sources[size_t(index < 0 || index >= kConstantFillSourceCount ? 0 : index)];
}
