// media/digital_wet_internal.h: what the wet-paint passes share.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/digital_wet.h"
#include "platform/okt_memory.h"
#include "raster/blend_tables.h"

namespace digital_wet_detail {

// The watch cursor while a pass runs.
void show_watch_cursor();

// The density tables as the passes read them: F by a channel byte, the back
// table by a density sum kept inside the table (0 .. back_size - 1).
struct DensityTables {
    const int16_t* forward = g_blend_tables.forward;
    const uint8_t* back = g_blend_tables.back;
    int32_t last = g_blend_tables.back_size - 1;

    int32_t f(uint32_t pixel, int shift) const { return forward[(pixel >> shift) & 0xFF]; }
    uint32_t b(int32_t sum) const { return back[std::clamp(sum, 0, last)]; }
};

// `count` elements of a trivial type in a framework block, or null (also
// when the bytes do not fit a block's 32-bit size).
template <class T> std::unique_ptr<T[], DigitalWet::BlockDeleter> framework_array(size_t count)
{
    if (count == 0 || count > size_t(INT32_MAX) / sizeof(T))
        return nullptr;
    return std::unique_ptr<T[], DigitalWet::BlockDeleter>(
        reinterpret_cast<T*>(OktNewPtr(int32_t(count * sizeof(T)))));
}

// A 16.16 value from a float: times 65536, plus 0.5, truncated toward zero;
// saturated at the ends of 32 bits, 0 for a value that is not a number.
inline int32_t fixed_of(float value)
{
    const double v = double(value) * 65536.0 + 0.5;
    if (v != v)
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace digital_wet_detail
