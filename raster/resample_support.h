// raster/resample_support.h: what every member of the row resampler shares:
// handing a finished row on and picking a byte lane out of a packed pixel.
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

inline uint32_t byte_lane(uint32_t pixel, int lane)
{
    return (pixel >> (8 * lane)) & 0xFF;
}
