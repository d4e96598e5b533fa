/*
 * Packs and unpacks byte-run rows and swaps 32-bit arrays in place. Packing alternates between
 * repeat and literal runs, with repeat_starts deciding where one gives way to the other. Unpacking
 * works on local copies of the pointers and hands them back only on success.
 */
#include "platform/okt_byteorder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr int32_t kMaxRun = 128;
constexpr int8_t kNoOperation = -128;

// The length of the run of bytes equal to p[0], at most kMaxRun.
int32_t run_length(const uint8_t* p, const uint8_t* end)
{
    const int32_t limit = int32_t(std::min<std::ptrdiff_t>(end - p, kMaxRun));
    int32_t n = 1;
    while (n < limit && p[n] == p[0])
        ++n;
    return n;
}

// A repeat run only pays from three bytes on: two equal bytes cost as much
// inside a literal run as in a run of their own, and the literal run goes on.
bool repeat_starts(const uint8_t* p, const uint8_t* end)
{
    return end - p >= 3 && p[0] == p[1] && p[1] == p[2];
}

} // namespace

int32_t OktPackBits(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, int32_t count)
{
    const uint8_t* s = *src;
    const uint8_t* end = s + std::clamp<std::ptrdiff_t>(count, 0, srcEnd - s);
    uint8_t* d = *dst;
    while (s < end) {
        if (repeat_starts(s, end)) {
            // Five equal bytes give the header 1 - 5 = -4, stored as 0xFC. The cap of 128 gives
            // -127, so the no-operation header cannot arise.
            const int32_t n = run_length(s, end);
            *d++ = uint8_t(int8_t(1 - n));
            *d++ = *s;
            s += n;
            continue;
        }
        const uint8_t* first = s;
        // Takes at least one byte, since a repeat at s was ruled out above; n - 1 therefore stays
        // within 0 to 127.
        while (s < end && s - first < kMaxRun && !repeat_starts(s, end))
            ++s;
        const std::ptrdiff_t n = s - first;
        *d++ = uint8_t(n - 1);
        std::memcpy(d, first, size_t(n));
        d += n;
    }
    const int32_t written = int32_t(d - *dst);
    *src = s;
    *dst = d;
    return written;
}

bool OktUnpackBits(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, int32_t count)
{
    if (count < 0)
        return false;
    const uint8_t* s = *src;
    uint8_t* d = *dst;
    int32_t left = count;
    while (left > 0) {
        if (s >= srcEnd)
            return false;
        const int8_t header = int8_t(*s++);
        if (header == kNoOperation)
            continue;
        const int32_t n = header >= 0 ? header + 1 : 1 - header;
        // Checked before anything is written: a literal run needs n source bytes, a repeat run
        // just one.
        if (n > left || srcEnd - s < (header >= 0 ? n : 1))
            return false;
        if (header >= 0) {
            std::memcpy(d, s, size_t(n));
            s += n;
        } else {
            std::memset(d, *s++, size_t(n));
        }
        d += n;
        left -= n;
    }
    *src = s;
    *dst = d;
    return true;
}

void OktFlipLongArray(void* values, int32_t bytes)
{
    auto* p = static_cast<uint8_t*>(values);
    for (int32_t i = 0; i + 4 <= bytes; i += 4) {
        uint32_t v;
        // Copying through v puts no alignment demand on the array.
        std::memcpy(&v, p + i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p + i, &v, 4);
    }
}
