// brush/row_deposit_more_internal.h: what the portable eraser-family routines
// (row_deposit_more.cpp) hand to their AVX2 kernel (row_deposit_more_avx2.cpp),
// and the density-table access the routines share.
//
// The kernel lays whole blocks of eight pixels of a row whose top bytes stay
// and reports how many it laid; the portable loop finishes the row, so every
// pixel gets exactly the portable result.
#pragma once
#include <algorithm>
#include <cstdint>

#include "brush/stroke_state.h"
#include "raster/picture.h"

namespace row_deposit_more {

// Where the eraser family's paint comes from.
enum class EraseTarget : uint8_t {
    Paper,     // the paper colour (the eraser)
    TableTop,  // the method colour table at the destination's top byte (mask colourize)
    TableGrain // the method colour table at the grain byte (grain colourize)
};

// One eraser-family row for the kernel.
struct EraseJob {
    uint32_t* dst;
    const uint8_t* coverage;
    const uint8_t* grain;
    const uint32_t* mask; // the mask bytes' row: the destination itself on the canvas
    const uint32_t* table;
    int32_t count;
    uint32_t paper;
    uint32_t opacity16447, opacity516;
    uint32_t invert; // 255 in mask mode 3, else 0
    bool masked;
    EraseTarget target;
};

// Lays count & ~7 pixels and returns that number.
int32_t erase_family_avx2(const EraseJob& job);

// The stroke paints the canvas: its target is its document's own picture.
inline bool target_is_canvas()
{
    return stroke_target_layer == static_cast<FloaterRecord*>(stroke_document);
}

// The back table read at a density sum, the sum kept inside 0 .. `limit`:
// sums fall below 0 where density is removed past white, and rise beyond
// the table where a weight above 1.0 carries a channel past its paint.
inline uint32_t back_at(const uint8_t* back, int64_t sum, int32_t limit)
{
    return back[std::clamp<int64_t>(sum, 0, limit)];
}

// The largest index the routines read: twice the densest byte's density
// (a pixel's density plus the paint's), which every back table reaches.
inline int32_t back_limit(const int16_t* forward)
{
    return 2 * std::max<int32_t>(forward[0], 0);
}

} // namespace row_deposit_more
