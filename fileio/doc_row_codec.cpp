#include "fileio/doc_row_codec.h"

#include <algorithm>
#include <cstring>

int doc_kind_bytes(int kind)
{
    switch (kind) {
    case 5:
    case 7:
    case 9:
        return 4;
    case 0:
    case 1:
    case 8:
        return 1;
    default:
        return 0;
    }
}

void split_pixel_planes(const uint32_t* __restrict pixels, int width, uint8_t* __restrict planes)
{
    const size_t w = size_t(width);
    uint8_t* __restrict top = planes;
    uint8_t* __restrict red = planes + w;
    uint8_t* __restrict green = planes + 2 * w;
    uint8_t* __restrict blue = planes + 3 * w;
    for (size_t i = 0; i < w; ++i) {
        const uint32_t p = pixels[i];
        top[i] = uint8_t(p >> 24);
        red[i] = uint8_t(p >> 16);
        green[i] = uint8_t(p >> 8);
        blue[i] = uint8_t(p);
    }
}

void join_pixel_planes(const uint8_t* __restrict planes, int width, uint32_t* __restrict pixels)
{
    const size_t w = size_t(width);
    const uint8_t* __restrict top = planes;
    const uint8_t* __restrict red = planes + w;
    const uint8_t* __restrict green = planes + 2 * w;
    const uint8_t* __restrict blue = planes + 3 * w;
    for (size_t i = 0; i < w; ++i)
        pixels[i] = uint32_t(top[i]) << 24 | uint32_t(red[i]) << 16 | uint32_t(green[i]) << 8 | blue[i];
}

void predict_row(const uint8_t* __restrict source, uint8_t* __restrict out, uint8_t* __restrict previous,
                 size_t length, bool first)
{
    if (length == 0)
        return;
    if (first) {
        out[0] = previous[0] = source[0];
        for (size_t i = 1; i < length; ++i)
            out[i] = previous[i] = uint8_t(source[i] - source[i - 1]);
        return;
    }
    out[0] = uint8_t(source[0] - previous[0]);
    previous[0] = source[0];
    for (size_t i = 1; i < length; ++i) {
        const uint8_t h = uint8_t(source[i] - source[i - 1]);
        out[i] = uint8_t(h - previous[i]);
        previous[i] = h;
    }
}

void unpredict_row(uint8_t* __restrict row, uint8_t* __restrict previous, size_t length, bool first)
{
    if (!first)
        for (size_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + previous[i]);
    std::memcpy(previous, row, length);
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum = uint8_t(sum + row[i]);
        row[i] = sum;
    }
}

namespace {

constexpr size_t kRunItemMax = 256;
constexpr uint8_t kRunLiteral = 0;
constexpr uint8_t kRunRepeat = 1;

bool four_equal_at(const uint8_t* bytes, size_t at, size_t n)
{
    return n - at >= 4 && bytes[at] == bytes[at + 1] && bytes[at] == bytes[at + 2] &&
           bytes[at] == bytes[at + 3];
}

size_t put_literals(const uint8_t* bytes, size_t count, uint8_t* out)
{
    size_t o = 0;
    while (count > 0) {
        const size_t take = std::min(count, kRunItemMax);
        out[o] = kRunLiteral;
        out[o + 1] = uint8_t(take - 1);
        std::memcpy(out + o + 2, bytes, take);
        o += take + 2;
        bytes += take;
        count -= take;
    }
    return o;
}

} // namespace

size_t pack_runs(const uint8_t* bytes, size_t n, uint8_t* out)
{
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        if (four_equal_at(bytes, i, n)) {
            const uint8_t value = bytes[i];
            size_t end = i + 4;
            while (end < n && bytes[end] == value)
                ++end;
            size_t count = end - i;
            while (count > 0) {
                const size_t take = std::min(count, kRunItemMax);
                out[o] = kRunRepeat;
                out[o + 1] = uint8_t(take - 1);
                out[o + 2] = value;
                o += 3;
                count -= take;
            }
            i = end;
            continue;
        }
        if (n - i < 4)
            return o + put_literals(bytes + i, n - i, out + o);
        size_t end = i + 4;
        while (end < n && !four_equal_at(bytes, end, n))
            ++end;
        o += put_literals(bytes + i, end - i, out + o);
        i = end;
    }
    return o;
}

bool unpack_runs(const uint8_t* packed, size_t size, uint8_t* out, size_t n)
{
    size_t in = 0;
    size_t filled = 0;
    while (size - in >= 2) {
        const uint8_t kind = packed[in];
        const size_t count = size_t(packed[in + 1]) + 1;
        in += 2;
        if (count > n - filled)
            return false;
        if (kind == kRunRepeat) {
            if (in >= size)
                return false;
            std::memset(out + filled, packed[in], count);
            in += 1;
        } else if (kind == kRunLiteral) {
            if (count > size - in)
                return false;
            std::memcpy(out + filled, packed + in, count);
            in += count;
        } else {
            return false;
        }
        filled += count;
    }
    return filled == n;
}
