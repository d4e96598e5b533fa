// The text form of pixel maps, in which the custom palette commands keep
// their icons:
//
//   Has Icon
//   <size in bytes: 8 + height x width x 4>
//   <top>
//   <bottom>
//   <left>
//   <right>
//   <pixels in lowercase hexadecimal, ten to a line, one space between>
//
// or the single line "No Icon". The toolkit's streams have no hexadecimal
// mode, so the pixels are formatted and scanned here.
#include "raster/pixmap.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "raster/pixmap_internal.h"
#include "raster/tile_store.h"
#include "toolkit/qz_iostream.h"
#include "toolkit/qz_strstream.h"

using namespace pixmap_detail;

namespace {

constexpr char kHasIcon[] = "Has Icon";
constexpr char kNoIcon[] = "No Icon";
constexpr int32_t kPixelsPerLine = 10;
// Longest lines read: the first, the size, and the rest of the last line.
constexpr int32_t kFirstLineChars = 84;
constexpr int32_t kLineChars = 80;

void write_line(TQZiostream& out, const char* text)
{
    out.WriteCString(text);
    out.WriteChar('\n');
}

void write_number_line(TQZiostream& out, int32_t value)
{
    out.WriteLong(value);
    out.WriteChar('\n');
}

bool is_blank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

int digit_value(char ch, int base)
{
    int value = 16;
    if (ch >= '0' && ch <= '9')
        value = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
        value = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
        value = ch - 'A' + 10;
    return value < base ? value : -1;
}

// Reads one number in `base` after any blanks: an optional '-' (decimal
// only), then digits up to a blank or the end of the data. The character
// after the number stays in the stream, so that reading the rest of the line
// afterwards finds the line end. False for no digit, a character that cannot
// belong to the number, a magnitude beyond 32 bits or a failing stream.
bool scan_number(TQZiostream& in, int base, int64_t* value)
{
    char ch = '\0';
    do
        in.Get(ch);
    while (in.State() == 0 && is_blank(ch));
    const bool negative = base == 10 && in.State() == 0 && ch == '-';
    if (negative)
        in.Get(ch);
    int64_t magnitude = 0;
    int digits = 0;
    while (in.State() == 0 && !is_blank(ch)) {
        const int d = digit_value(ch, base);
        if (d < 0)
            return false;
        magnitude = magnitude * base + d;
        if (magnitude > int64_t(UINT32_MAX))
            return false;
        ++digits;
        in.Get(ch);
    }
    if (in.Failed() || digits == 0)
        return false;
    if (in.State() == 0)
        in.PutBack(ch);
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool scan_int16(TQZiostream& in, int16_t* value)
{
    int64_t v = 0;
    if (!scan_number(in, 10, &v) || v < INT16_MIN || v > INT16_MAX)
        return false;
    *value = int16_t(v);
    return true;
}

// The size line: one decimal number and nothing else but blanks.
bool parse_size_line(const char* line, int64_t* size)
{
    TQZstrstream text(line);
    char rest = '\0';
    if (!scan_number(text, 10, size))
        return false;
    do
        text.Get(rest);
    while (text.State() == 0 && is_blank(rest));
    return text.AtEnd() && !text.Failed();
}

// Whether what is left of the stream can hold `pixels` pixels at all: each
// takes a digit and a blank at least (the last may end the data). A stream
// that cannot say how long it is gets the benefit of the doubt; its reads
// tell.
bool may_hold_pixels(TQZiostream& in, std::size_t pixels)
{
    const int32_t at = in.Tell();
    const int32_t end = in.Size();
    if (in.Failed() || at < 0 || end < at || pixels == 0)
        return true;
    return std::size_t(end - at) >= 2 * pixels - 1;
}

bool read_pixels(TQZiostream& in, uint32_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        int64_t value = 0;
        if (!scan_number(in, 16, &value))
            return false;
        pixels[i] = uint32_t(value);
    }
    return true;
}

} // namespace

void pixmap_write_text(PixelMapHandle map, TQZiostream& out)
{
    PixelMapHeader header;
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map);
    if (!rows || !read_header(map, &header)) {
        write_line(out, kNoIcon);
        return;
    }
    write_line(out, kHasIcon);
    write_number_line(out, map_bytes(rows.height, rows.width, 4));
    for (const int16_t bound : {header.top, header.bottom, header.left, header.right})
        write_number_line(out, bound);
    const std::size_t count = std::size_t(rows.height) * std::size_t(rows.width);
    for (std::size_t i = 0; i < count; ++i) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%x", rows.pixels[i]);
        out.WriteCString(digits);
        const bool line_ends = (i + 1) % kPixelsPerLine == 0 || i + 1 == count;
        out.WriteChar(line_ends ? '\n' : ' ');
    }
}

// The size line is checked against the bounds, and the bounds against what
// the stream holds, before anything is allocated: a map is made only when its
// bounds describe exactly the pixels announced, and kept only when all of
// them are there.
PixelMapHandle pixmap_read_text(TQZiostream& in)
{
    char line[kFirstLineChars + 1];
    in.GetLineDrop(line, kFirstLineChars, '\n');
    if (in.Failed() || std::strncmp(line, kHasIcon, std::strlen(kHasIcon)) != 0)
        return nullptr;
    in.GetLineDrop(line, kLineChars, '\n');
    int64_t size = 0;
    if (in.Failed() || !parse_size_line(line, &size) || size <= 0)
        return nullptr;

    PixelMapHeader header;
    if (!scan_int16(in, &header.top) || !scan_int16(in, &header.bottom) || !scan_int16(in, &header.left) ||
        !scan_int16(in, &header.right))
        return nullptr;
    const int32_t height = int32_t(header.bottom) - header.top;
    const int32_t width = int32_t(header.right) - header.left;
    if (height < 0 || width < 0 || int64_t(height) * width > kPixmapTextMaxPixels ||
        size != map_bytes(height, width, 4) || !may_hold_pixels(in, std::size_t(height) * std::size_t(width)))
        return nullptr;

    MapUnderConstruction map(new_map_block(int32_t(size), false));
    if (map.get() == nullptr)
        return nullptr;
    std::memcpy(*map.get(), &header, sizeof header);
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map.get());
    if (!read_pixels(in, rows.pixels, std::size_t(height) * std::size_t(width)))
        return nullptr;
    in.GetLineDrop(line, kLineChars, '\n');
    if (in.Failed())
        return nullptr;
    tile_cache_idle();
    return map.release();
}
