// effects/blur_buffer.h: the step-doubling blur of a small block of pixels
// held row after row in memory.
//
// The brush engine blurs the pixels under a softened dab this way. All four
// bytes of every pixel blur alike, positions beyond the block's edges take
// the edge row's or column's values, and no progress is reported. A radius
// below 2 leaves the block as it is. User-interface thread only.
#pragma once
#include <cstdint>

struct BlurBuffer {
    uint8_t owns = 0;            // Free releases `pixels` (an OktNewPtr block)
    int16_t rows = 0;            // number of rows
    int16_t columns = 0;         // pixels per row
    uint32_t* pixels = nullptr;  // rows x columns pixels, blurred in place
    uint32_t* scratch = nullptr; // a second rows x columns block, the caller's

    // owns 0, no rows or columns, pixels null; the scratch is left alone.
    void Clear();
    // Releases the pixels when owned.
    void Free();
    // Blurs the pixels in place by `radius` pixels.
    void Blur(float radius);
    // One whole pass at `step`, and the last pass mixed in by `weight`, with
    // `view` (the same size, its pixels this record's scratch) in between.
    void Pass(BlurBuffer& view, int32_t step);
    void PassFraction(BlurBuffer& view, int32_t step, float weight);
};
