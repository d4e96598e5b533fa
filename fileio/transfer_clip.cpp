/*
 * Fits a copy rectangle inside both its source and its destination by trimming each axis alone
 * with one shared rule, so the two corners move together.
 */
#include "fileio/transfer_clip.h"

#include <algorithm>

namespace {

// One axis: moves both starts past a negative edge, then cuts the length at both far edges.
void clip_axis(int16_t* source, int16_t* dest, int16_t* length, int16_t source_size, int16_t dest_size)
{
    int32_t s = *source, d = *dest, n = *length;
    // Source -3, destination 2 and length 10 give 3 here: the copy becomes 0 to 5 with length 7,
    // before the far edges cut it.
    const int32_t before = std::max(std::max(-s, -d), 0);
    s += before;
    d += before;
    n -= before;
    n = std::min({n, int32_t(source_size) - s, int32_t(dest_size) - d});
    *source = int16_t(s);
    *dest = int16_t(d);
    *length = int16_t(std::max(n, 0));
}

} // namespace

void clip_transfer_rects(int16_t* source_top, int16_t* source_left, int16_t* width, int16_t* height,
                         int16_t* dest_left, int16_t* dest_top, int16_t source_width, int16_t source_height,
                         int16_t dest_width, int16_t dest_height)
{
    clip_axis(source_left, dest_left, width, source_width, dest_width);
    clip_axis(source_top, dest_top, height, source_height, dest_height);
}
