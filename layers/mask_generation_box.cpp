// layers/mask_generation_box.cpp: the box filter kernel and the radius's
// passes.
//
// The running sum is sequential along a line, so the kernel takes a band of
// lines side by side: a column pass filters kBoxBandLines columns per step
// with one contiguous read per row, and its inner loop runs across the band.
#include "layers/mask_generation.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace {

// The bytes a pass sums (shift of each) and the byte it keeps.
struct Bytes {
    static constexpr int kCount = 3;
    static constexpr int kShift[3] = {0, 8, 16};
    static constexpr uint32_t kKeep = 0xFF000000u;
};

void box_lines(const uint32_t* __restrict in, uint32_t* __restrict out, int32_t n, int32_t lines,
               int32_t width, const uint8_t* __restrict table)
{
    std::memcpy(out, in, sizeof(uint32_t) * size_t(n) * size_t(lines));
    const int32_t a = width / 2;
    if (width < 2 || n < width)
        return;
    int32_t sums[kBoxBandLines][Bytes::kCount] = {};
    for (int32_t j = 0; j < width; ++j)
        for (int32_t l = 0; l < lines; ++l)
            for (int k = 0; k < Bytes::kCount; ++k)
                sums[l][k] += (in[size_t(j) * lines + l] >> Bytes::kShift[k]) & 0xFF;
    for (int32_t p = a; p < n - a; ++p) {
        const uint32_t* centre = in + size_t(p) * lines;
        uint32_t* target = out + size_t(p) * lines;
        const bool more = p + a + 1 < n;
        const uint32_t* enter = in + size_t(p + a + 1) * lines;
        const uint32_t* leave = in + size_t(p - a) * lines;
        for (int32_t l = 0; l < lines; ++l) {
            uint32_t value = centre[l] & Bytes::kKeep;
            for (int k = 0; k < Bytes::kCount; ++k) {
                value |= uint32_t(table[sums[l][k]]) << Bytes::kShift[k];
                if (more)
                    sums[l][k] += int32_t((enter[l] >> Bytes::kShift[k]) & 0xFF) -
                                  int32_t((leave[l] >> Bytes::kShift[k]) & 0xFF);
            }
            target[l] = value;
        }
    }
}

} // namespace

const uint8_t* box_division_table(int32_t width)
{
    static std::vector<uint8_t> table;
    static int32_t table_width = 0;
    assert(width >= 1);
    if (width != table_width) {
        const size_t w = size_t(width);
        table.assign(255 * w + 1, 255);
        for (size_t v = 0; v < 255; ++v)
            std::memset(table.data() + v * w, int(v), w);
        table_width = width;
    }
    return table.data();
}

void box_filter_lines(const uint32_t* in, uint32_t* out, int32_t n, int32_t lines, int32_t width)
{
    assert(lines >= 1 && lines <= kBoxBandLines);
    if (n <= 0)
        return;
    box_lines(in, out, n, lines, width, box_division_table(width));
}

void box_filter_run(const uint32_t* in, uint32_t* out, int32_t n, int32_t width)
{
    box_filter_lines(in, out, n, 1, width);
}

BoxPasses box_passes_for(OktFixed radius, int32_t area_height, int32_t area_width)
{
    BoxPasses passes;
    const int32_t whole = std::max<int32_t>(radius >> 16, 0);
    passes.radius = std::max<int32_t>(std::min({whole, area_height / 3, area_width / 3}), 0);
    if (passes.radius < 3) {
        passes.count = 1;
        passes.half_width = passes.radius;
    } else {
        passes.count = 2;
        passes.half_width = passes.radius * 71 / 100;
    }
    return passes;
}
