// fileio/color_quantizer_internal.h: the histogram state and the box tree of
// the median cut, shared by the quantizer's files and its tests.
#pragma once
#include <cstdint>

#include "platform/okt_pixmaps.h"

// The histogram as histogram_alloc made it: 2^(3 bits) counts, red-major.
struct QuantizerHistogram {
    const uint16_t* cells = nullptr; // null: none allocated
    int16_t bits = 0;
    uint64_t total = 0; // pixels counted, less those that fell into a full cell

    int32_t levels() const { return 1 << bits; }
    int32_t index(int32_t r, int32_t g, int32_t b) const { return (r << (2 * bits)) | (g << bits) | b; }
};
const QuantizerHistogram& quantizer_histogram();

// Split axes of a box.
constexpr int8_t kAxisNone = -1;
constexpr int8_t kAxisRed = 0;
constexpr int8_t kAxisGreen = 1;
constexpr int8_t kAxisBlue = 2;

// A node of the box tree: a box of histogram cells, inclusive on each axis.
struct ColorBox {
    uint8_t low[3] = {};  // lowest cell index per channel (red, green, blue)
    uint8_t high[3] = {}; // highest
    int8_t axis = kAxisNone;
    uint8_t splittable = 0;
    uint64_t population = 0;                    // pixels in the box
    ColorBox* children[2] = {nullptr, nullptr}; // low child, high child; none for a leaf
    uint64_t score = 0;
};

// The nodes of one table build.
struct ColorBoxPool {
    ColorBox* nodes = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    ColorBox* take() { return used < capacity ? &nodes[used++] : nullptr; }
};

// Calls fn(r, g, b, count) for every cell of the box, red outermost, blue innermost.
template <class Fn> void for_each_box_cell(const QuantizerHistogram& h, const ColorBox& box, Fn&& fn)
{
    for (int32_t r = box.low[0]; r <= box.high[0]; ++r)
        for (int32_t g = box.low[1]; g <= box.high[1]; ++g) {
            const uint16_t* row = h.cells + h.index(r, g, 0);
            for (int32_t b = box.low[2]; b <= box.high[2]; ++b)
                fn(r, g, b, row[b]);
        }
}

inline uint64_t box_population(const QuantizerHistogram& h, const ColorBox& box)
{
    uint64_t sum = 0;
    for_each_box_cell(h, box, [&](int32_t, int32_t, int32_t, uint16_t count) { sum += count; });
    return sum;
}

// Narrows the box on `axis` to the first and last index whose plane of cells
// inside the box holds any count (unchanged when none does).
void quantizer_shrink_box(const QuantizerHistogram& h, ColorBox& box, int axis);
// Chooses the box's split axis and computes its score; a box one cell wide on
// every axis becomes unsplittable with score 0.
void quantizer_box_score(const QuantizerHistogram& h, ColorBox& box);
// The splittable leaf with the highest score, depth-first (the later leaf
// on equal scores), or null.
ColorBox* quantizer_pick_box(ColorBox* root);
// Splits a splittable box along its axis into two children from the pool;
// false for a box that is not splittable, and (with alert 11) when the pool
// has no two nodes left.
bool quantizer_split_box(const QuantizerHistogram& h, ColorBox& box, ColorBoxPool& pool);
// Gives every leaf (depth-first, low child first) its colour in the table:
// indices first, first + 1 ... up to 127, then downward from first + count - 1.
void quantizer_assign_colours(const QuantizerHistogram& h, const ColorBox* root, OktColorTable* table,
                              int16_t first, int16_t count);

// The perceptual length of the box across `axis`: the distance between the
// perceptual coordinates of its two face centres, 16.16 divided by 128.
int64_t quantizer_axis_length(const QuantizerHistogram& h, const ColorBox& box, int axis);
