/*
 * Splits rows of 32-bit pixels into byte planes, takes differences along a row and against the row
 * above, and packs bytes as runs, with an inverse for each step. Bytes made by split_pixel_planes,
 * predict_row and pack_runs come back through unpack_runs, unpredict_row and join_pixel_planes.
 * Differences wrap modulo 256, so nothing is lost. The state between rows is the caller's
 * `previous` buffer, so rows must go through in order with `first` set on the first one. The
 * vector loops use unaligned access and leave the remainder to narrower loops, which must give the
 * same bytes.
 */
#include "fileio/doc_row_codec.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "raster/stream_copy.h"

// A result of 0 means the kind has no sample size here, so a caller must test for it before using
// the size in arithmetic.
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

namespace {

// Byte orders of four little-endian pixels (blue, green, red, top each) and
// of the same pixels as four bytes of each plane (top, red, green, blue).
const __m128i kDocToPlanes = _mm_setr_epi8(3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12);
// Undoes kDocToPlanes: the first pixel takes bytes 12, 8, 4 and 0, which are the first blue,
// green, red and top bytes. The two tables must change together.
const __m128i kDocToPixels = _mm_setr_epi8(12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3);

// Copies through memcpy because `p` can be at any alignment; the bytes keep the machine's
// little-endian order.
uint32_t doc_load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void doc_store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

void split_pixel_planes(const uint32_t* pixels, int width, uint8_t* planes)
{
    // With no row above, the difference is the pixel itself, so both kinds of split share one
    // loop.
    split_pixel_difference(pixels, nullptr, width, planes);
}

namespace {

// Four registers of four dwords each, rows to columns.
void doc_transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    // Pairs dwords first, then pairs of pairs: `a` ends as the first dword of each of the four
    // inputs, `b` as the second, and so on. Applying it twice gives the input back, which is why
    // splitting and joining can both use it.
    const __m128i ab_low = _mm_unpacklo_epi32(a, b), ab_high = _mm_unpackhi_epi32(a, b);
    const __m128i cd_low = _mm_unpacklo_epi32(c, d), cd_high = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab_low, cd_low);
    b = _mm_unpackhi_epi64(ab_low, cd_low);
    c = _mm_unpacklo_epi64(ab_high, cd_high);
    d = _mm_unpackhi_epi64(ab_high, cd_high);
}

} // namespace

void split_pixel_difference(const uint32_t* __restrict pixels, const uint32_t* __restrict above, int width,
                            uint8_t* __restrict planes)
{
    // `planes` takes 4 * width bytes: all top bytes, then red, green and blue. `above` is the
    // unchanged pixel row above, or null for none. Each byte is subtracted on its own: blue 0x10
    // under blue 0x20 gives 0xF0 and borrows nothing from green.
    const size_t w = size_t(width);
    uint8_t* __restrict top = planes;
    uint8_t* __restrict red = planes + w;
    uint8_t* __restrict green = planes + 2 * w;
    uint8_t* __restrict blue = planes + 3 * w;
    const auto load = [&](size_t i) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i v =
            above ? _mm_sub_epi8(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i))) : p;
        return _mm_shuffle_epi8(v, kDocToPlanes); // 4 bytes of each plane
    };
    const auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    size_t i = 0;
    // Sixteen pixels at a time: the four planes' dwords of four groups,
    // transposed into 16 bytes of each plane.
    for (; i + 16 <= w; i += 16) {
        __m128i a = load(i), b = load(i + 4), c = load(i + 8), d = load(i + 12);
        doc_transpose4(a, b, c, d);
        store(top + i, a);
        store(red + i, b);
        store(green + i, c);
        store(blue + i, d);
    }
    // Four pixels give only four bytes a plane, so dwords are stored here; a 16-byte store would
    // run into the next plane, or past the buffer for blue.
    for (; i + 4 <= w; i += 4) {
        const __m128i v = load(i);
        doc_store32(top + i, uint32_t(_mm_cvtsi128_si32(v)));
        doc_store32(red + i, uint32_t(_mm_extract_epi32(v, 1)));
        doc_store32(green + i, uint32_t(_mm_extract_epi32(v, 2)));
        doc_store32(blue + i, uint32_t(_mm_extract_epi32(v, 3)));
    }
    for (; i < w; ++i) {
        // The casts keep the low eight bits of each difference, so higher channels left in by the
        // shifts drop out and the result matches the byte-wise vector subtraction.
        const uint32_t p = pixels[i], a = above ? above[i] : 0;
        top[i] = uint8_t((p >> 24) - (a >> 24));
        red[i] = uint8_t((p >> 16) - (a >> 16));
        green[i] = uint8_t((p >> 8) - (a >> 8));
        blue[i] = uint8_t(p - a);
    }
}

void join_pixel_planes(const uint8_t* __restrict planes, int width, uint32_t* __restrict pixels)
{
    // Only regroups bytes; differences must already be undone. `planes` has the layout
    // split_pixel_difference writes, 4 * width bytes.
    const size_t w = size_t(width);
    const uint8_t* __restrict top = planes;
    const uint8_t* __restrict red = planes + w;
    const uint8_t* __restrict green = planes + 2 * w;
    const uint8_t* __restrict blue = planes + 3 * w;
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto store = [&](size_t i, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_shuffle_epi8(v, kDocToPixels));
    };
    size_t i = 0;
    for (; i + 16 <= w; i += 16) {
        // Each register starts with 16 bytes of one plane; after the transpose each holds four
        // whole pixels, still grouped by plane, which `store` shuffles into pixel order.
        __m128i a = load(top + i), b = load(red + i), c = load(green + i), d = load(blue + i);
        doc_transpose4(a, b, c, d);
        store(i, a);
        store(i + 4, b);
        store(i + 8, c);
        store(i + 12, d);
    }
    for (; i + 4 <= w; i += 4)
        store(i, _mm_setr_epi32(int(doc_load32(top + i)), int(doc_load32(red + i)),
                                int(doc_load32(green + i)), int(doc_load32(blue + i))));
    for (; i < w; ++i)
        pixels[i] = uint32_t(top[i]) << 24 | uint32_t(red[i]) << 16 | uint32_t(green[i]) << 8 | blue[i];
}

void swap_pixel_words(const void* in, void* out, int width)
{
    // A negative width becomes 0 here, before it could turn into a huge unsigned count.
    copy_swapped_words(out, in, std::max(width, 0), false);
}

bool row_has_top_bytes(uint32_t* pixels, int width, bool clear)
{
    // Four pixels a step: a loop carrying one OR from pixel to pixel takes
    // as long as reading the row from the file.
    const __m128i top = _mm_set1_epi32(int32_t(0xFF000000u));
    // Collects the bits of the pixels as they were loaded, so the answer tells what the row held
    // before `clear` wiped it.
    __m128i any = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i four = _mm_loadu_si128(at);
        any = _mm_or_si128(any, four);
        if (clear)
            _mm_storeu_si128(at, _mm_andnot_si128(top, four));
    }
    uint32_t rest = 0;
    for (; i < width; ++i) {
        rest |= pixels[i];
        if (clear)
            pixels[i] &= 0x00FFFFFFu;
    }
    // A dword of `none` is all ones where no pixel in that column had a top byte, so a mask of
    // 0xFFFF means none was found. A row of zero width also ends here as false.
    const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(any, top), _mm_setzero_si128());
    return _mm_movemask_epi8(none) != 0xFFFF || (rest & 0xFF000000u) != 0;
}

bool pixel_row_has_top_bytes(const uint8_t* pixels, int width)
{
    // Expects pixels in memory order, with the top byte last of each four; a row in big-endian
    // order would have its blue byte tested instead. The row is not changed, and it need not be
    // aligned.
    constexpr uint32_t top = 0xFF000000u;
    __m128i any = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= width; i += 4)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * i)));
    uint32_t rest = 0;
    for (; i < width; ++i)
        rest |= doc_load32(pixels + 4 * i);
    const __m128i none =
        _mm_cmpeq_epi32(_mm_and_si128(any, _mm_set1_epi32(int32_t(top))), _mm_setzero_si128());
    return _mm_movemask_epi8(none) != 0xFFFF || (rest & top) != 0;
}

void predict_row(const uint8_t* __restrict source, uint8_t* __restrict out, uint8_t* __restrict previous,
                 size_t length, bool first)
{
    // Byte 0 is handled apart and read unconditionally, so an empty row must leave before it.
    if (length == 0)
        return;
    // `previous` holds the horizontal differences of the row above, not its bytes, and leaves
    // holding this row's. Above 10, 12, 15 it is 10, 2, 3; a row 11, 14, 18 has differences 11, 3,
    // 4, so `out` is 1, 1, 1. With `first` its old contents do not count.
    const uint8_t old0 = previous[0];
    previous[0] = source[0];
    out[0] = first ? source[0] : uint8_t(source[0] - old0);
    size_t i = 1;
    for (; i + 16 <= length; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i - 1));
        const __m128i h = _mm_sub_epi8(here, before);
        __m128i* prev = reinterpret_cast<__m128i*>(previous + i);
        // The old differences must be loaded before the next line overwrites them with this row's.
        const __m128i v = first ? h : _mm_sub_epi8(h, _mm_loadu_si128(prev));
        _mm_storeu_si128(prev, h);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    for (; i < length; ++i) {
        const uint8_t h = uint8_t(source[i] - source[i - 1]);
        out[i] = first ? h : uint8_t(h - previous[i]);
        previous[i] = h;
    }
}

// Both differences at once: (s[i] - s[i-1]) - (a[i] - a[i-1]) is the
// horizontal difference of s - a, and the first byte is s[0] - a[0].
void predict_row_from(const uint8_t* __restrict source, const uint8_t* __restrict above,
                      uint8_t* __restrict out, size_t length)
{
    if (length == 0)
        return;
    const auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    out[0] = above ? uint8_t(source[0] - above[0]) : source[0];
    size_t i = 1;
    // Gives the same bytes as predict_row but keeps no state: `above` is the plain row above, not
    // its differences, and null stands for the first row.
    if (above) {
        for (; i + 16 <= length; i += 16) {
            const __m128i here = _mm_sub_epi8(at(source + i), at(above + i));
            const __m128i before = _mm_sub_epi8(at(source + i - 1), at(above + i - 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(here, before));
        }
        for (; i < length; ++i)
            out[i] = uint8_t((source[i] - above[i]) - (source[i - 1] - above[i - 1]));
        return;
    }
    for (; i + 16 <= length; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_sub_epi8(at(source + i), at(source + i - 1)));
    for (; i < length; ++i)
        out[i] = uint8_t(source[i] - source[i - 1]);
}

void unpredict_row(uint8_t* row, uint8_t* previous, size_t length, bool first)
{
    // Row 1, 1, 1 with `previous` 10, 2, 3 becomes 11, 3, 4, which is also left in `previous`; the
    // sum then gives 11, 14, 18. The addition comes first so that `previous` keeps differences, as
    // predict_row does, and not finished bytes.
    add_row_above(row, previous, length, first);
    sum_row_differences(row, length);
}

void sum_row_differences(uint8_t* row, size_t length)
{
    size_t i = 0;
    __m128i carry = _mm_setzero_si128(); // the running sum so far, in every byte
    for (; i + 16 <= length; i += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(row + i);
        __m128i v = _mm_loadu_si128(at);
        // Prefix sum inside the 16 bytes, then the sum of the bytes before them.
        v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        // Each shift doubles the reach of the sum, to 2, 4, 8 and then 16 bytes. Four leading ones
        // go 1, 2, 2, 2 after the first step and 1, 2, 3, 4 after this one.
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, carry);
        _mm_storeu_si128(at, v);
        // The last byte is the total up to here; copied to every byte, it is added to the whole
        // next block.
        carry = _mm_shuffle_epi8(v, _mm_set1_epi8(15));
    }
    // Picks up the total of the full blocks, or 0 when the row is shorter than 16 bytes.
    uint8_t sum = uint8_t(_mm_cvtsi128_si32(carry));
    for (; i < length; ++i) {
        sum = uint8_t(sum + row[i]);
        row[i] = sum;
    }
}

void add_row_above(uint8_t* __restrict row, uint8_t* __restrict above, size_t length, bool first)
{
    // The first row has nothing to add, but it must still be stored as the row above for the next
    // call.
    if (first) {
        std::memcpy(above, row, length);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
        // The sum goes to both buffers, so the next row adds to this one.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(above + i), sum);
    }
    for (; i < length; ++i) {
        row[i] = uint8_t(row[i] + above[i]);
        above[i] = row[i];
    }
}

namespace {

// An item is a kind byte, a byte holding the count less one, then the literal bytes or the one
// repeated value. Counts of 1 to 256 thus fit a byte.
constexpr size_t kDocRunItemMax = 256;
constexpr uint8_t kDocRunLiteral = 0;
constexpr uint8_t kDocRunRepeat = 1;

bool doc_four_equal_at(const uint8_t* bytes, size_t at, size_t n)
{
    // The length test comes first to keep the reads inside the buffer; `at` must not exceed `n`,
    // or the unsigned subtraction wraps.
    return n - at >= 4 && bytes[at] == bytes[at + 1] && bytes[at] == bytes[at + 2] &&
           bytes[at] == bytes[at + 3];
}

// The first position from `from` on where four equal bytes start, or n.
size_t doc_next_four_equal(const uint8_t* bytes, size_t from, size_t n)
{
    size_t j = from;
    // The load at j + 3 reaches byte j + 18, hence 19 bytes for 16 starting places. The lowest
    // mask bit is the earliest place.
    for (; j + 19 <= n; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j + 3));
        const __m128i equal =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)), _mm_cmpeq_epi8(c, d));
        if (const int mask = _mm_movemask_epi8(equal))
            return j + size_t(__builtin_ctz(unsigned(mask)));
    }
    while (j < n && !doc_four_equal_at(bytes, j, n))
        ++j;
    return j;
}

size_t doc_put_literals(const uint8_t* bytes, size_t count, uint8_t* out)
{
    // 300 bytes become items of 256 and 44 with two header bytes each, 304 in all.
    size_t o = 0;
    while (count > 0) {
        const size_t take = std::min(count, kDocRunItemMax);
        out[o] = kDocRunLiteral;
        out[o + 1] = uint8_t(take - 1);
        std::memcpy(out + o + 2, bytes, take);
        o += take + 2;
        bytes += take;
        count -= take;
    }
    return o;
}

} // namespace

size_t pack_runs(const uint8_t* bytes, size_t n, uint8_t* out, size_t limit)
{
    // Returns the packed size, or SIZE_MAX when it passes `limit`; a size equal to `limit` is
    // accepted. The limit is tested between stretches, so `out` needs room beyond it for the
    // stretch that crosses it.
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        if (o > limit)
            return SIZE_MAX;
        if (doc_four_equal_at(bytes, i, n)) {
            const uint8_t value = bytes[i];
            size_t end = i + 4;
            while (end < n && bytes[end] == value)
                ++end;
            size_t count = end - i;
            // A run of 300 takes two items, six bytes; a short remainder is still written as a
            // repeat.
            while (count > 0) {
                const size_t take = std::min(count, kDocRunItemMax);
                out[o] = kDocRunRepeat;
                out[o + 1] = uint8_t(take - 1);
                out[o + 2] = value;
                o += 3;
                count -= take;
            }
            i = end;
            continue;
        }
        if (n - i < 4) {
            o += doc_put_literals(bytes + i, n - i, out + o);
            break;
        }
        // A literal stretch longer than the room left passes the limit
        // whatever follows it, so the search for its end stops there.
        const size_t room = limit - o;
        // `o` is at most `limit` here, so `room` cannot wrap. A run starting in the last three
        // bytes before `scan_end` goes unseen, but the literals before it already number at least
        // room + 1.
        const size_t scan_end = n - i - 4 > room ? i + 4 + room : n;
        // The search skips the first four bytes, so a literal stretch is never shorter: one A and
        // ten B become the literals ABBB and a repeat of seven B, nine bytes.
        const size_t end = doc_next_four_equal(bytes, i + 4, scan_end);
        if (end == scan_end && scan_end < n)
            return SIZE_MAX;
        o += doc_put_literals(bytes + i, end - i, out + o);
        i = end;
    }
    return o > limit ? SIZE_MAX : o;
}

bool unpack_runs(const uint8_t* packed, size_t size, uint8_t* out, size_t n)
{
    // Both `in` and `filled` stay within their bounds, so the subtractions below cannot wrap. On
    // false, `out` may be partly written. A single byte left at the end is ignored.
    size_t in = 0;
    size_t filled = 0;
    while (size - in >= 2) {
        const uint8_t kind = packed[in];
        const size_t count = size_t(packed[in + 1]) + 1;
        in += 2;
        if (count > n - filled)
            return false;
        if (kind == kDocRunRepeat) {
            if (in >= size)
                return false;
            std::memset(out + filled, packed[in], count);
            in += 1;
        } else if (kind == kDocRunLiteral) {
            if (count > size - in)
                return false;
            std::memcpy(out + filled, packed + in, count);
            in += count;
        } else {
            return false;
        }
        filled += count;
    }
    // Data that ends early fails too: the items must fill exactly `n` bytes.
    return filled == n;
}
