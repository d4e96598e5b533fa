/*
 * Reads and writes the fields of palette streams in sequence. A read that would pass the end sets
 * `failed`, moves to the end and gives zeros, so a caller can read a whole record and test
 * `failed` once. Writes append to `out`, low byte first for target 0 and high byte first for the
 * others.
 */
#include "palettes/palette_obj.h"

#include <algorithm>
#include <cstring>

#include "toolkit/be_io.h"

uint8_t PaletteReadCursor::u8()
{
    if (left() < 1) {
        failed = true;
        offset = size;
        return 0;
    }
    return data[offset++];
}

int16_t PaletteReadCursor::s16()
{
    if (left() < 2) {
        failed = true;
        offset = size;
        return 0;
    }
    const auto v = be_detail::load<uint16_t>(data + offset, 2);
    offset += 2;
    return static_cast<int16_t>(v);
}

int32_t PaletteReadCursor::s32()
{
    if (left() < 4) {
        failed = true;
        offset = size;
        return 0;
    }
    const auto v = be_detail::load<uint32_t>(data + offset, 4);
    offset += 4;
    return static_cast<int32_t>(v);
}

// With six bytes left, the first three sides are read, `right` becomes 0 and `failed` is set.
OktRect PaletteReadCursor::rect()
{
    OktRect r;
    r.top = s16();
    r.left = s16();
    r.bottom = s16();
    r.right = s16();
    return r;
}

// The field takes field_size bytes of the stream whatever its count says. A count of 200 in a
// field of 32 is cut to 31, which keeps the copy inside both buffers.
void PaletteReadCursor::counted(uint8_t* out, size_t field_size)
{
    if (field_size == 0)
        return;
    std::memset(out, 0, field_size);
    if (left() < field_size) {
        failed = true;
        offset = size;
        return;
    }
    const uint8_t* field = data + offset;
    const size_t length = std::min<size_t>(field[0], field_size - 1);
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, field + 1, length);
    offset += field_size;
}

void PaletteReadCursor::skip(size_t n)
{
    if (left() < n) {
        failed = true;
        offset = size;
        return;
    }
    offset += n;
}

void PaletteWriteCursor::s16(int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    if (target == 0) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    } else {
        out.push_back(uint8_t(u >> 8));
        out.push_back(uint8_t(u));
    }
}

// 0x01020304 goes out as 04 03 02 01 for target 0, else as 01 02 03 04.
void PaletteWriteCursor::s32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(target == 0 ? u >> (8 * i) : u >> (24 - 8 * i)));
}

void PaletteWriteCursor::rect(const OktRect& r)
{
    s16(r.top);
    s16(r.left);
    s16(r.bottom);
    s16(r.right);
}

// Appends exactly field_size bytes: three characters in a field of 8 give the count, the
// characters and four zeros.
void PaletteWriteCursor::counted(const uint8_t* text, size_t field_size)
{
    if (field_size == 0)
        return;
    const size_t length = text == nullptr ? 0 : std::min<size_t>(text[0], field_size - 1);
    out.push_back(static_cast<uint8_t>(length));
    if (length > 0)
        out.insert(out.end(), text + 1, text + 1 + length);
    out.insert(out.end(), field_size - 1 - length, 0);
}
