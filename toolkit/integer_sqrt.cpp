#include "toolkit/integer_sqrt.h"

#include <array>

namespace {

constexpr uint32_t floor_sqrt_exact(uint32_t n)
{
    uint32_t r = 0;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// Entries 0..127: 256·√((128 + i)/256) for the top byte 128 + i of a value
// normalised to bit 31; entries 128..191: 256·√((64 + j)/256) for one
// normalised to bit 30. Each is floor(16·√(m + 0.5)), the root at the middle
// of the byte's range, computed exactly as floor(√(256·m + 128)).
constexpr std::array<uint8_t, 192> make_isqrt_table()
{
    std::array<uint8_t, 192> table{};
    for (uint32_t i = 0; i < 128; ++i)
        table[i] = uint8_t(floor_sqrt_exact(256 * (128 + i) + 128));
    for (uint32_t j = 0; j < 64; ++j)
        table[128 + j] = uint8_t(floor_sqrt_exact(256 * (64 + j) + 128));
    return table;
}

constexpr std::array<uint8_t, 192> kIsqrtTable = make_isqrt_table();
static_assert(kIsqrtTable[0] == 181 && kIsqrtTable[127] == 255 && kIsqrtTable[128] == 128 &&
              kIsqrtTable[191] == 180);

} // namespace

int32_t isqrt_fast(int32_t n)
{
    if (n <= 0)
        return 0;
    uint32_t v = uint32_t(n);
    int k = 0;
    while ((v & 0xC0000000u) == 0)
        v <<= 2, ++k;
    const uint32_t top = (v >> 24) & 0x7F;
    const uint32_t index = (v & 0x80000000u) ? top : top + 64;
    // The estimate and the Newton step stay in 64 bits: from 2^30 up the root
    // passes 32767, which a signed 16-bit estimate would wrap to a negative.
    const int64_t e = int64_t(kIsqrtTable[index] << 8) >> k;
    int64_t root = e - ((e * e - n) >> 1) / e;
    // One step from a table estimate can end a unit or two off floor(√n).
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return int32_t(root);
}
