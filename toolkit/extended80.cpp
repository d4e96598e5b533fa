#include "toolkit/extended80.h"

#include <bit>

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint64_t kDoubleSign = uint64_t(1) << 63;
constexpr uint64_t kDoubleInfinity = uint64_t(0x7FF) << 52;
constexpr uint64_t kDoubleQuietNaN = kDoubleInfinity | (uint64_t(1) << 51);

} // namespace

void extended80_to_double(const uint8_t* record, double* out)
{
    const unsigned sign_exponent = unsigned(record[0]) << 8 | record[1];
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | record[i];
    const uint64_t sign = (sign_exponent & 0x8000) ? kDoubleSign : 0;
    const int exponent = int(sign_exponent & 0x7FFF);
    const uint64_t fraction = mantissa & ~kDoubleSign; // the bits below the integer bit

    uint64_t bits = 0;
    if (exponent == 0) {
        // Extended denormals lie far below the smallest double.
        bits = 0;
    } else if (exponent == 0x7FFF) {
        bits = fraction == 0 ? kDoubleInfinity : kDoubleQuietNaN;
    } else {
        const int unbiased = exponent - kExtendedBias;
        if (unbiased > kDoubleBias) {
            bits = kDoubleInfinity;
        } else if (unbiased >= 1 - kDoubleBias) {
            // The integer bit is implied in a double; the lowest 11 bits are dropped.
            bits = uint64_t(unbiased + kDoubleBias) << 52 | fraction >> 11;
        } else {
            // A double denormal counts units of 2^-1074 and keeps the integer bit.
            const int shift = -unbiased - 1011;
            bits = shift < 64 ? mantissa >> shift : 0;
        }
    }
    *out = std::bit_cast<double>(sign | bits);
}
