// raster/resample_support.h: what every member of the row resampler shares:
// handing a finished row on and the channels of an element.
#pragma once
#include <cstdint>

#include "raster/resample_rows.h"
#include "toolkit/user_abort.h"

// Hands one finished destination row on; the result that ends the run, or
// kResampleDone to go on.
inline uint16_t deliver_row(const ResampleRequest& r, const uint32_t* row)
{
    if (r.sink(r.sink_context, row) == 1)
        return kResampleStopped;
    if (r.cancel != 0 && user_abort_requested())
        return kResampleCancelled;
    return kResampleDone;
}

// Reads the next source row into `row`, which holds one element more than
// the width: the extra one repeats the last, so that a read of the element
// after a position stays inside the row at the right edge.
inline void read_padded_row(const ResampleRequest& r, uint32_t* row)
{
    r.source(r.source_context, row);
    row[r.source_width] = row[r.source_width - 1];
}

// Channels of a 32-bit element that the fixed-point members resample, each
// on its own: `count` channels of `bits` bits from bit `first` up.
struct ChannelLayout {
    int first, count, bits;
    constexpr uint32_t mask() const { return (1u << bits) - 1; }
    constexpr int shift(int channel) const { return first + channel * bits; }
};
constexpr ChannelLayout kPixelBytes{0, 4, 8};
constexpr ChannelLayout kTopByte{24, 1, 8};
constexpr ChannelLayout kChannels10{0, 3, 10};

inline uint32_t byte_lane(uint32_t pixel, int lane)
{
    return (pixel >> (8 * lane)) & 0xFF;
}
